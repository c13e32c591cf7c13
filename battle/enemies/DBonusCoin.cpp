/*
 * Plays a burst of coins and clears it up holder by holder. create() gives the shower one holder
 * node per coin; the holder makes the vertical jump while the coin sprite inside it flips, drifts
 * and fades. Both callbacks receive the holder they were run on, so addCoin and clearHolder need
 * no index or stored state.
 */
#include "battle/enemies/DBonusCoin.h"

#include "common/GameRandom.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/sprites/CCSprite.h"

namespace {
uint32_t drawLooks() {
    return GameRandom::shared()->looks().next();
}
} // namespace

DBonusCoin* DBonusCoin::create() {
    DBonusCoin* shower = new DBonusCoin();
    shower->autorelease();
    const float s = CC_CONTENT_SCALE_FACTOR();
    for (int k = 0; k < 6; ++k) {
        CCNode* holder = CCNode::node();
        shower->addChild(holder);
        // The jump height is 60, 66, 72 or 78 divided by the scale factor, cut to a whole number.
        const float h = static_cast<float>(static_cast<int>(60 / s * ((drawLooks() & 3) * 0.1 + 1)));
        holder->setPosition(
            CCPoint(static_cast<float>(drawLooks() % 20), static_cast<float>(drawLooks() % 5)));
        holder->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(k * 0.1f),
            CCCallFuncN::actionWithTarget(shower, callfuncN_selector(DBonusCoin::addCoin)),
            CCEaseOut::actionWithAction(CCMoveBy::actionWithDuration(0.375f, CCPoint(0, h)), 2),
            CCEaseIn::actionWithAction(CCMoveBy::actionWithDuration(0.375f, CCPoint(0, -h)), 2),
            CCCallFuncN::actionWithTarget(shower, callfuncN_selector(DBonusCoin::clearHolder)), nullptr));
    }
    return shower;
}

void DBonusCoin::addCoin(CCNode* holder) {
    CCSpriteFrame* frame = getSpriteFrameWithPlist("bonusCoin.png", "DragonItems.plist");
    if (!frame)
        return;
    CCSprite* coin = CCSprite::spriteWithSpriteFrame(frame);
    const float a = static_cast<float>(drawLooks() % 10) * 0.1f;
    const float b = (static_cast<float>(drawLooks() % 7) * 0.1f + 1) * 0.25f;
    coin->setScaleX(a);
    holder->addChild(coin);
    CCActionInterval* flip = static_cast<CCActionInterval*>(CCSequence::actionOneTwo(
        CCScaleTo::actionWithDuration(b, 0.f, 1.f), CCScaleTo::actionWithDuration(b, 1.f, 1.f)));
    // The coin starts at a random width a, so the first stretch to full width takes only its share
    // of b: with a 0.4 and b 0.25 it lasts 0.15 s, and the endless flip goes on at the same speed.
    coin->runAction(CCSequence::actionOneTwo(CCScaleTo::actionWithDuration(b * (1 - a), 1.f, 1.f),
                                             CCRepeatForever::actionWithAction(flip)));
    const float drift = (drawLooks() & 1 ? 50.f : -50.f) / CC_CONTENT_SCALE_FACTOR();
    coin->runAction(CCMoveBy::actionWithDuration(0.75f, CCPoint(drift, 0)));
    // The fade covers the way down and ends at 0.75 s, when clearHolder removes the coin.
    coin->runAction(CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(0.375f),
                                             CCFadeOut::actionWithDuration(0.375f)));
}

// The cleanup also stops the coin's endless flip.
void DBonusCoin::clearHolder(CCNode* holder) {
    holder->removeAllChildrenWithCleanup(true);
}
