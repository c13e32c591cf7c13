#include "game/tutorial/Novice.h"

#include <climits>
#include <utility>
#include <vector>

#include "app/wiring/GameLayerHooksInstall.h"
#include "battle/tutorial/DragonNovice.h"
#include "common/SettingsSettings.h"
#include "engine/director/CCScheduler.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "tests/engine/TestFiles.h"
#include "net/session/TelCom.h"
#include "tests/net/support/NetTestSupport.h"

using namespace nettest;

namespace {

// The machine as a player whose server record holds this tutorial step.
Novice* noviceAt(const JSONNode& missionIdx, int singleStep = 0) {
    JSONNode record = JSONNode::object();
    if (missionIdx.exists())
        record.push_back("userInfo_missionIdx", missionIdx);
    TelCom::shared()->setUserInfo(record);
    Novice::purge();
    Novice* novice = Novice::sharedNovice();
    novice->setSingleStep(singleStep);
    return novice;
}

class NoviceTest : public FixtureServerTest {
protected:
    void SetUp() override {
        FixtureServerTest::SetUp();
        TelCom::shared()->resetSession();
    }
    void TearDown() override {
        ccResetWorld();
        TelCom::shared()->resetSession();
        FixtureServerTest::TearDown();
    }
    std::vector<long long> sentIds() {
        std::vector<long long> ids;
        for (const FixtureRecord& record : server.records()) {
            EXPECT_EQ(record.act, "user/setMissionIdx");
            ids.push_back(record.envelope.find("params").find("id").asInt());
        }
        return ids;
    }
};

TEST_F(NoviceTest, StepTestsReadBothCounters) {
    struct Case {
        int main, single;
        bool active, mainIs2, step2_3, before2_3;
    } cases[] = {
        {0, 0, true, false, false, false},   {2, 0, true, true, false, true},
        {2, 2, true, true, false, true},     {2, 3, true, true, true, false},
        {2, 4, true, true, false, false},    {3, 3, true, false, false, false},
        {7, 6, true, false, false, false},   {8, 0, false, false, false, false},
        {99, 3, false, false, false, false},
    };
    for (const Case& c : cases) {
        Novice* novice = noviceAt(JSONNode(c.main), c.single);
        SCOPED_TRACE(testing::Message() << "(" << c.main << "," << c.single << ")");
        EXPECT_EQ(novice->isActive(), c.active);
        EXPECT_EQ(isNoviceActive(), c.active);
        EXPECT_EQ(novice->isMainStep(2), c.mainIs2);
        EXPECT_EQ(isNoviceMainStep2(), c.mainIs2);
        EXPECT_EQ(isNoviceMainStep4(), c.main == 4);
        EXPECT_EQ(novice->isStep(2, 3), c.step2_3);
        EXPECT_EQ(novice->isBeforeStep(2, 3), c.before2_3);
    }
}

TEST_F(NoviceTest, MachineIsReadFromThePlayerRecordUntilPurged) {
    Novice* novice = noviceAt(JSONNode(4));
    EXPECT_EQ(novice->getMainStep(), 4);
    EXPECT_EQ(novice->getSingleStep(), 0);

    // The record changing does not move a machine that exists...
    JSONNode record = JSONNode::object();
    record.push_back("userInfo_missionIdx", JSONNode(8));
    TelCom::shared()->setUserInfo(record);
    EXPECT_TRUE(Novice::sharedNovice()->isMainStep(4));
    // ...a purge reads it again.
    Novice::purge();
    EXPECT_FALSE(Novice::sharedNovice()->isActive());

    // Missing, negative, text and huge steps.
    EXPECT_EQ(noviceAt(JSONNode())->getMainStep(), 0);
    EXPECT_EQ(noviceAt(JSONNode(-3))->getMainStep(), 0);
    EXPECT_EQ(noviceAt(JSONNode("5"))->getMainStep(), 5);
    EXPECT_EQ(noviceAt(JSONNode(1LL << 40))->getMainStep(), INT_MAX);
}

TEST_F(NoviceTest, ProgressIsReportedPerMainStepBeforeTheCallReturns) {
    const int expected[] = {1, 2, 3, 4, 5, 6, 7, 99};
    for (int main = 0; main <= 7; ++main) {
        server.clearRecords();
        noviceAt(JSONNode(main), 5)->reportProgress();
        // No reply handler: the request has already run to its end.
        EXPECT_EQ(CurlHttp::getLiveCount(), 0);
        EXPECT_EQ(sentIds(), std::vector<long long>{expected[main]}) << "main step " << main;
    }
    server.clearRecords();
    noviceAt(JSONNode(8))->reportProgress();
    noviceAt(JSONNode(99))->reportProgress();
    EXPECT_TRUE(server.records().empty());

    // A failed report changes nothing locally.
    server.misbehave("user/setMissionIdx", FixtureMisbehaviour::Status503);
    Novice* novice = noviceAt(JSONNode(3), 2);
    novice->reportProgress();
    EXPECT_TRUE(novice->isStep(3, 2));
}

// The steps kept on the device while a tutorial battle's result waits.
TEST_F(NoviceTest, LocalStepsReplaceOnlyTheCountersTheyHold) {
    testfiles::GameFolders folders;
    const int kAbsent = INT_MIN;
    const struct {
        int savedMain, savedSingle;
        int main, single;
    } cases[] = {
        {kAbsent, kAbsent, 3, 2}, // nothing written: nothing kept (a finished player stays finished)
        {kAbsent, 4, 3, 4},
        {-1, -1, 3, 2}, // cleared: the counters stay
        {5, 7, 5, 7},
        {-1, 4, 3, 4},
        {6, -1, 6, 2},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.savedMain << "," << c.savedSingle);
        // Each case starts from no settings at all: the last case's save
        // written, then both files gone (a lone backup would be restored).
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        std::filesystem::remove(folders.documents("UserDefault.xml"));
        std::filesystem::remove(folders.documents("UserDefault.xml.bak"));
        CCUserSettings* settings = CCUserSettings::sharedUserSettings();
        if (c.savedMain != kAbsent)
            settings->setIntegerForKey(kNoviceSaveLocalMainStep, c.savedMain);
        if (c.savedSingle != kAbsent)
            settings->setIntegerForKey(kNoviceSaveLocalSingleStep, c.savedSingle);
        Novice* novice = noviceAt(JSONNode(3), 2);
        novice->loadLocal();
        EXPECT_TRUE(novice->isStep(c.main, c.single))
            << novice->getMainStep() << "," << novice->getSingleStep();
    }

    // Saved and cleared through the file.
    noviceAt(JSONNode(6), 9)->saveLocal();
    CCUserSettings::purgeSharedUserSettings();
    Novice* novice = noviceAt(JSONNode(2));
    novice->loadLocal();
    EXPECT_TRUE(novice->isStep(6, 9));
    novice->clearLocal();
    CCUserSettings::purgeSharedUserSettings();
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getIntegerForKey(kNoviceSaveLocalMainStep, 0), -1);
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getIntegerForKey(kNoviceSaveLocalSingleStep, 0), -1);

    Novice::setJumpToLottery();
    CCUserSettings::purgeSharedUserSettings();
    EXPECT_TRUE(CCUserSettings::sharedUserSettings()->getBoolForKey(kJumpToLotteryKey, false));
}

TEST_F(NoviceTest, TheMachineObservesItsStepsUntilPurged) {
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    Novice::purge();
    const unsigned int before = centre->observerCount();
    noviceAt(JSONNode(99)); // registered even when the tutorial is over
    EXPECT_EQ(centre->observerCount(), before + 1);
    Novice::sharedNovice()->nextSingleStep(); // over: nothing is posted
    Novice::purge();
    EXPECT_EQ(centre->observerCount(), before);
    centre->postNotification(kNoviceNotification); // no observer left behind to call
    Novice::purge();                               // nothing to purge
    Novice* again = noviceAt(JSONNode(1));
    EXPECT_EQ(centre->observerCount(), before + 1);
    again->nextSingleStep();
    EXPECT_TRUE(again->isStep(1, 1));
}

// Records the step at every announcement it hears.
class StepListener : public CCObject {
public:
    void onStep(CCObject*) {
        Novice* novice = Novice::sharedNovice();
        heard.emplace_back(novice->getMainStep(), novice->getSingleStep());
    }
    std::vector<std::pair<int, int>> heard;
};

class NoviceStepTest : public NoviceTest {
protected:
    void SetUp() override {
        NoviceTest::SetUp();
        folders = std::make_unique<testfiles::GameFolders>();
    }
    void TearDown() override {
        Novice::sharedNovice()->removeStepObserver(&listener);
        NoviceTest::TearDown();
        folders.reset();
    }
    // The machine at a step, with the listener registered after it.
    Novice* at(int main, int single) {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(&listener, kNoviceNotification);
        Novice* novice = noviceAt(JSONNode(main), single);
        novice->addStepObserver(&listener, callfuncO_selector(StepListener::onStep));
        listener.heard.clear();
        return novice;
    }
    // Game time on the scheduler, in frames of 1/30 s.
    static void pass(double seconds) {
        for (double t = 0; t < seconds - 1e-6; t += 1.0 / 30)
            CCScheduler::sharedScheduler()->tick(1.f / 30);
    }
    using Steps = std::vector<std::pair<int, int>>;
    std::unique_ptr<testfiles::GameFolders> folders;
    StepListener listener;
};

TEST_F(NoviceStepTest, StepChangesMoveTheCountersAndAnnounceWhileTheTutorialRuns) {
    Novice* novice = at(3, 2);
    novice->nextSingleStep();
    EXPECT_EQ(listener.heard, (Steps{{3, 3}}));
    novice->previousSingleStep();
    novice->previousSingleStep();
    EXPECT_TRUE(novice->isStep(3, 1)) << "a step back announces nothing";
    EXPECT_EQ(listener.heard.size(), 1u);
    novice->setSingleStep(0);
    novice->previousSingleStep();
    EXPECT_TRUE(novice->isStep(3, 0)) << "never below 0";
    novice->postStepNotification();
    EXPECT_EQ(listener.heard, (Steps{{3, 3}, {3, 0}}));

    // Over: steps still count, nothing is announced, nobody can register.
    novice = at(8, 0);
    novice->nextSingleStep();
    novice->postStepNotification();
    EXPECT_TRUE(novice->isStep(8, 1));
    EXPECT_TRUE(listener.heard.empty());
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kNoviceNotification);
    EXPECT_TRUE(listener.heard.empty()) << "no observer is registered after the end";
}

TEST_F(NoviceStepTest, TheDelayedAnnouncementIsOneTimerOnGameTime) {
    Novice* novice = at(6, 0);
    novice->nextSingleStepAfter(0.8f);
    EXPECT_TRUE(novice->isStep(6, 1)) << "the step moves at once";
    pass(0.7);
    EXPECT_TRUE(listener.heard.empty());
    pass(0.2);
    EXPECT_EQ(listener.heard, (Steps{{6, 1}}));
    pass(3);
    EXPECT_EQ(listener.heard.size(), 1u) << "it fires once";

    // Scheduled again before it fired: one timer, with the new delay.
    listener.heard.clear();
    novice->scheduleAdvance(1.6f);
    pass(0.5);
    novice->scheduleAdvance(0.5f);
    pass(0.6);
    EXPECT_EQ(listener.heard.size(), 1u);
    pass(2);
    EXPECT_EQ(listener.heard.size(), 1u);

    // The timer's own post does not ask the main step; a purge stops it.
    novice = at(5, 1);
    novice->scheduleAdvance(1.f);
    Novice::purge();
    pass(2);
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(NoviceStepTest, TheMachineHearsFirstAndAClosingStepOpensTheNextLessonInsideTheSameAnnouncement) {
    Novice* novice = at(0, 21);
    novice->setSingleStep(22);
    server.clearRecords();
    novice->postStepNotification();
    // The machine closed lesson 0 before the listener heard anything; the
    // listener then hears (1,0) twice: the nested announcement and the outer one.
    EXPECT_EQ(listener.heard, (Steps{{1, 0}, {1, 0}}));
    EXPECT_EQ(sentIds(), std::vector<long long>{1});
}

TEST_F(NoviceStepTest, EachClosingStepReportsAndOpensTheNextLesson) {
    const struct {
        int main, single;
        long long reported;
        int posts; // heard by the listener
    } closing[] = {{0, 22, 1, 2}, {1, 14, 2, 2}, {2, 1, 3, 2},  {3, 7, 4, 2},
                   {4, 1, 5, 2},  {5, 4, 6, 2},  {6, 11, 7, 2}, {7, 6, 99, 1}};
    for (const auto& c : closing) {
        SCOPED_TRACE(testing::Message() << "(" << c.main << "," << c.single << ")");
        Novice* novice = at(c.main, c.single - 1);
        server.clearRecords();
        novice->nextSingleStep(); // the screen reports the step's end
        EXPECT_TRUE(novice->isStep(c.main + 1, 0));
        EXPECT_EQ(sentIds(), std::vector<long long>{c.reported});
        EXPECT_EQ(static_cast<int>(listener.heard.size()), c.posts) << "(8,0) is not announced";
        // "NoviceMainStep" went to the file: the store was closed and reads it back.
        EXPECT_EQ(CCUserSettings::sharedUserSettings()->getIntegerForKey(kNoviceMainStepKey, -1), c.main);
        Novice::sharedNovice()->removeStepObserver(&listener);
    }
    // Steps next to the closing ones close nothing.
    for (const auto& step : {std::pair{0, 21}, std::pair{1, 13}, std::pair{6, 10}, std::pair{6, 12}}) {
        Novice* novice = at(step.first, step.second - 1);
        server.clearRecords();
        novice->nextSingleStep();
        EXPECT_TRUE(novice->isStep(step.first, step.second));
        EXPECT_TRUE(server.records().empty());
    }
}

TEST_F(NoviceStepTest, ObserversComeAndGoButNeverAfterTheEnd) {
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    Novice* novice = at(4, 0);
    const unsigned int registered = centre->observerCount();
    novice->removeStepObserver(&listener);
    EXPECT_EQ(centre->observerCount(), registered - 1);
    novice->postStepNotification();
    EXPECT_TRUE(listener.heard.empty());

    novice = noviceAt(JSONNode(99));
    const unsigned int before = centre->observerCount();
    novice->addStepObserver(&listener, callfuncO_selector(StepListener::onStep));
    EXPECT_EQ(centre->observerCount(), before);
}

TEST_F(NoviceStepTest, OnlyANewPlayerStartsTheTutorialAndTurnsTheElementHintsOn) {
    const struct {
        int main, single;
        bool starts;
    } cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}, {8, 0, false}};
    for (const auto& c : cases) {
        CCUserSettings::sharedUserSettings()->setBoolForKey("kkUDSettingsAttributeRelationship", false);
        Novice* novice = at(c.main, c.single);
        EXPECT_EQ(novice->checkFirstStart(), c.starts) << c.main << "," << c.single;
        // The switch is written to the store, read at the next load.
        SettingsSettings::resetLoadedSettings();
        EXPECT_EQ(SettingsSettings::isAttributeRelationshipOn(), c.starts);
        SettingsSettings::resetLoadedSettings();
    }
}

TEST_F(NoviceStepTest, ACancelledAlertShowsTheSkillStepAgainOnlyAtItsStep) {
    for (const auto& step : {std::pair{6, 4}, std::pair{6, 6}, std::pair{5, 5}, std::pair{8, 0}}) {
        Novice* novice = at(step.first, step.second);
        novice->onAlertCancelled();
        EXPECT_TRUE(listener.heard.empty()) << step.first << "," << step.second;
        EXPECT_TRUE(novice->isStep(step.first, step.second));
    }
    // At (6,5) the battle tutorial is made sure of (its observer joins,
    // through the seam the game's wiring fills) and the step is announced again.
    installGameLayerHooks();
    Novice* novice = at(6, 5);
    DragonNovice::purge();
    const unsigned int before = CCNotificationCenter::sharedNotificationCenter()->observerCount();
    novice->onAlertCancelled();
    EXPECT_EQ(listener.heard, (Steps{{6, 5}}));
    EXPECT_EQ(CCNotificationCenter::sharedNotificationCenter()->observerCount(), before + 1);
}

} // namespace
