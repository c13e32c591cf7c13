/*
 * Makes a card box from a picture chosen by rarity, with an optional shadow beneath it. Picture
 * and shadow are separate children of the box, so fallIn can move the picture while the shadow
 * stays in place.
 */
#include "battle/enemies/DBonusCardBox.h"

#include <cstdio>

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"
#include "engine/sprites/CCSprite.h"

DBonusCardBox* DBonusCardBox::create(int rarity) {
    char name[32];
    // The clamped rarity is used for both the frame name and the stored value, so the two agree.
    const int clamped = clampRarity(rarity);
    std::snprintf(name, sizeof name, "card_box%d.png", clamped);
    CCSpriteFrame* frame = getSpriteFrameWithPlist(name, "DragonPics.plist");
    // Checked before the box is allocated, so nothing needs cleaning up. A missing shadow, by
    // contrast, still gives a box.
    if (!frame)
        return nullptr;
    DBonusCardBox* box = new DBonusCardBox();
    box->autorelease();
    box->m_rarity = clamped;
    box->m_picture = CCSprite::spriteWithSpriteFrame(frame);
    box->addChild(box->m_picture, 1);
    if (CCSpriteFrame* shadow = getSpriteFrameWithPlist("TroopShadow.png", "DragonItems.plist")) {
        box->m_shadow = CCSprite::spriteWithSpriteFrame(shadow);
        box->m_shadow->setScale(0.5f);
        // Offsets are given in pixels and divided into points: at a scale factor of 2 the shadow
        // sits 55 points down.
        box->m_shadow->setPosition(CCPoint(0, -110 / CC_CONTENT_SCALE_FACTOR()));
        box->m_shadow->setOpacity(150);
        box->addChild(box->m_shadow, 0);
    }
    return box;
}

void DBonusCardBox::fallIn() {
    if (!m_picture)
        return;
    const float s = CC_CONTENT_SCALE_FACTOR();
    m_picture->setOpacity(0);
    // The move is relative, so the picture lands 60 pixels below where it was, and another call
    // would lower it again. It is fully visible halfway through the 0.6 second bounce.
    CCFiniteTimeAction* fall = CCSpawn::actionOneTwo(
        CCEaseBounceOut::actionWithAction(CCMoveBy::actionWithDuration(0.6f, CCPoint(0, -60 / s))),
        CCFadeIn::actionWithDuration(0.3f));
    // One pass takes 2.0 + 0.24 + 1.5 + 0.7 = 4.44 seconds. Both the shakes and the jumps end
    // where they began, so a pass leaves the picture's position unchanged.
    CCActionInterval* wiggle = static_cast<CCActionInterval*>(CCSequence::actions(
        CCDelayTime::actionWithDuration(2.0f),
        CCRepeat::actionWithAction(
            CCSequence::actionOneTwo(CCMoveBy::actionWithDuration(0.06f, CCPoint(7 / s, 0)),
                                     CCMoveBy::actionWithDuration(0.06f, CCPoint(-7 / s, 0))),
            2),
        CCDelayTime::actionWithDuration(1.5f), CCJumpBy::actionWithDuration(0.7f, CCPoint(0, 0), 60 / s, 2),
        nullptr));
    m_picture->runAction(CCSequence::actionOneTwo(fall, CCRepeatForever::actionWithAction(wiggle)));
}
