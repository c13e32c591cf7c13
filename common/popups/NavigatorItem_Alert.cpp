/*
 * Builds a page row from a panel and up to two buttons, and forwards each tap to the call-back
 * stored for it. create sets up the panel, falling back to a bare row of fixed size, and then has
 * buildButtons retain the call-backs and lay out the menu from the panel's width. The panel must
 * therefore be initialised before the buttons are made.
 */
#include "common/popups/NavigatorItem_Alert.h"

#include "common/popups/PopupButtons.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

namespace {
// The panel's size in design pixels when "bg_Main.png" is missing.
const CCSize kFallbackSize(622.f, 560.f);
// Height of the button positions above the panel's lower edge, in pixels.
constexpr float kButtonY = 90.f;
} // namespace

NavigatorItem_Alert::~NavigatorItem_Alert() {
    CC_SAFE_RELEASE(m_pOkCallback);
    CC_SAFE_RELEASE(m_pCancelCallback);
}

NavigatorItem_Alert* NavigatorItem_Alert::create(NavigatorView* page, CCCallFunc* okCallback,
                                                 CCCallFunc* cancelCallback) {
    NavigatorItem_Alert* item = new NavigatorItem_Alert();
    bool made = item->initWithFileTopAnchored(page, getResourcePath("bg_Main.png").c_str());
    if (!made) {
        CCLOGWARN("alert row: panel \"bg_Main.png\" could not be loaded; the row shows without it");
        made = item->initWithSize(page, kFallbackSize);
    }
    // Not yet autoreleased here, so a plain delete is the only release.
    if (!made) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    item->buildButtons(okCallback, cancelCallback);
    return item;
}

void NavigatorItem_Alert::buildButtons(CCCallFunc* okCallback, CCCallFunc* cancelCallback) {
    // Retained before the early return below, so the destructor's releases balance in every case,
    // null included.
    CC_SAFE_RETAIN(okCallback);
    CC_SAFE_RETAIN(cancelCallback);
    m_pOkCallback = okCallback;
    m_pCancelCallback = cancelCallback;
    if (!okCallback && !cancelCallback)
        return;
    m_pMenu = CCMenu::node();
    // A menu starts at the screen's centre by default; at zero the buttons' positions count from
    // the row's own corner.
    m_pMenu->setPosition(CCPointZero);
    m_pMenu->setAnchorPoint(CCPointZero);
    const float w = getContentSizeInPixels().width;
    // On the fallback width of 622 the centre is 311, which puts OK at 216 and Cancel at 421; a
    // lone OK stands at 311.
    if (okCallback && cancelCallback) {
        CCMenuItem* ok = createPopupMenuButton("btn_210X84_green.png", "OK", this,
                                               menu_selector(NavigatorItem_Alert::onOk));
        ok->setPositionInPixels(CCPoint(w * 0.5f - 95.f, kButtonY));
        m_pMenu->addChild(ok);
        CCMenuItem* cancel = createPopupMenuButton("btn_210X84_red.png", "Cancel", this,
                                                   menu_selector(NavigatorItem_Alert::onCancel));
        cancel->setPositionInPixels(CCPoint(w * 0.5f + 110.f, kButtonY));
        m_pMenu->addChild(cancel);
    } else if (okCallback) {
        CCMenuItem* ok = createPopupMenuButton("btn_300X84_green.png", "OK", this,
                                               menu_selector(NavigatorItem_Alert::onOk));
        ok->setPositionInPixels(CCPoint(w * 0.5f, kButtonY));
        m_pMenu->addChild(ok);
    }
    addChild(m_pMenu);
}

void NavigatorItem_Alert::onOk(CCObject*) {
    if (m_pOkCallback)
        m_pOkCallback->execute();
}

void NavigatorItem_Alert::onCancel(CCObject*) {
    if (m_pCancelCallback)
        m_pCancelCallback->execute();
}
