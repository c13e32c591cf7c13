/*
 * Builds the title and a group holding the slash and both numbers, then attaches the banner and
 * schedules its end. The fade-out is split: the title is a direct child and is faded by the base
 * class, while the pictures inside the plain nodes carry their own delayed fade from comeIn. The
 * round number also decides the layout and whether onShown asks the host for the start sound.
 */
#include "battle/banners/DWaveEffect_Round.h"

#include <cstdio>

#include "battle/DragonViewHost.h"
#include "game/tutorial/Novice.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"

namespace {
// Null when the picture is missing; callers then leave that part out.
CCSprite* frameSprite(const char* frameName, const char* plistName) {
    CCSpriteFrame* frame = getSpriteFrameWithPlist(frameName, plistName);
    return frame ? CCSprite::spriteWithSpriteFrame(frame) : nullptr;
}
} // namespace

DWaveEffect_Round* DWaveEffect_Round::create(CCNode* parent, int round, int count) {
    auto* banner = new DWaveEffect_Round();
    if (!banner->build(round, count)) {
        delete banner;
        return nullptr;
    }
    banner->autorelease();
    if (parent)
        parent->addChild(banner);
    banner->scheduleEnd();
    return banner;
}

// The round is ignored here: the count's place depends on the count alone.
float DWaveEffect_Round::countX(int, int count) {
    return count <= 10 ? 65.f : 75.f;
}

// Either number can push this one outwards: round 3 of 12 sits at -75, opposite the count at 75.
float DWaveEffect_Round::numberX(int round, int count) {
    return round > 10 || count > 10 ? -75.f : -65.f;
}

CCPoint DWaveEffect_Round::titlePosition(int round) {
    return round < 11 ? CCPoint(200, 780) : CCPoint(175, 780);
}

// Both actions start together, so the delay of the second covers the 0.3 s of coming in and the
// fade begins at 1.3 s. A direct child of the banner should not use this, as the base class would
// fade it a second time.
void DWaveEffect_Round::comeIn(CCSprite* part) {
    part->setOpacity(0);
    part->runAction(CCSpawn::actionOneTwo(jumpInPlace(), CCFadeIn::actionWithDuration(0.3f)));
    part->runAction(CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(kFadeStart),
                                             CCFadeOut::actionWithDuration(kFadeSeconds)));
}

CCNode* DWaveEffect_Round::numberNode(int value) {
    CCNode* number = CCNode::node();
    auto addDigit = [&](int digit, float x) {
        char name[32];
        // Expects a single digit: 7 gives "Round_07Light.png".
        std::snprintf(name, sizeof name, "Round_0%dLight.png", digit);
        CCSprite* sprite = frameSprite(name, "DragonItems.plist");
        if (!sprite)
            return;
        sprite->setPositionInPixels(CCPoint(x, 0));
        number->addChild(sprite);
        comeIn(sprite);
    };
    // A negative value is shown as 0, since its remainder would give a negative digit.
    if (value < 0)
        value = 0;
    if (value >= 10) {
        // 47 puts 4 on the left and 7 on the right. Hundreds are dropped, so 123 shows as 23.
        addDigit(value / 10 % 10, -30.f);
        addDigit(value % 10, 30.f);
    } else {
        addDigit(value % 10, 0.f);
    }
    return number;
}

bool DWaveEffect_Round::build(int round, int count) {
    if (!init())
        return false;
    // Must be set before onShown reads it, 0.3 s into the showing.
    isFirstRound = round == 1;

    CCNode* group = CCNode::node();
    group->setPositionInPixels(CCPoint(500, 775));
    addChild(group, 0, kTagGroup);
    if (CCSprite* slide = frameSprite("Stage_Slide.png", "DragonPics.plist")) {
        group->addChild(slide);
        comeIn(slide);
    }
    CCNode* countNode = numberNode(count);
    countNode->setPositionInPixels(CCPoint(countX(round, count), 0));
    group->addChild(countNode, 0, kTagRoundCount);
    CCNode* roundNode = numberNode(round);
    roundNode->setPositionInPixels(CCPoint(numberX(round, count), 0));
    group->addChild(roundNode, 0, kTagRoundNumber);
    // Scaling the group also scales the offsets inside it: a number at 65 starts 195 from the
    // centre and closes in as the group shrinks.
    group->setScale(3.f);
    group->runAction(CCSpawn::actionOneTwo(jumpInPlace(), CCScaleTo::actionWithDuration(0.3f, 1.f)));

    if (CCSprite* title = frameSprite("Stage_Title.png", "DragonPics.plist")) {
        title->setPositionInPixels(titlePosition(round));
        title->setScale(3.f);
        title->setOpacity(0);
        title->runAction(CCSpawn::actions(jumpInPlace(), CCFadeIn::actionWithDuration(0.3f),
                                          CCScaleTo::actionWithDuration(0.3f, 1.f), nullptr));
        addChild(title, 0, kTagTitle);
    } else {
        CCLOGERROR("round banner: no title picture; the numbers show alone");
    }
    return true;
}

void DWaveEffect_Round::onShown() {
    if (!isFirstRound || Novice::sharedNovice()->isActive())
        return;
    if (DragonViewHost* host = DragonViewHost::current())
        host->playStartSound();
}
