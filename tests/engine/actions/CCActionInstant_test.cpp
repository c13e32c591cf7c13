/*
 * Checks actions that do their work in an instant: when the call is made, which argument each kind
 * passes, and how long that argument is kept alive. Calls land on a receiver that records the
 * arguments, while the journal gives their order. Some tests go through runAction and frames,
 * others call execute directly, and the two routes differ in the node that a call-back receives.
 */
#include "engine/actions/CCActionInstant.h"

#include "engine/actions/CCActionComposite.h"
#include "tests/engine/actions/ActionTestKit.h"

namespace actiontest {
namespace {

using Journal = std::vector<std::string>;

class CallBackTest : public ActionTest {
protected:
    // The base fixture is set up first and torn down last, so the receiver exists only while the
    // base is ready.
    void SetUp() override {
        ActionTest::SetUp();
        receiver = new Receiver();
    }
    void TearDown() override {
        receiver->release();
        ActionTest::TearDown();
    }
    Receiver* receiver = nullptr;
};

// The call is made on starting, yet the action stays listed until the next update finds it done.
// The count therefore goes from 1 to 0 while the journal keeps a single entry.
TEST_F(CallBackTest, ACallBackRunsInsideRunActionAndLeavesAtTheNextUpdate) {
    CCNode* node = runningNode();
    node->runAction(CCCallFunc::actionWithTarget(receiver, callfunc_selector(Receiver::call)));
    EXPECT_EQ(journal(), Journal{"call"}) << "before any frame";
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    frame(0.1f);
    EXPECT_EQ(journal(), Journal{"call"}) << "called once";
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// No frame is run here, so the call can only have come from runAction itself.
TEST_F(CallBackTest, ACallBackRunsAtOnceEvenOnANodeThatIsNotRunning) {
    CCNode* idle = CCNode::node();
    idle->runAction(CCCallFunc::actionWithTarget(receiver, callfunc_selector(Receiver::call)));
    EXPECT_EQ(journal(), Journal{"call"});
}

// A null selector means there is nothing to call, not an error: all four kinds still start, and
// one frame clears them.
TEST_F(CallBackTest, ANullSelectorStartsAndFinishesWithoutACall) {
    CCNode* node = runningNode();
    node->runAction(CCCallFunc::actionWithTarget(receiver, nullptr));
    node->runAction(CCCallFuncN::actionWithTarget(receiver, nullptr));
    node->runAction(CCCallFuncO::actionWithTarget(receiver, nullptr, receiver));
    // Any pointer would do as the data, since it is never delivered.
    node->runAction(CCCallFunc0::actionWithTarget(receiver, nullptr, this));
    frame(0.1f);
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(CallBackTest, EachKindPassesItsArgument) {
    CCNode* node = runningNode();
    CCObject* payload = new CCObject();
    int data = 0;
    // The closing nullptr ends the variadic list; without it the call would read past its last
    // argument.
    node->runAction(CCSequence::actions(
        CCCallFuncN::actionWithTarget(receiver, callfuncN_selector(Receiver::callNode)),
        CCCallFuncO::actionWithTarget(receiver, callfuncO_selector(Receiver::callObject), payload),
        CCCallFunc0::actionWithTarget(receiver, callfunc0_selector(Receiver::callData), &data), nullptr));
    // Parts that take no time still split the sequence: the last one runs when t reaches 1.
    frame(0);
    // The first frame is t = 0, where the first two parts fire. The last one waits for t = 1,
    // which the next frame brings.
    EXPECT_EQ(journal(), (Journal{"callNode", "callObject"}));
    frame(0.1f);
    EXPECT_EQ(journal(), (Journal{"callNode", "callObject", "callData"}));
    EXPECT_EQ(receiver->nodes, std::vector<CCNode*>{node}) << "the node the sequence runs on";
    EXPECT_EQ(receiver->objects, std::vector<CCObject*>{payload});
    EXPECT_EQ(receiver->datas, std::vector<void*>{&data});
    payload->release();
}

// The node comes from the target an action runs on, so execute without a run has none to pass. The
// data is stored in the action and arrives either way.
TEST_F(CallBackTest, ExecutingDirectlyPassesNoNodeButTheData) {
    int data = 0;
    CCCallFuncN::actionWithTarget(receiver, callfuncN_selector(Receiver::callNode))->execute();
    CCCallFunc0::actionWithTarget(receiver, callfunc0_selector(Receiver::callData), &data)->execute();
    // This is one recorded call whose node was null, not an empty list.
    EXPECT_EQ(receiver->nodes, std::vector<CCNode*>{nullptr});
    EXPECT_EQ(receiver->datas, std::vector<void*>{&data});
}

TEST_F(CallBackTest, OnATargetThatIsNotANodeTheNodeCallBackGetsNull) {
    CCObject* flowOwner = new CCObject();
    // Goes straight to the manager because a plain CCObject has no runAction. The call is made
    // while the action is being added, so the check below needs no frame.
    manager->addAction(CCCallFuncN::actionWithTarget(receiver, callfuncN_selector(Receiver::callNode)),
                       flowOwner, false);
    EXPECT_EQ(receiver->nodes, std::vector<CCNode*>{nullptr});
    // Lets the manager drop the finished action before the test gives up flowOwner.
    frame(0);
    flowOwner->release();
}

TEST_F(CallBackTest, TheObjectLivesUntilTheCopyAndTheSourceAreBothGone) {
    CCObject* payload = new CCObject();
    auto* source = static_cast<CCCallFuncO*>(
        CCCallFuncO::actionWithTarget(receiver, callfuncO_selector(Receiver::callObject), payload));
    // Keeps source alive through the pop below, which drops the pool's reference to it.
    source->retain();
    CCPoolManager::sharedPoolManager()->pop(); // only our references are left
    // One reference is the test's and one belongs to source. The copy makes it 3, releasing source
    // brings it back to 2, and releasing the copy leaves the test's own.
    EXPECT_EQ(payload->retainCount(), 2u);
    auto* copy = static_cast<CCCallFuncO*>(source->copy());
    EXPECT_EQ(payload->retainCount(), 3u);
    source->release();
    EXPECT_EQ(payload->retainCount(), 2u);
    // Runs after source is gone, so the copy has to rely on the reference it took itself.
    copy->execute();
    EXPECT_EQ(receiver->objects, std::vector<CCObject*>{payload});
    copy->release();
    EXPECT_EQ(payload->retainCount(), 1u);
    payload->release();
}

// For each action the copy runs before the reverse, so the journal shows each name twice in a row.
// The loop owns the copy and releases it, but holds no reference to the reversed action.
TEST_F(CallBackTest, CopiesAndReversesCallTheSameFunctionWithTheSameArguments) {
    int data = 0;
    CCCallFunc* actions[] = {
        CCCallFunc::actionWithTarget(receiver, callfunc_selector(Receiver::call)),
        CCCallFunc0::actionWithTarget(receiver, callfunc0_selector(Receiver::callData), &data),
    };
    for (CCCallFunc* action : actions) {
        action->setTag(7);
        auto* copy = static_cast<CCCallFunc*>(action->copy());
        auto* reversed = static_cast<CCCallFunc*>(action->reverse());
        // typeid on the dereferenced pointers compares the dynamic types, which would expose a
        // CCCallFunc0 copied or reversed as its base class.
        EXPECT_EQ(typeid(*copy), typeid(*action));
        EXPECT_EQ(typeid(*reversed), typeid(*action));
        EXPECT_EQ(copy->getTag(), 7);
        EXPECT_EQ(copy->getTargetCallback(), receiver);
        copy->execute();
        reversed->execute();
        copy->release();
    }
    EXPECT_EQ(journal(), (Journal{"call", "call", "callData", "callData"}));
    EXPECT_EQ(receiver->datas, (std::vector<void*>{&data, &data}));
}

// Pages are nodes with delegate bases besides; their rows keep a call-back
// and execute it on a tap. Each kind must reach such a target with its
// argument (a call with a data member once read it through a wrong `this`).
class Delegate {
public:
    virtual ~Delegate() = default;
    virtual void scrolled() {}
};
// Two polymorphic bases put the Delegate part at a different address from the Page itself. The
// calls vector lies beyond both, so a method entered with the wrong this would not find it.
class Page : public CCNode, public Delegate {
public:
    void call() { calls.push_back(nullptr); }
    void callNode(CCNode* node) { calls.push_back(node); }
    void callObject(CCObject* object) { calls.push_back(object); }
    void callData(void* data) { calls.push_back(data); }
    std::vector<void*> calls;
};

TEST_F(CallBackTest, EachKindReachesATargetWithSeveralBases) {
    Page* page = new Page();
    CCNode* row = runningNode();
    CCCallFunc* kinds[] = {
        CCCallFunc::actionWithTarget(page, callfunc_selector(Page::call)),
        CCCallFuncN::actionWithTarget(page, callfuncN_selector(Page::callNode)),
        CCCallFuncO::actionWithTarget(page, callfuncO_selector(Page::callObject), row),
        CCCallFunc0::actionWithTarget(page, callfunc0_selector(Page::callData), row),
    };
    for (CCCallFunc* kind : kinds) {
        kind->execute();      // kept by a row, executed on a tap
        row->runAction(kind); // run as an action on the row
    }
    // There are two entries per kind, first from execute and then from runAction. call stores null
    // both times; callNode stores null from execute and row from the run; the object and data
    // kinds pass row both times.
    EXPECT_EQ(page->calls, (std::vector<void*>{nullptr, nullptr, nullptr, row, row, row, row, row}));
    page->release();
}

// The frame in between lets the first run finish and leave the manager; only then is the same
// object started again, and it calls once more.
TEST_F(CallBackTest, ACallBackStartedAgainCallsAgain) {
    CCNode* node = runningNode();
    CCAction* action = CCCallFunc::actionWithTarget(receiver, callfunc_selector(Receiver::call));
    node->runAction(action);
    frame(0);
    node->runAction(action);
    EXPECT_EQ(journal(), (Journal{"call", "call"}));
}

} // namespace
} // namespace actiontest
