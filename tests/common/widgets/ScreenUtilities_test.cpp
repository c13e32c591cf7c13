// Screen utilities: grouped numbers, formatting into engine strings, delayed
// calls on the scheduler, frame animations from sheets and the shrinking label.
#include "common/widgets/ScreenUtilities.h"

#include <climits>
#include <string>

#include "common/widgets/HLLabelTTF.h"
#include "engine/actions/CCAnimate.h"
#include "engine/sprites/CCAnimation.h"
#include "engine/support/CCString.h"
#include "tests/common/widgets/WidgetTestKit.h"
#include "tests/engine/sprites/SpriteSheetFiles.h"

namespace {

using widgettest::WidgetGLTest;

TEST(ScreenUtilitiesTest, GroupsDigitsByThreeFromTheRight) {
    // LLONG_MIN has no positive counterpart in long long, so a formatter that negates the value
    // before splitting off digits would overflow. The pair 999 and 1000 stands on both sides of
    // the first comma, and -1234 shows that the sign does not count as a digit.
    const struct {
        long long value;
        const char* text;
    } cases[] = {{0, "0"},
                 {100, "100"},
                 {999, "999"},
                 {1000, "1,000"},
                 {1234567, "1,234,567"},
                 {-1234, "-1,234"},
                 {LLONG_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatGroupedNumber(c.value), c.text) << c.value;
}

TEST(ScreenUtilitiesTest, FormattedTextLongerThanTheBufferIsCut) {
    // With the two brackets the whole text would need kFormatBufferSize + 502 characters.
    const std::string huge(kFormatBufferSize + 500, 'x');
    CCString* text = ccStringWithFormat("<%s>", huge.c_str());
    // One byte of the buffer goes to the terminating zero, so kFormatBufferSize - 1 characters are
    // left and the closing bracket is among those cut.
    EXPECT_EQ(text->str().size(), size_t(kFormatBufferSize - 1));
    EXPECT_EQ(text->str().front(), '<');
    EXPECT_STREQ(cStringWithFormat("%d-%s", 42, "ok"), "42-ok");
}

// A node rather than a plain object, because the delayed call runs as an action on it. The method
// takes no argument, as callfunc_selector requires.
class Counter : public CCNode {
public:
    void hit() { ++hits; }
    int hits = 0;
};

class ScreenUtilitiesGLTest : public WidgetGLTest {};

TEST_F(ScreenUtilitiesGLTest, DelayedCallWaitsForTheSchedulerEvenWithNoDelay) {
    auto* now = new Counter();
    now->autorelease();
    auto* later = new Counter();
    later->autorelease();
    CCNode* both = CCNode::node();
    both->addChild(now);
    both->addChild(later);
    show(both);
    runCallAfterDelay(now, 0, callfunc_selector(Counter::hit));
    runCallAfterDelay(later, 0.5f, callfunc_selector(Counter::hit));
    EXPECT_EQ(now->hits, 0) << "never called synchronously";
    // The engine starts an action's clock on its first tick; the call comes
    // with the tick after, before any real delay could have passed.
    advance(1.0 / 30);
    advance(1.0 / 30);
    EXPECT_EQ(now->hits, 1);
    // The clock has now moved 2/30 + 0.4, about 0.467 s, which is short of the 0.5 s delay however
    // the first tick is counted.
    advance(0.4);
    EXPECT_EQ(later->hits, 0);
    // Even when the first tick only starts the clock, 1/30 + 0.4 + 0.1 is about 0.533 s, so the
    // call is due.
    advance(0.1);
    EXPECT_EQ(later->hits, 1);
    EXPECT_EQ(now->hits, 1);
}

TEST_F(ScreenUtilitiesGLTest, DelayedCallIsLostWhenTheNodeStopsItsActions) {
    auto* node = new Counter();
    node->autorelease();
    show(node);
    runCallAfterDelay(node, 0.1f, callfunc_selector(Counter::hit));
    // The pending call is itself one of the node's actions, so stopping them all drops it before
    // its 0.1 s are over.
    node->stopAllActions();
    advance(0.5);
    EXPECT_EQ(node->hits, 0);
}

TEST_F(ScreenUtilitiesGLTest, FrameAnimationsSkipMissingFrames) {
    ASSERT_TRUE(startView());
    using namespace sheetfiles;
    // Builds the sheet entry of an unrotated 16 x 16 frame whose left edge is at x in the picture.
    auto frame = [](int x) {
        return dict({{"frame", str("{{" + std::to_string(x) + ",0},{16,16}}")},
                     {"offset", str("{0,0}")},
                     {"rotated", boolean(false)},
                     {"sourceSize", str("{16,16}")}});
    };
    // The picture has room for four cells, at x 0, 16, 32 and 48. The sheet names no walk2.png for
    // the cell at 32, which makes the gap for the first case.
    Picture(64, 16, {200, 100, 0, 255}).writePNG(folders.bundle("walk.png"));
    testfiles::writeFile(
        folders.bundle("walk.plist"),
        sheet({{"walk0.png", frame(0)}, {"walk1.png", frame(16)}, {"walk3.png", frame(48)}}, 2));
    // The order of the rows matters: the third finds its frames only because the first has already
    // loaded walk.plist. Durations follow the count asked for and not the frames found: 4 x 0.1 =
    // 0.4 s with three frames, 2 x 0.1 = 0.2 s with none.
    const struct {
        const char* name;
        const char* sheet;
        const char* prefix;
        int count;
        unsigned frames;
        float duration; // 0: the engine's shortest
    } cases[] = {{"frame 2 missing", "walk.plist", "walk", 4, 3, 0.4f},
                 {"count 0", "walk.plist", "walk", 0, 0, 0.f},
                 {"frames cached from another sheet", "nowhere.plist", "walk", 2, 2, 0.2f},
                 {"no sheet", "nowhere.plist", "run", 2, 0, 0.2f}};
    for (const auto& c : cases) {
        CCAnimate* animate = createFrameAnimation(c.sheet, c.prefix, 0, c.count, 0.1f, false);
        // An animation without a single frame is still an object, not null.
        ASSERT_NE(animate, nullptr) << c.name;
        EXPECT_EQ(animate->getAnimation()->getFrames()->count(), c.frames) << c.name;
        EXPECT_NEAR(animate->getDuration(), c.duration, 1e-6) << c.name;
    }
}

TEST_F(ScreenUtilitiesGLTest, LabelBoxShrinksToItsTextButKeepsANarrowerWidth) {
    ASSERT_TRUE(startView());
    HLLabelTTF* wide = HLLabelTTF::labelWithString("OK", CCSize(300, 200), 1, "Helvetica", 20);
    ASSERT_NE(wide, nullptr);
    EXPECT_LT(wide->getContentSize().width, 60);
    EXPECT_LT(wide->getContentSize().height, 40);
    // The text needs more than 80, so the width stays as given and the height grows with the
    // wrapped lines.
    HLLabelTTF* narrow = HLLabelTTF::labelWithString("a text much wider than its box wraps", CCSize(80, 200),
                                                     0, "Helvetica", 20);
    ASSERT_NE(narrow, nullptr);
    EXPECT_FLOAT_EQ(narrow->getContentSize().width, 80);
    EXPECT_GT(narrow->getContentSize().height, 40) << "wrapped onto more lines";
}

TEST_F(ScreenUtilitiesGLTest, LabelsTakeDesignSizesAndPixelPositions) {
    ASSERT_TRUE(start(320, 480, 2.f));
    CCLabelTTF* label =
        createLabel("Hi", "Helvetica", 24, CCPoint(0, 1), CCPoint(100, 60), ccColor3B{1, 2, 3});
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getFontSize(), 24.f) << "12 points kept as 24 pixels";
    // The position is given in pixels: 100 at content scale 2 is 50 points.
    EXPECT_FLOAT_EQ(label->getPosition().x, 50.f);
    EXPECT_EQ(label->getColor().b, 3);
    // A 320 x 480 view does not count as a pad, so halveOnPad below hands its 30 back unchanged.
    EXPECT_FALSE(isPad());
    EXPECT_FLOAT_EQ(halveOnPad(30, 40).x, 30.f);
}

} // namespace
