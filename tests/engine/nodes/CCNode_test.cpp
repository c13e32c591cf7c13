/*
 * Checks the node tree without a scene: child order, refused links, the enter, exit and cleanup
 * walks, cached transforms and conversion between spaces. The walk tests hang nodes that record or
 * interfere under a parent entered by hand, so that adding and removing children triggers the
 * callbacks at once. Recording nodes write to the shared g_events list, which SetUp empties.
 * Content scale, action manager, scheduler and autorelease pool belong to the whole process, and
 * TearDown resets them so that no test sees the state of another.
 */
#include "engine/nodes/CCNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/CCAction.h"
#include "engine/actions/CCActionManager.h"
#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCAutoreleasePool.h"

namespace {

// Outside the fixture so that nodes can write to it from their destructors. Nodes freed by the pop
// in TearDown may still add entries, which is why the list is emptied at the start of a test and
// not at its end.
std::vector<std::string> g_events;

// A node that writes its lifecycle calls into g_events as "<name>.<call>".
class RecordingNode : public CCNode {
public:
    explicit RecordingNode(std::string name) : m_name(std::move(name)) {}
    // Marks the real end of the object, not its removal from the tree; the two differ while
    // someone still holds a reference.
    ~RecordingNode() override { g_events.push_back(m_name + ".freed"); }
    // Like the other overrides it records before calling the base, because the base walks the
    // children: a parent's entry therefore comes before those of its subtree.
    void onEnter() override {
        g_events.push_back(m_name + ".enter");
        CCNode::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_events.push_back(m_name + ".enterDone");
        CCNode::onEnterTransitionDidFinish();
    }
    void onExit() override {
        g_events.push_back(m_name + ".exit");
        CCNode::onExit();
    }
    void cleanup() override {
        g_events.push_back(m_name + ".cleanup");
        CCNode::cleanup();
    }
    // Reads the cached flag without computing a transform, since asking for the transform would
    // clear what the test wants to see.
    bool transformDirty() const { return m_bIsTransformDirty; }
    bool glMatrixDirty() const { return m_bIsTransformGLDirty; }

private:
    std::string m_name;
};

// Counts its steps; runs for a long time.
class CountingAction : public CCActionInterval {
public:
    // 100 seconds against steps of 0.1, so the action cannot finish, and be dropped by its
    // manager, while a test still reads steps.
    CountingAction() { initWithDuration(100.f); }
    void update(float t) override { ++steps; }
    int steps = 0;
};

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    void TearDown() override {
        CCDirector::sharedDirector()->setContentScaleFactor(1.f);
        CCActionManager::purgeSharedManager();
        CCScheduler::purgeSharedScheduler();
        // Releases the nodes that the tests got from CCNode::node().
        CCPoolManager::sharedPoolManager()->pop();
    }

    // A parent that counts as being on screen.
    CCNode* runningRoot() {
        // Entering by hand marks the node as running, and addChild() then enters new children
        // immediately. Tests that use it call onExit() on the root at their end to balance this.
        CCNode* root = CCNode::node();
        root->onEnter();
        return root;
    }

    // Gives the order of the child array, the one that z sorting decides. The array is
    // dereferenced unchecked, so pass a parent that has children.
    std::vector<int> childTags(CCNode* parent) {
        std::vector<int> tags;
        for (CCObject* object : *parent->getChildren())
            tags.push_back(static_cast<CCNode*>(object)->getTag());
        return tags;
    }
};

TEST_F(NodeTest, ChildrenSortByZAndKeepTheOrderOfAddingWithinEachZ) {
    CCNode* parent = CCNode::node();
    // The tags are the indices into this list: z -1 holds 1 and 4, z 0 holds 0 and 2, z 1 holds 3,
    // which gives 1, 4, 0, 2, 3.
    const int zs[] = {0, -1, 0, 1, -1};
    for (int i = 0; i < 5; ++i)
        parent->addChild(CCNode::node(), zs[i], i);
    EXPECT_EQ(childTags(parent), (std::vector<int>{1, 4, 0, 2, 3}));

    // A child with the last child's z goes last; a lower z goes after its own z's children.
    parent->addChild(CCNode::node(), 1, 5);
    parent->addChild(CCNode::node(), 0, 6);
    EXPECT_EQ(childTags(parent), (std::vector<int>{1, 4, 0, 2, 6, 3, 5}));

    // Reordering places the child as if it were added again with the new z.
    parent->reorderChild(parent->getChildByTag(1), 0);
    // Tag 1 lands behind 6, the last child that already had z 0, and not back in front of 0.
    EXPECT_EQ(childTags(parent), (std::vector<int>{4, 0, 2, 6, 1, 3, 5}));
    EXPECT_EQ(parent->getChildByTag(1)->getZOrder(), 0);
}

TEST_F(NodeTest, ChildByTagFindsTheEarlierOfTwo) {
    CCNode* parent = CCNode::node();
    CCNode* first = CCNode::node();
    CCNode* second = CCNode::node();
    // Added first but with the higher z, so "earlier" means the place in the sorted list and not
    // the order of adding.
    parent->addChild(second, 1, 7);
    parent->addChild(first, 0, 7);
    EXPECT_EQ(parent->getChildByTag(7), first);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
}

TEST_F(NodeTest, RefusesChildrenThatWouldBreakTheTree) {
    CCNode* parent = CCNode::node();
    CCNode* child = CCNode::node();
    CCNode* grandchild = CCNode::node();
    parent->addChild(child);
    child->addChild(grandchild);

    parent->addChild(nullptr);
    CCNode::node()->addChild(child); // already has a parent
    // Accepting this would close a ring from parent through child and grandchild back to parent,
    // and a walk over the subtree would never end.
    grandchild->addChild(parent);    // its own ancestor
    child->addChild(child);          // itself
    // The refused calls must leave counts and parent links as they were, not half changed.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(parent->getParent(), nullptr);
    EXPECT_EQ(child->getChildrenCount(), 1u);
}

TEST_F(NodeTest, SubtreeEntersExitsAndCleansUpInTreeOrder) {
    CCNode* root = runningRoot();
    auto* a = new RecordingNode("a");
    auto* b = new RecordingNode("b");
    auto* c = new RecordingNode("c");
    a->addChild(b);
    // Added after b but with a lower z, so c comes before b in each walk below.
    a->addChild(c, -1);
    // The parent has its own reference by now; giving up the one from new leaves the tree as the
    // only owner, so that removal really frees the nodes.
    b->release();
    c->release();
    EXPECT_TRUE(g_events.empty()) << "a tree that is not running is not entered";

    root->addChild(a);
    a->release();
    // The whole subtree is entered before the first enterDone, and adding to a running parent sets
    // off both walks.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enter", "c.enter", "b.enter", "a.enterDone",
                                                  "c.enterDone", "b.enterDone"}));
    EXPECT_TRUE(b->getIsRunning());

    g_events.clear();
    root->removeChild(a, true);
    // The tree held the last references, so entries for the freed nodes follow; their order is not
    // part of the rule and is cut off. Should fewer than six events arrive, resize() pads with
    // empty strings and the comparison still fails.
    g_events.resize(6); // then the three are freed
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.exit", "c.exit", "b.exit", "a.cleanup", "c.cleanup",
                                                  "b.cleanup"}));
    root->onExit();
}

TEST_F(NodeTest, RemovingWithoutCleanupPausesActionsAndReaddingResumesThem) {
    CCNode* root = runningRoot();
    auto* child = new RecordingNode("child");
    root->addChild(child);
    child->release();
    auto* action = new CountingAction();
    child->runAction(action);
    // From here the running action is kept alive by the child's run alone, so steps may be read
    // only until the cleanup at the end.
    action->release();
    CCActionManager* manager = CCActionManager::sharedManager();
    manager->update(0.1f);
    EXPECT_EQ(action->steps, 1);

    // The root holds the only other reference; without this one the child would be freed on
    // removal and could not be added again.
    child->retain();
    g_events.clear();
    root->removeChild(child, false);
    // No cleanup entry: the action stays with its manager and is merely paused by the exit.
    EXPECT_EQ(g_events, (std::vector<std::string>{"child.exit"}));
    manager->update(0.1f);
    EXPECT_EQ(action->steps, 1) << "paused while off the tree";

    root->addChild(child);
    child->release();
    manager->update(0.1f);
    // One more step for one more update: the time spent off the tree is not made up.
    EXPECT_EQ(action->steps, 2);
    EXPECT_EQ(child->numberOfRunningActions(), 1u);
    root->removeAllChildrenWithCleanup(true);
    root->onExit();
}

// During an enter walk a child removes its later sibling and adds a new one:
// the removed sibling is not entered, and nothing is touched after being freed.
class SiblingMeddler : public CCNode {
public:
    // Runs inside the parent's own walk over its children, so both calls change the list that is
    // being walked. Tag 1 is this node, 2 the later sibling and 3 the new one.
    void onEnter() override {
        CCNode::onEnter();
        CCNode* parent = getParent();
        parent->removeChildByTag(2, true);
        parent->addChild(CCNode::node(), 0, 3);
    }
};

TEST_F(NodeTest, CallbacksThatChangeSiblingsDuringAWalkAreSafe) {
    CCNode* parent = CCNode::node();
    auto* meddler = new SiblingMeddler();
    parent->addChild(meddler, 0, 1);
    meddler->release();
    auto* victim = new RecordingNode("victim");
    parent->addChild(victim, 0, 2);
    victim->release();

    parent->onEnter();
    // The victim gets an exit and a cleanup although it was never entered, so an onExit() override
    // must not rely on an earlier onEnter().
    EXPECT_EQ(g_events, (std::vector<std::string>{"victim.exit", "victim.cleanup", "victim.freed"}));
    EXPECT_EQ(childTags(parent), (std::vector<int>{1, 3}));
    EXPECT_TRUE(parent->getChildByTag(3)->getIsRunning());

    parent->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    parent->onExit();
}

namespace {
// Removes itself (or its partner) from its parent when it exits, as screens do
// when they tidy up.
class LeavesOnExit : public CCNode {
public:
    // Counts before removing anything, because the removals can lead back to this node. The code
    // goes on using the object after it has left its parent, so whoever runs the exit must hold a
    // reference until it returns.
    void onExit() override {
        ++exits;
        if (partner && partner->getParent())
            partner->removeFromParentAndCleanup(true);
        if (getParent())
            removeFromParentAndCleanup(true);
        CCNode::onExit();
    }
    // Not retained; the test holds both partners while either can still exit.
    CCNode* partner = nullptr;
    int exits = 0;
};
} // namespace

TEST_F(NodeTest, ExitCallbacksThatRemoveTheExitingNodesDoNotRecurse) {
    CCNode* root = runningRoot();
    auto* self = new LeavesOnExit();
    auto* a = new LeavesOnExit();
    auto* b = new LeavesOnExit();
    a->partner = b;
    b->partner = a;
    for (CCNode* n : {static_cast<CCNode*>(self), static_cast<CCNode*>(a), static_cast<CCNode*>(b)}) {
        root->addChild(n);
        // Each node ends up with two references, the root's and the test's. The loop at the end of
        // the test gives back the second.
        n->retain(); // the test looks at them after removal
        n->release();
    }
    root->removeChild(self, true);
    // Exiting a removes b, whose exit finds a as its partner and tries to remove it in turn.
    // Unless a removal already under way is recognised, the two would call each other without end;
    // one exit each shows that it is.
    root->removeChild(a, true);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(self->exits, 1);
    EXPECT_EQ(a->exits, 1);
    EXPECT_EQ(b->exits, 1);
    EXPECT_EQ(self->getParent(), nullptr);

    // No extra reference this time: the root's is the only one, so removeAllChildrenWithCleanup()
    // itself has to keep the node alive until its onExit() has returned.
    auto* again = new LeavesOnExit();
    root->addChild(again);
    again->release();
    root->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    for (LeavesOnExit* n : {self, a, b})
        n->release();
    root->onExit();
}

TEST_F(NodeTest, TransformIsCachedAndRebuiltOnlyAfterAChange) {
    auto* node = new RecordingNode("n");
    node->setContentSize(CCSize(10, 20));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // The first request builds the matrix and clears the flag; the checks below start from that
    // clean state.
    CCAffineTransform before = node->nodeToParentTransform();
    EXPECT_FALSE(node->transformDirty());

    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setContentSize(CCSize(10, 20));
    EXPECT_FALSE(node->transformDirty()) << "equal values change nothing";

    node->setSkewY(30.f);
    // The affine transform and the GL matrix have separate flags, and a setter has to mark both.
    EXPECT_TRUE(node->transformDirty());
    EXPECT_TRUE(node->glMatrixDirty());
    CCAffineTransform after = node->nodeToParentTransform();
    EXPECT_FALSE(ccAffineTransformEqualToTransform(before, after));
    // With no rotation and a scale of 1, b is the tangent of the skew alone: tan(30 degrees),
    // about 0.577. The factor turns degrees into radians.
    EXPECT_NEAR(after.b, std::tan(30.f * 0.017453292f), 1e-6f);
    node->release();
}

TEST_F(NodeTest, VertexZIsStoredInPixels) {
    CCDirector::sharedDirector()->setContentScaleFactor(2.f);
    CCNode* node = CCNode::node();
    node->setVertexZ(10.f);
    // At scale 2 a value set in points reads back unchanged, while the InPixels getters double it:
    // 3 becomes 6 and 7 becomes 14.
    EXPECT_FLOAT_EQ(node->getVertexZ(), 10.f);
    node->setPosition(CCPoint(3, 4));
    EXPECT_FLOAT_EQ(node->getPositionInPixels().x, 6.f);
    node->setContentSize(CCSize(5, 7));
    EXPECT_FLOAT_EQ(node->getContentSizeInPixels().height, 14.f);
}

struct SpaceCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    float scale; // content scale
    CCPoint position, anchor;
    // Neither scale may be 0, since such a transform has no inverse to convert back with. A
    // negative scale is fine, as -0.5 in "scaled" shows.
    float scaleX, scaleY, rotation, skewX, skewY;
    bool relativeAnchor;
};

// Inherits the TearDown of NodeTest, which puts the content scale back after the case that sets it
// to 2.
class NodeSpaceTest : public NodeTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(NodeSpaceTest, ConvertToNodeSpaceAndBackRoundTrip) {
    const SpaceCase& c = GetParam();
    CCDirector::sharedDirector()->setContentScaleFactor(c.scale);
    CCNode* parent = CCNode::node();
    parent->setContentSize(CCSize(200, 100));
    parent->setPosition(CCPoint(40, -15));
    // The parent is moved, turned and scaled as well, so the conversions have to go through the
    // whole chain and not just the node's own transform.
    parent->setRotation(-20.f);
    parent->setScale(1.5f);
    CCNode* node = CCNode::node();
    parent->addChild(node);
    node->setContentSize(CCSize(60, 30));
    node->setPosition(c.position);
    node->setAnchorPoint(c.anchor);
    node->setScaleX(c.scaleX);
    node->setScaleY(c.scaleY);
    node->setRotation(c.rotation);
    node->setSkewX(c.skewX);
    node->setSkewY(c.skewY);
    node->setIsRelativeAnchorPoint(c.relativeAnchor);

    // Two opposite corners of the 60 x 30 node and two points outside it, as the conversion does
    // not stop at the node's bounds.
    const CCPoint points[] = {CCPoint(0, 0), CCPoint(60, 30), CCPoint(-12.5f, 7.25f), CCPoint(300, -80)};
    for (const CCPoint& p : points) {
        CCPoint world = node->convertToWorldSpace(p);
        CCPoint back = node->convertToNodeSpace(world);
        EXPECT_NEAR(back.x, p.x, 1e-3f) << c.name;
        EXPECT_NEAR(back.y, p.y, 1e-3f) << c.name;
    }
    // Node space starts at the node's lower-left corner whatever the anchor.
    CCPoint corner = node->convertToNodeSpace(node->convertToWorldSpace(CCPointZero));
    EXPECT_NEAR(corner.x, 0.f, 1e-3f);
    EXPECT_NEAR(corner.y, 0.f, 1e-3f);
}

// The early cases add one property at a time, so the name of a failing one points at the part of
// the transform to look at. "everythingAtScale2" is "everything" with just the content scale
// changed.
INSTANTIATE_TEST_SUITE_P(
    Transforms, NodeSpaceTest,
    ::testing::Values(
        SpaceCase{"plain", 1, {0, 0}, {0, 0}, 1, 1, 0, 0, 0, true},
        SpaceCase{"moved", 1, {12, 34}, {0, 0}, 1, 1, 0, 0, 0, true},
        SpaceCase{"anchored", 1, {12, 34}, {0.5f, 0.5f}, 1, 1, 0, 0, 0, true},
        SpaceCase{"scaled", 1, {12, 34}, {0.25f, 1}, 2, -0.5f, 0, 0, 0, true},
        SpaceCase{"rotated", 1, {12, 34}, {0.5f, 0.5f}, 1, 1, 37, 0, 0, true},
        SpaceCase{"skewed", 1, {12, 34}, {0.5f, 0.5f}, 1, 1, 0, 20, -10, true},
        SpaceCase{"everything", 1, {-5, 8}, {0.3f, 0.7f}, 1.5f, 0.75f, -123, 15, 5, true},
        SpaceCase{"anchorThatDoesNotMove", 1, {-5, 8}, {0.3f, 0.7f}, 1.5f, 0.75f, 40, 0, 0, false},
        SpaceCase{"everythingAtScale2", 2, {-5, 8}, {0.3f, 0.7f}, 1.5f, 0.75f, -123, 15, 5, true}),
    [](const ::testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

// A round trip would also pass if both directions shared the same mistake, so absolute positions
// are checked here.
TEST_F(NodeTest, WorldSpaceFollowsPositionAnchorAndRotation) {
    CCNode* parent = CCNode::node();
    parent->setPosition(CCPoint(100, 50));
    CCNode* node = CCNode::node();
    parent->addChild(node);
    node->setContentSize(CCSize(20, 10));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setPosition(CCPoint(10, 10));
    // The anchor (centre) sits at the position; the lower-left corner is half a size away.
    CCPoint corner = node->convertToWorldSpace(CCPointZero);
    // Parent 100 plus position 10 less half the width 10 is 100; in y, 50 plus 10 less 5 is 55.
    EXPECT_NEAR(corner.x, 100 + 10 - 10, 1e-4f);
    EXPECT_NEAR(corner.y, 50 + 10 - 5, 1e-4f);
    // Positive rotation turns clockwise: the right-hand middle goes down.
    node->setRotation(90.f);
    // The point lies 10 to the right of the centre at (110, 60). A quarter turn clockwise puts it
    // 10 below, at (110, 50); turning the other way would give y 70.
    CCPoint right = node->convertToWorldSpace(CCPoint(20, 5));
    EXPECT_NEAR(right.x, 110.f, 1e-4f);
    EXPECT_NEAR(right.y, 50.f, 1e-4f);
}

} // namespace
