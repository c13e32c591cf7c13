// The task series pages against the game server: row order, marks, the title
// button's "new" mark, rules and time left, the tutorial lock, the warehouse
// check, and the way into a series' tasks.
#include "cards/Cardfull.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/sprites/CCSprite.h"
#include "game/missions/MissionInfo.h"
#include "missions/pages/Taskgroup.h"
#include "missions/pages/Tasklist.h"
#include "tests/missions/pages/MissionPagesFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using missionpages::MissionPagesTest;

class TaskSeriesPageGLTest : public MissionPagesTest {
protected:
    // The first normal series complete, the second started (its first task
    // complete, the second begun), the third shown while still locked.
    // The first two series complete: the third is open and new, the fourth
    // closed (and not listed).
    void completeTwoSeries() {
        for (int codenum = 10001; codenum <= 10005; ++codenum)
            setTaskDone(codenum, 2);
        for (int codenum = 20001; codenum <= 20005; ++codenum)
            setTaskDone(codenum, 2);
        openWorld();
    }
    // Which mark a row shows: "new", "complete" or "" (none); blinking or not.
    static std::string markOf(CCNode* row, bool* blinking = nullptr) {
        auto* mark = dynamic_cast<CCSprite*>(row->getChildByTag(Taskgroup::kDoneMarkTag));
        if (blinking)
            *blinking = mark && mark->numberOfRunningActions() > 0;
        if (!mark)
            return "";
        if (mark->isFrameDisplayed(getSpriteFrameWithPlist("flash_text_new.png", "HomePage.plist")))
            return "new";
        if (mark->isFrameDisplayed(getSpriteFrameWithPlist("flash_text_complete.png", "HomePage.plist")))
            return "complete";
        return "another picture";
    }
    // A member set, added when the record lacks it.
    static void setMember(JSONNode record, const char* name, const JSONNode& value) {
        if (!record.replace(name, value))
            record.push_back(name, value);
    }
    // A task/all reply of `count` copies of the shipped first series (header
    // code 100000 + 10000 n, named "系列 n"), each with `tasks` tasks, as the
    // server would send it: every series complete but the last, whose first
    // `done` tasks are complete.
    JSONNode longTaskList(size_t count, size_t tasks, size_t done) {
        const JSONNode shipped = MissionManager::sharedManager()->getTaskList().at(0).at(0);
        const JSONNode header = shipped.find("tsks").at(0), task = shipped.find("tsks").at(1);
        JSONNode group = JSONNode::array();
        for (size_t n = 0; n < count; ++n) {
            const int code = 100000 + 10000 * static_cast<int>(n);
            JSONNode list = JSONNode::array();
            JSONNode head = header.duplicate();
            setMember(head, "codenum", JSONNode(code));
            setMember(head, "name", JSONNode("系列 " + std::to_string(n)));
            list.push_back(head);
            for (size_t t = 1; t <= tasks; ++t) {
                JSONNode entry = task.duplicate();
                setMember(entry, "codenum", JSONNode(code + static_cast<int>(t)));
                setMember(entry, "done", JSONNode(n + 1 < count || t <= done ? 2 : t == done + 1 ? 0 : -1));
                list.push_back(entry);
            }
            JSONNode series = JSONNode::object();
            series.push_back("tsks", list);
            group.push_back(series);
        }
        JSONNode lst = JSONNode::array();
        lst.push_back(group);
        JSONNode data = JSONNode::object();
        data.push_back("lst", lst);
        JSONNode root = JSONNode::object();
        root.push_back("retCode", JSONNode(0));
        root.push_back("retData", data);
        return root;
    }
    // The missions tab shown again, its page made anew from the manager's list.
    void showMissionsTabAgain() {
        ASSERT_TRUE(Navigator::shared()->switchTo(0));
        pass(0.6);
        ASSERT_TRUE(Navigator::shared()->switchTo(1));
        pass(0.6);
    }
    static std::vector<int> codenumsOf(CCArray* missions) {
        std::vector<int> out;
        if (missions)
            for (CCObject* m : *missions)
                out.push_back(static_cast<MissionInfo*>(m)->getCodenum());
        return out;
    }
};

TEST_F(TaskSeriesPageGLTest, TheLastSeriesStandsOnTopWithItsMarkAndATapOpensItsTasks) {
    completeTwoSeries();
    showMissionsTab();
    auto* page = topPageAs<Taskgroup>();
    ASSERT_NE(page, nullptr);
    std::vector<NavigatorItem*> rows = rowsOf(page);
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        const char* name;
        const char* mark;
        bool blinks;
    } expected[] = {
        {"雷鸣山谷", "new", true}, {"潮汐海岸", "complete", false}, {"炎之荒原", "complete", false}};
    for (size_t i = 0; i < rows.size(); ++i) {
        bool blinking = false;
        EXPECT_EQ(textsOf(rows[i]), std::vector<std::string>{expected[i].name}) << i;
        EXPECT_EQ(markOf(rows[i], &blinking), expected[i].mark) << i;
        EXPECT_EQ(blinking, expected[i].blinks) << i;
    }

    // The complete series lists all its tasks; the new one its first.
    tap(rows[2]);
    pass(0.6);
    auto* tasks = topPageAs<Tasklist>();
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(codenumsOf(tasks->getTaskList()), (std::vector<int>{10001, 10002, 10003, 10004, 10005}));
    EXPECT_FALSE(tasks->isLimited());
    tasks->goBack();
    pass(0.6);
    ASSERT_EQ(topPage(), page);
    rows = rowsOf(page);
    ASSERT_EQ(rows.size(), 3u) << "the rows are made again at each appearance";
    tap(rows[0]);
    pass(0.6);
    ASSERT_NE(topPageAs<Tasklist>(), nullptr);
    EXPECT_EQ(codenumsOf(topPageAs<Tasklist>()->getTaskList()), std::vector<int>{30001});

    // Its first task complete and the second started: the series shows the
    // started state, which has no mark.
    setTaskDone(30001, 2);
    setTaskDone(30002, 1);
    openWorld();
    showMissionsTab();
    rows = rowsOf(topPageAs<Taskgroup>());
    ASSERT_EQ(rows.size(), 3u);
    bool blinking = true;
    EXPECT_EQ(markOf(rows[0], &blinking), "");
    EXPECT_FALSE(blinking);
}

TEST_F(TaskSeriesPageGLTest, TheTitleButtonCarriesTheNewMarkWhileALimitedSeriesIsNew) {
    const struct {
        std::vector<int> completed;
        bool marked;
    } cases[] = {{{}, true}, {{900001}, true}, {{900001, 900002, 900003}, false}};
    for (const auto& c : cases) {
        for (int codenum : c.completed)
            setTaskDone(codenum, 2);
        openWorld();
        showMissionsTab();
        auto* page = topPageAs<Taskgroup>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getTitleButton()->getChildByTag(Taskgroup::kNewLimitedMarkTag) != nullptr, c.marked)
            << c.completed.size() << " completed";
        EXPECT_NE(page->getTitleButton()->getChildByTag(Taskgroup::kGlowTag), nullptr)
            << "this system's version is above 4";
    }
}

TEST_F(TaskSeriesPageGLTest, TheLimitedPageShowsRulesAndTimeLeftAndItsButtonGoesBack) {
    showMissionsTab();
    auto* normal = topPageAs<Taskgroup>();
    ASSERT_NE(normal, nullptr);
    // Normal series carry no rules: neither a description nor a time.
    for (NavigatorItem* row : rowsOf(normal))
        EXPECT_EQ(textsOf(row).size(), 1u) << textsOf(row)[0];

    tap(normal->getTitleButton());
    pass(0.6);
    auto* limited = topPageAs<Taskgroup>();
    ASSERT_NE(limited, nullptr);
    ASSERT_TRUE(limited->isLimited());
    std::vector<NavigatorItem*> rows = rowsOf(limited);
    ASSERT_EQ(rows.size(), 1u);
    // Tuesday 22:13 to Monday 00:00.
    EXPECT_EQ(textsOf(rows[0]), (std::vector<std::string>{"素材狩猎周", "经验值2倍！", "还有5天"}));
    EXPECT_EQ(markOf(rows[0]), "new");

    tap(rows[0]);
    pass(0.6);
    auto* tasks = topPageAs<Tasklist>();
    ASSERT_NE(tasks, nullptr);
    EXPECT_TRUE(tasks->isLimited());
    EXPECT_EQ(codenumsOf(tasks->getTaskList()), (std::vector<int>{900001, 900002, 900003}));
    tasks->goBack();
    pass(0.6);

    tap(limited->getTitleButton());
    pass(0.6);
    EXPECT_EQ(topPage(), normal);
}

TEST_F(TaskSeriesPageGLTest, TheTutorialLocksEveryTabBeforeEachBoundaryStep) {
    showMissionsTab();
    auto* page = topPageAs<Taskgroup>();
    ASSERT_NE(page, nullptr);
    const struct {
        int main, single;
        bool locked;
    } cases[] = {
        {1, 12, true}, {1, 13, false}, {3, 5, true},  {3, 6, false}, {5, 2, true},
        {5, 3, false}, {6, 8, true},   {6, 9, false}, {2, 0, false}, {8, 0, false},
    };
    for (const auto& c : cases) {
        TelCom::shared()->getUserInfo().erase("userInfo_missionIdx");
        TelCom::shared()->getUserInfo().push_back("userInfo_missionIdx", JSONNode(c.main));
        Novice::purge();
        Novice::sharedNovice()->setSingleStep(c.single);
        Navigator::shared()->setDisabledTabs(7);
        page->setScrollEnabled(true);
        const size_t before = shellRequests().size();
        page->viewWillAppear();
        const bool arrow =
            shellRequests().size() > before && shellRequests().back() == "showArrowWithPoint 200 330 0";
        EXPECT_EQ(Navigator::shared()->getDisabledTabs(), c.locked ? 255u : 0u) << c.main << "," << c.single;
        EXPECT_EQ(arrow, c.locked) << c.main << "," << c.single;
        EXPECT_EQ(page->isScrollEnabled(), !c.locked) << c.main << "," << c.single;
    }
}

TEST_F(TaskSeriesPageGLTest, MoreCardsThanTheWarehouseHoldsOpenTheWarehouseFullPage) {
    // At capacity nothing happens; one card above it, the warehouse-full page.
    for (int over : {0, 1}) {
        sql("UPDATE players SET bag_max = (SELECT COUNT(*) FROM cards) - " + std::to_string(over));
        openWorld();
        showMissionsTab();
        if (over) {
            EXPECT_NE(topPageAs<Cardfull>(), nullptr);
            EXPECT_EQ(missionsGroup()->viewCount(), 2);
        } else {
            EXPECT_NE(topPageAs<Taskgroup>(), nullptr);
            EXPECT_EQ(missionsGroup()->viewCount(), 1);
        }
    }
}

// The last lesson's first box comes 0.8 s after the page appeared at (6,0),
// once; the page appearing again later in the lesson (back from another
// page) leaves the step alone, or the battle's boxes would show here.
TEST_F(TaskSeriesPageGLTest, MainStepSixAdvancesOnceShortlyAfterThePageAppears) {
    sql("UPDATE players SET mission_idx = 6");
    openWorld();
    showMissionsTab();
    auto* page = topPageAs<Taskgroup>();
    ASSERT_NE(page, nullptr);
    const struct { int single, after; } cases[] = {{0, 1}, {1, 1}, {2, 2}, {9, 9}};
    for (const auto& c : cases) {
        Novice::sharedNovice()->setSingleStep(c.single);
        page->viewDidAppear();
        advance(0.7);
        EXPECT_EQ(Novice::sharedNovice()->getSingleStep(), c.single) << c.single;
        advance(0.2);
        EXPECT_EQ(Novice::sharedNovice()->getSingleStep(), c.after) << c.single;
    }
    // Two appearances within the delay: one step.
    Novice::sharedNovice()->setSingleStep(0);
    page->viewDidAppear();
    advance(0.4);
    page->viewDidAppear();
    advance(1.0);
    EXPECT_EQ(Novice::sharedNovice()->getSingleStep(), 1);
}

TEST_F(TaskSeriesPageGLTest, TheLimitedSeriesStaysClosedDuringTheTutorial) {
    showMissionsTab();
    auto* page = topPageAs<Taskgroup>();
    ASSERT_NE(page, nullptr);
    TelCom::shared()->getUserInfo().erase("userInfo_missionIdx");
    TelCom::shared()->getUserInfo().push_back("userInfo_missionIdx", JSONNode(2));
    Novice::purge();
    page->openLimitedSeries();
    pass(0.6);
    EXPECT_EQ(topPage(), page);
}

// A task list past its bound keeps its newest series, the page's top rows, and
// the player's next series, the last one, stays on top and opens its next task.
TEST_F(TaskSeriesPageGLTest, ALongListKeepsItsNewestSeriesWithTheNextOneOnTop) {
    showMissionsTab();
    const size_t count = MissionManager::kMostSeries + 40;
    JSONNode reply = longTaskList(count, 2, 0);
    {
        LogCapture log;
        MissionManager::sharedManager()->onReply(MissionManager::kTagTaskAll, reply);
        EXPECT_EQ(log.count(CCLogLevel::Warning), 1u) << log.text();
        EXPECT_EQ(log.count(CCLogLevel::Warning,
                            "group 0 of the task list holds " + std::to_string(count) + " series; " +
                                std::to_string(MissionManager::kMostSeries) +
                                " are kept: 1 with a task to play and the newest " +
                                std::to_string(MissionManager::kMostSeries - 1) + " of the rest"),
                  1u)
            << log.text();
    }
    showMissionsTabAgain();
    auto* page = topPageAs<Taskgroup>();
    ASSERT_NE(page, nullptr);
    std::vector<NavigatorItem*> rows = rowsOf(page);
    ASSERT_EQ(rows.size(), MissionManager::kMostSeries);
    EXPECT_EQ(textsOf(rows.front()), std::vector<std::string>{"系列 " + std::to_string(count - 1)});
    EXPECT_EQ(markOf(rows.front()), "new");
    EXPECT_EQ(textsOf(rows.back()),
              std::vector<std::string>{"系列 " + std::to_string(count - MissionManager::kMostSeries)});
    tap(rows.front());
    pass(0.6);
    auto* tasks = topPageAs<Tasklist>();
    ASSERT_NE(tasks, nullptr);
    const int last = 100000 + 10000 * static_cast<int>(count - 1);
    EXPECT_EQ(codenumsOf(tasks->getTaskList()), std::vector<int>{last + 1});
}

// A series past its bound of tasks keeps those up to the one to play next, so
// the next task is listed however far into the series the player is.
TEST_F(TaskSeriesPageGLTest, ALongSeriesKeepsItsTasksUpToTheNextOne) {
    showMissionsTab();
    const size_t tasks = MissionManager::kMostTasks + 60, done = MissionManager::kMostTasks + 30;
    JSONNode reply = longTaskList(1, tasks, done);
    {
        LogCapture log;
        MissionManager::sharedManager()->onReply(MissionManager::kTagTaskAll, reply);
        EXPECT_EQ(log.count(CCLogLevel::Warning, "series 100000 holds " + std::to_string(tasks) +
                                                     " tasks; the " +
                                                     std::to_string(MissionManager::kMostTasks) +
                                                     " up to the one to play next are kept"),
                  1u)
            << log.text();
    }
    showMissionsTabAgain();
    std::vector<NavigatorItem*> rows = rowsOf(topPageAs<Taskgroup>());
    ASSERT_EQ(rows.size(), 1u);
    tap(rows.front());
    pass(0.6);
    auto* list = topPageAs<Tasklist>();
    ASSERT_NE(list, nullptr);
    const std::vector<int> shown = codenumsOf(list->getTaskList());
    ASSERT_EQ(shown.size(), MissionManager::kMostTasks);
    EXPECT_EQ(shown.back(), 100000 + static_cast<int>(done) + 1) << "the next task, the last of the list";
    EXPECT_EQ(shown.front(), 100000 + static_cast<int>(done + 2 - MissionManager::kMostTasks));
}

} // namespace
