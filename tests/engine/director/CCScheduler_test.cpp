/*
 * Drives the shared CCScheduler by hand and checks which callbacks run, in what order and with
 * what times. A test schedules updates and timers on Target objects, passes chosen time steps to
 * tick(), and compares the names the targets wrote to g_log. The scheduler retains its targets, so
 * a test whose targets live on the stack must unschedule them before its body ends, while they
 * still exist. The checks are EXPECTs, which let a failing test go on to that cleanup.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/director/CCScheduler.h"

namespace {

// Shared by all targets, so one list shows the order across them. Some tests clear it halfway to
// look at the later ticks alone.
std::vector<std::string> g_log;

// Logs each call before running its hook, so the log keeps the true order even when the hook
// changes the schedule. The times start at -1, which tells "never called" from a call with 0.
class Target : public CCObject {
public:
    explicit Target(std::string name) : m_name(std::move(name)) {}
    void update(float dt) override {
        g_log.push_back(m_name + ".update");
        lastDt = dt;
        if (onUpdate)
            onUpdate(this);
    }
    void timerA(float elapsed) {
        g_log.push_back(m_name + ".a");
        lastElapsed = elapsed;
        if (onTimerA)
            onTimerA(this);
    }
    void timerB(float elapsed) { g_log.push_back(m_name + ".b"); }

    std::string m_name;
    float lastDt = -1, lastElapsed = -1;
    std::function<void(Target*)> onUpdate, onTimerA;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    // Each test gets a scheduler of its own this way; otherwise the time scale of 10 set in one
    // test could reach the next.
    void TearDown() override { CCScheduler::purgeSharedScheduler(); }
    CCScheduler* sched() { return CCScheduler::sharedScheduler(); }
};

} // namespace

TEST_F(SchedulerTest, UpdatesRunByPriorityThenTimers) {
    Target pos("pos"), zero1("z1"), neg1("n1"), neg1b("n1b"), neg2("n2"), zero2("z2"), timer("t");
    // Scheduled first but expected last: timers run after the updates, whatever the order of
    // scheduling.
    sched()->scheduleSelector(schedule_selector(Target::timerA), &timer, 0, false);
    sched()->scheduleUpdateForTarget(&pos, 1, false);
    sched()->scheduleUpdateForTarget(&zero1, 0, false);
    // neg1 comes before neg1b, and zero1 before zero2, because equal priorities keep the order in
    // which they were scheduled.
    sched()->scheduleUpdateForTarget(&neg1, -1, false);
    sched()->scheduleUpdateForTarget(&neg1b, -1, false);
    sched()->scheduleUpdateForTarget(&neg2, -2, false);
    sched()->scheduleUpdateForTarget(&zero2, 0, false);
    sched()->tick(0.1f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"n2.update", "n1.update", "n1b.update", "z1.update",
                                               "z2.update", "pos.update", "t.a"}));
    // The targets are destroyed when this body returns, before TearDown runs, so the scheduler has
    // to let go of them here.
    sched()->unscheduleAllSelectors();
}

TEST_F(SchedulerTest, TargetIsRetainedWhileScheduled) {
    Target* t = new Target("t");
    sched()->scheduleUpdateForTarget(t, 0, false);
    sched()->scheduleSelector(schedule_selector(Target::timerA), t, 1, false);
    // One reference from new, and one more for each of the two schedule calls.
    EXPECT_EQ(t->retainCount(), 3u);
    sched()->unscheduleAllSelectorsForTarget(t);
    EXPECT_EQ(t->retainCount(), 1u);
    t->release();
}

TEST_F(SchedulerTest, IntervalTimerSkipsItsFirstStepAndDropsTheRemainder) {
    Target t("t");
    sched()->scheduleSelector(schedule_selector(Target::timerA), &t, 1.0f, false);
    // first tick only starts the clock; then 0.6 + 0.6 = 1.2 fires once with 1.2
    struct Step {
        float dt;
        bool fires;
    } steps[] = {{5.0f, false}, {0.6f, false}, {0.6f, true}, {0.5f, false}, {0.5f, true}};
    // The 5.0 is not counted. 0.6 + 0.6 reaches 1.2 and fires, the count restarts at 0, and 0.5 +
    // 0.5 reaches 1.0 and fires again.
    for (const Step& s : steps) {
        g_log.clear();
        sched()->tick(s.dt);
        EXPECT_EQ(!g_log.empty(), s.fires) << s.dt;
    }
    // This is what proves the dropped remainder: with 0.2 carried over from the 1.2, the last step
    // would still fire, but with 1.2.
    EXPECT_FLOAT_EQ(t.lastElapsed, 1.0f);
    // An interval-0 timer fires on its first tick with elapsed 0.
    Target every("e");
    sched()->scheduleSelector(schedule_selector(Target::timerA), &every, 0, false);
    sched()->tick(0.25f);
    EXPECT_EQ(every.lastElapsed, 0.f);
    sched()->unscheduleAllSelectors();
}

TEST_F(SchedulerTest, SchedulingTheSameSelectorTwiceChangesOnlyTheInterval) {
    Target t("t");
    sched()->scheduleSelector(schedule_selector(Target::timerA), &t, 5, false);
    sched()->scheduleSelector(schedule_selector(Target::timerA), &t, 0, false);
    // The interval is now 0, so the first tick fires. With the old 5 the log would be empty, and
    // with a second timer it would hold "t.a" twice.
    sched()->tick(0.1f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"t.a"}));
    sched()->unscheduleAllSelectors();
}

TEST_F(SchedulerTest, TimerThatUnschedulesItselfDoesNotSkipTheNextTimer) {
    Target t("t");
    t.onTimerA = [](Target* self) {
        CCScheduler::sharedScheduler()->unscheduleSelector(schedule_selector(Target::timerA), self);
    };
    sched()->scheduleSelector(schedule_selector(Target::timerA), &t, 0, false);
    sched()->scheduleSelector(schedule_selector(Target::timerB), &t, 0, false);
    sched()->tick(0.1f);
    sched()->tick(0.1f);
    // timerA removes itself while the tick is walking the target's timers. The first "t.b" is the
    // one that would be lost if the walk stepped over the timer that followed.
    EXPECT_EQ(g_log, (std::vector<std::string>{"t.a", "t.b", "t.b"}));
    sched()->unscheduleAllSelectors();
}

TEST_F(SchedulerTest, LastTimerUnscheduledInItsTickKeepsEntryWhenANewTimerIsAdded) {
    Target t("t");
    Target* heap = new Target("h");
    heap->onTimerA = [](Target* self) {
        CCScheduler::sharedScheduler()->unscheduleSelector(schedule_selector(Target::timerA), self);
        // For a moment the target has no timers at all. Its entry must survive until the callback
        // returns, or the new timer would have nothing to belong to.
        CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(Target::timerB), self, 0, false);
    };
    sched()->scheduleSelector(schedule_selector(Target::timerA), heap, 0, false);
    sched()->tick(0.1f);
    g_log.clear();
    sched()->tick(0.1f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"h.b"}));
    sched()->unscheduleAllSelectorsForTarget(heap);
    // Back to the reference from new, so replacing the timer left no extra retain behind.
    EXPECT_EQ(heap->retainCount(), 1u);
    heap->release();
}

TEST_F(SchedulerTest, UnscheduleAllForTargetInsideItsOwnTimerIsSafe) {
    Target* t = new Target("t");
    // This hook is a member of the target that it unschedules, so the target has to stay alive
    // until the hook returns. The test must not touch t after the tick.
    t->onTimerA = [](Target* self) { CCScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(self); };
    sched()->scheduleSelector(schedule_selector(Target::timerA), t, 0, false);
    sched()->scheduleSelector(schedule_selector(Target::timerB), t, 0, false);
    sched()->scheduleUpdateForTarget(t, 0, false);
    t->release(); // the scheduler holds the only reference now
    sched()->tick(0.1f);
    sched()->tick(0.1f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"t.update", "t.a"}));
}

TEST_F(SchedulerTest, TimerAddedDuringATickForALaterOrNewTargetFiresInThatTick) {
    Target first("first"), fresh("fresh");
    first.onTimerA = [&fresh](Target*) {
        CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(Target::timerB), &fresh, 0, false);
    };
    sched()->scheduleSelector(schedule_selector(Target::timerA), &first, 0, false);
    sched()->tick(0.1f);
    // fresh was unknown to the scheduler when the tick began. Its entry is reached after first's,
    // and an interval of 0 fires on its first step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"first.a", "fresh.b"}));
    sched()->unscheduleAllSelectors();
}

TEST_F(SchedulerTest, UpdateUnscheduledDuringATickStopsAndRescheduleKeepsOldPriority) {
    Target a("a"), b("b"), c("c");
    // a runs before b (-1 against 5), so b is removed before its turn in the same tick.
    a.onUpdate = [&b](Target*) { CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(&b); };
    sched()->scheduleUpdateForTarget(&a, -1, false);
    sched()->scheduleUpdateForTarget(&b, 5, false);
    sched()->scheduleUpdateForTarget(&c, 0, false);
    sched()->tick(0.1f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.update", "c.update"}));

    // Unscheduled then scheduled again within one tick: stays, at its old priority.
    a.onUpdate = [&c](Target*) {
        CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(&c);
        CCScheduler::sharedScheduler()->scheduleUpdateForTarget(&c, -100, false);
    };
    g_log.clear();
    sched()->tick(0.1f);
    sched()->tick(0.1f);
    // Had the -100 taken effect, c would come before a in the second tick.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.update", "c.update", "a.update", "c.update"}));
    sched()->unscheduleAllSelectors();
}

TEST_F(SchedulerTest, PauseStopsUpdatesAndTimersAndLaterPausedArgumentIsIgnored) {
    Target t("t");
    sched()->scheduleUpdateForTarget(&t, 0, false);
    sched()->scheduleSelector(schedule_selector(Target::timerA), &t, 1.0f, false);
    sched()->tick(0.f); // starts the timer's clock
    sched()->tick(0.5f);
    sched()->pauseTarget(&t);
    EXPECT_TRUE(sched()->isTargetPaused(&t));
    sched()->scheduleSelector(schedule_selector(Target::timerB), &t, 0, false); // paused flag stays
    g_log.clear();
    // Far longer than the 1.0 interval, so timerA would fire if paused time counted.
    sched()->tick(10.f);
    EXPECT_TRUE(g_log.empty());
    sched()->resumeTarget(&t);
    sched()->tick(0.5f); // continues from the 0.5 s reached before the pause
    EXPECT_EQ(g_log, (std::vector<std::string>{"t.update", "t.a", "t.b"}));
    sched()->unscheduleAllSelectors();
}

TEST_F(SchedulerTest, NewTargetCanStartPaused) {
    Target t("t");
    // For a target the scheduler does not hold yet, the paused argument does count.
    sched()->scheduleSelector(schedule_selector(Target::timerA), &t, 0, true);
    sched()->tick(0.1f);
    EXPECT_TRUE(g_log.empty());
    sched()->unscheduleAllSelectors();
}

TEST_F(SchedulerTest, TimeScaleMultipliesEveryStep) {
    Target t("t");
    sched()->setTimeScale(10);
    sched()->scheduleUpdateForTarget(&t, 0, false);
    sched()->scheduleSelector(schedule_selector(Target::timerA), &t, 0, false);
    // Uses up the timer's first step, which reports 0 elapsed; the next one reports 0.1 * 10 =
    // 1.0.
    sched()->tick(0.f);
    sched()->tick(0.1f);
    EXPECT_FLOAT_EQ(t.lastDt, 1.0f);
    EXPECT_FLOAT_EQ(t.lastElapsed, 1.0f);
    sched()->unscheduleAllSelectors();
}

TEST_F(SchedulerTest, NullArgumentsAreIgnored) {
    Target t("t");
    sched()->scheduleSelector(nullptr, &t, 0, false);
    sched()->scheduleSelector(schedule_selector(Target::timerA), nullptr, 0, false);
    sched()->unscheduleSelector(nullptr, &t);
    sched()->unscheduleSelector(schedule_selector(Target::timerA), nullptr);
    sched()->unscheduleUpdateForTarget(nullptr);
    sched()->unscheduleAllSelectorsForTarget(nullptr);
    sched()->scheduleUpdateForTarget(nullptr, 0, false);
    sched()->pauseTarget(nullptr);
    sched()->tick(0.1f);
    EXPECT_TRUE(g_log.empty());
    // A null selector must not retain the target either, so t needs no unscheduling.
    EXPECT_EQ(t.retainCount(), 1u);
}
