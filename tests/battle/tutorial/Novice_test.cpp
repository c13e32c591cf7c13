/*
 * Checks the tutorial's step machine: how it reads its main step from the player record, compares
 * steps, reports progress to a fixture server, keeps steps on the device and observes
 * notifications. Nearly every test goes through noviceAt, which writes the record, purges the
 * shared machine and makes a new one, in that order, because the record is read only at creation.
 * The session, the user settings and the notification centre are shared by the whole process, so
 * the fixture resets state around each test. Tests of stored steps also drop the shared settings
 * object, so that values are read back from the file.
 */
#include "battle/tutorial/Novice.h"

#include <climits>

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
    // A node that does not exist leaves the key out, which gives a player record without a step.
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
        // Reset before the test as well as after it, so a record left by an earlier test is not
        // read.
        TelCom::shared()->resetSession();
    }
    void TearDown() override {
        ccResetWorld();
        TelCom::shared()->resetSession();
        FixtureServerTest::TearDown();
    }
    // Gives the ids in the order the server recorded them, and fails the test if a request was for
    // any other action.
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
        // The last column is true only within the same main step: (2,0) and (2,2) come before
        // (2,3), but (0,0) does not count although its main step is lower. The tutorial is active
        // up to main step 7 and over from 8.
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
    // Indexed by main step: each reports the next one, so 0 sends 1, except that 7 sends 99. From
    // 8 on nothing is sent.
    const int expected[] = {1, 2, 3, 4, 5, 6, 7, 99};
    for (int main = 0; main <= 7; ++main) {
        // Cleared on each pass so that the list compared below holds this step's request alone.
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
    // Marks a key that is not written at all, as opposed to -1, which is written and means there
    // is no saved step.
    const int kAbsent = INT_MIN;
    const struct {
        int savedMain, savedSingle;
        int main, single;
    } cases[] = {
        {kAbsent, kAbsent, 0, 0}, // nothing written reads as (0, 0)
        {-1, -1, 3, 2},           // cleared: the counters stay
        {5, 7, 5, 7},
        {-1, 4, 3, 4},
        {6, -1, 6, 2},
        {0, 0, 0, 0},
    };
    // The machine starts each case at (3,2), and -1 keeps the counter it stands for. So a saved
    // (-1,4) gives (3,4) and a saved (6,-1) gives (6,2). Keys never written read as 0, not -1, and
    // therefore do replace both counters.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.savedMain << "," << c.savedSingle);
        // Both the object in memory and its file go, so nothing saved by one case reaches the
        // next.
        CCUserSettings::purgeSharedUserSettings();
        std::filesystem::remove(folders.documents("UserDefault.xml"));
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
    // Dropping the shared settings forces the next read to come from the file. The new machine
    // starts at (2,0), so (6,9) can only have come from there.
    CCUserSettings::purgeSharedUserSettings();
    Novice* novice = noviceAt(JSONNode(2));
    novice->loadLocal();
    EXPECT_TRUE(novice->isStep(6, 9));
    novice->clearLocal();
    CCUserSettings::purgeSharedUserSettings();
    // The default given is 0, so reading -1 shows that clearing wrote the value and did not just
    // remove the key.
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getIntegerForKey(kNoviceSaveLocalMainStep, 0), -1);
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getIntegerForKey(kNoviceSaveLocalSingleStep, 0), -1);

    Novice::setJumpToLottery();
    CCUserSettings::purgeSharedUserSettings();
    EXPECT_TRUE(CCUserSettings::sharedUserSettings()->getBoolForKey(kJumpToLotteryKey, false));
}

TEST_F(NoviceTest, TheMachineObservesItsStepsUntilPurged) {
    CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
    Novice::purge();
    // Counted with no machine alive, so one more observer means exactly the machine's own.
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

} // namespace
