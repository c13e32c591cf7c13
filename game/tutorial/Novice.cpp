/*
 * Drives the tutorial with two counters and one notification. Callers move the single step, at
 * once or by timer, and the post comes back to onStepNotification, which shows the guide box,
 * starts the task at (0,1) and at a closing step moves on to the next lesson, whose own post
 * continues the chain. The main step is read from the session's player record once, at creation,
 * so the first sharedNovice() call belongs after that record has arrived; later only
 * advanceMainStep and loadLocal change it.
 */
#include "game/tutorial/Novice.h"

#include <climits>

#include "game/ScreenSeams.h"
#include "game/tutorial/NoviceGameScene.h"
#include "game/tutorial/NoviceScript.h"
#include "common/SettingsSettings.h"
#include "common/popups/AlertTutorial.h"
#include "common/popups/DAlert_Novice.h"
#include "common/popups/HLProgressHUD.h"
#include "engine/director/CCScheduler.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "game/missions/MissionManager.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"

namespace {

Novice* s_novice = nullptr;

constexpr int kSetMissionIdxTag = 4;
constexpr int kLastLessonProgressId = 99;

// The player's tutorial step as the server keeps it. A step that is no number,
// or below zero, starts the tutorial from the beginning rather than skipping it.
int mainStepOfPlayer() {
    JSONNode value = TelCom::shared()->getUserInfo().find("userInfo_missionIdx");
    if (!value.exists())
        return 0;
    const long long step = replyInt(value, "user info userInfo_missionIdx", 0, LLONG_MIN, LLONG_MAX);
    if (step < 0) {
        CCLOGERROR("player's tutorial step %lld is negative; the tutorial starts from its first lesson",
                   step);
        return 0;
    }
    // Clamped rather than cast: 4294967296 cut to 32 bits would become 0 and restart the tutorial,
    // while INT_MAX still counts as finished.
    return step > INT_MAX ? INT_MAX : static_cast<int>(step);
}

// The alert boxes reach the machine through this, without knowing the battle
// layer it lives in.
class NoviceAlertTutorial : public AlertTutorial {
public:
    bool isStep(int mainStep, int singleStep) override {
        return Novice::sharedNovice()->isStep(mainStep, singleStep);
    }
    void nextSingleStep() override { Novice::sharedNovice()->nextSingleStep(); }
    void onAlertCancelled() override { Novice::sharedNovice()->onAlertCancelled(); }
};

// Holds no machine pointer. Each call goes through sharedNovice(), so this one object also serves
// a machine created after a purge.
NoviceAlertTutorial s_alertTutorial;

} // namespace

Novice* Novice::sharedNovice() {
    if (!s_novice) {
        Novice* novice = new Novice();
        novice->init();
        // Set only after init() is through, so nothing init() calls may ask for sharedNovice(): it
        // would find null and create a second machine.
        s_novice = novice;
        setAlertTutorial(&s_alertTutorial);
        ccRegisterWorldPurge("Novice", kCCPurgeGame, &Novice::purge);
    }
    return s_novice;
}

void Novice::purge() {
    if (!s_novice)
        return;
    Novice* novice = s_novice;
    // Cleared before the rest is taken down, so from here on sharedNovice() no longer hands out
    // the machine being dropped.
    s_novice = nullptr;
    // Another tutorial may have been set since; only our own is taken away.
    if (getAlertTutorial() == &s_alertTutorial)
        setAlertTutorial(nullptr);
    CCNotificationCenter::sharedNotificationCenter()->removeObserver(novice, kNoviceNotification);
    // The scheduler retains the target of a pending advance.
    if (CCScheduler* scheduler = CCScheduler::existingSharedScheduler())
        scheduler->unscheduleSelector(schedule_selector(Novice::onAdvanceTimer), novice);
    // Gives back the reference from new. When the purge comes from inside onStepNotification, the
    // retain there keeps the object alive until that handler ends.
    novice->release();
}

Novice::~Novice() {
    CC_SAFE_RELEASE(m_gameScene);
}

bool Novice::init() {
    // Registered before the step is read and before anyone else can ask, so
    // the machine always hears its steps first.
    CCNotificationCenter::sharedNotificationCenter()->addObserver(
        this, (SEL_CallFuncO)(&Novice::onStepNotification), kNoviceNotification, nullptr);
    m_mainStep = mainStepOfPlayer();
    m_singleStep = 0;
    // Arrives with a reference count of 1, which the machine takes over, so there is no retain
    // here; setGameScene or the destructor releases it.
    m_gameScene = NoviceGameScene::createRetained();
    return true;
}

void Novice::setGameScene(NoviceGameScene* scene) {
    // Retain comes before release: if the scene passed in is the one already held and ours is the
    // last reference, the other order would destroy it first.
    CC_SAFE_RETAIN(scene);
    CC_SAFE_RELEASE(m_gameScene);
    m_gameScene = scene;
}

int Novice::progressIdForMainStep(int mainStep) {
    if (mainStep >= kFinishedMainStep || mainStep < 0)
        return 0;
    // Main step 0 gives 1, 6 gives 7, and 7, the last lesson, gives 99 instead of 8.
    return mainStep == kFinishedMainStep - 1 ? kLastLessonProgressId : mainStep + 1;
}

void Novice::reportProgress() {
    const int id = progressIdForMainStep(m_mainStep);
    if (id == 0)
        return;
    MissionCom* request = new MissionCom();
    request->act = "user/setMissionIdx";
    request->tag = kSetMissionIdxTag;
    JSONNode params = JSONNode::object();
    params.push_back("id", JSONNode(id));
    request->setParams(params);
    TelCom::shared()->send(request);
}

void Novice::nextSingleStep() {
    ++m_singleStep;
    postStepNotification();
}

void Novice::nextSingleStepAfter(float delay) {
    // Counted now, not when the timer fires: during the delay isStep() already answers for the new
    // step although its guide box is not up yet.
    ++m_singleStep;
    scheduleAdvance(delay);
}

void Novice::previousSingleStep() {
    if (m_singleStep > 0)
        --m_singleStep;
}

void Novice::scheduleAdvance(float delay) {
    CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(Novice::onAdvanceTimer), this, delay,
                                                     false);
}

void Novice::onAdvanceTimer(float) {
    // The scheduler repeats a selector at its interval, so it is taken off to make this a single
    // shot. That happens before the post, because an observer may call scheduleAdvance for the
    // following step, and unscheduling afterwards would drop that new timer.
    if (CCScheduler* scheduler = CCScheduler::existingSharedScheduler())
        scheduler->unscheduleSelector(schedule_selector(Novice::onAdvanceTimer), this);
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kNoviceNotification);
}

void Novice::postStepNotification() {
    if (m_mainStep < kFinishedMainStep)
        CCNotificationCenter::sharedNotificationCenter()->postNotification(kNoviceNotification);
}

void Novice::onAlertCancelled() {
    if (!isStep(6, 5))
        return;
    // The skill's confirmation was cancelled: the battle points at the skill again.
    seamPrepareBattleLesson();
    onAdvanceTimer();
}

void Novice::addStepObserver(CCObject* target, SEL_CallFuncO selector) {
    if (m_mainStep >= kFinishedMainStep || !target)
        return;
    CCNotificationCenter::sharedNotificationCenter()->addObserver(target, selector, kNoviceNotification,
                                                                  nullptr);
}

void Novice::removeStepObserver(CCObject* target) {
    CCNotificationCenter::sharedNotificationCenter()->removeObserver(target, kNoviceNotification);
}

std::string Novice::getGuideText() const {
    const char* text = noviceGuideText(m_mainStep, m_singleStep);
    return text ? getLocalizedString(text) : std::string();
}

bool Novice::checkFirstStart() {
    if (m_mainStep != 0 || m_singleStep != 0)
        return false;
    SettingsSettings::enableAttributeRelationship();
    return true;
}

void Novice::beginTutorialTask(NoviceGameScene* scene) {
    HLProgressHUD::shared()->show();
    MissionManager::sharedManager()->beginNoviceMission(scene);
}

bool Novice::isClosingStep(int main, int single) {
    // Indexed by main step. The range tests stand before the lookup because a finished player's
    // main step of 8 would read past the end of the table.
    static const int kClosingSingleStep[kFinishedMainStep] = {22, 14, 1, 7, 1, 4, 11, 6};
    return main >= 0 && main < kFinishedMainStep && single == kClosingSingleStep[main];
}

void Novice::onStepNotification(CCObject*) {
    // The machine may be purged by what a step starts (a reset); hold it.
    retain();
    showGuideText();
    if (isStep(0, 1))
        beginTutorialTask(m_gameScene);
    // Comes last because it can move the counters to the next lesson and announce it from in here;
    // a step test placed after it would see the new step, not the announced one.
    endMainStepIfDone();
    release();
}

void Novice::showGuideText() {
    const std::string text = getGuideText();
    if (!text.empty())
        DAlert_Novice::create(text.c_str());
}

void Novice::endMainStepIfDone() {
    if (isClosingStep(m_mainStep, m_singleStep))
        advanceMainStep();
}

void Novice::advanceMainStep() {
    // Writes the lesson just finished, so it comes before the increment. So does the report:
    // closing lesson 0 sends id 1 and closing lesson 7 sends 99, whereas after the increment to 8
    // progressIdForMainStep would give 0 and the last lesson would never be reported.
    CCUserSettings::sharedUserSettings()->setIntegerForKey(kNoviceMainStepKey, m_mainStep);
    reportProgress();
    ++m_mainStep;
    m_singleStep = 0;
    // The counters are complete before this nested post. Closing at (2,1) announces (3,0) to
    // everyone, and observers that the outer announcement reaches afterwards no longer read (2,1)
    // either. After lesson 7 nothing is posted.
    postStepNotification();
    // Comes after the post, so settings that observers write during it are closed along with this
    // step.
    CCUserSettings::purgeSharedUserSettings();
}

void Novice::saveLocal() {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setIntegerForKey(kNoviceSaveLocalMainStep, m_mainStep);
    settings->setIntegerForKey(kNoviceSaveLocalSingleStep, m_singleStep);
    settings->flush();
}

void Novice::loadLocal() {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    // A key never written means nothing was kept, as -1 does.
    const int main = settings->getIntegerForKey(kNoviceSaveLocalMainStep, -1);
    const int single = settings->getIntegerForKey(kNoviceSaveLocalSingleStep, -1);
    // Zero is a real kept step, so only negative values are passed over. With (3,5) kept, the
    // counters become 3 and 5 without an announcement. The keys stay as they are, and a later call
    // reads them again until clearLocal writes -1.
    if (main >= 0)
        m_mainStep = main;
    if (single >= 0)
        m_singleStep = single;
}

void Novice::clearLocal() {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setIntegerForKey(kNoviceSaveLocalMainStep, -1);
    settings->setIntegerForKey(kNoviceSaveLocalSingleStep, -1);
    settings->flush();
}

void Novice::setJumpToLottery() {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setBoolForKey(kJumpToLotteryKey, true);
    settings->flush();
}

bool isNoviceActive() {
    return Novice::sharedNovice()->isActive();
}
bool isNoviceMainStep2() {
    return Novice::sharedNovice()->isMainStep(2);
}
bool isNoviceMainStep4() {
    return Novice::sharedNovice()->isMainStep(4);
}
