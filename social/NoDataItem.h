#pragma once
// NoDataItem: the placeholder row a social list page shows when its list is
// empty: a prompt box ("public_prompt_dialog_box.png" of "pfxbg.plist")
// holding a centred text. It has no click call-back: a tap does nothing.
//
// Main thread only; the page holds the row once added.
#include "common/pages/NavigatorItem.h"

class NoDataItem : public NavigatorItem {
public:
    // An empty row, autoreleased; initWithText makes it usable.
    static NoDataItem* create();
    // The box on a row (page width - 80) as high as the box, the text in
    // "Helvetica-Bold" 24 within at most 400 x 400, the box lowered by offset
    // design units from the row's middle. Returns the row; null when the art
    // is missing. The caller adds it (addItem or insertItem).
    NoDataItem* initWithText(NavigatorView* page, const char* text, float offset);

private:
    NoDataItem() = default;
};
