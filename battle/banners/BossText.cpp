/*
 * Moves a strip in two stages: one shortened move from wherever it was placed to the far edge,
 * then endless full laps from the near edge. Both stages run at the same speed, so the change
 * between them does not show. The position must be set before the strip enters the scene, because
 * onEnter measures the first move from it.
 */
#include "battle/banners/BossText.h"

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"

BossText* BossText::create(int direction) {
    return makeAutoreleased<BossText>([direction](BossText* strip) {
        CCSpriteFrame* frame = getSpriteFrameWithPlist("Boss_Text.png", "DragonPics.plist");
        if (!frame || !strip->initWithSpriteFrame(frame))
            return false;
        // Zero counts as rightward, so the rest of the code meets only 1 and -1.
        strip->direction = direction < 0 ? -1 : 1;
        strip->setAnchorPoint(CCPoint(0, 0));
        return true;
    });
}

float BossText::firstMoveSeconds(int direction, float x) {
    // The distance is cut to whole units. From x = 179.2, moving right leaves 588 units, about
    // 1.97 s; moving left leaves 307, about 1.03 s.
    const int units = direction > 0 ? static_cast<int>(896.f - (x + 128.f)) : static_cast<int>(x + 128.f);
    return static_cast<float>(units) * kSecondsPerUnit;
}

void BossText::onEnter() {
    CCSprite::onEnter();
    // Entering again (a parent moved) must not start a second run.
    if (m_moving)
        return;
    m_moving = true;
    const float x = getPositionInPixels().x;
    // A repeat-forever only runs on its own, so the laps start after the first move.
    runAction(
        CCSequence::actionOneTwo(CCMoveTo::actionWithDuration(firstMoveSeconds(direction, x), farEdgePoint()),
                                 CCCallFunc::actionWithTarget(this, callfunc_selector(BossText::startLaps))));
}

CCPoint BossText::farEdgePoint() {
    const float farEdge = direction > 0 ? kRightEdge : kLeftEdge;
    // CCMoveTo works in points, so the pixel edge is divided by the scale factor; getPosition is
    // in points already.
    return CCPoint(farEdge / CC_CONTENT_SCALE_FACTOR(), getPosition().y);
}

void BossText::startLaps() {
    CCFiniteTimeAction* lap =
        CCSequence::actionOneTwo(CCCallFunc::actionWithTarget(this, callfunc_selector(BossText::wrapToStart)),
                                 CCMoveTo::actionWithDuration(3.0f, farEdgePoint()));
    runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(lap)));
}

void BossText::wrapToStart() {
    const float startEdge = direction > 0 ? kLeftEdge : kRightEdge;
    setPositionInPixels(CCPoint(startEdge, getPositionInPixels().y));
}
