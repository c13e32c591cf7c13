/*
 * Turns the finger's touches into swaps on the board and limits how long a drag may last. Each
 * followed touch becomes a design position, the way to it is sampled, and a sample over another
 * cell makes the held gem and the gem there trade cells. The first swap starts the clock: a free
 * period, then the bar, then onTimeUp(), which ends the drag through the manager. The held gem's
 * own cell is the state that ties this together, since each sample is compared with it.
 */
#include "battle/board/DragonFingerItem.h"

#include <cmath>

#include "battle/board/DBoardBattle.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonItem.h"
#include "common/SettingsSettings.h"
#include "common/SoundManager.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/actions/CCProgressTo.h"
#include "engine/director/CCDirector.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/CCSet.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/touch/CCTouchHandler.h"

namespace {

constexpr const char* kGemSheet = "DragonItems.plist";
constexpr float kBlinkSeconds = 0.3f;
constexpr float kFloatAboveFinger = 20.f;
// The way between two touch events is looked at every 2 design units: finer
// than any cell's edge or corner, as a slow finger reports it.
constexpr float kWayStep = 2.f;

} // namespace

// The gem is retained for the life of the display, so it stays valid even if it leaves the board
// during the drag. m_gem has to be set before showsHints() is asked, because that reads the gem's
// type.
DragonFingerItem* DragonFingerItem::create(DItemLogicManager* owner, CCNode* parent, DragonItem* gem,
                                           float freeDragTime, float barTime) {
    if (!gem)
        return nullptr;
    auto* display = new DragonFingerItem();
    if (!display->initWithSpriteFrame(getSpriteFrameWithPlist(gemFrameName(gem->type()), kGemSheet))) {
        delete display;
        return nullptr;
    }
    display->autorelease();
    display->m_owner = owner;
    display->m_gem = gem;
    gem->retain();
    display->m_freeDragTime = freeDragTime;
    display->m_barTime = barTime;
    if (parent)
        parent->addChild(display);
    display->setOpacity(180);
    display->setScale(1.1f);
    if (display->showsHints())
        if (DBoardBattle* battle = owner->getBattle())
            battle->showElementHints(gem->type());
    return display;
}

DragonFingerItem::~DragonFingerItem() {
    CC_SAFE_RELEASE(m_gem);
    CC_SAFE_RELEASE(m_touch);
}

// Asked both when the display is made and when it is dismissed, so showing and hiding stay paired
// as long as the setting and the gem's type do not change during the drag. Type 5 has no hints.
bool DragonFingerItem::showsHints() const {
    return SettingsSettings::isAttributeRelationshipOn() && m_gem->type() != 5;
}

CCPoint DragonFingerItem::positionForTouch(const CCPoint& locationInView) {
    // View points to design pixels: a phone's view is half the design, a pad's the whole.
    const float toDesign = isPad() ? 1.f : 2.f;
    // View y runs downwards and design y upwards, hence the flip. On a phone with a view 480 high,
    // a touch at (100, 200) gives x 200 and y (480 - 200) * 2 + 20 = 580.
    const float height = CCDirector::sharedDirector()->getWinSize().height;
    return CCPoint(locationInView.x * toDesign, (height - locationInView.y) * toDesign + kFloatAboveFinger);
}

CCPoint DragonFingerItem::touchForPosition(const CCPoint& position) {
    const float toDesign = isPad() ? 1.f : 2.f;
    // Undoes positionForTouch step by step: with the same 480 high phone view, y 580 gives 480 -
    // 560 / 2 = 200.
    const float height = CCDirector::sharedDirector()->getWinSize().height;
    return CCPoint(position.x / toDesign, height - (position.y - kFloatAboveFinger) / toDesign);
}

void DragonFingerItem::followTouch(CCTouch* touch) {
    // The touch is stored before the time-up test because dropTouch() works on m_touch. The new
    // touch is retained before the old one is released.
    if (touch != m_touch) {
        CC_SAFE_RETAIN(touch);
        CC_SAFE_RELEASE(m_touch);
        m_touch = touch;
    }
    if (m_timedOut) {
        dropTouch();
        return;
    }
    const CCPoint to = positionForTouch(touch->locationInView());
    if (m_following) {
        // A quick finger passes cells between two touch events: each one on
        // the straight way between them swaps as under a slow finger.
        const CCPoint from = getPositionInPixels();
        // A way of 10 units gives 5 steps and so samples at 2, 4, 6 and 8; the end point is
        // checked after the loop. When the finger has not moved, steps is 0 and the loop with its
        // division is skipped. The first touch has no earlier place to start from, so its end
        // point alone is checked.
        const int steps = static_cast<int>(std::ceil(ccpDistance(from, to) / kWayStep));
        for (int i = 1; i < steps; ++i)
            checkCellUnder(ccpAdd(from, ccpMult(ccpSub(to, from), static_cast<float>(i) / steps)));
    }
    m_following = true;
    setPositionInPixels(to);
    checkCellUnder(to);
}

void DragonFingerItem::checkCellUnder(const CCPoint& at) {
    // The point is used as it is, so the display's parent and the cell grid must share the same
    // origin. After a swap the gem's cell is the one under the finger, which keeps further samples
    // there from swapping again.
    const board::Cell under = DragonItem::positionToCell(at.x, at.y);
    if (under == m_gem->cell())
        return;
    swapWithCellUnder(under.x, under.y);
}

void DragonFingerItem::swapWithCellUnder(int x, int y) {
    if (!board::isOnBoard(x, y) || !m_gem->isEnabled())
        return;
    DragonItem* other = m_owner->gemAt(x, y);
    if (!other || other == m_gem || !other->canSwapWith(m_gem->cell()))
        return;
    m_moved = true;
    // The held gem's cell is saved before either gem moves. With the gem at (2, 1) and the finger
    // over (3, 1), the other gem goes to (2, 1) and the held one to (3, 1). For a moment between
    // the two calls both report the same cell.
    const board::Cell from = m_gem->cell();
    other->moveToCell(from);
    m_gem->moveToCell(board::Cell{x, y});
    startTimer();
    SoundManager::instance()->playEffect20();
}

// Called at each swap, but the first one alone starts the clock. With 1.5 s free and a 2.5 s bar,
// time is up 4 s after that swap, however many follow.
void DragonFingerItem::startTimer() {
    if (m_timerStarted)
        return;
    m_timerStarted = true;
    runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(m_freeDragTime),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DragonFingerItem::showTimeBar))));
}

void DragonFingerItem::showTimeBar() {
    const CCSize size = getContentSize();
    CCSprite* background =
        CCSprite::spriteWithSpriteFrame(getSpriteFrameWithPlist("fingerItem_ProgressBg.png", kGemSheet));
    if (background) {
        background->setPosition(CCPoint(size.width * 0.5f, size.height + 15));
        addChild(background);
        m_bar = CCProgressTimer::progressWithSpriteFrame(
            getSpriteFrameWithPlist("fingerItem_ProgressBar.png", kGemSheet));
    }
    if (m_bar) {
        m_bar->setType(kCCProgressTimerTypeHorizontalBarLR);
        m_bar->setAnchorPoint(CCPoint(0, 0));
        m_bar->setPosition(CCPoint(4, 4));
        // cocos2d's CCProgressTo takes a start of exactly 100 as 0, so the bar begins just below
        // full to run down properly.
        m_bar->setPercentage(99.9f);
        background->addChild(m_bar);
        // The countdown runs on the bar and calls back to this display, so the bar must stay in
        // the tree for the drag to time out. Taking the display out with cleanup stops it as well.
        m_bar->runAction(CCSequence::actionOneTwo(
            CCProgressTo::actionWithDuration(m_barTime, 0),
            CCCallFunc::actionWithTarget(this, callfunc_selector(DragonFingerItem::onTimeUp))));
        m_bar->runAction(CCRepeatForever::actionWithAction(CCSequence::actionOneTwo(
            CCCallFunc::actionWithTarget(this, callfunc_selector(DragonFingerItem::blinkBar)),
            CCDelayTime::actionWithDuration(kBlinkSeconds))));
    } else {
        // Without the bar's art the clock still runs out.
        runAction(CCSequence::actionOneTwo(
            CCDelayTime::actionWithDuration(m_barTime),
            CCCallFunc::actionWithTarget(this, callfunc_selector(DragonFingerItem::onTimeUp))));
    }
    // The hand sits behind the gem's picture and snaps between -15 and 0 degrees, held 0.3 s each.
    // The tap mark below uses the same halves, so it shows while the hand is tilted.
    if (CCSprite* hand =
            CCSprite::spriteWithSpriteFrame(getSpriteFrameWithPlist("drangon_Hand.png", kGemSheet))) {
        hand->setAnchorPoint(CCPoint(0.5f, 0));
        hand->setPosition(CCPoint(size.width * 0.5f - 6, 10));
        addChild(hand, -1);
        hand->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
            CCRotateTo::actionWithDuration(0, -15), CCDelayTime::actionWithDuration(kBlinkSeconds),
            CCRotateTo::actionWithDuration(0, 0), CCDelayTime::actionWithDuration(kBlinkSeconds), nullptr))));
    }
    if (CCSprite* tap = CCSprite::spriteWithFile("drangon_Click copy.png")) {
        tap->setPosition(CCPoint(24, 65));
        addChild(tap);
        tap->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
            CCCallFuncN::actionWithTarget(this, callfuncN_selector(DragonFingerItem::showNode)),
            CCDelayTime::actionWithDuration(kBlinkSeconds),
            CCCallFuncN::actionWithTarget(this, callfuncN_selector(DragonFingerItem::hideNode)),
            CCDelayTime::actionWithDuration(kBlinkSeconds), nullptr))));
    }
}

void DragonFingerItem::blinkBar() {
    if (!m_bar)
        return;
    const ccColor3B colour = m_bar->getColor();
    // The bar's own colour is the blink state, so nothing else may tint it. It flips every 0.3 s,
    // a full cycle taking 0.6 s.
    const bool red = colour.r == 255 && colour.g == 0 && colour.b == 0;
    m_bar->setColor(red ? ccc3(255, 255, 255) : ccc3(255, 0, 0));
}

void DragonFingerItem::showNode(CCNode* node) {
    node->setIsVisible(true);
}

void DragonFingerItem::hideNode(CCNode* node) {
    node->setIsVisible(false);
}

void DragonFingerItem::onTimeUp() {
    if (m_timedOut)
        return;
    // The flag is set first, so a repeated call does nothing and later touches are dropped. The
    // touch is given up while the drag still stands. endDrag() dismisses this display, so no
    // member is used after it.
    m_timedOut = true;
    dropTouch();
    m_owner->endDrag();
    SoundManager::instance()->playEffect21();
}

void DragonFingerItem::dropTouch() {
    if (!m_touch)
        return;
    // The handler is looked up by the gem, since the gem is the delegate that claimed the touch.
    // Once the touch is out of the claimed set, the dispatcher sends the gem no more events for
    // it.
    auto* handler =
        dynamic_cast<CCTargetedTouchHandler*>(CCTouchDispatcher::sharedDispatcher()->findHandler(m_gem));
    if (handler && handler->getClaimedTouches())
        handler->getClaimedTouches()->removeObject(m_touch);
}

void DragonFingerItem::dismiss() {
    if (showsHints())
        if (DBoardBattle* battle = m_owner->getBattle())
            battle->hideElementHints(m_gem->type());
    // This is a toggle, so it undoes the dimming done in DragonItem::ccTouchBegan and must run
    // once per drag.
    m_gem->toggleDim();
    // Stops a free period that is still counting, so showTimeBar() cannot come after the drag. The
    // removal is last because it may give up a reference to this object.
    stopAllActions();
    removeFromParentAndCleanup(true);
}
