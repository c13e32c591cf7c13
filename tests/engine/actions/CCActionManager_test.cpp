/*
 * Steps the action manager by hand and compares the exact order of events in a shared log, to
 * which a test action writes each update, stop and destruction. Many cases use a step of 0, so
 * that only the order counts. Hooks run inside a step add or remove actions while the manager is
 * walking its targets, the point where one could be skipped, stepped twice or freed too early. The
 * remaining cases cover tags, pausing, node enter and exit, the scheduler and copying.
 */
#include "engine/actions/CCActionManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/CCAction.h"
#include "engine/director/CCScheduler.h"
#include "engine/nodes/CCNode.h"
#include "engine/support/CCAutoreleasePool.h"

namespace {

// Global because the actions write to it even from their destructors, which may run during
// teardown. SetUp clears whatever the previous test left behind.
std::vector<std::string> g_log;

// An interval action that logs "<name>:<t>" for every update and "<name>:stop",
// and can run a hook from inside its step.
class LoggingAction : public CCActionInterval {
public:
    LoggingAction(std::string name, float duration) : m_name(std::move(name)) { initWithDuration(duration); }
    ~LoggingAction() override { g_log.push_back(m_name + ":freed"); }
    void update(float t) override {
        // %g drops trailing zeros, so 0.5 is logged as ":0.5" and 1 as ":1". The expected strings
        // depend on that form.
        char text[32];
        std::snprintf(text, sizeof(text), ":%g", t);
        g_log.push_back(m_name + text);
        if (onStep) {
            // The hook may remove this very action, so it is moved to a local and lives on the
            // stack while it runs. Calling it comes last, and no member is touched after it
            // returns.
            auto hook = std::move(onStep); // once
            onStep = nullptr;
            hook();
        }
    }
    // Marks a run that reached its end. The removal tests expect no stop entry, only the one for
    // being freed.
    void stop() override {
        g_log.push_back(m_name + ":stop");
        CCActionInterval::stop();
    }
    std::function<void()> onStep;

private:
    std::string m_name;
};

class ActionManagerTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    // The manager goes first and lets go of its actions and targets, then the scheduler that ticks
    // it. The pool comes last, as it holds the autoreleased nodes the tests use as targets.
    void TearDown() override {
        CCActionManager::purgeSharedManager();
        CCScheduler::purgeSharedScheduler();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // A new action owned by the manager once added (our reference is dropped).
    LoggingAction* add(const char* name, float duration, CCObject* target, bool paused = false) {
        auto* action = new LoggingAction(name, duration);
        manager->addAction(action, target, paused);
        action->release();
        // The pointer is borrowed: it is good only as long as the manager keeps the action.
        return action;
    }

    // GoogleTest builds a new fixture object for each test, so this fetches a manager created
    // after the last purge.
    CCActionManager* manager = CCActionManager::sharedManager();
    CCNode* target = CCNode::node();
};

// The first step ignores its 0.5 s and reports 0. The next two give 0.5 and 1, the action is
// stopped and freed, and the fourth update finds nothing to do.
TEST_F(ActionManagerTest, IntervalActionStartsWithUpdateZeroThenAdvancesAndIsStopped) {
    add("a", 1.f, target);
    for (int i = 0; i < 4; ++i)
        manager->update(0.5f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:0", "a:0.5", "a:1", "a:stop", "a:freed"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 0u);
}

// No division by zero shows here: progress stays at 0 while no time has passed, and the first step
// with a positive time jumps to 1.
TEST_F(ActionManagerTest, ZeroDurationAppliesZeroThenOneOnTheNextRealStep) {
    add("z", 0.f, target);
    manager->update(0.f);
    manager->update(0.f);
    manager->update(0.001f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"z:0", "z:0", "z:1", "z:stop", "z:freed"}));
}

// Progress is clamped, so 1e9 s on a 2 s action reports 1, and the stop follows within the same
// update.
TEST_F(ActionManagerTest, HugeStepEndsAnActionInOneUpdate) {
    add("h", 2.f, target);
    manager->update(0.f);
    manager->update(1e9f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"h:0", "h:1", "h:stop", "h:freed"}));
}

// Removing actions from inside a step: which actions are stepped afterwards in
// the same update, and that nothing is skipped, stepped twice or used freed.
struct RemovalCase {
    const char* name;
    int stepping; // index of the action whose step removes
    int removed;  // index of the action it removes
    std::vector<std::string> expected;
};

class ActionRemovalTest : public ActionManagerTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(ActionRemovalTest, RemovalDuringAStepKeepsTheWalkInOrder) {
    const RemovalCase& c = GetParam();
    LoggingAction* actions[3] = {add("0", 10, target), add("1", 10, target), add("2", 10, target)};
    LoggingAction* victim = actions[c.removed];
    // The hook removes by pointer, and the victim is still owned by the manager at that moment, so
    // the pointer is good when it is used.
    actions[c.stepping]->onStep = [this, victim] { manager->removeAction(victim); };
    manager->update(0.f);
    EXPECT_EQ(g_log, c.expected) << c.name;
}

// In "itself", action 1 logs its step, is removed by its own hook and is freed before 2 is
// stepped. In "anEarlierOne" the list shrinks behind the walk, yet 2 is neither skipped nor
// repeated. In the last two rows the victim is freed without ever having been updated.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionRemovalTest,
    ::testing::Values(RemovalCase{"itself", 1, 1, {"0:0", "1:0", "1:freed", "2:0"}},
                      RemovalCase{"anEarlierOne", 1, 0, {"0:0", "1:0", "0:freed", "2:0"}},
                      RemovalCase{"aLaterOne", 0, 1, {"0:0", "1:freed", "2:0"}},
                      RemovalCase{"theLastFromTheFirst", 0, 2, {"0:0", "2:freed", "1:0"}}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST_F(ActionManagerTest, StoppingAllOfItsOwnTargetMidStepKeepsTheActionAliveUntilItReturns) {
    target->retain();
    LoggingAction* first = add("a", 10, target);
    add("b", 10, target);
    // b is not being stepped and is freed on the spot. The step of a is still on the stack, so its
    // release has to wait until the hook returns, which is why "a:freed" comes after "hook-end".
    first->onStep = [this] {
        manager->removeAllActionsFromTarget(target);
        // Added to the entry being emptied: waits for the next frame.
        add("late", 10, target);
        g_log.push_back("hook-end");
    };
    manager->update(0.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:0", "b:freed", "hook-end", "a:freed"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 1u);
    g_log.clear();
    manager->update(0.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"late:0"}));
    target->release();
}

// The manager holds the last reference to the node, and the hook empties the node's entry in
// mid-step. Entry, action and node must all last until that step returns.
TEST_F(ActionManagerTest, RemovingTheTargetDuringItsStepDeletesTheEntryAfterwards) {
    CCNode* node = new CCNode();
    LoggingAction* action = add("a", 10, node);
    node->release(); // only the manager holds it now
    action->onStep = [this, node] { manager->removeAllActionsFromTarget(node); };
    manager->update(0.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:0", "a:freed"}));
    // node no longer points at a live object. It is passed as a value to look up, and the test
    // must not read through it.
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node), 0u) << "entry gone, node freed with it";
}

// Targets are walked in the order in which they got their first action, and each list is read to
// its current end. Of the four late additions only "toEarlier" misses this update, as its target's
// turn has passed.
TEST_F(ActionManagerTest, ActionsAddedDuringAnUpdateStartAccordingToTableOrder) {
    CCNode* earlier = CCNode::node();
    CCNode* later = CCNode::node();
    CCNode* fresh = CCNode::node();
    add("e", 10, earlier);
    LoggingAction* middle = add("m", 10, target);
    add("l", 10, later);
    // Capturing by reference is fine because the hook runs inside the update call below, while
    // these locals still exist.
    middle->onStep = [&] {
        add("same", 10, target);       // the entry being stepped: this update
        add("toEarlier", 10, earlier); // an entry already stepped: next update
        add("toLater", 10, later);     // an entry still to come: this update
        add("toFresh", 10, fresh);     // a new entry at the end: this update
    };
    manager->update(0.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"e:0", "m:0", "same:0", "l:0", "toLater:0", "toFresh:0"}));
}

// An action that was never given a tag answers to -1. Removing by tag takes only the first match
// in order of adding, so t2 is found next and two actions remain.
TEST_F(ActionManagerTest, TagsFindAndRemoveTheFirstMatch) {
    LoggingAction* untagged = add("u", 10, target);
    LoggingAction* first = add("t1", 10, target);
    LoggingAction* second = add("t2", 10, target);
    first->setTag(5);
    second->setTag(5);
    EXPECT_EQ(manager->getActionByTag(5, target), first);
    EXPECT_EQ(manager->getActionByTag(-1, target), untagged);
    EXPECT_EQ(manager->getActionByTag(6, target), nullptr);
    EXPECT_EQ(manager->getActionByTag(5, CCNode::node()), nullptr);
    manager->removeActionByTag(5, target);
    EXPECT_EQ(manager->getActionByTag(5, target), second);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 2u);
}

TEST_F(ActionManagerTest, PausedTargetKeepsItsActionsUntilResumed) {
    add("p", 10, target, true);
    add("q", 10, target, false); // an existing entry keeps its paused state
    manager->update(0.f);
    EXPECT_TRUE(g_log.empty());
    EXPECT_TRUE(manager->isTargetPaused(target));
    manager->resumeTarget(target);
    // The update made while paused used up nothing: both actions still begin at 0.
    manager->update(0.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p:0", "q:0"}));
}

TEST_F(ActionManagerTest, AnEntryLeftByATargetCarriesNothingToTheNextTarget) {
    // A paused target's entry goes when its last action is removed; the next
    // targets start from their own state with their own lists.
    add("old", 10, target, true);
    manager->removeAllActionsFromTarget(target);
    CCNode* next = CCNode::node();
    add("a", 10, next, false);
    add("b", 10, next, false);
    // The target lost its place along with its old entry, so it now comes after next and "again"
    // is logged last.
    add("again", 10, target, false);
    EXPECT_FALSE(manager->isTargetPaused(next));
    EXPECT_FALSE(manager->isTargetPaused(target));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(next), 2u);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 1u);
    // Drops the entry that "old" wrote when its removal freed it.
    g_log.clear();
    manager->update(0.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:0", "b:0", "again:0"}));
}

// The 1 s update between exit and the second enter leaves no trace. The following one moves the 10
// s action to 1 / 10 = 0.1, so it goes on from where it paused and does not start over.
TEST_F(ActionManagerTest, NodesPauseAndResumeTheirActionsWithEnterAndExit) {
    CCNode* node = CCNode::node();
    auto* action = new LoggingAction("n", 10);
    node->runAction(action);
    action->release();
    manager->update(0.f);
    EXPECT_TRUE(g_log.empty()) << "a node that is not running holds its actions paused";
    node->onEnter();
    manager->update(0.f);
    node->onExit();
    manager->update(1.f);
    node->onEnter();
    manager->update(1.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"n:0", "n:0.1"}));
    node->onExit();
    // Leaving only pauses the actions; cleanup is what removes them.
    node->cleanup();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// Nothing here calls the manager's update. The scheduler's tick alone must reach it and pass the
// time on, so 0.25 s of a 1 s action gives 0.25.
TEST_F(ActionManagerTest, TheManagerRunsFromTheSchedulerAtPriorityZero) {
    add("s", 1.f, target);
    CCScheduler::sharedScheduler()->tick(0.f);
    CCScheduler::sharedScheduler()->tick(0.25f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"s:0", "s:0.25"}));
}

// The source is copied half way, with 1 s of its 2 s gone. The copy takes over the tag and the
// duration but starts with no elapsed time, its first tick still to come and no target.
TEST_F(ActionManagerTest, CopyCarriesConstructionValuesNotRunState) {
    LoggingAction* action = add("c", 2.f, target);
    action->setTag(9);
    manager->update(0.f);
    manager->update(1.f);
    // LoggingAction has no copy of its own, so the result is not a LoggingAction and must be cast
    // no further than CCActionInterval.
    auto* copy = static_cast<CCActionInterval*>(action->copy());
    EXPECT_EQ(copy->getTag(), 9);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.f);
    EXPECT_FLOAT_EQ(copy->getElapsed(), 0.f);
    EXPECT_TRUE(copy->isFirstTick());
    EXPECT_EQ(copy->getTarget(), nullptr);
    copy->release();
}

} // namespace
