#pragma once
// A confirmation panel that is a page row: the "bg_Main.png" panel with an OK
// and a Cancel button (or one OK button), which scrolls with its page. The
// buttons run the call-backs given; the item stays where it is (its page
// removes it).
//
// Buttons by the call-backs given:
//   OK and Cancel   "OK" (green 210) and "Cancel" (red 210)
//   OK only         "OK" (green 300)
//   Cancel only     an empty menu
//   neither         nothing
//
// Ownership: the call-backs given are retained and released by the
// destructor; their targets are not. Main thread only.
#include "common/pages/NavigatorItem.h"

class CCMenu;

class NavigatorItem_Alert : public NavigatorItem {
public:
    ~NavigatorItem_Alert() override;

    // Autoreleased; null when the item cannot be made.
    static NavigatorItem_Alert* create(NavigatorView* page, CCCallFunc* okCallback,
                                       CCCallFunc* cancelCallback);

    void onOk(CCObject* sender);
    void onCancel(CCObject* sender);

    // Null when neither call-back was given.
    CCMenu* getMenu() const { return m_pMenu; }

private:
    NavigatorItem_Alert() = default;
    void buildButtons(CCCallFunc* okCallback, CCCallFunc* cancelCallback);

    CCCallFunc* m_pOkCallback = nullptr;
    CCCallFunc* m_pCancelCallback = nullptr;
    CCMenu* m_pMenu = nullptr; // a child
};
