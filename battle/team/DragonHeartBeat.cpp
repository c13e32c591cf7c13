/*
 * Shows a danger frame of four corner pictures over the team panel while HP is below a fifth of
 * the maximum. HP changes arrive through updateShared, which finds or creates the panel's single
 * frame and lets update choose between pulsing and fading out. m_pulsing remembers the current
 * state, so repeated calls with the same outcome change nothing.
 */
#include "battle/team/DragonHeartBeat.h"

#include "battle/Dragon.h"
#include "battle/combat/NodeChildren.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"

DragonHeartBeat* DragonHeartBeat::create() {
    DragonHeartBeat* frame = new DragonHeartBeat();
    if (!frame->init()) {
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

bool DragonHeartBeat::init() {
    struct Corner {
        bool flipX, flipY;
        float ax, ay, x, y;
    };
    // One picture is mirrored into all four corners of a 640 by 396 area; each anchor matches its
    // corner, so the pictures extend inwards.
    static const Corner corners[4] = {
        {false, true, 0, 0, 0, 0},
        {true, true, 1, 0, 640, 0},
        {true, false, 1, 1, 640, 396},
        {false, false, 0, 1, 0, 396},
    };
    for (const Corner& c : corners) {
        CCSpriteFrame* frame = getSpriteFrameWithPlist("battle_dangerous_status.png", "DragonPics.plist");
        if (!frame)
            return true; // logged by the lookup; an empty frame never pulses visibly
        CCSprite* corner = CCSprite::spriteWithSpriteFrame(frame);
        corner->setFlipX(c.flipX);
        corner->setFlipY(c.flipY);
        corner->setAnchorPoint(CCPoint(c.ax, c.ay));
        corner->setPositionInPixels(CCPoint(c.x, c.y));
        corner->setOpacity(0);
        addChild(corner);
    }
    return true;
}

DragonHeartBeat* DragonHeartBeat::shared() {
    Dragon* dragon = Dragon::sharedDragon();
    if (!dragon)
        return nullptr;
    CCNode* panel = dragon->getTeamPanel();
    if (!panel)
        return nullptr;
    // Looked up by tag on the panel instead of kept in a static pointer, so the frame goes away
    // with its panel and a new battle gets its own.
    for (unsigned i = 0; panel->getChildren() && i < panel->getChildren()->count(); ++i) {
        auto* child = static_cast<CCNode*>(panel->getChildren()->objectAtIndex(i));
        if (child->getTag() == Dragon::kTagHeartBeat)
            return static_cast<DragonHeartBeat*>(child);
    }
    // init returns true on each path, so the result is used without a null check.
    DragonHeartBeat* frame = create();
    frame->setPositionInPixels(CCPoint(0, 45));
    panel->addChild(frame, Dragon::kTagHeartBeat, Dragon::kTagHeartBeat);
    return frame;
}

void DragonHeartBeat::updateShared(float maxHP, float hp) {
    if (DragonHeartBeat* frame = shared())
        frame->update(maxHP, hp);
}

void DragonHeartBeat::update(float maxHP, float hp) {
    // With a maximum of 1000, 199 HP pulses and 200 doesn't. A maximum of 0 with 0 HP counts as no
    // danger.
    if (hp < maxHP * 0.2f)
        startPulse();
    else
        stopPulse();
}

void DragonHeartBeat::startPulse() {
    // Without this, each further hit at low HP would start the fade over.
    if (m_pulsing)
        return;
    forEachChildOf(this, [](CCNode* child) {
        // Ends a fade-out that stopPulse may have left running.
        child->stopAllActions();
        child->runAction(CCRepeatForever::actionWithAction(CCSequence::actionOneTwo(
            CCFadeTo::actionWithDuration(0.8f, 255), CCFadeTo::actionWithDuration(0.8f, 100))));
    });
    m_pulsing = true;
}

void DragonHeartBeat::stopPulse() {
    if (!m_pulsing)
        return;
    forEachChildOf(this, [](CCNode* child) {
        auto* corner = static_cast<CCSprite*>(child);
        if (corner->getOpacity() != 0) {
            // The endless pulse has to end before the fade to 0, or both would set the opacity.
            corner->stopAllActions();
            corner->runAction(CCFadeTo::actionWithDuration(0.8f, 0));
        }
    });
    m_pulsing = false;
}
