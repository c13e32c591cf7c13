/*
 * Plays the experience of a task result as a chain of timed phases: the bar fills for one level,
 * then the level-up banner, the stamina refill and the gains follow if the level was reached. Each
 * stage spends part of m_expLeft, and a tap after the gains starts the next stage while some is
 * left. A tap during a phase finishes it early instead. m_phase holds the phase that nextPhase
 * will enter, not the one on screen, and m_levelIndex the stage whose figures are read. The
 * session's record is replaced only at the last tap, because the stage readers still need the old
 * one.
 */
#include "missions/result/TaskCompletedSubViewAddExp.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/widgets/DValueLabel_Atlas.h"
#include "game/tutorial/Novice.h"
#include "common/SoundManager.h"
#include "common/header/Userinfo.h"
#include "common/widgets/CCSprite_Wave.h"
#include "common/widgets/HLSpriteJigsaw.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/actions/CCAnimate.h"
#include "engine/actions/CCProgressTo.h"
#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/support/CCLog.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/sprites/CCAnimation.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "missions/result/ResultLevelStages.h"
#include "net/json/ReplyFigures.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"

namespace {

constexpr const char* kSheet = "taskCompleted.plist";
constexpr float kBarSeconds = 1.5f;
constexpr float kCountSeconds = 1.0f;
// Delay and count together take 0.5 + 1.0 = 1.5 seconds, so the count-down ends with the bar.
constexpr float kCountDelay = 0.5f;
// The count's place, from "升级还需:" to its right edge, holds six atlas digits.
constexpr int kNeedDigits = 6;
// Longer than kBarSeconds, so onBarFilled has run before the banner phase begins.
constexpr float kStageSeconds = 2.2f;
constexpr float kBannerZoomSeconds = 0.8f;
constexpr float kWaveAt = 0.8f;
constexpr float kBurstAt = 1.8f;
// The banner zooms in until 0.8, when the wave takes its place; the burst starts at 1.8 and needs
// 0.8 to fade, which makes 2.6. A change to one of these times has to carry through to the others.
constexpr float kBannerSeconds = 2.6f;
constexpr float kRefillSlideSeconds = 0.5f;
// Must stay above kRefillSlideSeconds: showGains advances m_levelIndex, and applyPowerGain has to
// read the gain of the old index first.
constexpr float kGainsAt = 1.0f;
constexpr float kTwoGainsWait = 1.8f;
constexpr float kTapTextWait = 1.3f;
constexpr float kUnlockAfterTapText = 0.5f;
constexpr int kWaveZOrder = 2000;
constexpr float kGainFadeSeconds = 0.4f;
constexpr float kBarY = 402.f;
// The caption and the count-down read on one line under the bar: at the
// bar's own height the bar would cover them.
constexpr float kNeedLineY = 360.f;

float contentScale() {
    return CCDirector::sharedDirector()->getContentScaleFactor();
}

// A scheduled selector repeats at its interval until it is withdrawn, so each one-shot callback of
// this class begins by unscheduling itself.
CCScheduler* scheduler() {
    return CCScheduler::sharedScheduler();
}

CCSprite* frameSprite(const char* frame) {
    CCSpriteFrame* spriteFrame = getSpriteFrameWithPlist(frame, kSheet);
    return spriteFrame ? CCSprite::spriteWithSpriteFrame(spriteFrame) : nullptr;
}

// Piece i (1 to 6) of the level-up banner: "levelup_text01" to "05", the fifth twice.
CCArray* levelUpPieces() {
    CCArray* pieces = CCArray::array();
    for (int i = 1; i <= 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "levelup_text0%d.png", std::min(i, 5));
        if (CCSprite* piece = frameSprite(name))
            pieces->addObject(piece);
    }
    return pieces;
}

// The key is looked up in the localized strings and the label is centred on (x, y). Null without a
// parent or when no label could be made, so callers that go on using the label test it.
CCLabelTTF* addLabel(CCNode* parent, const char* key, int fontSize, const ccColor3B& colour, float x,
                     float y) {
    if (!parent)
        return nullptr;
    const std::string text = getLocalizedString(key);
    CCLabelTTF* label =
        createLabel(text.c_str(), "Helvetica-Bold", fontSize, CCPoint(0.5f, 0.5f), CCPoint(x, y), colour);
    if (label)
        parent->addChild(label);
    return label;
}

} // namespace

TaskCompletedSubViewAddExp::TaskCompletedSubViewAddExp(MissionResultInfo* result, CCNode* parent,
                                                       TaskCompletedSubViewStateDelegate* delegate)
    : TaskCompletedSubViewState(result, parent, delegate) {}

// The scheduler holds a state while its timers are pending, so none are left here.
TaskCompletedSubViewAddExp::~TaskCompletedSubViewAddExp() = default;

// nextPhase has to come before runLevelStage: it withdraws onPhaseTimer, which the stage then
// schedules anew. The other way round the bar would never lead on to the banner by itself.
void TaskCompletedSubViewAddExp::start() {
    addOverlay();
    nextPhase();
    setBusy(true);
    runLevelStage();
}

void TaskCompletedSubViewAddExp::addOverlay() {
    const float scale = contentScale();
    // Fully transparent: it only groups what belongs to one level, so that phase 1 can clear it
    // all at once. The size is 640 x 960 pixels, divided by the content scale to give points.
    m_overlay = CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 0, 0), 640.f / scale, 960.f / scale);
    if (!m_overlay)
        return;
    m_overlay->setAnchorPoint(CCPointZero);
    m_overlay->setIsRelativeAnchorPoint(true);
    m_overlay->setPosition(CCPointZero);
    if (getLayer())
        getLayer()->addChild(m_overlay, 0);
}

// Enters the phase in m_phase and counts on. While the bar runs m_phase is therefore 2, during the
// banner 3 and during the refill and gains 4, which is what skipPhase and onTouch test.
void TaskCompletedSubViewAddExp::nextPhase() {
    // A tap can get here before the timer fires; left pending, the timer would then advance a
    // second time and cut the new phase short.
    scheduler()->unscheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::onPhaseTimer), this);
    setBusy(true);
    switch (m_phase) {
    case 1:
        if (m_overlay)
            m_overlay->removeAllChildrenWithCleanup(true);
        // Both were children of the overlay and went with the others, so the pointers must not
        // outlive them.
        m_levelUpBanner = nullptr;
        m_chargeLoop = nullptr;
        break;
    case 2:
        showLevelUp();
        break;
    case 3:
        showStaminaRefill();
        break;
    default:
        break;
    }
    // Counted after the switch, so a jump made inside a phase is added to: showLevelUp's 3 takes 2
    // to 5, and this makes it 6.
    ++m_phase;
}

void TaskCompletedSubViewAddExp::onPhaseTimer(float) {
    nextPhase();
}

// Plays one level's share of the experience: works out how much of m_expLeft this level takes,
// then starts the bar, the count-down and the sparks, with timers for the bar's end and for the
// next phase.
void TaskCompletedSubViewAddExp::runLevelStage() {
    CCLayerColor* layer = getLayer();
    if (layer) {
        // These sit on the layer, not on the overlay, so clearing the overlay leaves the last
        // stage's bar and count in place.
        layer->removeChildByTag(kTagBarBackground, true);
        layer->removeChildByTag(kTagBar, true);
        layer->removeChildByTag(kTagCountLabel, true);
    }
    m_bar = nullptr;
    m_countLabel = nullptr;

    MissionResultInfo* result = getResult();
    // Whole numbers, exact at any size: the difference of two ints is a long long.
    const long long start = getStageStartExp(result, m_levelIndex);
    const long long base = getStageBaseExp(result, m_levelIndex);
    const long long next = getStageNextExp(result, m_levelIndex);
    // With start 60 and next 100 the level needs 40. If 70 is left, add is 40, the level is
    // reached and 30 remains for the next stage; if 25 is left, add is 25 and 85 falls short of
    // 100. Exactly 40 reaches the level and leaves nothing, so no further stage follows.
    const long long need = next - start;
    // A record already past its next level (bad data) adds nothing.
    const long long add = std::max(0LL, std::min<long long>(need, m_expLeft));
    m_expLeft -= static_cast<int>(add);
    m_levelReached = start + add == next;
    // What does not reach the next level is all there was: no further stage.
    if (!m_levelReached)
        m_expLeft = 0;

    if (layer) {
        if (CCSprite* background = frameSprite("task_xpbar_bg.png")) {
            background->setPositionInPixels(CCPoint(320.f, kBarY));
            layer->addChild(background, 0, kTagBarBackground);
        }
        // The caption stays for every stage; made once.
        if (!m_needLabel)
            m_needLabel = addLabel(layer, "升级还需:", 30, ccc3(0, 200, 255), 320.f, kNeedLineY);
    }
    // Kept in a member because skipPhase sets the bar to it at once.
    m_barTarget =
        getStagePercent(static_cast<float>(start + add), static_cast<float>(base), static_cast<float>(next));
    createExpBar(
        getStagePercent(static_cast<float>(start), static_cast<float>(base), static_cast<float>(next)),
        m_barTarget);
    scheduler()->scheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::onBarFilled), this,
                                  kBarSeconds, false);

    m_countLabel = DValueLabel_Atlas::create();
    if (m_countLabel && layer) {
        float duration = kCountSeconds;
        float delay = kCountDelay;
        // Counted down from what the level needs to what it still needs, each
        // as its place shows it.
        const long long from = figureInPlace(need, kNeedDigits);
        // The second argument is the change, not the end value: a need of 150 with 30 added counts
        // from 150 by 120 - 150 = -30.
        m_countLabel->setValueAndCount(static_cast<int>(from),
                                       static_cast<int>(figureInPlace(need - add, kNeedDigits) - from),
                                       &duration, nullptr, &delay);
        // Anchored at the right edge, so the number keeps its place at 524 while it loses digits.
        m_countLabel->setAnchorPoint(CCPoint(1.f, 0.5f));
        m_countLabel->setPositionInPixels(CCPoint(524.f, kNeedLineY));
        layer->addChild(m_countLabel, 0, kTagCountLabel);
    }
    addChargeLoop();
    scheduler()->scheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::onPhaseTimer), this,
                                  kStageSeconds, false);
}

void TaskCompletedSubViewAddExp::createExpBar(float from, float to) {
    CCSpriteFrame* frame = getSpriteFrameWithPlist("task_xpbar.png", kSheet);
    m_bar = frame ? CCProgressTimer::progressWithSpriteFrame(frame) : nullptr;
    if (m_bar) {
        m_bar->setType(kCCProgressTimerTypeHorizontalBarLR);
        m_bar->setPercentage(from);
        m_bar->runAction(CCProgressTo::actionWithDuration(kBarSeconds, to));
        m_bar->setPositionInPixels(CCPoint(320.f, kBarY));
        if (getLayer())
            getLayer()->addChild(m_bar, 0, kTagBar);
    }
    // The header's bar gets an action of its own, since one action object can drive only one node.
    if (Userinfo::hasSharedUserinfo())
        Userinfo::sharedUserinfo()->runExpBarAction(CCProgressTo::actionWithDuration(kBarSeconds, to));
}

// The charge sparks while the bar runs.
void TaskCompletedSubViewAddExp::addChargeLoop() {
    removeChargeLoop();
    CCSprite* charge = frameSprite("T_ExpCharge1.png");
    if (!charge || !m_overlay)
        return;
    CCAnimation* animation = CCAnimation::animation();
    for (int i = 1; i <= 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "T_ExpCharge%d.png", i);
        if (CCSpriteFrame* frame = getSpriteFrameWithPlist(name, kSheet))
            animation->addFrame(frame);
    }
    charge->setPositionInPixels(CCPoint(320.f, 290.f));
    // Runs without end; it stops only when the sprite is removed, by removeChargeLoop or with the
    // overlay's children.
    charge->runAction(
        CCRepeatForever::actionWithAction(CCAnimate::actionWithDuration(0.4f, animation, false)));
    m_overlay->addChild(charge);
    m_chargeLoop = charge;
}

void TaskCompletedSubViewAddExp::removeChargeLoop() {
    if (m_chargeLoop)
        m_chargeLoop->removeFromParentAndCleanup(true);
    m_chargeLoop = nullptr;
}

// Runs when the bar has had its full time. A tap that skips the bar does not withdraw this timer,
// so the header's level still changes at this moment, with the banner already showing.
void TaskCompletedSubViewAddExp::onBarFilled(float) {
    scheduler()->unscheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::onBarFilled), this);
    removeChargeLoop();
    if (m_levelReached && Userinfo::hasSharedUserinfo())
        Userinfo::sharedUserinfo()->setLevel(-1);
}

// Used twice per level: for the banner that zooms in and for the copy that bursts outwards. The
// overlay holds both, so the next stage's clearing removes them.
HLSpriteJigsaw* TaskCompletedSubViewAddExp::createLevelUpBanner() {
    HLSpriteJigsaw* banner = HLSpriteJigsaw::create(levelUpPieces(), 0.f);
    if (banner && m_overlay) {
        banner->setPositionInPixels(CCPoint(320.f, 290.f));
        m_overlay->addChild(banner);
    }
    return banner;
}

void TaskCompletedSubViewAddExp::showLevelUp() {
    if (!m_levelReached) {
        // No level was reached, so refill and gains are passed over. The phase ends above 4 and
        // m_expLeft is already 0, so the next tap after the unlock closes the view.
        m_phase += 3;
        showTapToContinue();
        return;
    }
    SoundManager::instance()->playEffect11();
    m_levelUpBanner = createLevelUpBanner();
    if (m_levelUpBanner) {
        m_levelUpBanner->setOpacity(0);
        // Starts at ten times its size and invisible, then shrinks into place while it fades in.
        m_levelUpBanner->setScale(10.f);
        m_levelUpBanner->runAction(
            CCSpawn::actionOneTwo(CCFadeIn::actionWithDuration(kBannerZoomSeconds),
                                  CCScaleTo::actionWithDuration(kBannerZoomSeconds, 1.f)));
    }
    scheduler()->scheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::waveLevelUp), this, kWaveAt,
                                  false);
    scheduler()->scheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::burstLevelUp), this, kBurstAt,
                                  false);
    scheduler()->scheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::onPhaseTimer), this,
                                  kBannerSeconds, false);
}

void TaskCompletedSubViewAddExp::waveLevelUp(float) {
    scheduler()->unscheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::waveLevelUp), this);
    // Hidden, not removed: the row of jumping letters stands in for the banner until burstLevelUp
    // shows it again.
    if (m_levelUpBanner)
        m_levelUpBanner->setIsVisible(false);
    m_waveRow = CCSprite_Wave::create(levelUpPieces());
    if (!m_waveRow || !getLayer())
        return;
    m_waveRow->peakScale = 1.f;
    m_waveRow->jumpHeight = 50.f;
    m_waveRow->step = 0.08f;
    m_waveRow->pulse = 0.4f;
    m_waveRow->setPositionInPixels(CCPoint(290.f, 290.f));
    // Added to the layer above the overlay, so clearing the overlay does not reach it;
    // burstLevelUp or skipPhase has to remove it.
    getLayer()->addChild(m_waveRow, kWaveZOrder);
    m_waveRow->waveOnce();
}

void TaskCompletedSubViewAddExp::burstLevelUp(float) {
    scheduler()->unscheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::burstLevelUp), this);
    if (m_levelUpBanner)
        m_levelUpBanner->setIsVisible(true);
    if (m_waveRow)
        m_waveRow->removeFromParentAndCleanup(true);
    m_waveRow = nullptr;
    // The banner stays at its normal size while this second copy grows to ten times that and fades
    // out over it.
    if (HLSpriteJigsaw* burst = createLevelUpBanner()) {
        burst->setOpacity(255);
        burst->runAction(CCSpawn::actionOneTwo(CCFadeOut::actionWithDuration(kBannerZoomSeconds),
                                               CCScaleTo::actionWithDuration(kBannerZoomSeconds, 10.f)));
    }
}

void TaskCompletedSubViewAddExp::showStaminaRefill() {
    CCLabelTTF* label = addLabel(m_overlay, "体力全部恢复", 30, ccc3(100, 255, 100), 0.f, 200.f);
    if (label) {
        const float halfWidth = label->getContentSizeInPixels().width / 2;
        // The width is known only once the label exists, so it is now moved just outside the left
        // edge. This position is in pixels, while the move's target is in points and is divided by
        // the content scale.
        label->setPositionInPixels(CCPoint(-halfWidth, 200.f));
        label->runAction(CCMoveTo::actionWithDuration(
            kRefillSlideSeconds, CCPoint(320.f / contentScale(), 200.f / contentScale())));
    }
    scheduler()->scheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::applyPowerGain), this,
                                  kRefillSlideSeconds, false);
    scheduler()->scheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::showGains), this, kGainsAt,
                                  false);
}

void TaskCompletedSubViewAddExp::applyPowerGain(float) {
    scheduler()->unscheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::applyPowerGain), this);
    // The header's maximum rises as the refill text arrives, by the gain of the level just
    // reached.
    if (Userinfo::hasSharedUserinfo())
        Userinfo::sharedUserinfo()->raisePowerMax(getLevelPowGain(getResult(), m_levelIndex));
}

void TaskCompletedSubViewAddExp::showGains(float) {
    scheduler()->unscheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::showGains), this);
    const int powGain = getLevelPowGain(getResult(), m_levelIndex);
    const int costGain = getLevelCostGain(getResult(), m_levelIndex);
    showGainLabels(powGain, costGain);
    // Two gain lines need time to appear in turn: the tap text then comes after 1.8 + 1.3 = 3.1
    // seconds and the tutorial step after 1.7. With one gain or none these are 1.3 and 0.
    const float wait = powGain >= 1 && costGain >= 1 ? kTwoGainsWait : 0.f;
    scheduler()->scheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::onTapToContinue), this,
                                  wait + kTapTextWait, false);
    // Advanced only after both gains were read; from here on the index names the stage that a
    // further tap would play.
    ++m_levelIndex;
    scheduler()->scheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::onTutorialDelay), this,
                                  std::max(0.f, wait - 0.1f), false);
}

// What the level added, one line after the other in the wait made for them.
void TaskCompletedSubViewAddExp::showGainLabels(int powGain, int costGain) {
    const bool both = powGain >= 1 && costGain >= 1;
    const ccColor3B colour = ccc3(255, 100, 255);
    float fadeAt = 0.f;
    auto addGain = [&](const char* key, int gain, float y) {
        CCLabelTTF* label = addLabel(m_overlay, key, 30, colour, 320.f, y);
        if (!label)
            return;
        label->setString((std::string(label->getString()) + std::to_string(gain)).c_str());
        label->setOpacity(0);
        label->runAction(CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(fadeAt),
                                                  CCFadeIn::actionWithDuration(kGainFadeSeconds)));
        // The first line fades in at once and the second 0.9 seconds later. A single gain has no
        // delay, whichever of the two it is, and takes the middle height of 130.
        fadeAt += kTwoGainsWait / 2;
    };
    if (powGain >= 1)
        addGain("体力最大值 +", powGain, both ? 150.f : 130.f);
    if (costGain >= 1)
        addGain("召唤魔力最大值 +", costGain, both ? 110.f : 130.f);
}

void TaskCompletedSubViewAddExp::onTapToContinue(float) {
    scheduler()->unscheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::onTapToContinue), this);
    showTapToContinue();
}

void TaskCompletedSubViewAddExp::onTutorialDelay(float) {
    scheduler()->unscheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::onTutorialDelay), this);
    Novice* novice = Novice::sharedNovice();
    // Moves the tutorial on only when it stands at this very step; otherwise the callback changes
    // nothing.
    if (novice->isStep(0, 19))
        novice->nextSingleStep();
}

// Reached straight from showLevelUp when no level was gained, or by timer after the gains. The
// text pulses until the overlay is cleared.
void TaskCompletedSubViewAddExp::showTapToContinue() {
    CCLabelTTF* label = addLabel(m_overlay, "轻触继续", 24, ccc3(255, 255, 255), 320.f, 50.f);
    if (label) {
        label->setOpacity(0);
        label->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
            CCSequence::actions(CCFadeIn::actionWithDuration(0.5f), CCDelayTime::actionWithDuration(0.3f),
                                CCFadeOut::actionWithDuration(0.5f), nullptr))));
    }
    // Outside the label's test, so the unlock is scheduled even when no label could be made. This
    // class itself only ever sets busy to true.
    scheduleUnlock(kUnlockAfterTapText, kUnlockAfterTapText);
}

// Brings the phase on screen to its final look and moves on. From m_phase 4 on there is nothing to
// finish: only the counter grows, and the pending timers still show the gains and the tap text.
void TaskCompletedSubViewAddExp::skipPhase() {
    if (m_phase == 3) {
        // The banner stops where it stands: no wave, no burst to come.
        scheduler()->unscheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::waveLevelUp), this);
        scheduler()->unscheduleSelector(schedule_selector(TaskCompletedSubViewAddExp::burstLevelUp), this);
        if (m_levelUpBanner) {
            m_levelUpBanner->stopAllActions();
            m_levelUpBanner->setOpacity(255);
            m_levelUpBanner->setScale(1.f);
            m_levelUpBanner->setIsVisible(true);
        }
        if (m_waveRow)
            m_waveRow->removeFromParentAndCleanup(true);
        m_waveRow = nullptr;
    } else if (m_phase == 2) {
        if (m_bar) {
            m_bar->stopAllActions();
            // Stopping the action leaves the bar partway, so the end value is set by hand.
            m_bar->setPercentage(m_barTarget);
        }
        if (m_countLabel)
            m_countLabel->finishCountAndCall();
        removeChargeLoop();
    }
    nextPhase();
}

void TaskCompletedSubViewAddExp::onTouch() {
    if (isBusy()) {
        skipPhase();
        return;
    }
    bool levelsLeftOut = false;
    // Past the banner with experience left, another level is due. The phase goes back to 1 so that
    // nextPhase clears the overlay before runLevelStage puts the new sparks on it.
    if (m_phase >= 4 && m_expLeft >= 1) {
        if (m_levelIndex <= kShownLevelUps) {
            m_phase = 1;
            setBusy(true);
            nextPhase();
            runLevelStage();
            return;
        }
        CCLOGWARN("task result: more than %d level-ups; the rest are not played", kShownLevelUps);
        levelsLeftOut = true;
    }
    // Withdraws whatever is still pending, so no callback of this view runs once it has finished.
    scheduler()->unscheduleAllSelectorsForTarget(this);
    // Comes after the last stage and before the header's level is read below, which has to be the
    // new record's.
    applyResultUserData(getResult());
    // The levels not played: the header takes the level and stamina of the new record.
    if (levelsLeftOut && Userinfo::hasSharedUserinfo())
        Userinfo::sharedUserinfo()->setLevel(getUserLevel(TelCom::shared()->getUserInfo()));
    TelCom::shared()->refreshUserinfo(levelsLeftOut ? 1 : 0);
    TaskCompletedSubViewState::onTouch();
}
