// The result screen's state base: a state without data ends inside start and
// draws nothing, a busy state ignores taps until its unlock, finish takes the
// layer off at once and tells the delegate, buttons sit on the layer on top.
#include "engine/director/CCScheduler.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/support/CCArray.h"
#include "game/missions/MissionResultInfo.h"
#include "missions/result/TaskCompletedSubViewState.h"
#include "missions/result/TaskCompletedSubViewStateDelegate.h"
#include "tests/missions/support/MissionFixtures.h"

using namespace missiontest;

namespace {

// Runs TaskCompletedSubViewState on a bare content node, without the result screen around it.
// ChosenState supplies the two things a subclass decides, whether there is data and how long the
// busy phase lasts, and Delegate counts the finishes. Time passes only when runFor ticks the
// scheduler, so a test places its taps exactly before or after the unlock. Each test creates its
// state with new and gives that reference back with release, while the fixture holds the content
// node and the result across the test.
struct Delegate : TaskCompletedSubViewStateDelegate {
    void onStateViewFinished() override { ++finished; }
    void showNewCard(int, int) override {}
    int finished = 0;
};

// A state whose data and busy phase the test chooses, like a subclass would.
class ChosenState : public TaskCompletedSubViewState {
public:
    ChosenState(MissionResultInfo* result, CCNode* parent, TaskCompletedSubViewStateDelegate* delegate,
                bool data)
        : TaskCompletedSubViewState(result, parent, delegate), m_data(data) {}
    bool hasData() override { return m_data; }
    void start() override {
        TaskCompletedSubViewState::start();
        // Without data the base start has already ended the state and taken its layer off, so no
        // busy phase or unlock may follow it.
        if (!m_data)
            return;
        setBusy(true);
        scheduleUnlock(2.f, 2.f);
    }

private:
    bool m_data;
};

// The manual clock: frames of 1/30 s.
void runFor(float seconds) {
    // The float sum can round to one frame more or less, so the tests stay clear of the 2 s
    // unlock: they look after about 1.8 s and again after about 2.1 s.
    for (float t = 0.f; t < seconds; t += 1.f / 30.f)
        CCScheduler::sharedScheduler()->tick(1.f / 30.f);
}

class TaskCompletedSubViewStateTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        content = CCNode::node();
        // node() and create() hand out autoreleased objects, so the fixture retains both until
        // TearDown.
        content->retain();
        result = MissionResultInfo::create(JSONNode::object());
        result->retain();
    }
    void TearDown() override {
        content->release();
        result->release();
        MissionTest::TearDown();
    }
    CCNode* content = nullptr;
    MissionResultInfo* result = nullptr;
    // GoogleTest builds a new fixture object for each test, so the count starts at 0 every time.
    Delegate delegate;
};

TEST_F(TaskCompletedSubViewStateTest, TheLayerIsATransparentAreaOnTheContentAndKeepsTheResult) {
    // Counted after SetUp's own retain, so the comparisons below see just the reference the state
    // takes and later gives back.
    const unsigned int references = result->retainCount();
    auto* state = new ChosenState(result, content, &delegate, true);
    CCLayerColor* layer = state->getLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), content);
    EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 640.f);
    EXPECT_FLOAT_EQ(layer->getContentSize().height, 500.f);
    EXPECT_EQ(state->getResult(), result);
    EXPECT_EQ(result->retainCount(), references + 1);
    EXPECT_FALSE(state->isBusy());
    state->release();
    // Releasing the state leaves the layer on the screen: only finish removes it.
    EXPECT_EQ(content->getChildrenCount(), 1u);
    EXPECT_EQ(result->retainCount(), references);
}

TEST_F(TaskCompletedSubViewStateTest, AStateWithoutDataEndsInsideStart) {
    auto* state = new ChosenState(result, content, &delegate, false);
    state->start();
    // No tick has run since start, so the end came from the call itself and not from a timer.
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(content->getChildrenCount(), 0u);
    state->release();
}

TEST_F(TaskCompletedSubViewStateTest, TapsWhileBusyDoNothingAndTheFirstAfterTheUnlockEndsTheState) {
    auto* state = new ChosenState(result, content, &delegate, true);
    state->start();
    state->onTouch();
    runFor(1.8f);
    state->onTouch();
    EXPECT_EQ(delegate.finished, 0);
    EXPECT_EQ(content->getChildrenCount(), 1u);
    // 1.8 s and 0.3 s make 2.1 s, just past the unlock.
    runFor(0.3f);
    EXPECT_FALSE(state->isBusy());
    state->onTouch();
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(content->getChildrenCount(), 0u);
    state->release();
}

TEST_F(TaskCompletedSubViewStateTest, ButtonsGoOnTheLayerAboveItsDrawing) {
    auto* state = new ChosenState(result, content, &delegate, true);
    auto* item = new CCMenuItem();
    item->initWithTarget(nullptr, nullptr);
    item->autorelease();
    // Stands in for a state's drawing at z 5; the button must land at 1000, well above it.
    state->getLayer()->addChild(CCNode::node(), 5);
    state->addButton(item);
    EXPECT_EQ(item->getParent(), state->getLayer());
    EXPECT_EQ(item->getZOrder(), 1000);
    // An ASSERT, because reading index 0 of an empty array below would make no sense.
    ASSERT_EQ(state->getButtons()->count(), 1u);
    EXPECT_EQ(state->getButtons()->objectAtIndex(0), item);
    state->release();
}

} // namespace
