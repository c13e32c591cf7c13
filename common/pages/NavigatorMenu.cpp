/*
 * Sets up the tab bar and carries a tap through to the navigator. Building the bar registers it as
 * the shared navigator's menu, and the destructor withdraws it, so the two must stay paired. A
 * touch has to pass the base class's test and then miss the covering node before it is claimed;
 * the later tap is turned into a tab number, and the sound depends on whether the navigator
 * reports a switch.
 */
#include "common/pages/NavigatorMenu.h"

#include "common/SoundManager.h"
#include "common/pages/Navigator.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "common/widgets/QMSprite.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/director/CCDirector.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCUserSettings.h"
#include "engine/touch/CCTouch.h"

namespace {
// The width of one button in GL points of a phone: 640 / 6 design units, halved.
constexpr float kButtonWidth = 106.6667f;
} // namespace

NavigatorMenu* NavigatorMenu::create(CCNode* gameScene) {
    auto* menu = new NavigatorMenu();
    if (!menu->build(gameScene)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

NavigatorMenu::~NavigatorMenu() {
    // Asking exists() first keeps teardown from making a navigator, and the comparison leaves a
    // newer bar's registration alone.
    if (Navigator::exists() && Navigator::shared()->getMenu() == this)
        Navigator::shared()->setMenu(nullptr);
    CC_SAFE_RELEASE(m_newCardBadge);
    CC_SAFE_RELEASE(m_coveringNode);
}

bool NavigatorMenu::build(CCNode* gameScene) {
    m_gameScene = gameScene;
    setContentSizeInPixels(CCSize(640, 170));
    setPriority(kTouchPriority);

    if (CCSpriteFrame* frame = getSpriteFrameWithPlist("public_newmain_bg.png", "HomePage.plist")) {
        CCSprite* background = CCSprite::spriteWithSpriteFrame(frame);
        background->setAnchorPoint(CCPoint(0, 0));
        background->setPositionInPixels(0, -1);
        addChild(background);
    }

    QMSprite* badge = QMSprite::create();
    if (badge) {
        badge->setNumber(CCUserSettings::sharedUserSettings()->getIntegerForKey("kGetNewCardKey", 0));
        CCUserSettings::purgeSharedUserSettings();
        badge->setAnchorPoint(CCPoint(0.5f, 0.5f));
        badge->setPositionInPixels(300, 100);
        addChild(badge);
        setNewCardBadge(badge);
    }
    Navigator::shared()->setMenu(this);
    return true;
}

void NavigatorMenu::setNewCardBadge(QMSprite* badge) {
    // Retaining before releasing keeps the badge alive when the same one is set again.
    CC_SAFE_RETAIN(badge);
    CC_SAFE_RELEASE(m_newCardBadge);
    m_newCardBadge = badge;
}

void NavigatorMenu::setCoveringNode(CCNode* node) {
    CC_SAFE_RETAIN(node);
    CC_SAFE_RELEASE(m_coveringNode);
    m_coveringNode = node;
}

bool NavigatorMenu::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (!SwallowTouchesLayer::ccTouchBegan(touch, event))
        return false;
    // A covering node that is hidden or has no parent blocks nothing.
    if (!m_coveringNode || !m_coveringNode->getIsVisible() || !m_coveringNode->getParent())
        return true;
    const CCPoint p = m_coveringNode->convertTouchToNodeSpace(touch);
    const CCSize& size = m_coveringNode->getContentSize();
    return !CCRect::CCRectContainsPoint(CCRect(0, 0, size.width, size.height), p);
}

int NavigatorMenu::tabAtX(float x) {
    // Doubling turns points into design units: x 100 gives 200 / 106.6667 = 1.875, cut to tab 1.
    return int(x * 2 / kButtonWidth);
}

void NavigatorMenu::onTap(CCTouch* touch) {
    CCPoint gl = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    CCPoint p = halveOnPad(gl.x, gl.y);
    if (Navigator::shared()->switchTo(tabAtX(p.x)))
        SoundManager::instance()->playEffect4();
}
