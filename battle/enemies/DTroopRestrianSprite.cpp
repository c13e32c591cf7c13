/*
 * Keeps one arrow per enemy that is shown and hidden again rather than rebuilt. While it shows,
 * two endless actions run side by side, one moving it and one fading it in, both 0.6 s long. Every
 * show and hide starts from the stored base position, which therefore has to be set first.
 */
#include "battle/enemies/DTroopRestrianSprite.h"

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"

DTroopRestrianSprite* DTroopRestrianSprite::create() {
    CCSpriteFrame* frame = getSpriteFrameWithPlist("Attack_ElementsDown.png", "DragonItems.plist");
    if (!frame)
        return nullptr;
    return makeAutoreleased<DTroopRestrianSprite>([&](DTroopRestrianSprite* arrow) {
        if (!arrow->initWithSpriteFrame(frame))
            return false;
        arrow->setIsVisible(false);
        return true;
    });
}

void DTroopRestrianSprite::setBasePosition(const CCPoint& point) {
    m_base = point;
    setPositionInPixels(point);
}

void DTroopRestrianSprite::show(bool up) {
    m_up = up;
    if (CCSpriteFrame* frame = getSpriteFrameWithPlist(
            up ? "Attack_ElementsUp.png" : "Attack_ElementsDown.png", "DragonItems.plist"))
        setSpriteFrame(frame);
    // A second show would otherwise stack its actions on the running ones and start from a shifted
    // position.
    stopAllActions();
    setPositionInPixels(m_base);
    setIsVisible(true);
    // Cut to whole points: 18 at scale 1, 9 at scale 2, 4 at scale 4. The down arrow gets the
    // negative value and so moves downwards.
    float s = static_cast<float>(static_cast<int>(18 / CC_CONTENT_SCALE_FACTOR()));
    if (!up)
        s = -s;
    // The zero-length move takes back exactly what the first one added, so the arrow does not
    // drift however long it runs.
    runAction(CCRepeatForever::actionWithAction(CCSequence::actionOneTwo(
        CCEaseOut::actionWithAction(CCMoveBy::actionWithDuration(0.6f, CCPoint(0, s)), 1),
        CCMoveBy::actionWithDuration(0, CCPoint(0, -s)))));
    setOpacity(0);
    runAction(CCRepeatForever::actionWithAction(
        CCSequence::actionOneTwo(CCFadeTo::actionWithDuration(0, 0), CCFadeIn::actionWithDuration(0.6f))));
}

void DTroopRestrianSprite::hideArrow() {
    setIsVisible(false);
    stopAllActions();
    setPositionInPixels(m_base);
}
