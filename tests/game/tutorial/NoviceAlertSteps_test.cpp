// The steps the alert boxes drive: a confirmed tutorial box moves one single
// step on and announces it, a cancelled battle box announces (6,5) again, and
// the boxes reach the machine only while it exists.
#include <gtest/gtest.h>

#include "game/tutorial/Novice.h"
#include "common/popups/AlertTutorial.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCWorldReset.h"
#include "net/session/TelCom.h"

namespace {

class StepCounter : public CCObject {
public:
    // The posted object is ignored; only the number of announcements matters.
    void onStep(CCObject*) { ++posts; }
    int posts = 0;
};

class NoviceAlertStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TelCom::shared()->resetSession();
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            &counter, callfuncO_selector(StepCounter::onStep), kNoviceNotification, nullptr);
    }
    void TearDown() override {
        // The counter is a member of the fixture, so it has to be unregistered before the fixture
        // is destroyed, or a later post would reach a dead object.
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(&counter, kNoviceNotification);
        ccResetWorld();
        TelCom::shared()->resetSession();
    }
    // The main step comes from the user record, so the record is set first and the old machine
    // purged; the new one then starts from it. The single step is set directly afterwards.
    Novice* noviceAt(int main, int single) {
        JSONNode record = JSONNode::object();
        record.push_back("userInfo_missionIdx", JSONNode(main));
        TelCom::shared()->setUserInfo(record);
        Novice::purge();
        Novice* novice = Novice::sharedNovice();
        novice->setSingleStep(single);
        return novice;
    }
    StepCounter counter;
};

TEST_F(NoviceAlertStepsTest, TheBoxesStepAndAnnounceThroughTheirHook) {
    struct Case {
        int main, single;
        const char* action; // "next" or "cancel"
        // Stepping and announcing are checked apart: (8,0) moves on to 1 without a post, while
        // cancelling at (6,5) posts once and stays at 5.
        int singleAfter, posts;
    } cases[] = {
        {0, 4, "next", 5, 1},   {7, 2, "next", 3, 1},   {8, 0, "next", 1, 0},
        {6, 5, "cancel", 5, 1}, {6, 4, "cancel", 4, 0}, {5, 5, "cancel", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.main << "," << c.single << ") " << c.action);
        Novice* novice = noviceAt(c.main, c.single);
        // Reset after noviceAt(), so posts made while the step is being set up do not count.
        counter.posts = 0;
        // Fetched anew for each case, because noviceAt() purges the machine the previous hook
        // belonged to.
        AlertTutorial* hook = getAlertTutorial();
        ASSERT_NE(hook, nullptr);
        EXPECT_TRUE(hook->isStep(c.main, c.single));
        if (std::string(c.action) == "next")
            hook->nextSingleStep();
        else
            hook->onAlertCancelled();
        EXPECT_EQ(novice->getSingleStep(), c.singleAfter);
        EXPECT_EQ(counter.posts, c.posts);
    }
    Novice::purge();
    EXPECT_EQ(getAlertTutorial(), nullptr) << "withdrawn with the machine";
}

} // namespace
