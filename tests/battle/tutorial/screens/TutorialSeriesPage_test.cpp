// The missions tab during the tutorial's battle lessons, against the local
// game server: the series page points at the tutorial series and its list
// offers the lesson's task; in the last lesson the page's box comes once, and
// the battle's boxes wait for the battle however often the page appears.
#include <string>

#include "cards/Cardfull.h"
#include "missions/pages/Taskgroup.h"
#include "missions/pages/Tasklist.h"
#include "net/session/TelCom.h"
#include "tests/battle/tutorial/screens/TutorialScreenFixture.h"

namespace {

using tutorialscreen::TutorialJourneyTest;

class TutorialSeriesPageTest : public TutorialJourneyTest {
protected:
    // A player at the lesson's main step with the tutorial's earlier tasks
    // won, logged in with the task list; bagRoom cards fit beside the ones held.
    void logInAtLesson(int mainStep, int lessonTask, int bagRoom = 100) {
        makePlayer(mainStep);
        for (int codenum = MissionManager::kTutorialTaskCodenum; codenum < lessonTask; ++codenum)
            sql("INSERT INTO task_progress (player_id, codenum, done) SELECT id, " + std::to_string(codenum) +
                ", 2 FROM players");
        sql("UPDATE players SET bag_max = (SELECT COUNT(*) FROM cards) + " + std::to_string(bagRoom));
        takeLogin();
        Novice::purge();
        sendTaskAll(MissionManager::sharedManager());
        ASSERT_TRUE(waitForReplies());
    }
};

struct Lesson {
    const char* name;
    int mainStep;
    int task; // the lesson's battle
};

void PrintTo(const Lesson& c, std::ostream* out) {
    *out << c.name;
}

class TutorialLessonSeriesTest : public TutorialSeriesPageTest,
                                 public ::testing::WithParamInterface<Lesson> {};

TEST_P(TutorialLessonSeriesTest, TheArrowPointsAtTheTutorialSeriesWhoseListOffersTheLesson) {
    const Lesson& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(logInAtLesson(c.mainStep, c.task));
    show(GameScene::scene());
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(topPageAs<Taskgroup>(), nullptr) << "the lesson opens on the missions tab";
    if (c.mainStep == 6) {
        ASSERT_TRUE(confirmBox()) << "the last lesson's box on the series page";
    }
    ASSERT_FALSE(shellRequests().empty());
    EXPECT_EQ(shellRequests().back(), "showArrowWithPoint 200 330 0");
    // The player taps where the arrow points.
    tap(CCPoint(200, 330));
    ASSERT_TRUE(settleMenus());
    auto* tasks = topPageAs<Tasklist>();
    ASSERT_NE(tasks, nullptr) << "no series under the arrow";
    ASSERT_NE(tasks->getTaskList(), nullptr);
    ASSERT_GT(tasks->getTaskList()->count(), 0u);
    auto* top = static_cast<MissionInfo*>(tasks->getTaskList()->lastObject());
    EXPECT_EQ(top->getCodenum(), c.task) << "the task on top, where the task list's arrow points";
}

const Lesson kLessons[] = {
    {"Helpers", 1, 101},
    {"AttackOnAll", 3, 102},
    {"Elements", 5, 103},
    {"Skills", 6, 104},
};

INSTANTIATE_TEST_SUITE_P(Lessons, TutorialLessonSeriesTest, ::testing::ValuesIn(kLessons),
                         [](const ::testing::TestParamInfo<Lesson>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TutorialSeriesPageTest, BackOnTheSeriesPageTheLastLessonShowsNoBattleBox) {
    // One card more than the warehouse holds: the series page sends the
    // player to the warehouse-full page as it appears.
    ASSERT_NO_FATAL_FAILURE(logInAtLesson(6, 104, -1));
    show(GameScene::scene());
    ASSERT_TRUE(settleMenus());
    auto* full = topPageAs<Cardfull>();
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(boxOfStep());
    ASSERT_TRUE(at(6, 1)) << step();
    ASSERT_TRUE(confirmBox());
    ASSERT_TRUE(at(6, 2)) << step();

    // The warehouse is made larger (the record holds the new capacity) and
    // the page goes back to the series page, as it does once there is room.
    JSONNode user = TelCom::shared()->getUserInfo();
    const long long capacity = user.find("userBag_cardMaxSize").asInt();
    user.erase("userBag_cardMaxSize");
    user.push_back("userBag_cardMaxSize", JSONNode(capacity + 10));
    full->goBack();
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(topPageAs<Taskgroup>(), nullptr);
    EXPECT_FALSE(runUntil([&] { return openBox() != nullptr; }, 3)) << step() << ": " << boxTexts();
    EXPECT_TRUE(at(6, 2)) << step() << ": the battle's first wave moves the lesson on";
}

} // namespace
