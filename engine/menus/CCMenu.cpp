/*
 * Builds menus from null-terminated item lists and runs the touch cycle that highlights and fires
 * their items. The factories go through makeMenu to initWithItems, which centres the layer and
 * adds the items. After that m_eState and m_pSelectedItem carry one touch from ccTouchBegan
 * through its moves to its end or cancel, with itemForTouch deciding which item is hit. Removing
 * items and onExit also adjust this state, because the selected pointer holds no reference.
 */
#include "engine/menus/CCMenu.h"

#include "engine/director/CCDirector.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/platform/CCApplication.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCPointExtension.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"

namespace {
// A failed init destroys the menu and yields null; otherwise the pool takes over the creation
// reference, so a caller keeps the menu by retaining it or adding it to a parent.
template <class Init> CCMenu* makeMenu(Init init) {
    CCMenu* menu = new CCMenu();
    if (!init(menu)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool initWithList(CCMenu* menu, CCMenuItem* item, ...) {
    va_list more;
    va_start(more, item);
    bool ok = menu->initWithItems(item, more);
    va_end(more);
    return ok;
}
} // namespace

CCMenu* CCMenu::node() {
    return makeMenu([](CCMenu* menu) { return menu->init(); });
}

CCMenu* CCMenu::menuWithItem(CCMenuItem* item) {
    return makeMenu([item](CCMenu* menu) { return initWithList(menu, item, nullptr); });
}

CCMenu* CCMenu::menuWithItems(CCMenuItem* item, ...) {
    va_list more;
    va_start(more, item);
    CCMenu* menu = makeMenu([&](CCMenu* m) { return m->initWithItems(item, more); });
    va_end(more);
    return menu;
}

bool CCMenu::init() {
    return initWithList(this, nullptr);
}

bool CCMenu::initWithItems(CCMenuItem* item, va_list more) {
    if (!CCLayer::init())
        return false;
    m_bIsTouchEnabled = true;

    CCDirector* director = CCDirector::sharedDirector();
    CCSize size = director->getWinSize();
    // With this off the position places the layer's origin, not its anchor, so an item at (0, 0)
    // sits in the centre.
    m_bIsRelativeAnchorPoint = false;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setContentSize(size);

    // Items are placed from the centre of the area below the status bar.
    CCRect statusBar;
    CCApplication::statusBarFrame(&statusBar);
    int orientation = director->getDeviceOrientation();
    bool landscape = orientation == 2 || orientation == 3;
    // In portrait a 320x480 window with a 320x20 bar gives height 460 and position (160, 230); in
    // landscape the bar's thickness is its width.
    size.height -= landscape ? statusBar.size.width : statusBar.size.height;
    setPosition(CCPoint(size.width * 0.5f, size.height * 0.5f));

    int z = 0;
    // A null first item ends the loop before va_arg is reached, which lets init pass an empty
    // list.
    for (CCMenuItem* next = item; next; next = va_arg(more, CCMenuItem*))
        addChild(next, z++);

    m_pSelectedItem = nullptr;
    m_eState = kCCMenuStateWaiting;
    return true;
}

void CCMenu::addChild(CCNode* child, int zOrder) {
    CCLayer::addChild(child, zOrder);
}

void CCMenu::addChild(CCNode* child, int zOrder, int tag) {
    CCLayer::addChild(child, zOrder, tag);
}

void CCMenu::removeChild(CCNode* child, bool cleanup) {
    // Cleared before the base call, which may drop the last reference to the item. The state stays
    // tracking, so a later move can still pick another item.
    if (child && child == m_pSelectedItem)
        m_pSelectedItem = nullptr;
    CCLayer::removeChild(child, cleanup);
}

void CCMenu::removeAllChildrenWithCleanup(bool cleanup) {
    m_pSelectedItem = nullptr;
    CCLayer::removeAllChildrenWithCleanup(cleanup);
}

void CCMenu::registerWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kCCMenuTouchPriority, true);
}

CCMenuItem* CCMenu::itemForTouch(CCTouch* touch) {
    CCArray* children = getChildren();
    if (!children)
        return nullptr;
    for (CCObject* object : *children) {
        auto* item = dynamic_cast<CCMenuItem*>(object);
        if (item && item->getIsVisible() && item->getIsEnabled() && item->containsTouch(touch))
            return item;
    }
    return nullptr;
}

bool CCMenu::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    // A second finger is refused here, before m_pSelectedItem is changed, which leaves the tracked
    // touch alone.
    if (m_eState != kCCMenuStateWaiting || !m_bIsVisible)
        return false;
    for (CCNode* ancestor = m_pParent; ancestor; ancestor = ancestor->getParent())
        if (!ancestor->getIsVisible())
            return false;

    m_pSelectedItem = itemForTouch(touch);
    if (!m_pSelectedItem)
        return false;
    m_eState = kCCMenuStateTrackingTouch;
    m_pSelectedItem->selected();
    m_tTouchBeganLocation = convertTouchToNodeSpace(touch);
    return true;
}

void CCMenu::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    CCMenuItem* item = itemForTouch(touch);
    if (item == m_pSelectedItem)
        return;
    if (m_pSelectedItem)
        m_pSelectedItem->unselected();
    m_pSelectedItem = item;
    if (m_pSelectedItem)
        m_pSelectedItem->selected();
}

void CCMenu::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    // Straight line from down to up, so a finger that wanders off and returns still taps: an
    // offset of (12, 16) is exactly 20 and activates, (15, 15) is about 21.2 and does not.
    float distance = ccpDistance(convertTouchToNodeSpace(touch), m_tTouchBeganLocation);
    if (m_pSelectedItem) {
        // Unhighlight first: a toggle's activate moves to another sub-item, and unselected would
        // then reach that one instead.
        m_pSelectedItem->unselected();
        if (distance <= kCCMenuActivationDistance)
            m_pSelectedItem->activate();
    }
    m_eState = kCCMenuStateWaiting;
}

void CCMenu::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    if (m_pSelectedItem)
        m_pSelectedItem->unselected();
    m_eState = kCCMenuStateWaiting;
}

void CCMenu::onExit() {
    // A menu left in the tracking state would refuse every later touch in ccTouchBegan.
    if (m_eState == kCCMenuStateTrackingTouch) {
        if (m_pSelectedItem)
            m_pSelectedItem->unselected();
        m_eState = kCCMenuStateWaiting;
        m_pSelectedItem = nullptr;
    }
    CCLayer::onExit();
}

void CCMenu::setColor(const ccColor3B& color) {
    m_tColor = color;
    if (CCArray* children = getChildren())
        for (CCObject* child : *children)
            if (auto* target = dynamic_cast<CCRGBAProtocol*>(child))
                target->setColor(color);
}

void CCMenu::setOpacity(unsigned char opacity) {
    m_cOpacity = opacity;
    if (CCArray* children = getChildren())
        for (CCObject* child : *children)
            if (auto* target = dynamic_cast<CCRGBAProtocol*>(child))
                target->setOpacity(opacity);
}
