/*
 * Plays the first-completion reward as a chain of timers: a callback takes its own timer off, does
 * its step and, up to the tutorial check, sets the next. start slides two banners to the centre;
 * the front one then gives way to a wave, the back one bursts, and the Gems texts, icon and header
 * figure follow. The steps share the banner pointers and m_wave, which the layer holds and which
 * may be null, so a piece that cannot be created drops out while the chain runs on. The unlock for
 * taps has a separate timer beside this chain.
 */
#include "missions/result/TaskCompletedSubViewFirstDone.h"

#include <algorithm>
#include <climits>
#include <string>

#include "common/SaturateToInt.h"
#include "common/ShownFigures.h"
#include "game/tutorial/Novice.h"
#include "common/SoundManager.h"
#include "common/header/Userinfo.h"
#include "common/widgets/CCSprite_Wave.h"
#include "common/widgets/HLSpriteJigsaw.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "game/missions/MissionResultInfo.h"
#include "net/json/ReplyFigures.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"

namespace {
constexpr const char* kSheet = "taskCompleted.plist";
constexpr float kSlide = 0.3f;
constexpr int kWaveZOrder = 2000;

float contentScale() {
    return CCDirector::sharedDirector()->getContentScaleFactor();
}
// Turns design pixels into points: at a content scale of 2, design(320, 290) gives (160, 145).
CCPoint design(float x, float y) {
    return CCPoint(x / contentScale(), y / contentScale());
}

// The banner's seven pieces: "T_Text01.png" .. "T_Text06.png", the sixth twice.
CCArray* bannerPieces() {
    // New sprites are built on each call, so the front banner, the back banner and the wave have
    // their own. A frame that is not found is left out, which makes the banner shorter instead of
    // failing it.
    CCArray* pieces = CCArray::arrayWithCapacity(7);
    for (int i = 1; i <= 7; ++i) {
        const std::string name = "T_Text0" + std::to_string(std::min(i, 6)) + ".png";
        if (CCSpriteFrame* frame = getSpriteFrameWithPlist(name.c_str(), kSheet))
            if (CCSprite* piece = CCSprite::spriteWithSpriteFrame(frame))
                pieces->addObject(piece);
    }
    return pieces;
}

// A null result gives an empty node, so callers can go on with find or isObject without a null
// check of their own.
JSONNode otherReward(MissionResultInfo* result) {
    return result ? result->getResult().find("otherReward") : JSONNode();
}

// delay is the timer's interval: the scheduler fires again after each one until unschedule, so a
// callback that is to run once has to take its timer off.
void schedule(SEL_SCHEDULE selector, CCObject* target, float delay) {
    CCScheduler::sharedScheduler()->scheduleSelector(selector, target, delay, false);
}
void unschedule(SEL_SCHEDULE selector, CCObject* target) {
    CCScheduler::sharedScheduler()->unscheduleSelector(selector, target);
}

CCLabelTTF* addFadingLabel(CCNode* layer, const char* text, float size, const CCPoint& position,
                           const ccColor3B& colour) {
    // The size is divided by the content scale, as design does with positions: 40 at a scale of 2
    // becomes 20.
    CCLabelTTF* label = CCLabelTTF::labelWithString(text, "Helvetica-Bold", size / contentScale());
    if (!label)
        return nullptr;
    label->setAnchorPoint(CCPoint(0.5f, 0.5f));
    label->setPosition(position);
    label->setColor(colour);
    // Starts invisible because the fade-in raises the opacity from 0; otherwise the text could
    // show at full strength before the action's first step.
    label->setOpacity(0);
    label->runAction(CCFadeIn::actionWithDuration(0.6f));
    layer->addChild(label);
    return label;
}
} // namespace

// The amount plays no part: a series of 0 still counts and runs the whole animation.
bool hasSeriesReward(MissionResultInfo* result) {
    const JSONNode other = otherReward(result);
    return other.isObject() && other.has("series");
}

int getSeriesGems(MissionResultInfo* result) {
    const JSONNode series = otherReward(result).find("series");
    if (!series.exists())
        return 0;
    return static_cast<int>(replyFigure(series, "task/portend otherReward series"));
}

TaskCompletedSubViewFirstDone::~TaskCompletedSubViewFirstDone() = default;

bool TaskCompletedSubViewFirstDone::hasData() {
    return hasSeriesReward(getResult());
}

void TaskCompletedSubViewFirstDone::start() {
    if (!hasData()) {
        finish();
        return;
    }
    CCLayerColor* layer = getLayer();
    m_frontBanner = HLSpriteJigsaw::create(bannerPieces(), 0);
    m_backBanner = HLSpriteJigsaw::create(bannerPieces(), 0);
    // Both banners start 770 design pixels from the centre (320 + 450 and 1090 - 320), so with the
    // same duration they arrive together.
    const struct {
        HLSpriteJigsaw* banner;
        float fromX;
    } banners[] = {{m_frontBanner, -450}, {m_backBanner, 1090}};
    for (const auto& entry : banners) {
        if (!entry.banner)
            continue;
        entry.banner->setPosition(design(entry.fromX, 290));
        entry.banner->setOpacity(50);
        entry.banner->runAction(CCMoveTo::actionWithDuration(kSlide, design(320, 290)));
        layer->addChild(entry.banner);
    }
    // Busy holds taps off until the unlock. The chain's steps come 0.3, 0.5, 1.58, 1.98 and 3.48 s
    // after start, so changing one delay shifts the later steps but not the unlock.
    setBusy(true);
    scheduleUnlock(kUnlockTime, kUnlockTime);
    schedule(schedule_selector(TaskCompletedSubViewFirstDone::onBannersArrived), this, kSlide);
}

// The banners now lie on top of each other: the front one turns opaque, and the back one turns
// invisible but stays in place for the burst in onWaveEnd.
void TaskCompletedSubViewFirstDone::onBannersArrived(float) {
    unschedule(schedule_selector(TaskCompletedSubViewFirstDone::onBannersArrived), this);
    if (m_frontBanner)
        m_frontBanner->setOpacity(255);
    if (m_backBanner)
        m_backBanner->setOpacity(0);
    schedule(schedule_selector(TaskCompletedSubViewFirstDone::onWaveStart), this, 0.2f);
}

void TaskCompletedSubViewFirstDone::onWaveStart(float) {
    unschedule(schedule_selector(TaskCompletedSubViewFirstDone::onWaveStart), this);
    // The wave stands in for the front banner at the same place, so the banner is hidden to keep
    // the text from being drawn twice.
    if (m_frontBanner)
        m_frontBanner->setOpacity(0);
    m_wave = CCSprite_Wave::create(bannerPieces());
    if (m_wave) {
        m_wave->setPosition(design(320, 290));
        m_wave->peakScale = 1.0f;
        m_wave->jumpHeight = 50;
        m_wave->step = 0.08f;
        m_wave->pulse = 0.4f;
        getLayer()->addChild(m_wave, kWaveZOrder);
        m_wave->waveOnce();
    }
    schedule(schedule_selector(TaskCompletedSubViewFirstDone::onWaveEnd), this, 1.08f);
}

void TaskCompletedSubViewFirstDone::onWaveEnd(float) {
    unschedule(schedule_selector(TaskCompletedSubViewFirstDone::onWaveEnd), this);
    if (m_wave) {
        // Removal can free the wave, so the pointer is cleared with it and getWave gives null
        // again.
        m_wave->removeFromParentAndCleanup(true);
        m_wave = nullptr;
    }
    if (m_frontBanner)
        m_frontBanner->setOpacity(255);
    if (m_backBanner) {
        m_backBanner->setOpacity(255);
        // The spawn runs fade and growth together, to ten times the size in 0.5 s. The Gems step
        // follows after 0.4 s and so begins during the last 0.1 s of the burst.
        m_backBanner->runAction(CCSpawn::actionOneTwo(CCFadeOut::actionWithDuration(0.5f),
                                                      CCScaleTo::actionWithDuration(0.5f, 10.f)));
    }
    schedule(schedule_selector(TaskCompletedSubViewFirstDone::showGemReward), this, 0.4f);
}

void TaskCompletedSubViewFirstDone::showGemReward(float) {
    unschedule(schedule_selector(TaskCompletedSubViewFirstDone::showGemReward), this);
    CCLayerColor* layer = getLayer();
    // Feeds both the "+" text and the header: with 120 Gems in the record and 30 earned, the
    // header shows 150. The sum passes through saturateToInt, so a huge total stops at the int
    // limit instead of wrapping.
    const int gems = getSeriesGems(getResult());
    addFadingLabel(layer, getLocalizedString("第一次完成这个系列任务").c_str(), 40, design(320, 200),
                   ccc3(255, 255, 0));
    addFadingLabel(layer, getLocalizedString("获得GEMS:").c_str(), 32, design(240, 130), ccc3(1, 162, 227));
    // append rather than "+" + a temporary: GCC 12 at -O2 warns of a false overlap there.
    addFadingLabel(layer, std::string("+").append(shownFigure(gems, FigureKind::Gems)).c_str(), 32,
                   design(420, 130), ccc3(0, 200, 255));
    // The header shows the Gems already; the record gets them with the
    // reply's user data when the experience state ends.
    if (Userinfo::hasSharedUserinfo())
        Userinfo::sharedUserinfo()->setGems(
            saturateToInt(addFigures(getUserGems(TelCom::shared()->getUserInfo()), gems)));
    if (CCSpriteFrame* frame = getSpriteFrameWithPlist("Icon_Gem.png", kSheet))
        if (CCSprite* icon = CCSprite::spriteWithSpriteFrame(frame)) {
            icon->setPosition(design(350, 130));
            // Shrinks from five times its size in 0.6 s, the time the labels take to fade in.
            icon->setScale(5.0f);
            icon->runAction(CCScaleTo::actionWithDuration(0.6f, 1.0f));
            layer->addChild(icon);
        }
    SoundManager::instance()->playEffect60();
    schedule(schedule_selector(TaskCompletedSubViewFirstDone::onTutorialCheck), this, 1.5f);
}

// Comes 0.4 s after the unlock, when a tap may already have ended the state, and so uses neither
// the layer nor the banners.
void TaskCompletedSubViewFirstDone::onTutorialCheck(float) {
    unschedule(schedule_selector(TaskCompletedSubViewFirstDone::onTutorialCheck), this);
    Novice* novice = Novice::sharedNovice();
    if (novice->isStep(6, 8))
        novice->nextSingleStep();
}
