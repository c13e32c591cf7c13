#include "common/popups/HLModelView.h"

#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/support/CCArray.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"

namespace {
constexpr int kItemZOrder = 1000;
constexpr float kPopInSeconds = 0.3f;
} // namespace

HLModelView::HLModelView() = default;

HLModelView::~HLModelView() {
    CC_SAFE_RELEASE(m_pItems);
}

HLModelView* HLModelView::node() {
    HLModelView* view = new HLModelView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool HLModelView::init() {
    if (!CCLayer::init())
        return false;
    m_pItems = new CCArray(5);
    setIsTouchEnabled(true);
    return true;
}

void HLModelView::addItem(CCMenuItem* item) {
    if (!item)
        return;
    m_pItems->addObject(item);
    addChild(item, kItemZOrder);
}

void HLModelView::onEnter() {
    CCLayer::onEnter();
    if (m_fRestScale < 0.f)
        m_fRestScale = getScale();
    stopAllActions();
    setScale(m_fRestScale * 0.5f);
    if (CCNode* dim = getChildByTag(kHLModelViewDimLayerTag))
        dim->setScale(2.f);
    runAction(CCEaseBackOut::actionWithAction(CCScaleTo::actionWithDuration(kPopInSeconds, m_fRestScale)));
}

void HLModelView::onExit() {
    // A finger still on a button when the view leaves must not leave it lit.
    if (m_pSelectedItem)
        m_pSelectedItem->unselected();
    m_pSelectedItem = nullptr;
    CCLayer::onExit();
}

void HLModelView::registerWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kHLModelViewTouchPriority, true);
}

CCMenuItem* HLModelView::itemForTouch(CCTouch* touch) {
    for (CCObject* object : *m_pItems) {
        auto* item = static_cast<CCMenuItem*>(object);
        // As a menu reads it: a button's rectangle is its image as drawn.
        if (item->getIsVisible() && item->getIsEnabled() && item->containsTouch(touch))
            return item;
    }
    return nullptr;
}

bool HLModelView::ccTouchBegan(CCTouch* touch, CCEvent*) {
    m_pSelectedItem = itemForTouch(touch);
    if (m_pSelectedItem)
        m_pSelectedItem->selected();
    // Claimed whatever it hits: nothing under a modal box may see the touch.
    return true;
}

void HLModelView::ccTouchMoved(CCTouch* touch, CCEvent*) {
    CCMenuItem* current = itemForTouch(touch);
    if (current == m_pSelectedItem)
        return;
    if (m_pSelectedItem)
        m_pSelectedItem->unselected();
    m_pSelectedItem = current;
    if (m_pSelectedItem)
        m_pSelectedItem->selected();
}

void HLModelView::ccTouchEnded(CCTouch*, CCEvent*) {
    CCMenuItem* item = m_pSelectedItem;
    if (!item)
        return;
    // The button's call-back usually ends the alert, which releases this view:
    // keep it alive until this handler has cleared its selection.
    retain();
    item->unselected();
    item->activate();
    m_pSelectedItem = nullptr;
    release();
}

void HLModelView::ccTouchCancelled(CCTouch*, CCEvent*) {
    // A touch taken away (touches switched off under the waiting indicator)
    // activates nothing; only the highlight goes.
    if (m_pSelectedItem)
        m_pSelectedItem->unselected();
    m_pSelectedItem = nullptr;
}
