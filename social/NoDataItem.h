#pragma once
// NoDataItem: the placeholder row a social list page shows while its list is
// empty: a prompt box with one centred text. It has no click call-back, so a
// tap on it does nothing.
//
// Ownership: a row of its page (the page's item list holds it). Main thread only.
#include <string>

#include "common/pages/NavigatorItem.h"

class NoDataItem : public NavigatorItem {
public:
    // An empty row, autoreleased; initWithText builds it.
    static NoDataItem* create();
    // The prompt box "public_prompt_dialog_box.png" with the text (bold 24,
    // within 400 x 400), its centre offset design units below the row's
    // centre. The row is (page width - 80) wide and as high as the box.
    // Returns this; null when the box cannot be made.
    NoDataItem* initWithText(NavigatorView* page, const std::string& text, float offset);

    const std::string& getText() const { return m_text; }

private:
    NoDataItem() = default;
    std::string m_text;
};
