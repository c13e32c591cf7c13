#include "battle/tutorial/Novice.h"

#include <climits>

#include "common/popups/AlertTutorial.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "net/com/RequestClasses.h"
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
    const long long step = value.asInt();
    if (step < 0) {
        CCLOGERROR("player's tutorial step %lld is negative; the tutorial starts from its first lesson",
                   step);
        return 0;
    }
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

NoviceAlertTutorial s_alertTutorial;

} // namespace

Novice* Novice::sharedNovice() {
    if (!s_novice) {
        Novice* novice = new Novice();
        novice->init();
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
    s_novice = nullptr;
    if (getAlertTutorial() == &s_alertTutorial)
        setAlertTutorial(nullptr);
    CCNotificationCenter::sharedNotificationCenter()->removeObserver(novice, kNoviceNotification);
    novice->release();
}

bool Novice::init() {
    // Registered before the step is read, so the machine always hears its steps.
    CCNotificationCenter::sharedNotificationCenter()->addObserver(
        this, (SEL_CallFuncO)(&Novice::onStepNotification), kNoviceNotification, nullptr);
    m_mainStep = mainStepOfPlayer();
    m_singleStep = 0;
    return true;
}

int Novice::progressIdForMainStep(int mainStep) {
    if (mainStep >= kFinishedMainStep || mainStep < 0)
        return 0;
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

void Novice::postStepNotification() {
    if (m_mainStep < kFinishedMainStep)
        CCNotificationCenter::sharedNotificationCenter()->postNotification(kNoviceNotification);
}

void Novice::onAlertCancelled() {
    // The battle tutorial's own helper joins here once the battle has one.
    if (isStep(6, 5))
        CCNotificationCenter::sharedNotificationCenter()->postNotification(kNoviceNotification);
}

void Novice::onStepNotification(CCObject*) {
    // The lessons' step work (guide texts, the first tutorial battle, the end
    // of a lesson) comes with the tutorial's screens.
}

void Novice::saveLocal() {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setIntegerForKey(kNoviceSaveLocalMainStep, m_mainStep);
    settings->setIntegerForKey(kNoviceSaveLocalSingleStep, m_singleStep);
    settings->flush();
}

void Novice::loadLocal() {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    const int main = settings->getIntegerForKey(kNoviceSaveLocalMainStep, 0);
    const int single = settings->getIntegerForKey(kNoviceSaveLocalSingleStep, 0);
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
