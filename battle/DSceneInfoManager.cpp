/*
 * Plays the timed scenes of a battle between its waves and at its end. A wave change goes from
 * showWaveBanner to showBanner, which picks the round or the boss banner. A clear runs letters,
 * fireworks and showTip, whose OK leaves the battle; a game over darkens the screen, shakes the HP
 * bar and leads to offerRevive. The steps are chained by delayed calls on this node and ask
 * battle() afresh, since the battle may have ended in between. The pictures go into the battle's
 * effect layer, not under this node.
 */
#include "battle/DSceneInfoManager.h"

#include <string>

#include "battle/Dragon.h"
#include "battle/banners/DWaveEffect_Boss.h"
#include "battle/banners/DWaveEffect_Round.h"
#include "battle/effects/CCSprite_Spark.h"
#include "battle/team/DPlayerTroopManager.h"
#include "battle/team/DPlayerTroop_HP.h"
#include "game/tutorial/Novice.h"
#include "common/GameRandom.h"
#include "common/SoundManager.h"
#include "common/popups/DAlert.h"
#include "common/widgets/ParticleFirework.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "game/missions/MissionInfo.h"
#include "net/json/JSONNode.h"
#include "net/json/ReplyList.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceData.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"

namespace {

// The clear letters and the game-over title; looked up by sheet, as the frame
// cache may have let the sheet go since the battle loaded it.
constexpr const char* kBattleSheet = "DragonPics.plist";
constexpr float kFirstBannerWait = 0.8f;
constexpr float kLaterBannerWait = 2.8f;
constexpr float kBannerSeconds = 1.6f;
// Seconds after showClear. The sixth letter starts at 0.5 s and lands at 1.0 s, so the word is
// complete well before the tip.
constexpr float kTipAfterClear = 2.5f;
constexpr float kFireworkPeriod = 0.3f;
constexpr float kOfferAfterGameOver = 1.0f;

// The tips file as parsed JSON; a null node when no copy can be read.
JSONNode readTips() {
    // The file name itself is looked up as a localized text, so a language can name a tips file of
    // its own.
    std::optional<JSONNode> tips =
        readResourceJSON(getLocalizedString(DSceneInfoManager::kTipFile), ResourceDocument::ObjectOrArray);
    return tips ? *tips : JSONNode();
}

} // namespace

DSceneInfoManager* DSceneInfoManager::create() {
    auto* manager = new DSceneInfoManager();
    if (!manager->init()) {
        // Deleted directly, as the manager has not been handed to the autorelease pool yet. On
        // success it has, so the caller must add it to a parent or retain it.
        delete manager;
        return nullptr;
    }
    manager->autorelease();
    return manager;
}

DSceneInfoManager::~DSceneInfoManager() {
    // A reply still on its way must not reach a manager that is gone.
    if (m_pending)
        TelCom::shared()->removeRequest(m_pending);
}

// Gives null before the manager is added to its battle, when another battle has become the shared
// one, and once this one has been left.
Dragon* DSceneInfoManager::battle() const {
    Dragon* dragon = Dragon::sharedDragon();
    return dragon && dragon == getParent() && !dragon->hasLeft() ? dragon : nullptr;
}

// Also the target of CCCallFuncN actions, which pass the node that ran them; that is how fireworks
// and the game-over layer remove themselves.
void DSceneInfoManager::removeNode(CCNode* node) {
    if (node)
        node->removeFromParentAndCleanup(true);
}

// --- Wave change -----------------------------------------------------------

float DSceneInfoManager::bannerWait(int index) {
    return index > 0 ? kLaterBannerWait : kFirstBannerWait;
}

float DSceneInfoManager::showWaveBanner() {
    Dragon* dragon = battle();
    const int index = dragon ? dragon->roundIndex() : 0;
    const float wait = bannerWait(index);
    // Without a battle nothing is scheduled, but the caller still gets the first round's wait to
    // time itself by.
    if (!dragon)
        return wait;
    if (index > 0)
        dragon->showSceneZoom(0.8f, 3.0f);
    runCallAfterDelay(this, wait, callfunc_selector(DSceneInfoManager::showBanner));
    return wait;
}

// For the first round 1.6 + 0.8 = 2.4 s, for later ones 1.6 + 2.8 = 4.4 s.
float DSceneInfoManager::waveStartWait() {
    Dragon* dragon = battle();
    return kBannerSeconds + bannerWait(dragon ? dragon->roundIndex() : 0);
}

void DSceneInfoManager::showBanner() {
    Dragon* dragon = battle();
    if (!dragon)
        return;
    const int index = dragon->roundIndex();
    const int count = dragon->stageCount();
    // The round index starts at 0. With three stages, index 0 shows round 1 of 3 and index 2 the
    // boss banner; a battle of one stage goes straight to the boss banner.
    if (index + 1 == count) {
        SoundManager::instance()->stopMusic();
        showBossBanner(dragon->getEffectLayer());
    } else {
        showRoundBanner(dragon->getEffectLayer(), index + 1, count);
    }
}

// --- Clear -----------------------------------------------------------------

CCNode* DSceneInfoManager::createClearLetter(char letter) {
    // The character goes into the frame's name as it is: 'C' gives "Clear_C.png" and '!' gives
    // "Clear_!.png".
    const std::string name = std::string("Clear_") + letter + ".png";
    CCSpriteFrame* frame = getSpriteFrameWithPlist(name.c_str(), kBattleSheet);
    CCSprite* sprite = CCSprite::spriteWithSpriteFrame(frame);
    if (!sprite)
        return nullptr;
    if (CCSprite_Spark* spark = CCSprite_Spark::createWithSpriteFrame(frame)) {
        // The sparkle uses the letter's own frame; anchored at its lower left corner and left at
        // the origin, it covers the letter exactly.
        spark->setAnchorPoint(CCPoint(0, 0));
        sprite->addChild(spark, 1, kTagSpark);
    }
    return sprite;
}

void DSceneInfoManager::showClear() {
    Dragon* dragon = battle();
    if (!dragon || !dragon->getEffectLayer())
        return;
    SoundManager::instance()->stopMusic();
    CCNode* row = CCNode::node();
    const float scale = CC_CONTENT_SCALE_FACTOR();
    float x = 0;
    // Counts the letters really shown, not the characters: it is the letter's tag and sets its
    // delay, so a missing frame leaves no gap in the row or in the timing.
    int i = 0;
    for (const char* c = "CLEAR!"; *c; ++c) {
        auto* letter = static_cast<CCSprite*>(createClearLetter(*c));
        if (!letter) {
            CCLOGERROR("the clear letter %c is missing", *c);
            continue;
        }
        const float width = letter->getContentSizeInPixels().width;
        // Hidden until its turn; the zero-length fade in the sequence below makes it visible at
        // once.
        letter->setOpacity(0);
        letter->setPositionInPixels(CCPoint(x + width * 0.5f, 0));
        // The next letter starts after the whole-pixel width and a gap of 10: a width of 80.5
        // moves x on by 90.
        x += static_cast<float>(static_cast<int>(width)) + 10;
        row->addChild(letter, 0, i);
        // Move actions count in points, so the jump of 200 pixels is divided by the content scale.
        CCFiniteTimeAction* up = CCMoveBy::actionWithDuration(0.25f, CCPoint(0, 200 / scale));
        // After its delay a letter appears at 2.5 times its size, then shrinks to normal in 0.5 s
        // while it jumps up and back in two halves of 0.25 s. Letter 1 starts at 0.1 s. The
        // closing nullptr ends the argument list and must stay last.
        letter->runAction(
            CCSequence::actions(CCDelayTime::actionWithDuration(i * 0.1f),
                                CCFadeTo::actionWithDuration(0, 255), CCScaleTo::actionWithDuration(0, 2.5f),
                                CCSpawn::actionOneTwo(CCScaleTo::actionWithDuration(0.5f, 1.0f),
                                                      CCSequence::actionOneTwo(up, up->reverse())),
                                nullptr));
        // The sparkle may be absent, as createClearLetter returns a letter without one when it
        // cannot be made.
        if (auto* spark = dynamic_cast<CCSprite_Spark*>(letter->getChildByTag(kTagSpark))) {
            spark->pause = 2.0f;
            spark->runAction(CCSequence::actionOneTwo(
                CCDelayTime::actionWithDuration(i * 0.08f),
                CCCallFunc::actionWithTarget(spark, callfunc_selector(CCSprite_Spark::pulseForever))));
        }
        ++i;
    }
    // Centres the row on a screen 640 pixels wide: six letters of 80 with their gaps make x = 540,
    // so the row starts at 50.
    row->setPositionInPixels(CCPoint((640 - x) * 0.5f, 780));
    dragon->getEffectLayer()->addChild(row, 0, kTagClearRow);
    runCallAfterDelay(this, kTipAfterClear, callfunc_selector(DSceneInfoManager::showTip));
    startFireworks();
}

void DSceneInfoManager::startFireworks() {
    // The timer has no end of its own; launchFirework does nothing once the battle is left.
    schedule(schedule_selector(DSceneInfoManager::onFireworkTimer), kFireworkPeriod);
}

void DSceneInfoManager::onFireworkTimer(float) {
    // Each tick adds a delay of 0 to 0.7 s, longer than the 0.3 s period, so launches overlap and
    // come unevenly.
    const uint32_t tenths = GameRandom::shared()->looks().below(8);
    runCallAfterDelay(this, tenths * 0.1f, callfunc_selector(DSceneInfoManager::launchFirework));
}

void DSceneInfoManager::launchFirework() {
    Dragon* dragon = battle();
    if (!dragon || !dragon->getEffectLayer())
        return;
    ParticleFirework* firework = ParticleFirework::create(50);
    if (!firework)
        return;
    GameRandomStream& looks = GameRandom::shared()->looks();
    const float x = static_cast<float>(looks.below(640));
    // From 500 to 959, the upper part of the screen's 960 pixels.
    const float y = static_cast<float>(looks.below(460) + 500);
    firework->setPositionInPixels(CCPoint(x, y));
    dragon->getEffectLayer()->addChild(firework);
    // Life plus its variance is the longest a particle lives, so the node goes only after its
    // particles could have faded.
    firework->runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(firework->getLife() + firework->getLifeVar()),
        CCCallFuncN::actionWithTarget(this, callfuncN_selector(DSceneInfoManager::removeNode))));
}

void DSceneInfoManager::showTip() {
    Dragon* dragon = battle();
    if (!dragon)
        return;
    // The tutorial's steps are stored before the box opens, so they are kept even if the game ends
    // while the tip is up.
    Novice::sharedNovice()->saveLocal();
    const ReplyList tips(readTips(), kTipFile, kMostTips);
    const size_t count = tips.size();
    if (count == 0) {
        // The tip's OK is the only way on: without a tip, the battle leaves now.
        CCLOGERROR("%s is missing, broken or empty; the battle is left without a tip", kTipFile);
        dragon->leaveAfterTutorial();
        return;
    }
    // The empty list has returned above, so there is at least one tip to draw from.
    const size_t pick = GameRandom::shared()->logic().below(static_cast<uint32_t>(count));
    std::string title, text;
    // An object's tips are titled by their names; an array's have no title.
    title = tips.nameAt(pick);
    text = tips[pick].asString();
    DAlert::show(getLocalizedString(title).c_str(), getLocalizedString(text).c_str(),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(DSceneInfoManager::onTipClosed)),
                 nullptr, false, DAlert::kLow);
}

void DSceneInfoManager::onTipClosed() {
    if (Dragon* dragon = battle())
        dragon->leaveAfterTutorial();
}

// --- Game over -------------------------------------------------------------

void DSceneInfoManager::showGameOver() {
    Dragon* dragon = battle();
    CCNode* effects = dragon ? dragon->getEffectLayer() : nullptr;
    if (!effects)
        return;
    SoundManager::instance()->stopMusic();
    // A game-over layer still carrying the tag is taken away first, so two never lie on each
    // other.
    effects->removeChildByTag(kTagGameOver, true);
    // Starts fully transparent and is darkened below. The size is given in points: at a content
    // scale of 2 the 640 by 960 pixels become 320 by 480.
    CCLayerColor* layer = CCLayerColor::layerWithColorWidthHeight(
        ccc4(0, 0, 0, 0), 640.f / CC_CONTENT_SCALE_FACTOR(), 960.f / CC_CONTENT_SCALE_FACTOR());
    layer->setAnchorPoint(CCPoint(0, 0));
    layer->setPositionInPixels(CCPoint(0, 0));
    effects->addChild(layer, kTagGameOver, kTagGameOver);

    // Glass and title are each left out when their picture is missing; the darkening and the
    // revive offer go on without them.
    if (CCSprite* glass = CCSprite::spriteWithFile(getResourcePath("gameover_glassbroken.png").c_str())) {
        glass->setOpacity(0);
        glass->setAnchorPoint(CCPoint(0, 1));
        glass->setPositionInPixels(CCPoint(0, 960));
        layer->addChild(glass, 1);
        glass->runAction(CCFadeIn::actionWithDuration(0.3f));
    }
    if (CCSprite* title =
            CCSprite::spriteWithSpriteFrame(getSpriteFrameWithPlist("text_gameover.png", kBattleSheet))) {
        title->setAnchorPoint(CCPoint(0.5f, 0));
        // With its bottom edge at 960 the title waits just above the screen, then drops to 620,
        // gaining speed.
        title->setPositionInPixels(CCPoint(320, 960));
        layer->addChild(title, 2);
        title->runAction(CCEaseIn::actionWithAction(
            CCMoveTo::actionWithDuration(
                0.3f, CCPoint(320 / CC_CONTENT_SCALE_FACTOR(), 620 / CC_CONTENT_SCALE_FACTOR())),
            3));
    }
    layer->runAction(CCSequence::actionOneTwo(
        CCFadeTo::actionWithDuration(0.3f, 150),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DSceneInfoManager::shakeHPBar))));
    // Runs on this node's own delay, not on the layer's actions: the offer comes 0.7 s after the
    // darkening ends.
    runCallAfterDelay(this, kOfferAfterGameOver, callfunc_selector(DSceneInfoManager::offerRevive));
}

void DSceneInfoManager::shakeHPBar() {
    Dragon* dragon = battle();
    DPlayerTroopManager* team = dragon ? dragon->getTeam() : nullptr;
    if (team && team->getHPBar())
        team->getHPBar()->shake();
}

void DSceneInfoManager::hideGameOver() {
    Dragon* dragon = battle();
    CCNode* layer =
        dragon && dragon->getEffectLayer() ? dragon->getEffectLayer()->getChildByTag(kTagGameOver) : nullptr;
    if (!layer)
        return;
    layer->setTag(-1); // a new game over may come before this one is gone
    layer->runAction(CCFadeTo::actionWithDuration(0.2f, 0));
    CCArray* children = layer->getChildren();
    // The children are faded one by one along with the layer, so a node added to it must be one
    // whose opacity can be changed. The list is null when nothing was added.
    for (unsigned i = 0; children && i < children->count(); ++i)
        static_cast<CCNode*>(children->objectAtIndex(i))->runAction(CCFadeTo::actionWithDuration(0.2f, 0));
    // The wait equals the fades' 0.2 s, so shorten or lengthen them together.
    layer->runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(0.2f),
        CCCallFuncN::actionWithTarget(this, callfuncN_selector(DSceneInfoManager::removeNode))));
}

// --- Banners ---------------------------------------------------------------

void DSceneInfoManager::showRoundBanner(CCNode* parent, int round, int count) {
    if (parent)
        DWaveEffect_Round::create(parent, round, count);
}

void DSceneInfoManager::showBossBanner(CCNode* parent) {
    if (parent)
        DWaveEffect_Boss::create(parent);
}
