/*
 * Runs a gem's life on the board: its picture and sparkle, touches, swaps, falls, type changes and
 * fading out. Touches are passed to DItemLogicManager, which runs the drag and moves gems back
 * through moveToCell(). Cell, node tag and picture position are kept separately and do not change
 * together: a swap sets cell and tag at once and lets the picture follow, while a fall moves the
 * picture first and sets cell and tag on landing. Falls are reported to the manager at start and
 * end, so the two calls have to stay paired.
 */
#include "battle/board/DragonItem.h"

#include "battle/board/BoardFill.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/ItemMoveTo.h"
#include "battle/effects/CCSprite_Spark.h"
#include "game/tutorial/Novice.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCString.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"

namespace {

constexpr const char* kGemSheet = "DragonItems.plist";
// A changed gem takes its picture from the home sheet, which holds the same frames.
constexpr const char* kChangedGemSheet = "HomePage.plist";
constexpr const char* kPlayerControl = "PlayerControll";
constexpr const char* kFightState = "FightState";

constexpr float kSwapSeconds = 0.11f;
constexpr float kDimSeconds = 0.11f;
constexpr float kFadeSeconds = 0.31f;
constexpr float kFallSeconds = 0.276f;
constexpr uint8_t kDimmedOpacity = 100;
constexpr uint8_t kHeldOpacity = 120;
constexpr float kRowSparkleStep = 0.215f;
constexpr float kRestingSparklePeriod = 0.8f;

// Action targets are in points: design units divided by the content scale.
CCPoint toPoints(const CCPoint& design) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    return CCPoint(design.x / scale, design.y / scale);
}

} // namespace

// Returns null for a number that is no gem type, so the table is not read outside its bounds.
const char* gemFrameName(int type) {
    static const char* const kNames[board::kTypeCount] = {"DragonItem_0.png", "DragonItem_1.png",
                                                          "DragonItem_2.png", "DragonItem_3.png",
                                                          "DragonItem_4.png", "DragonItem_5.png"};
    return board::isGemType(type) ? kNames[type] : nullptr;
}

// Gives the centre of a cell, counted from the lower left: column 2 lies 2.5 cell widths from the
// edge.
CCPoint DragonItem::cellToPosition(float x, float y) {
    return CCPoint(board::kCellWidth * 0.5f + x * board::kCellWidth,
                   board::kCellHeight * 0.5f + y * board::kCellHeight);
}

board::Cell DragonItem::positionToCell(float px, float py) {
    return board::positionToCell(px, py);
}

uint8_t DragonItem::allowedTypes(CCArray* absentElements) {
    // The list counts only while the Novice singleton is active; otherwise, or without a list, all
    // types are allowed.
    if (!Novice::sharedNovice()->isActive() || !absentElements)
        return board::kAllTypes;
    board::TypeMask allowed = board::kAllTypes;
    for (unsigned i = 0; i < absentElements->count(); ++i) {
        auto* text = dynamic_cast<CCString*>(absentElements->objectAtIndex(i));
        if (!text)
            continue;
        const std::string& value = text->str();
        // An entry counts when it is a single digit naming a gem type: "3" clears bit 3, while
        // "12" or an empty text is passed over. kHeart is not taken out even when listed.
        if (value.size() == 1 && board::isGemType(value[0] - '0') && value[0] - '0' != board::kHeart)
            allowed = static_cast<board::TypeMask>(allowed & ~(1u << (value[0] - '0')));
    }
    return allowed;
}

int DragonItem::randomType(CCArray* absentElements) {
    return board::drawType(allowedTypes(absentElements), GameRandom::shared()->logic());
}

DragonItem* DragonItem::create() {
    auto* gem = new DragonItem();
    if (!gem->init()) {
        delete gem;
        return nullptr;
    }
    gem->autorelease();
    return gem;
}

DragonItem* DragonItem::createAt(int type, float x, float y, CCNode* container) {
    if (!board::isGemType(type)) {
        CCLOGERROR("gem type %d is no gem type; no gem made", type);
        return nullptr;
    }
    DragonItem* gem = create();
    if (!gem)
        return nullptr;
    // Type, picture and cell are set before addChild, because a running container calls onEnter()
    // straight away and that builds the sparkle from m_type.
    gem->m_type = type;
    gem->showTypePicture(type, kGemSheet);
    gem->setCell(x, y);
    gem->setPositionInPixels(cellToPosition(x, y));
    if (container)
        container->addChild(gem, 0, tagOfCell(x, y));
    return gem;
}

// Stores the numbers alone; the caller has to bring the node tag and the position in line.
void DragonItem::setCell(float x, float y) {
    m_cellX = x;
    m_cellY = y;
}

void DragonItem::showTypePicture(int type, const char* sheet) {
    // When the frame is missing the old picture stays, although the caller may already have
    // changed m_type.
    if (CCSpriteFrame* frame = getSpriteFrameWithPlist(gemFrameName(type), sheet))
        setSpriteFrame(frame);
}

void DragonItem::onEnter() {
    TMSprite::onEnter();
    // What is registered here is undone in onExit(), so a gem hears notifications and touches only
    // while it is on stage. The touch delegate is added with priority 0 and swallows the touches
    // it claims.
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    centre->addObserver(this, callfuncO_selector(DragonItem::onPlayerControl), kPlayerControl, nullptr);
    centre->addObserver(this, callfuncO_selector(DragonItem::onFightState), kFightState, nullptr);
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, 0, true);
    addSparkle();
}

void DragonItem::onExit() {
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    centre->removeObserver(this, kPlayerControl);
    centre->removeObserver(this, kFightState);
    // cocos2d's dispatcher holds a reference to its delegate, so a gem left registered would
    // neither be freed nor stop getting touches.
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    unscheduleAllSelectors();
    TMSprite::onExit();
}

bool DragonItem::ccTouchBegan(CCTouch* touch, CCEvent*) {
    // A falling gem refuses touches because its cell is out of date until it lands.
    if (!m_touchFlag || m_fallRows != 0)
        return false;
    const CCPoint point = convertTouchToNodeSpace(touch);
    const CCSize size = getContentSize();
    if (point.x < 0 || point.y < 0 || point.x > size.width || point.y > size.height)
        return false;
    // One drag at a time: a second finger would orphan the first drag's display.
    if (!DItemLogicManager::sharedManager()->beginDrag(this, touch))
        return false;
    // The gem dims only once the manager has accepted the drag; DragonFingerItem::dismiss()
    // toggles it back. Returning true then claims the touch, which brings its moves and end here.
    toggleDim();
    return true;
}

void DragonItem::ccTouchMoved(CCTouch* touch, CCEvent*) {
    DItemLogicManager::sharedManager()->moveDrag(touch);
}

void DragonItem::ccTouchEnded(CCTouch* touch, CCEvent*) {
    // The finger may lift away from its last move: the way there counts too.
    DItemLogicManager::sharedManager()->moveDrag(touch);
    DItemLogicManager::sharedManager()->endDrag();
}

void DragonItem::ccTouchCancelled(CCTouch*, CCEvent*) {
    DItemLogicManager::sharedManager()->endDrag();
}

// The message flips the flag and carries no state, so two of them cancel out. A disabled gem
// ignores it and keeps its flag.
void DragonItem::onPlayerControl(CCObject*) {
    if (m_enabled)
        m_touchFlag = !m_touchFlag;
}

// The object serves as a yes or no: with one the gem is fully bright, with null it drops to
// opacity 100. The dim fade is stopped first, or it would overwrite the opacity on the next frame.
void DragonItem::onFightState(CCObject* object) {
    if (!m_enabled)
        return;
    stopActionByTag(kDimActionTag);
    setOpacity(object ? 255 : kDimmedOpacity);
}

// Flips between opacity 120 and 255, so calls must come in pairs. The tag lets onFightState() and
// startRemoval() stop the fade.
void DragonItem::toggleDim() {
    m_dimmed = !m_dimmed;
    CCAction* fade = CCFadeTo::actionWithDuration(kDimSeconds, m_dimmed ? kHeldOpacity : 255);
    fade->setTag(kDimActionTag);
    runAction(fade);
}

bool DragonItem::canSwapWith(const board::Cell& other) const {
    // Distance is not checked: a cell that is not a neighbour passes too.
    return m_enabled && other != cell();
}

void DragonItem::moveToCell(const board::Cell& target) {
    if (!m_enabled || target == cell())
        return;
    const CCPoint end = cellToPosition(static_cast<float>(target.x), static_cast<float>(target.y));
    if (m_moving) {
        // A second swap while the first still runs: stand on the new cell; the
        // new motion starts there and so shows no arc.
        stopActionByTag(kSwapActionTag);
        setPositionInPixels(end);
    }
    m_moving = true;
    // Drawn above the resting gems while it moves; onSwapDone() puts it back to z order 0.
    if (CCNode* parent = getParent())
        parent->reorderChild(this, kMovingZOrder);
    CCAction* motion = CCSequence::actionOneTwo(
        ItemMoveTo::create(kSwapSeconds, toPoints(end)),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DragonItem::onSwapDone)));
    motion->setTag(kSwapActionTag);
    runAction(motion);
    // Cell and tag change at once, while the picture still travels for 0.11 s. A lookup or a
    // further swap in that time already sees the target cell.
    setCell(static_cast<float>(target.x), static_cast<float>(target.y));
    setTag(tagOfCell(m_cellX, m_cellY));
}

void DragonItem::onSwapDone() {
    if (CCNode* parent = getParent())
        parent->reorderChild(this, 0);
    m_moving = false;
}

void DragonItem::startRemoval(float delay) {
    // A dim fade still running would fight with the opacity set here. m_removing is set at once,
    // although the fade waits for the delay.
    stopActionByTag(kDimActionTag);
    m_removing = true;
    setOpacity(255);
    runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay), CCFadeOut::actionWithDuration(kFadeSeconds),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DragonItem::removeFromParent)), nullptr));
}

void DragonItem::setFallRows(int rows) {
    // A nonzero count also marks the gem as falling until onLanded(). Zero returns before the
    // manager is told, since no landing would follow to match the start.
    m_fallRows = rows;
    if (rows == 0)
        return;
    DItemLogicManager::sharedManager()->onGemFallStarted();
    CCActionInterval* fall =
        CCMoveBy::actionWithDuration(kFallSeconds, toPoints(CCPoint(0, -board::kCellHeight * rows)));
    runAction(CCSequence::actionOneTwo(
        CCEaseIn::actionWithAction(fall, 3.f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DragonItem::onLanded))));
}

void DragonItem::onLanded() {
    // The cell is lowered before the count is cleared: a gem at row 4 falling 2 rows ends at row
    // 2. The manager is told last, so it finds cell, tag and count already settled.
    setCell(m_cellX, m_cellY - static_cast<float>(m_fallRows));
    m_fallRows = 0;
    setTag(tagOfCell(m_cellX, m_cellY));
    DItemLogicManager::sharedManager()->onGemLanded();
}

void DragonItem::changeTypeFrom(int from, int to) {
    // A gem of another type is left alone, so a caller may offer the change to gems without
    // sorting them first.
    if (m_type != from || !board::isGemType(to))
        return;
    m_type = to;
    const CCSize size = getContentSize();
    const CCPoint centre(size.width * 0.5f, size.height * 0.5f);
    CCSpriteFrame* oldFrame = getSpriteFrameWithPlist(gemFrameName(from), kChangedGemSheet);
    // Two copies of the old picture play over the new one. This one grows to 1.1 in 0.35 s, then
    // shrinks and fades for another 0.35 s; the ring below spreads to scale 2 in its second half.
    // Both remove themselves after 0.7 s.
    if (CCSprite* burst = CCSprite::spriteWithSpriteFrame(oldFrame)) {
        burst->setPosition(centre);
        burst->setScale(0.f);
        addChild(burst);
        burst->runAction(CCSequence::actions(
            CCScaleTo::actionWithDuration(0.35f, 1.1f),
            CCSpawn::actionOneTwo(CCFadeOut::actionWithDuration(0.35f),
                                  CCScaleTo::actionWithDuration(0.35f, 0.f)),
            CCCallFunc::actionWithTarget(burst, callfunc_selector(CCNode::removeFromParent)), nullptr));
    }
    if (CCSprite* ring = CCSprite::spriteWithSpriteFrame(oldFrame)) {
        ring->setPosition(centre);
        ring->setOpacity(150);
        ring->setScale(0.1f);
        addChild(ring);
        ring->runAction(CCSequence::actions(
            CCScaleTo::actionWithDuration(0.35f, 1.1f),
            CCSpawn::actionOneTwo(CCFadeTo::actionWithDuration(0.35f, 0),
                                  CCScaleTo::actionWithDuration(0.35f, 2.f)),
            CCCallFunc::actionWithTarget(ring, callfunc_selector(CCNode::removeFromParent)), nullptr));
    }
    showTypePicture(to, kChangedGemSheet);
    // The sparkle is drawn with the old type's picture, so it has to be rebuilt. The pointer is
    // cleared because addSparkle() returns early while one is set.
    if (m_sparkle) {
        m_sparkle->removeFromParentAndCleanup(true);
        m_sparkle = nullptr;
    }
    addSparkle();
}

// Changes the type without the burst and ring of changeTypeFrom(); an unchanged or invalid type
// does nothing.
void DragonItem::setType(int type) {
    if (type == m_type || !board::isGemType(type))
        return;
    m_type = type;
    showTypePicture(type, kChangedGemSheet);
    if (m_sparkle) {
        m_sparkle->removeFromParentAndCleanup(true);
        m_sparkle = nullptr;
    }
    addSparkle();
}

void DragonItem::setEnabled(bool enabled) {
    m_touchFlag = enabled;
    setEnabledLook(enabled);
}

// More than a look: m_enabled also decides whether the gem can swap and whether it answers the
// notifications. What this leaves alone, unlike setEnabled(), is the touch flag.
void DragonItem::setEnabledLook(bool enabled) {
    setOpacity(enabled ? 255 : 90);
    setColor(enabled ? ccc3(255, 255, 255) : ccc3(166, 166, 166));
    m_enabled = enabled;
}

// ---- sparkle ----

void DragonItem::addSparkle() {
    // onEnter() may run again for a gem that was taken off and put back, and the sparkle it
    // already has is kept.
    if (m_sparkle)
        return;
    CCSprite_Spark* sparkle =
        CCSprite_Spark::createWithSpriteFrame(getSpriteFrameWithPlist(gemFrameName(m_type), kGemSheet));
    if (!sparkle)
        return;
    // Anchored at its lower left corner and left at the origin, the sparkle covers the gem's
    // picture exactly.
    sparkle->setAnchorPoint(CCPoint(0, 0));
    sparkle->pulseTime = kRestingSparklePeriod;
    addChild(sparkle);
    m_sparkle = sparkle;
}

void DragonItem::sparklePulse() {
    // Checked at each pulse because a type change can replace or lose the sparkle while the loop
    // runs.
    if (m_sparkle)
        m_sparkle->pulse();
}

void DragonItem::startSparkle() {
    if (m_sparkle)
        m_sparkle->pulseTime = kRowSparkleStep;
    stopActionByTag(kSparkleActionTag);
    CCAction* rows = CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration((4.f - m_cellY) * kRowSparkleStep),
        CCRepeatForever::actionWithAction(CCSequence::actionOneTwo(
            CCCallFunc::actionWithTarget(this, callfunc_selector(DragonItem::sparklePulse)),
            CCDelayTime::actionWithDuration(1.075f))));
    rows->setTag(kSparkleActionTag);
    runAction(rows);
}

void DragonItem::sparkleForever() {
    stopActionByTag(kSparkleActionTag);
    CCAction* forever = CCRepeatForever::actionWithAction(CCSequence::actionOneTwo(
        CCCallFunc::actionWithTarget(this, callfunc_selector(DragonItem::sparklePulse)),
        CCDelayTime::actionWithDuration(m_sparkle ? m_sparkle->pulseTime : kRestingSparklePeriod)));
    forever->setTag(kSparkleActionTag);
    runAction(forever);
}

void DragonItem::stopSparkle() {
    // Stopping the gem's loop prevents new pulses, but one may be halfway through, so the
    // sparkle's own actions are stopped too and its opacity is set to 0.
    stopActionByTag(kSparkleActionTag);
    if (m_sparkle) {
        m_sparkle->stopAllActions();
        m_sparkle->setOpacity(0);
        m_sparkle->pulseTime = kRestingSparklePeriod;
    }
}
