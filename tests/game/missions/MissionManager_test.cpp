/*
 * Drives the shared mission manager against a fixture server on this machine. A test sets the
 * server's reply, sends an act through the manager and runs the main loop until the recording
 * delegate has heard it. It then compares the delegate's texts, the manager's task list, the
 * params the server recorded and sometimes the captured log. Tests that look up a task or series
 * must load or set a task list first, as both are found in the manager's current list. Delegates
 * must be new, or their earlier events counted, because waiting goes by the number of events
 * heard.
 */
#include <climits>
#include <memory>

#include "common/PaidAct.h"
#include "engine/menus/CCMenuItem.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionResultInfo.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierCardAttributes.h"
#include "game/missions/SoldierInfo.h"
#include "tests/support/LogCapture.h"
#include "tests/missions/support/MissionFixtures.h"
#include "tests/net/support/NetTestSupport.h"

using namespace missiontest;
using nettest::runMainLoopUntil;

namespace {

// Records what reaches it as short texts ("begun 10003", "begin failed -7").
class RecordingMissionDelegate : public MissionManagerDelegate {
public:
    void onTaskListLoaded() override { events.push_back("list loaded"); }
    void onTaskBegun(MissionInfo* mission) override {
        events.push_back("begun " + std::to_string(mission->getCodenum()));
        // Kept without a retain, for comparing the pointer with the mission that was passed in.
        begun = mission;
    }
    void onTaskBeginFailed(int code) override { events.push_back("begin failed " + std::to_string(code)); }
    void onTaskEnded(MissionResultInfo* result) override {
        events.push_back(result ? "ended" : "ended without result");
        if (result) {
            // The result is read after this callback has returned, so it is retained here and
            // released in the destructor.
            ended = result;
            ended->retain();
        }
    }
    void onTaskEndFailed(int code) override { events.push_back("end failed " + std::to_string(code)); }
    ~RecordingMissionDelegate() override {
        if (ended)
            ended->release();
    }

    // In the order heard and never cleared, which is why waitForEvents is given a running total.
    std::vector<std::string> events;
    MissionInfo* begun = nullptr;
    // Stays null when no end was heard or when the end came without a result; the text in events
    // tells the two apart.
    MissionResultInfo* ended = nullptr;
};

// Goes by position, not by code: group 0 holds the normal series and series 1 of it is the
// volcano. Entry 0 of the tasks is the series' own record, so in the volcano series task 10003 is
// entry 3.
JSONNode tasksOfSeries(const JSONNode& taskList, size_t group, size_t series) {
    return taskList.at(group).at(series).find("tsks");
}

// A null list gives an empty vector just as an empty one does, so tests that care about the
// difference compare with nullptr themselves.
std::vector<int> codenums(CCArray* missions) {
    std::vector<int> out;
    if (missions)
        for (CCObject* m : *missions)
            out.push_back(static_cast<MissionInfo*>(m)->getCodenum());
    return out;
}

class MissionManagerTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // The host is read from the running server, so the start comes before the override.
        ASSERT_TRUE(server.start());
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, server.host());
        manager = MissionManager::sharedManager();
    }
    void TearDown() override {
        // The order matters: requests still running are let finish while the server is up, and
        // only then do the server and the override go.
        EXPECT_TRUE(nettest::waitForRequestsToEnd());
        server.stop();
        GameConfig::shared().clearOverride(GameConfig::kGameServerHost);
        MissionTest::TearDown();
    }
    // Runs the main loop until the delegate has heard something new.
    void waitForEvents(RecordingMissionDelegate& d, size_t count) {
        // The count is a total since the delegate was made, not the number of new events. A failed
        // assertion leaves only this helper, and the test goes on to its own checks.
        ASSERT_TRUE(runMainLoopUntil([&] { return d.events.size() >= count; }))
            << "no reply reached the delegate";
        // The delegate's hearing the reply is not yet the end of the request; the next act should
        // start with nothing in flight.
        ASSERT_TRUE(nettest::waitForRequestsToEnd());
    }
    // Task 10003 begun with `d` listening, once it has heard the reply.
    MissionInfo* beginTask10003(RecordingMissionDelegate& d) {
        MissionInfo* mission = task(10003);
        manager->beginTask(mission, &d);
        // Waits for a total of one, so the delegate passed must not have heard anything yet.
        waitForEvents(d, 1);
        return mission;
    }
    void loadTaskList() {
        // Destroyed when this helper returns. The manager drops a delegate that goes, so the test
        // can set its own afterwards.
        RecordingMissionDelegate d;
        manager->setDelegate(&d);
        sendTaskAll(manager);
        waitForEvents(d, 1);
        ASSERT_EQ(d.events, std::vector<std::string>{"list loaded"});
    }
    MissionInfo* seriesHeader(int kind, int codenum) {
        // A list with series of this kind must be in place, since getTaskSeries gives null
        // otherwise and the loop dereferences it.
        for (CCObject* m : *manager->getTaskSeries(kind))
            if (static_cast<MissionInfo*>(m)->getCodenum() == codenum)
                return static_cast<MissionInfo*>(m);
        ADD_FAILURE() << "no series " << codenum;
        return nullptr;
    }
    MissionInfo* task(int codenum) {
        // Works for the fixture's own codes: the series code is the task's rounded down to ten
        // thousand, and from 50000 up the series is looked for among the limited ones. So 10003
        // gives kind 0 and series 10000, and 50002 gives kind 1 and series 50000. A normal series
        // numbered from 100000 up would be looked for in the wrong group.
        MissionInfo* header = seriesHeader(codenum >= 50000 ? 1 : 0, codenum / 10000 * 10000);
        for (CCObject* m : *manager->getTasksOfSeries(header))
            if (static_cast<MissionInfo*>(m)->getCodenum() == codenum)
                return static_cast<MissionInfo*>(m);
        ADD_FAILURE() << "no task " << codenum;
        return nullptr;
    }
    // The params of each request of the act sent, the id of a paid act left out.
    std::vector<std::string> sentParams(const std::string& act) {
        std::vector<std::string> params;
        for (const FixtureRecord& record : server.records())
            if (record.act == act) {
                // A JSONNode taken from another refers to the same data, so the id is erased from
                // a duplicate and the server's record stays whole for sentIds.
                JSONNode sent = record.envelope.find("params").duplicate();
                sent.erase(PaidAct::kIdMember);
                params.push_back(sent.write());
            }
        return params;
    }
    // The counterpart of sentParams: the paid act's id of each request of the act, in the order
    // the server recorded them.
    std::vector<std::string> sentIds(const std::string& act) {
        std::vector<std::string> ids;
        for (const FixtureRecord& record : server.records())
            if (record.act == act)
                ids.push_back(record.envelope.find("params").find(PaidAct::kIdMember).asString());
        return ids;
    }

    // A new fixture object is made for each test, so records and replies set in one test do not
    // reach the next.
    FixtureServer server;
    // The shared instance, not owned here; its list and delegate outlive the fixture object.
    MissionManager* manager = nullptr;
};

TEST_F(MissionManagerTest, SeriesListingFollowsTutorialRulesAndKind) {
    // Before a list has come the answer is null, not an empty array.
    EXPECT_EQ(manager->getTaskSeries(0), nullptr);
    loadTaskList();

    EXPECT_EQ(codenums(manager->getTaskSeries(0)), (std::vector<int>{10000, 20000}));
    // Series 0, the tutorial, is listed only while the player is still in it: step 2 brings it in
    // front, and the finished step takes it out again for the checks below.
    playerAtTutorialStep(2);
    EXPECT_EQ(codenums(manager->getTaskSeries(0)), (std::vector<int>{0, 10000, 20000}));
    playerAtTutorialStep(Novice::kFinishedMainStep);

    // Volcano: the first rule with a description is in force, with its end time.
    MissionInfo* volcano = seriesHeader(0, 10000);
    EXPECT_EQ(volcano->getName(), "火山洞窟");
    EXPECT_EQ(volcano->getRuleDesc(), "经验1.5倍");
    EXPECT_FLOAT_EQ(volcano->expMul, 1.5f);
    EXPECT_FLOAT_EQ(volcano->braveMul, 0.5f);
    EXPECT_EQ(volcano->getEndtime().asInt(), 1900000000);
    EXPECT_EQ(volcano->getSeriesKind(), 0);
    EXPECT_FALSE(volcano->hasLimitedRule());
    EXPECT_EQ(volcano->getDoneState(), 0); // 2, 2, 0, 0
    // Forest: no rules and so no end time; tasks without "done" are passed over.
    MissionInfo* forest = seriesHeader(0, 20000);
    EXPECT_FALSE(forest->hasRule());
    EXPECT_FALSE(forest->getEndtime().exists());
    EXPECT_EQ(forest->getDoneState(), 1);
    // Limited: no rule has a description, so the last applies.
    MissionInfo* limited = seriesHeader(1, 50000);
    EXPECT_EQ(limited->getSeriesKind(), 1);
    EXPECT_TRUE(limited->hasLimitedRule());
    EXPECT_FLOAT_EQ(limited->expMul, 3.0f);
    EXPECT_EQ(codenums(manager->getLimitedTaskSeries()), std::vector<int>{50000});

    // A normal series lists its completed tasks and the next one; limited all.
    CCArray* volcanoTasks = manager->getTasksOfSeries(volcano);
    // The four tasks are at 2, 2, 0 and 0: 10001 and 10002 are complete, 10003 is the next one,
    // and 10004 stays hidden until 10003 is done.
    EXPECT_EQ(codenums(volcanoTasks), (std::vector<int>{10001, 10002, 10003}));
    MissionInfo* third = static_cast<MissionInfo*>(volcanoTasks->objectAtIndex(2));
    // The multiplier and the end time stand on the series; a task listed from it takes them over
    // from the header passed in.
    EXPECT_FLOAT_EQ(third->expMul, 1.5f);
    EXPECT_EQ(third->getEndtime().asInt(), 1900000000);
    EXPECT_EQ(third->brave, 8);
    EXPECT_EQ(codenums(manager->getTasksOfSeries(limited)), (std::vector<int>{50001, 50002, 50003}));

    // Series that are not in the list give empty listings.
    MissionInfo* stranger = MissionInfo::createWithJson(parse(R"({"codenum":30000})"));
    EXPECT_EQ(manager->getTasksOfSeries(stranger)->count(), 0u);
    stranger->setSeriesKind(1);
    // One empty group and no second one, so the stranger's kind 1 now has no group at all, which
    // must not be read past.
    manager->setTaskList(parse("[[]]"));
    EXPECT_EQ(manager->getTasksOfSeries(stranger)->count(), 0u);
    // The two listings differ when there is nothing: the series of an empty or absent group are
    // null, while the tasks of an unknown series are an empty array.
    EXPECT_EQ(manager->getTaskSeries(0), nullptr);
    EXPECT_EQ(manager->getTaskSeries(1), nullptr);
}

// The rows fit one rule: the state is that of the last task with a "done", but the first 0 ends
// the search. So "2,1" gives 1 and "1,2" gives 2, while "0,2" stays 0. A task without "done" is
// passed over, and -1 means that no task had one.
TEST_F(MissionManagerTest, SeriesDoneStateTable) {
    const struct {
        const char* dones;
        int state;
    } cases[] = {{"2,2,2", 2}, {"2,2,0", 0}, {"2,1", 1},  {"0,2", 0},
                 {"_,2", 2},   {"1,2", 2},   {"_,_", -1}, {"", -1}};
    for (const auto& c : cases) {
        // Entry 0 is the series' own record and has no state of its own; each character of the row
        // adds a task after it. "_,2" becomes the series record, a task with only a codenum and a
        // task with done 2.
        std::string tasks = R"([{"codenum":10000})";
        for (const char* p = c.dones; *p; ++p)
            if (*p != ',')
                tasks +=
                    *p == '_' ? std::string(R"(,{"codenum":1})") : R"(,{"done":)" + std::string(1, *p) + "}";
        tasks += "]";
        MissionInfo* header = MissionInfo::createWithJson(parse(R"({"codenum":10000})"));
        MissionInfo::computeSeriesDoneState(header, parse(tasks));
        EXPECT_EQ(header->doneState, c.state) << c.dones;
    }
}

// A task belongs to a series when its code is 1 to 9999 above the series' code: 19999 is in 10000,
// but 20000 is not, and neither is 10000 itself. The row of INT_MIN and INT_MAX guards the
// subtraction: in 32 bits the difference wraps round to 1, which would pass for a member.
TEST_F(MissionManagerTest, TaskMembershipIsOneUnsignedTest) {
    const struct {
        int codenum, series;
        bool member;
    } cases[] = {{10003, 10000, true}, {10000, 10000, false},     {10001, 10000, true},
                 {19999, 10000, true}, {20000, 10000, false},     {20000, 10001, true},
                 {9999, 10000, false}, {INT_MIN, INT_MAX, false}, {INT_MAX, INT_MAX - 1, true}};
    for (const auto& c : cases)
        EXPECT_EQ(MissionManager::isTaskOfSeries(c.codenum, c.series), c.member)
            << c.codenum << " in " << c.series;

    loadTaskList();
    EXPECT_EQ(manager->getSeriesNameOfTask(10003), "火山洞窟");
    EXPECT_EQ(manager->getSeriesNameOfTask(100), "新手教程");
    // The search is not kept to the normal group: a limited series' task finds its name too.
    EXPECT_EQ(manager->getSeriesNameOfTask(50002), "限时活动");
    EXPECT_EQ(manager->getSeriesNameOfTask(10000), ""); // past the tutorial's span, not in its own
    EXPECT_EQ(manager->getSeriesNameOfTask(99999), "");
    // The first series of the group that spans the task wins.
    manager->setTaskList(parse(R"([[{"tsks":[{"name":"A","codenum":10001}]},
                                     {"tsks":[{"name":"B","codenum":10000}]}]])"));
    // 20000 is 9999 above A's 10001, the last code of its span, and 10000 above B's 10000, one
    // past its span.
    EXPECT_EQ(manager->getSeriesNameOfTask(20000), "A");
    // An object in place of the list of groups gives an empty name as well.
    manager->setTaskList(JSONNode::object());
    EXPECT_EQ(manager->getSeriesNameOfTask(20000), "");
}

TEST_F(MissionManagerTest, TaskBeginSendsItsParamsAndStartsTheTask) {
    loadTaskList();
    RecordingMissionDelegate d;
    // The helper is sent only in the last row, and as text. The uid "7" is left out just as an
    // empty one is, and the begin goes through all the same.
    const struct {
        const char* helperUid;
        const char* params;
    } cases[] = {{"", R"({"type":1,"codenum":10003})"},
                 {"7", R"({"type":1,"codenum":10003})"},
                 {"20002", R"({"type":1,"codenum":10003,"helperid":"20002"})"}};
    for (const auto& c : cases) {
        // Records pile up over the rows, so they are cleared for sentParams to hold just this
        // row's request.
        server.clearRecords();
        MissionInfo* mission = task(10003);
        mission->helperUid = c.helperUid;
        // One delegate serves all the rows, so each waits for one event more than it had heard
        // before.
        const size_t heard = d.events.size();
        manager->beginTask(mission, &d);
        waitForEvents(d, heard + 1);
        EXPECT_EQ(sentParams("task/begin"), std::vector<std::string>{c.params});
        EXPECT_EQ(d.events.back(), "begun 10003");
        // The delegate is given the very object that was passed in, not a copy, with its rounds
        // already filled.
        EXPECT_EQ(d.begun, mission);
        EXPECT_EQ(mission->getRounds()->count(), 3u);
        // As the task page keeps the begun battle, which lets the begin's record go.
        MissionManager::clearBeginSent();
    }
    JSONNode volcanoTasks = tasksOfSeries(manager->getTaskList(), 0, 1);
    EXPECT_EQ(volcanoTasks.at(3).find("done").asInt(), 1); // was 0: now started
    // The member keeps its place among the others, so the value was replaced rather than erased
    // and added at the end.
    EXPECT_EQ(volcanoTasks.at(3).nameAt(7), "done");       // in its place
    EXPECT_EQ(task(10003)->getDoneState(), 1);

    manager->beginTask(task(10001), &d);
    // The fourth event: the three rows above gave one each.
    waitForEvents(d, 4);
    EXPECT_EQ(tasksOfSeries(manager->getTaskList(), 0, 1).at(1).find("done").asInt(), 2); // completed stays
}

// A group past its bound keeps what a player needs: the tutorial (the first
// series, where its begin looks), every series with a task still to play,
// then the newest. A new player's tutorial begins among 300 series, and an
// old series in play among 300 finished ones is listed and its task begins.
TEST_F(MissionManagerTest, ALongGroupKeepsTheTutorialAndEverySeriesInPlay) {
    loadTaskList();
    // A duplicate, because the manager's own list is replaced several times below and the series
    // are built from this one.
    const JSONNode shipped = manager->getTaskList().duplicate();
    const JSONNode tutorial = shipped.at(0).at(0), volcano = shipped.at(0).at(1);
    // A copy of the volcano series under header code `code`, every task complete or every one to play.
    const auto series = [&](int code, bool finished) {
        JSONNode copy = volcano.duplicate();
        JSONNode tasks = copy.find("tsks");
        for (size_t i = 0; i < tasks.size(); ++i) {
            // Entry 0 gets the bare series code and the tasks the codes after it, so each copy
            // keeps the numbering that membership is tested by. The tasks refer into the copy, so
            // the changes reach what is returned.
            tasks.at(i).replace("codenum", JSONNode(code + static_cast<int>(i)));
            // Entry 0 is the series' own record and gets no state.
            if (i > 0)
                tasks.at(i).replace("done", JSONNode(finished ? 2 : 0));
        }
        return copy;
    };
    // 200, as the warnings below spell out; the tutorial takes one of these places.
    const size_t most = MissionManager::kMostSeries;
    const struct {
        const char* name;
        bool volcanoInPlay; // the shipped volcano series (2, 2, 0, 0) after the tutorial
        size_t finished;    // then finished series
        size_t inPlay;      // then series with every task to play
        // Codes expected at the two ends of the kept group. In the first case the 300 finished
        // series run from 100000 to 3090000; 199 of them fit beside the tutorial, so the oldest
        // 101 go and the first one kept is 100000 + 101 * 10000 = 1110000.
        std::vector<int> firstKept, lastKept;
        const char* said;
    } cases[] = {
        {"the tutorial and 300 finished series",
         false,
         300,
         0,
         {0, 1110000},
         {3090000},
         "holds 301 series; 200 are kept: the tutorial, 0 with a task to play and the newest 199 of the "
         "rest"},
        {"an old series in play among 300",
         true,
         299,
         0,
         {0, 10000, 1110000},
         {3080000},
         "holds 301 series; 200 are kept: the tutorial, 1 with a task to play and the newest 198 of the "
         "rest"},
        {"more series in play than the bound",
         true,
         10,
         250,
         {0, 710000},
         {2690000},
         "holds 262 series; 200 are kept: the tutorial, 199 with a task to play and the newest 0 of the "
         "rest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JSONNode group = JSONNode::array();
        group.push_back(tutorial.duplicate());
        // In the last case this is the oldest of 251 series in play, of which only 199 fit. It
        // goes together with the first 51 of the 250 made below, which start at 200000, so the
        // first one kept is 200000 + 51 * 10000 = 710000. None of the ten finished series is kept.
        if (c.volcanoInPlay)
            group.push_back(volcano.duplicate());
        // Starts above the fixture's codes and goes up by ten thousand, so no two series span the
        // same task and a later one has the higher code.
        int code = 100000;
        for (size_t n = 0; n < c.finished + c.inPlay; ++n, code += 10000)
            group.push_back(series(code, n < c.finished));
        JSONNode list = JSONNode::array();
        list.push_back(group);
        {
            // Captures only while the list is set; one warning in all and one with the expected
            // words mean that nothing else was complained of.
            LogCapture log;
            manager->setTaskList(list);
            EXPECT_EQ(log.count(CCLogLevel::Warning), 1u) << log.text();
            EXPECT_EQ(log.count(CCLogLevel::Warning, std::string("group 0 of the task list ") + c.said), 1u)
                << log.text();
        }
        const JSONNode kept = manager->getTaskList().at(0);
        // Stops the test on a wrong size, because the entries are read by position from both ends
        // below.
        ASSERT_EQ(kept.size(), most);
        std::vector<int> first, last;
        for (size_t i = 0; i < c.firstKept.size(); ++i)
            first.push_back(static_cast<int>(kept.at(i).find("tsks").at(0).find("codenum").asInt()));
        for (size_t i = most - c.lastKept.size(); i < most; ++i)
            last.push_back(static_cast<int>(kept.at(i).find("tsks").at(0).find("codenum").asInt()));
        EXPECT_EQ(first, c.firstKept);
        EXPECT_EQ(last, c.lastKept);
    }

    // The tutorial among 300 finished series begins for a new player.
    JSONNode group = JSONNode::array();
    group.push_back(tutorial.duplicate());
    for (int n = 0; n < 300; ++n)
        group.push_back(series(100000 + 10000 * n, true));
    JSONNode list = JSONNode::array();
    list.push_back(group);
    manager->setTaskList(list);
    // Puts the player at the start of the tutorial, the state its begin is meant for.
    playerAtTutorialStep(0);
    server.clearRecords();
    RecordingMissionDelegate novice;
    // Looks for the tutorial in the first series of the first group, so trimming must leave it
    // there for this begin to find.
    manager->beginNoviceMission(&novice);
    waitForEvents(novice, 1);
    EXPECT_EQ(novice.events, std::vector<std::string>{"begun 100"});
    EXPECT_EQ(sentParams("task/begin"), std::vector<std::string>{R"({"type":0,"codenum":100})"});

    // The old series in play among 300 is listed once the tutorial is over,
    // with its next task, which begins.
    playerAtTutorialStep(Novice::kFinishedMainStep);
    group = JSONNode::array();
    group.push_back(tutorial.duplicate());
    group.push_back(volcano.duplicate());
    for (int n = 0; n < 299; ++n)
        group.push_back(series(100000 + 10000 * n, true));
    list = JSONNode::array();
    list.push_back(group);
    manager->setTaskList(list);
    const std::vector<int> listed = codenums(manager->getTaskSeries(0));
    // 200 series are kept, but the finished player is not shown the tutorial, which leaves 199
    // with the volcano in front.
    ASSERT_EQ(listed.size(), most - 1) << "the tutorial is not listed once it is over";
    EXPECT_EQ(listed.front(), 10000);
    // Trimming drops whole series; one that is kept still has its tasks and their states.
    EXPECT_EQ(codenums(manager->getTasksOfSeries(seriesHeader(0, 10000))),
              (std::vector<int>{10001, 10002, 10003}));
    server.clearRecords();
    RecordingMissionDelegate player;
    manager->beginTask(task(10003), &player);
    waitForEvents(player, 1);
    EXPECT_EQ(player.events, std::vector<std::string>{"begun 10003"});
}

TEST_F(MissionManagerTest, TaskBeginFailuresReachTheDelegate) {
    loadTaskList();
    const struct {
        const char* name;
        std::function<void(FixtureServer&)> serve;
        int code;
    } cases[] = {
        {"retCode", [](FixtureServer& s) { s.setReply("task/begin", parse(R"({"retCode":3})")); }, 3},
        {"transport", [](FixtureServer& s) { s.misbehave("task/begin", FixtureMisbehaviour::Status503); },
         -7},
        {"status",
         [](FixtureServer& s) {
             s.setReply("task/begin", parse(R"({"retCode":0,"retData":{"status":-5}})"));
         },
         -5},
        // Any status is the server's refusal, whatever its codes mean.
        {"a status of the server's own",
         [](FixtureServer& s) {
             s.setReply("task/begin", parse(R"({"retCode":0,"retData":{"status":77}})"));
         },
         77},
        {"status 1",
         [](FixtureServer& s) { s.setReply("task/begin", parse(R"({"retCode":0,"retData":{"status":1}})")); },
         1},
        {"a refusal the server's reply is turned into",
         [](FixtureServer& s) { s.misbehave("task/begin", FixtureMisbehaviour::Refusal, -4); }, -4},
        {"empty lst",
         [](FixtureServer& s) {
             s.setReply("task/begin", parse(R"({"retCode":0,"retData":{"status":0,"lst":[]}})"));
         },
         MissionManager::kCodeNoRounds},
        {"no lst",
         [](FixtureServer& s) { s.setReply("task/begin", parse(R"({"retCode":0,"retData":{"status":0}})")); },
         MissionManager::kCodeNoRounds},
    };
    for (const auto& c : cases) {
        FixtureServer& s = server;
        // Takes back the misbehaviour of the row before, which would otherwise answer in place of
        // this row's reply.
        s.behaveAll();
        c.serve(s);
        RecordingMissionDelegate d;
        MissionInfo* mission = beginTask10003(d);
        EXPECT_EQ(d.events, std::vector<std::string>{"begin failed " + std::to_string(c.code)}) << c.name;
        // A refused begin leaves no trace: the mission has no rounds, and the list still shows the
        // task as not started, so only an accepted begin may mark it.
        EXPECT_EQ(mission->getRounds(), nullptr) << c.name;
        EXPECT_EQ(tasksOfSeries(manager->getTaskList(), 0, 1).at(3).find("done").asInt(), 0) << c.name;
    }

    // The mission ended while its request ran: the reply has nothing to fill.
    server.behaveAll();
    // The last row left a reply without rounds in place, so the fixture's good one is put back;
    // otherwise the failure below could come from the reply.
    server.setReply("task/begin", fixtureReply("task/begin"));
    RecordingMissionDelegate late;
    manager->beginTask(task(10003), &late);
    // Called before the main loop runs again, so a good reply arrives when there is no current
    // mission to put the rounds in. The delegate still has to hear of it, with a code of its own.
    manager->endCurrentMission();
    waitForEvents(late, 1);
    EXPECT_EQ(late.events, std::vector<std::string>{"begin failed " +
                                                    std::to_string(MissionManager::kCodeNoCurrentMission)});
}

// The first enemy's fighting numbers tampered with: each is read by the one
// number reader: one past an int's range (hit points below 1) fights as the
// nearest that is in it, one that is no whole number refuses the battle; every
// such figure is said in one error line naming its field.
TEST_F(MissionManagerTest, TamperedEnemyNumbersAreClampedOrRefusedAndSaid) {
    loadTaskList();
    // Cannot be mistaken for a value read, since attack goes no lower than 0 and hit points no
    // lower than 1.
    constexpr int kRefused = -1; // the begin is refused
    const struct {
        const char* field;
        const char* value;
        // Attack is held to 0 and INT_MAX, so 2147483648 is read as 2147483647 and -2147483649 as
        // 0, not as INT_MIN. The text "900" and 1.5e3 are whole numbers and pass without a word,
        // while 2.5 is not rounded but refuses the battle.
        int read; // what the enemy fights with, or kRefused
        bool said;
    } cases[] = {
        {"ATK", "1e308", INT_MAX, true},
        {"ATK", "2147483648", INT_MAX, true},
        {"ATK", "-2147483649", 0, true},
        {"ATK", "\"900\"", 900, false},
        {"ATK", "1.5e3", 1500, false},
        {"ATK", "null", kRefused, true},
        {"ATK", "2.5", kRefused, true},
        {"ATK", "true", kRefused, true},
        {"ATK", "\"12abc\"", kRefused, true},
        {"HP", "null", kRefused, true},
        {"HP", "0", 1, true},
        {"HP", "-5", 1, true},
        {"HP", "{}", kRefused, true},
        {"HP", "1e308", INT_MAX, true},
        {"HP", "4000", 4000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        JSONNode reply = fixtureReply("task/begin");
        // Refers into the reply, so replacing the member below changes the reply that is served.
        // The fixture's reply is read anew for each row, and no change carries over.
        JSONNode data = reply.find("retData").find("lst").at(0).find("card").at(0).find("cardData");
        ASSERT_TRUE(data.isObject());
        data.erase(c.field);
        data.push_back(c.field, parse(c.value));
        server.setReply("task/begin", reply);
        LogCapture log;
        RecordingMissionDelegate d;
        MissionInfo* mission = beginTask10003(d);
        const std::string field = std::string("task/begin enemy ") + c.field;
        // Checked before the two outcomes part, because a clamped figure is logged just as a
        // refused one is.
        EXPECT_EQ(log.count(CCLogLevel::Error, field), c.said ? 1u : 0u) << log.text();
        if (c.read == kRefused) {
            EXPECT_EQ(d.events, std::vector<std::string>{"begin failed " +
                                                         std::to_string(MissionManager::kCodeBrokenEnemy)});
            EXPECT_EQ(mission->getRounds(), nullptr);
            continue;
        }
        ASSERT_EQ(d.events, std::vector<std::string>{"begun 10003"});
        auto* round = static_cast<RoundInfo*>(mission->getRounds()->objectAtIndex(0));
        auto* enemy = static_cast<SoldierInfo*>(round->getSoldiers()->objectAtIndex(0));
        // The two are read back in different ways: hit points as the running value a battle starts
        // from, attack from the card's attributes.
        if (std::string(c.field) == "HP")
            EXPECT_EQ(enemy->getCurHP(), c.read);
        else
            EXPECT_EQ(getCardAttribute(enemy, "ATK")->toInt(), c.read);
    }
}

// A begin reply the battle cannot use, made from the fixture's own by one
// change: past the records' bounds (rounds, enemies of a wave), a wave with
// no enemy to fight, fewer rounds than the task plays, an enemy of no element. Each is refused before the
// battle with its own error line and the record of the begin let go (the same
// reply would come again); at the bounds the battle is made whole.
TEST_F(MissionManagerTest, BeginRepliesNoBattleCanBeMadeOfAreRefusedAndAtTheBoundsPlayed) {
    loadTaskList();
    // The fixture's rounds, changed by `change`.
    auto tampered = [](const std::function<void(JSONNode & rounds)>& change) {
        JSONNode reply = fixtureReply("task/begin");
        // Refers into the reply, so whatever the change does to the rounds shows in the reply
        // returned.
        JSONNode rounds = reply.find("retData").find("lst");
        change(rounds);
        return reply;
    };
    // `count` rounds, each the fixture's first round with `enemies` enemies.
    auto battleOf = [](size_t count, size_t enemies) {
        // The counts are captured by value, because the table runs this function after battleOf
        // has returned.
        return [count, enemies](JSONNode& rounds) {
            // Copied before the rounds are cleared, since it is the pattern for all the new ones.
            const JSONNode first = rounds.at(0).duplicate();
            rounds.clear();
            for (size_t r = 0; r < count; ++r) {
                JSONNode round = JSONNode::object();
                // The four lists run side by side, one entry per enemy, so they are all made to
                // the same length.
                for (const char* list : {"card", "egg", "exp", "coin"}) {
                    JSONNode entries = JSONNode::array();
                    for (size_t e = 0; e < enemies; ++e)
                        entries.push_back(first.find(list).at(0).duplicate());
                    round.push_back(list, entries);
                }
                rounds.push_back(round);
            }
        };
    };
    auto secondWaveCard = [](const char* value) {
        return [value](JSONNode& rounds) {
            JSONNode second = rounds.at(1);
            second.erase("card");
            second.push_back("card", parse(value));
        };
    };
    auto firstEnemyElement = [](const char* value) {
        return [value](JSONNode& rounds) {
            JSONNode data = rounds.at(0).find("card").at(0).find("cardData");
            data.erase("attrNo");
            // A null value leaves the member out altogether, which is how the row of no element
            // differs from the row of element 99.
            if (value)
                data.push_back("attrNo", parse(value));
        };
    };
    // The order of the checks shows in the rows that break two rules: 2 rounds of 7 enemies are
    // also fewer than the 3 the task plays, yet the battle is refused as too large, not for its
    // missing round. More rounds than the task plays are accepted up to the bound, as in the row
    // of 50.
    const struct {
        const char* name;
        std::function<void(JSONNode&)> change;
        int code; // 0: begun
        // Compared only for a battle that begins; the refused rows leave them at 0.
        size_t rounds, enemies;
        const char* said; // the error line's words
    } cases[] = {
        {"the most rounds of the most enemies", battleOf(50, 6), 0, 50, 6, nullptr},
        {"a round too many", battleOf(51, 1), MissionManager::kCodeBattleTooLarge, 0, 0,
         "holds 51 rounds, more than the 50"},
        {"a thousand rounds", battleOf(1000, 1), MissionManager::kCodeBattleTooLarge, 0, 0,
         "holds 1000 rounds"},
        {"a round fewer than the task plays", battleOf(2, 1), MissionManager::kCodeEmptyRound, 0, 0,
         "holds 2 rounds of the 3 its task plays"},
        {"as many rounds as the task plays", battleOf(3, 1), 0, 3, 1, nullptr},
        {"an enemy too many", battleOf(2, 7), MissionManager::kCodeBattleTooLarge, 0, 0,
         "round 1 holds 7 enemies, more than the 6"},
        {"a thousand enemies", battleOf(1, 1000), MissionManager::kCodeBattleTooLarge, 0, 0,
         "round 1 holds 1000 enemies"},
        {"a second wave of none", secondWaveCard("[]"), MissionManager::kCodeEmptyRound, 0, 0,
         "round 2 of 3 holds no enemy to fight"},
        {"a second wave of null", secondWaveCard("null"), MissionManager::kCodeEmptyRound, 0, 0,
         "round 2 of 3 holds no enemy to fight"},
        {"a second wave of placeholders", secondWaveCard("[{},{}]"), MissionManager::kCodeEmptyRound, 0, 0,
         "round 2 of 3 holds no enemy to fight"},
        {"an enemy of element 99", firstEnemyElement("99"), MissionManager::kCodeBrokenEnemy, 0, 0,
         "task/begin enemy attrNo"},
        {"an enemy of no element", firstEnemyElement(nullptr), MissionManager::kCodeBrokenEnemy, 0, 0,
         "task/begin enemy attrNo"},
        {"an enemy of element 5", firstEnemyElement("5"), 0, 3, 3, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply("task/begin", tampered(c.change));
        LogCapture log;
        RecordingMissionDelegate d;
        MissionInfo* mission = beginTask10003(d);
        if (c.code == 0) {
            ASSERT_EQ(d.events, std::vector<std::string>{"begun 10003"}) << log.text();
            ASSERT_EQ(mission->getRounds()->count(), c.rounds);
            EXPECT_EQ(static_cast<RoundInfo*>(mission->getRounds()->objectAtIndex(0))->getSoldiers()->count(),
                      c.enemies);
            // A battle right at the bounds must not only begin but do so without an error line.
            EXPECT_EQ(log.count(CCLogLevel::Error), 0u) << log.text();
            continue;
        }
        EXPECT_EQ(d.events, std::vector<std::string>{"begin failed " + std::to_string(c.code)});
        EXPECT_TRUE(MissionManager::isUnusableBeginReply(c.code));
        EXPECT_EQ(mission->getRounds(), nullptr);
        EXPECT_TRUE(MissionManager::hasBeginSent()) << "charged: the retry asks for that run";
        // The words belong to the row's own reason, so a refusal with the right code but for
        // another reason still fails here.
        EXPECT_EQ(log.count(CCLogLevel::Error, c.said), 1u) << log.text();
    }
}

// Records that pass every count but are too large for the settings store to
// keep once the battle has changed them: refused before the battle.
TEST_F(MissionManagerTest, ABeginTooLargeToKeepIsRefused) {
    loadTaskList();
    JSONNode reply = fixtureReply("task/begin");
    JSONNode data = reply.find("retData").find("lst").at(0).find("card").at(0).find("cardData");
    data.erase("cardName");
    // The name alone is as long as a whole settings value may be, so with the rest of the record
    // around it the battle is past the limit, although its rounds and enemies are within their
    // bounds.
    data.push_back("cardName", JSONNode(std::string(CCUserSettings::kMaxValueBytes, 'x')));
    server.setReply("task/begin", reply);
    LogCapture log;
    RecordingMissionDelegate d;
    MissionInfo* mission = beginTask10003(d);
    EXPECT_EQ(d.events, std::vector<std::string>{"begin failed " +
                                                 std::to_string(MissionManager::kCodeBattleTooLarge)});
    EXPECT_EQ(mission->getRounds(), nullptr);
    // The figure is kMaxValueBytes written out in the message, so a change of that limit has to be
    // followed here.
    EXPECT_EQ(log.count(CCLogLevel::Error, "more than the 1048576 a settings value may take"), 1u)
        << log.text();
}

// A task the list counts no rounds for (none, below zero, no number) would be
// won at once, without a fight: its begin is refused like a round missing.
TEST_F(MissionManagerTest, ABeginOfATaskOfNoRoundsIsRefused) {
    loadTaskList();
    server.setReply("task/begin", fixtureReply("task/begin"));
    for (const char* ports : {"0", "-1", "\"abc\""}) {
        SCOPED_TRACE(ports);
        JSONNode record =
            parse(std::string(R"({"name":"炎之祭坛","codenum":10003,"type":1,"ports":)") + ports + "}");
        // Built by hand with the code of a listed task, because the counts tried here are not in
        // the fixture's list.
        MissionInfo* mission = MissionInfo::createWithJson(record);
        LogCapture log;
        RecordingMissionDelegate d;
        manager->beginTask(mission, &d);
        waitForEvents(d, 1);
        EXPECT_EQ(d.events, std::vector<std::string>{"begin failed " +
                                                     std::to_string(MissionManager::kCodeEmptyRound)});
        EXPECT_EQ(mission->getRounds(), nullptr);
        // All three counts are told as 0: one below zero and a text that is no number are read as
        // no rounds at all. The reply itself is good and holds 3.
        EXPECT_EQ(log.count(CCLogLevel::Error, "holds 3 rounds of the 0 its task plays"), 1u) << log.text();
    }
}

TEST_F(MissionManagerTest, TaskEndGivesAResultOrNone) {
    loadTaskList();
    MissionInfo* mission = task(10003);
    // Sent as the request's "port", as the params below show.
    mission->ports = 3;
    RecordingMissionDelegate d;
    manager->endTask(mission, &d);
    waitForEvents(d, 1);
    EXPECT_EQ(sentParams("task/portend"), std::vector<std::string>{R"({"type":1,"codenum":10003,"port":3})"});
    ASSERT_EQ(sentIds("task/portend").size(), 1u);
    EXPECT_NE(sentIds("task/portend")[0], "") << "the result is a paid act";
    ASSERT_EQ(d.events, std::vector<std::string>{"ended"});
    EXPECT_EQ(d.ended->getHasLevelUp().asInt(), 1);
    EXPECT_EQ(d.ended->getUserData().find("userInfo_Lv").asInt(), 6);
    EXPECT_EQ(d.ended->getCards().at(0).find("card_id").asString(), "410");
    EXPECT_EQ(d.ended->getResult().find("coin").asInt(), 60);
    // The result's task list replaces the old one: 10003 is now completed.
    EXPECT_EQ(codenums(manager->getTasksOfSeries(seriesHeader(0, 10000))),
              (std::vector<int>{10001, 10002, 10003, 10004}));
    // No progress report after the tutorial.
    EXPECT_TRUE(sentParams("user/setMissionIdx").empty());

    // A short "return" reports no result and keeps the list.
    const std::string listBefore = manager->getTaskList().write();
    server.setReply("task/portend",
                    parse(R"({"retCode":0,"retData":{"status":0,"return":{"tasks":[],"cards":[]}}})"));
    RecordingMissionDelegate shortReply;
    manager->endTask(mission, &shortReply);
    waitForEvents(shortReply, 1);
    EXPECT_EQ(shortReply.events, std::vector<std::string>{"ended without result"});
    EXPECT_EQ(manager->getTaskList().write(), listBefore);

    // Failures: the reply code, or the status.
    for (const char* reply : {R"({"retCode":-2})", R"({"retCode":0,"retData":{"status":4}})"}) {
        // Both places a refusal can stand in: the reply's own code, and the status inside a reply
        // whose code is 0.
        server.setReply("task/portend", parse(reply));
        RecordingMissionDelegate failed;
        manager->endTask(mission, &failed);
        waitForEvents(failed, 1);
        EXPECT_EQ(failed.events.size(), 1u);
        // A search from position 0 that must match there, so this tests the start of the text and
        // leaves the code after it open.
        EXPECT_EQ(failed.events[0].rfind("end failed ", 0), 0u) << reply;
    }
}

TEST_F(MissionManagerTest, TutorialTaskBeginsWithTheTeamAndReportsItsEnd) {
    JSONNode bag = JSONNode::array();
    bag.push_back(parse(cardText(5, 5, 1, 900, R"(,"teamIdx":0)")));
    // The bag has to be filled before the begin, which makes the player's soldiers from the cards
    // in the team; this one card gives the single soldier expected below.
    Cardmanager::sharedCardmanager()->setCards(bag);
    loadTaskList();
    playerAtTutorialStep(0);

    RecordingMissionDelegate d;
    manager->beginNoviceMission(&d);
    waitForEvents(d, 1);
    EXPECT_EQ(d.events, std::vector<std::string>{"begun 100"});
    EXPECT_EQ(sentParams("task/begin"), std::vector<std::string>{R"({"type":0,"codenum":100})"});
    // beginNoviceMission makes the mission itself, so the test has to ask the manager for it.
    MissionInfo* tutorial = manager->getCurrentMission();
    EXPECT_EQ(tutorial->getPlayerSoldiers()->count(), 1u);
    EXPECT_FALSE(tutorial->hasRule());
    EXPECT_FALSE(tutorial->getEndtime().exists());
    // Entry 1 of the first series is task 100, now marked as started like any other begun task.
    EXPECT_EQ(tasksOfSeries(manager->getTaskList(), 0, 0).at(1).find("done").asInt(), 1);
    // While the tutorial runs, the task's end reports progress (main step 0: id 1).
    manager->endTask(tutorial, &d);
    // The second event of this delegate, after its begin.
    waitForEvents(d, 2);
    EXPECT_EQ(sentParams("user/setMissionIdx"), std::vector<std::string>{R"({"id":1})"});

    // No tutorial series or task in the list: nothing is sent.
    for (const char* list : {"{}", "[[]]", R"([[{"tsks":[{"codenum":0},{"codenum":101}]}]])",
                             R"([[{"tsks":[{"codenum":5},{"codenum":100}]}]])"}) {
        server.clearRecords();
        // Both codes must fit: the first series has to be number 0 and its task number 100. The
        // third list has the series but task 101, and the fourth has task 100 in a series numbered
        // 5.
        manager->setTaskList(parse(list));
        RecordingMissionDelegate none;
        manager->beginNoviceMission(&none);
        // Checked without running the main loop, as the failure is told within the call and no
        // request is made.
        EXPECT_EQ(none.events, std::vector<std::string>{"begin failed " +
                                                        std::to_string(MissionManager::kCodeNoTutorialTask)})
            << list;
        EXPECT_TRUE(server.records().empty());
    }
}

// Whatever the task list reply holds, the start screen's item comes back and
// the manager lets go of it; only a good list replaces the old one, and only a
// reply the server accepted reaches the delegate.
TEST_F(MissionManagerTest, TheTaskListReplyFreesThePendingItemWhateverItHolds) {
    const struct {
        const char* name;
        const char* reply; // null: the misbehaviour
        // Used only by the rows without a reply; the others leave it at None.
        FixtureMisbehaviour how;
        bool listReplaced;
        // Not the same as listReplaced: an accepted reply without a list tells the delegate but
        // keeps the old list.
        bool delegateTold;
    } cases[] = {
        {"a list", R"({"retCode":0,"retData":{"lst":[[],[]]}})", FixtureMisbehaviour::None, true, true},
        {"no lst", R"({"retCode":0,"retData":{"other":1}})", FixtureMisbehaviour::None, false, true},
        {"a refusal", R"({"retCode":3,"retData":{"lst":[]}})", FixtureMisbehaviour::None, false, false},
        {"not an object", "[1,2]", FixtureMisbehaviour::None, false, false},
        {"a dropped connection", nullptr, FixtureMisbehaviour::DropConnection, false, false},
        {"an undecodable body", nullptr, FixtureMisbehaviour::UndecodableBody, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A known list to start each row from, different from the one the good reply brings, so a
        // replacement shows in the written text.
        manager->setTaskList(parse(R"([[{"tsks":[{"codenum":10000}]}]])"));
        const std::string before = manager->getTaskList().write();
        server.behaveAll();
        if (c.reply)
            server.setReply("task/all", parse(c.reply));
        else
            server.misbehave("task/all", c.how);

        // The test holds the one reference from new, so the count tells whether the manager still
        // keeps the item.
        CCMenuItem* item = new CCMenuItem();
        item->initWithTarget(nullptr, nullptr);
        item->setIsEnabled(false);
        manager->setPendingMenuItem(item);
        RecordingMissionDelegate d;
        manager->setDelegate(&d);
        sendTaskAll(manager);
        // Waits on the item and not on the delegate, because in the failing rows the delegate
        // hears nothing and the item is the only sign that the request is over.
        ASSERT_TRUE(runMainLoopUntil([&] { return item->getIsEnabled(); })) << "the item stayed disabled";
        ASSERT_TRUE(nettest::waitForRequestsToEnd());
        EXPECT_EQ(item->retainCount(), 1u); // forgotten by the manager
        // Gives back the reference from new, the last one left.
        item->release();
        EXPECT_EQ(manager->getTaskList().write() != before, c.listReplaced) << manager->getTaskList().write();
        EXPECT_EQ(d.events,
                  c.delegateTold ? std::vector<std::string>{"list loaded"} : std::vector<std::string>{});
        manager->setDelegate(nullptr);
    }
}

TEST_F(MissionManagerTest, AGoneDelegateIsNeverCalled) {
    loadTaskList();
    // Holds the reply back, so that it comes only after the page is gone.
    server.misbehave("task/begin", FixtureMisbehaviour::Delay, 100);
    // On the heap, so the test can destroy it at a chosen moment while the request is still
    // running.
    auto page = std::make_unique<RecordingMissionDelegate>();
    manager->beginTask(task(10003), page.get());
    page.reset(); // the page closes while its request runs
    EXPECT_EQ(manager->getDelegate(), nullptr);
    ASSERT_TRUE(nettest::waitForRequestsToEnd());
    // The begin is carried through without a listener: the current mission gets its rounds as
    // usual.
    EXPECT_EQ(manager->getCurrentMission()->getRounds()->count(), 3u);

    // Withdrawing a delegate that is no longer current leaves the current one.
    RecordingMissionDelegate current;
    {
        // Destroyed at the end of the block, when it is no longer the manager's delegate. Its
        // going may clear the manager's pointer only if that pointer is its own, or the current
        // page would lose its replies.
        RecordingMissionDelegate earlier;
        manager->setDelegate(&earlier);
        manager->setDelegate(&current);
    }
    EXPECT_EQ(manager->getDelegate(), &current);
}

TEST_F(MissionManagerTest, MalformedTaskListsGiveEmptyListings) {
    // Of the five entries in the first group only the last can be listed: the others are a number,
    // a series whose tasks are no list, one with no tasks and one whose code is a text. The second
    // group is an object instead of a list.
    manager->setTaskList(parse(R"([[7, {"tsks":5}, {"tsks":[]}, {"tsks":[{"codenum":"x"}]},
                                     {"tsks":[{"codenum":10000},{"codenum":10001,"done":"two"}],"rules":[5,{"desc":3}],"endtime":"soon"}],
                                    {"not":"a group"}])"));
    EXPECT_EQ(codenums(manager->getTaskSeries(0)), std::vector<int>{10000});
    EXPECT_EQ(manager->getTaskSeries(1), nullptr);
    MissionInfo* header = static_cast<MissionInfo*>(manager->getTaskSeries(0)->objectAtIndex(0));
    // The text "two" is no state, so the series counts as having none; its task is still listed
    // below.
    EXPECT_EQ(header->getDoneState(), -1);
    EXPECT_EQ(codenums(manager->getTasksOfSeries(header)), std::vector<int>{10001});

    // A successful task/all reply without a list keeps the old one.
    RecordingMissionDelegate d;
    manager->setDelegate(&d);
    JSONNode reply = parse(R"({"retCode":0,"retData":{"lst":"none"}})");
    // The reply is handed straight to the manager, with no request sent and no server involved.
    manager->onReply(MissionManager::kTagTaskAll, reply);
    EXPECT_EQ(d.events, std::vector<std::string>{"list loaded"});
    EXPECT_EQ(codenums(manager->getTaskSeries(0)), std::vector<int>{10000});
}

} // namespace
