/*
 * Drives one shared box through a cycle of raise, lower and remove. show and Wait::begin record
 * their use and call raise, which clears what is left of the last round, rebuilds the box, takes
 * the touch hold and starts the pop-in. hide and Wait::end drop their use, and the one that finds
 * neither m_bShown nor a counted Wait left calls lower, which plays the shrink and sets a timer
 * that ends in remove. s_generation ties each Wait to the indicator it began on.
 */
#include "common/popups/HLProgressHUD.h"

#include "services/PlatformServices.h"
#include "common/popups/HLModelView.h"
#include "common/widgets/CCSprite_Wave.h"
#include "common/widgets/MirrorSprite.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCClock.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {

// Holds the reference from new; purgeShared releases it.
HLProgressHUD* s_hud = nullptr;
// Counts the indicators made, so a Wait knows the one it holds.
unsigned s_generation = 0;

const char* const kSheet = "Loading.plist";
const char* const kLetterFrames[] = {"loading_text_L.png", "loading_text_O.png", "loading_text_A.png",
                                     "loading_text_D.png", "loading_text_I.png", "loading_text_N.png",
                                     "loading_text_G.png"};
const char* const kMessage = "正在连接服务器,为了避免数据丢失,\n请移到信号较强的地方!";
constexpr float kPopSeconds = 0.3f;
constexpr float kDotCycleSeconds = 0.6f;
// Dark time after the dots go out together; with kDotCycleSeconds it makes up the 0.8 s cycle.
constexpr float kDotRestSeconds = 0.2f;

// Null, with a log line, when the frame is missing; callers leave that piece out and build the
// rest.
CCSprite* frameSprite(const char* frameName) {
    CCSpriteFrame* frame = getSpriteFrameWithPlist(frameName, kSheet);
    if (!frame) {
        CCLOGWARN("waiting indicator: frame \"%s\" of \"%s\" is missing; left out", frameName, kSheet);
        return nullptr;
    }
    return CCSprite::spriteWithSpriteFrame(frame);
}

} // namespace

// The generation is raised before it is ever handed out, so the first indicator is number 1 and
// the 0 of an ended Wait matches none.
HLProgressHUD* HLProgressHUD::shared() {
    if (!s_hud) {
        s_hud = new HLProgressHUD();
        ++s_generation;
        ccRegisterWorldPurge("HLProgressHUD", kCCPurgeCommon, &HLProgressHUD::purgeShared);
        s_hud->createView();
    }
    return s_hud;
}

// The pointer is cleared first, so a Wait that ends during or after the teardown finds no
// indicator and leaves the count alone. remove runs before the release to take the timer off the
// scheduler.
void HLProgressHUD::purgeShared() {
    HLProgressHUD* hud = s_hud;
    if (!hud)
        return;
    s_hud = nullptr;
    if (hud->m_bRemoveScheduled || hud->isUp())
        hud->remove();
    hud->release();
}

HLProgressHUD::HLProgressHUD() = default;

// Looks at the parent only, so a view still attached to a scene that is not running counts as up.
bool HLProgressHUD::isUp() const {
    return m_pView && m_pView->getParent();
}

// Tries the indicator's own clock, then the director's, then the wall clock. When the reading
// fails it returns m_llShownAt: raise then keeps the old value, and lower computes a wait of one
// full second.
long long HLProgressHUD::currentSecond() {
    CCClock* clock = m_pClock ? m_pClock : CCDirector::sharedDirector()->getClock();
    if (!clock)
        clock = CCWallClock::sharedClock();
    cc_timeval now;
    if (!clock->now(&now)) {
        CCLOGWARN("waiting indicator: the clock cannot be read; counting from the last show");
        return m_llShownAt;
    }
    return now.tv_sec;
}

void HLProgressHUD::layoutView() {
    if (!m_pView)
        return;
    m_pView->removeAllChildrenWithCleanup(true);
    // Both pointed into the children just removed and hold no reference, so they must not outlive
    // them.
    m_pBox = nullptr;
    m_pMessageLabel = nullptr;

    CCSpriteFrame* boxFrame = getSpriteFrameWithPlist("loading_boxbg.png", kSheet);
    m_pBox = boxFrame ? MirrorSprite::create(boxFrame) : nullptr;
    if (!m_pBox) {
        // The letters, dots and text still need a place to stand.
        CCLOGWARN("waiting indicator: frame \"loading_boxbg.png\" of \"%s\" is missing; the box is left out",
                  kSheet);
        m_pBox = CCNode::node();
        m_pBox->setAnchorPoint(CCPoint(0.5f, 0.5f));
    }
    CCSize window = m_pView->getContentSize();
    m_pBox->setPosition(CCPoint(window.width * 0.5f, window.height * 0.5f));
    // At a content scale of 2 the box is drawn at scale 1, at a content scale of 1 at half size.
    m_pBox->setScale(CC_CONTENT_SCALE_FACTOR() * 0.5f);
    m_pView->addChild(m_pBox);

    buildLetters();
    buildDots();
    buildMessage();
}

// A missing letter is skipped and the wave is made from the others; without a wave the box simply
// has no word.
void HLProgressHUD::buildLetters() {
    CCArray* letters = CCArray::array();
    for (const char* name : kLetterFrames)
        if (CCSprite* letter = frameSprite(name))
            letters->addObject(letter);
    CCSprite_Wave* wave = CCSprite_Wave::create(letters);
    if (!wave)
        return;
    wave->peakScale = 1.0f;
    wave->jumpHeight = 10.f;
    wave->step = 0.1f;
    wave->pulse = 0.8f;
    wave->pause = 0.f;
    wave->setPositionInPixels(CCPoint(220.f, 148.f));
    m_pBox->addChild(wave, 2000);
    wave->startWave();
}

void HLProgressHUD::buildDots() {
    // A cycle of 0.8 s in which the dots light up from left to right.
    for (int i = 0; i < 3; ++i) {
        CCSprite* dot = frameSprite("loading_text_Point.png");
        if (!dot)
            continue;
        dot->setPositionInPixels(CCPoint(368.f + 18.f * i, 140.f));
        // Starts dark, or the second and third dots would be lit during their first delay.
        dot->setIsVisible(false);
        m_pBox->addChild(dot);
        // Dot 0 lights at 0 s, dot 1 at 0.2 s and dot 2 at 0.4 s; the second delay is 0.6, 0.4 or
        // 0.2 s, so they all go out at 0.6 s. Each sequence lasts the same 0.8 s, which keeps the
        // repeating dots in step.
        CCFiniteTimeAction* cycle = CCSequence::actions(
            CCDelayTime::actionWithDuration(i / 3.f * kDotCycleSeconds),
            CCCallFuncN::actionWithTarget(this, callfuncN_selector(HLProgressHUD::onDotShow)),
            CCDelayTime::actionWithDuration((3 - i) / 3.f * kDotCycleSeconds),
            CCCallFuncN::actionWithTarget(this, callfuncN_selector(HLProgressHUD::onDotHide)),
            CCDelayTime::actionWithDuration(kDotRestSeconds), nullptr);
        dot->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(cycle)));
    }
}

// The action passes in the node it runs on, so one pair of call-backs serves all three dots.
void HLProgressHUD::onDotShow(CCNode* dot) {
    dot->setIsVisible(true);
}

void HLProgressHUD::onDotHide(CCNode* dot) {
    dot->setIsVisible(false);
}

// Font and text area are given in points, hence the division by the content scale: at scale 2, 24
// becomes 12 and 448 x 100 becomes 224 x 50. The position is set in pixels and is not divided.
void HLProgressHUD::buildMessage() {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const std::string text = getLocalizedString(kMessage);
    const float fontSize = 24.f / scale;
    CCSize size = getTextSize(text, CCSize(448.f / scale, 100.f / scale), "Helvetica-Bold", int(fontSize));
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(text.c_str(), size, CCTextAlignmentCenter, "Helvetica-Bold", fontSize, 0);
    if (!label)
        return;
    label->setAnchorPoint(CCPoint(0.5f, 0.5f));
    CCSize box = m_pBox->getContentSizeInPixels();
    label->setPositionInPixels(CCPoint(box.width * 0.5f, box.height * 0.35f));
    m_pBox->addChild(label);
    m_pMessageLabel = label;
}

void HLProgressHUD::Wait::begin() {
    if (isWaiting())
        return;
    HLProgressHUD* hud = shared();
    // Read after shared(), which may have just made a new indicator and raised the number.
    m_uGeneration = s_generation;
    ++hud->m_nWaits;
    hud->raise();
}

void HLProgressHUD::Wait::end() {
    // Asked before the generation is cleared, as isWaiting depends on it; a true answer also
    // proves that s_hud is not null below.
    const bool waiting = isWaiting();
    m_uGeneration = 0;
    if (!waiting)
        return;
    if (--s_hud->m_nWaits == 0 && !s_hud->m_bShown)
        s_hud->lower();
}

// A Wait begun on indicator 1 stops waiting once that one is dropped, and stays so when indicator
// 2 is made.
bool HLProgressHUD::Wait::isWaiting() const {
    return m_uGeneration != 0 && s_hud && m_uGeneration == s_generation;
}

// A flag, not a count: however many times show is called, one hide ends its use.
void HLProgressHUD::show() {
    m_bShown = true;
    raise();
}

// remove comes first: it cancels a closing timer that would take the new box down, and detaches
// the view before it is added again. It leaves m_bShown and m_nWaits alone, so other holders keep
// their claim.
void HLProgressHUD::raise() {
    remove();
    layoutView();
    m_touchHold.take();
    if (!m_pView)
        return;
    if (CCScene* scene = CCDirector::sharedDirector()->getRunningScene())
        scene->getSceneAfterTransition()->addChild(m_pView);
    else
        CCLOGWARN("waiting indicator: no running scene to show on");
    m_fShownScale = isPad() ? 2.f : 1.f;
    m_pView->stopAllActions(); // the indicator pops in its own way
    // Pops from half size to full: 1 to 2 on a pad, 0.5 to 1 elsewhere.
    m_pView->setScale(m_fShownScale * 0.5f);
    m_pView->runAction(
        CCEaseBackOut::actionWithAction(CCScaleTo::actionWithDuration(kPopSeconds, m_fShownScale)));
    m_llShownAt = currentSecond();
}

void HLProgressHUD::hide() {
    // Cleared even while Waits remain, so that the last of them to end closes the box.
    m_bShown = false;
    if (m_nWaits > 0)
        return; // another owner still waits under it
    lower();
}

void HLProgressHUD::lower() {
    // Never within the second it was shown; a clock that stepped back does not
    // keep it up longer than that.
    long long wait = m_llShownAt + 1 - currentSecond();
    // Shown at second 100: read at 100 the wait is 1, at 101 it is 0, at 105 it is -4 and becomes
    // 0; a clock set back to 90 gives 11, cut to 1.
    if (wait < 0)
        wait = 0;
    if (wait > 1)
        wait = 1;
    if (isUp()) {
        // A pop-in cut short must not leave the box at its overshoot.
        m_pView->stopAllActions();
        m_pView->setScale(m_fShownScale);
        m_pView->runAction(CCSequence::actionOneTwo(
            CCDelayTime::actionWithDuration(float(wait)),
            CCEaseBackIn::actionWithAction(CCScaleTo::actionWithDuration(kPopSeconds, 0.5f))));
    }
    // Set even when the view is not up, because remove also gives back the touch hold. The delay
    // covers the wait and the shrink, 1.3 s or 0.3 s.
    m_bRemoveScheduled = true;
    CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(HLProgressHUD::onRemoveTimer), this,
                                                     float(wait) + kPopSeconds, false);
}

// The selector would repeat at its interval; remove unschedules it, so it fires once.
void HLProgressHUD::onRemoveTimer(float) {
    remove();
}

// Each part checks its own state, so a repeated call does nothing more. The uses are not cleared:
// a Wait still running is counted until its end.
void HLProgressHUD::remove() {
    if (m_bRemoveScheduled) {
        m_bRemoveScheduled = false;
        CCScheduler::sharedScheduler()->unscheduleSelector(schedule_selector(HLProgressHUD::onRemoveTimer),
                                                           this);
    }
    if (m_pView) {
        m_pView->stopAllActions();
        if (m_pView->getParent())
            m_pView->removeFromParentAndCleanup(true);
    }
    m_touchHold.release();
}
