// Counting digit labels: never more steps than units, never past the target,
// back-to-back counts add up, a count shorter than one step lands at once;
// the combo colours; and the freeze clock's hands and band.
#include <gtest/gtest.h>

#include <set>

#include "battle/effects/CCLayer_BulletTime.h"
#include "battle/effects/DClock.h"
#include "battle/labels/DComboLabel.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "tests/support/BattleHarness.h"

namespace battletest {
namespace {

// Steps counting labels, the combo label and the freeze clock through time and compares what they
// show at chosen moments. A test adds its widget to the fixture's scene, starts an action on it
// and ticks the scheduler, through advance, through a helper that collects the texts on the way,
// or frame by frame. The order matters, because cocos2d keeps a node's actions paused until the
// node is in a running scene. The counter class is the target for a count's callback.
class CallCounter : public CCObject {
public:
    void called() { ++calls; }
    int calls = 0;
};

class LabelGLTest : public BattleGLTest {
protected:
    void SetUp() override {
        BattleGLTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before the scene is made.
        if (IsSkipped())
            return;
        scene = CCScene::node();
        drawFrame(scene);
    }
    DValueLabel_Atlas* label() {
        DValueLabel_Atlas* l = DValueLabel_Atlas::create();
        scene->addChild(l);
        return l;
    }
    // Every text the label shows while stepping for `seconds`.
    std::vector<std::string> shown(DValueLabel_Atlas* l, double seconds) {
        // The text is read after each tick and equal neighbours are merged, so the size is the
        // number of different texts in a row, with the start included if the first tick still
        // shows it.
        std::vector<std::string> texts;
        for (double t = 0; t < seconds; t += kStep) {
            CCScheduler::sharedScheduler()->tick(static_cast<float>(kStep));
            if (texts.empty() || texts.back() != l->getString())
                texts.push_back(l->getString());
        }
        return texts;
    }
    CCScene* scene = nullptr;
};

TEST_F(LabelGLTest, CountsInStepsNeverPastTheTarget) {
    const struct {
        int from, by;
        float duration;
        size_t distinct;
        const char* second;
    } cases[] = {
        // distinct: the start, every step that stays within the target, the target.
        {0, 7, 0.46f, 8, "1"},        // 7 steps of 1 (13 would be allowed)
        {0, 1000, 0.6f, 19, "55"},    // 18 steps of 55.56: 55, 111, ..., 944, the last on 1000
        {500, -250, 0.6f, 19, "486"}, // falling
        {10, 3, 1.0f, 4, "11"},
    };
    for (const auto& c : cases) {
        DValueLabel_Atlas* l = label();
        l->setValue(c.from);
        // countBy takes the duration by address, so each case passes its own copy and the table
        // stays as written.
        float duration = c.duration;
        l->countBy(c.by, &duration, nullptr, nullptr);
        // The extra 0.2 s lets the last step land inside the window even if it comes a few frames
        // late.
        const std::vector<std::string> texts = shown(l, c.duration + 0.2);
        EXPECT_EQ(texts.size(), c.distinct) << c.by;
        ASSERT_GE(texts.size(), 2u);
        // The falling case takes 18 steps of 13.89: 500 - 13.89 is 486.11, shown as 486.
        EXPECT_EQ(texts[1], c.second) << c.by;
        EXPECT_EQ(texts.back(), std::to_string(c.from + c.by));
        for (const std::string& text : texts) {
            const int v = std::stoi(text);
            EXPECT_TRUE(c.by > 0 ? v <= c.from + c.by : v >= c.from + c.by) << text;
        }
    }
}

TEST_F(LabelGLTest, BackToBackCountsAddUpAndShortOnesLandAtOnce) {
    DValueLabel_Atlas* l = label();
    l->setPrefix("+");
    float duration = 0.6f;
    l->countBy(100, &duration, nullptr, nullptr);
    advance(0.2);
    // The first count is about a third done here. Starting from the number on show, near 33, would
    // end near 83; the new count must add to the old target, 100 + 50.
    l->countBy(50, &duration, nullptr, nullptr);
    advance(0.8);
    EXPECT_STREQ(l->getString(), "+150");

    // Shorter than one step: the target at once, the callback still runs.
    auto* counter = new CallCounter();
    counter->autorelease();
    float instant = 0.01f;
    l->countBy(25, &instant, CCCallFunc::actionWithTarget(counter, callfunc_selector(CallCounter::called)),
               nullptr);
    // No time is advanced after countBy, so both the text and the callback must have come within
    // the call itself.
    EXPECT_STREQ(l->getString(), "+175");
    EXPECT_EQ(counter->calls, 1);
    l->countBy(0, &duration, nullptr, nullptr);
    EXPECT_STREQ(l->getString(), "+175");
    // Resetting clears the prefix from the display too: the text is empty, not "+".
    l->reset();
    EXPECT_STREQ(l->getString(), "");
}

TEST_F(LabelGLTest, TheComboLabelCyclesItsColours) {
    DComboLabel* combo = DComboLabel::create("3");
    scene->addChild(combo);
    const ccColor3B cycle[] = {{166, 166, 166}, {0, 255, 0}, {255, 0, 0},
                               {255, 255, 0},   {0, 0, 255}, {255, 255, 255}};
    // The next colour follows from the present one, so a new label stands at white, the last
    // entry, and the first call turns it grey.
    for (const ccColor3B& next : cycle) {
        combo->nextColour();
        EXPECT_TRUE(ccc3BEqual(combo->getColor(), next));
    }
    combo->setColor(ccc3(1, 2, 3));
    combo->nextColour();
    EXPECT_TRUE(ccc3BEqual(combo->getColor(), ccc3(1, 2, 3))) << "outside the cycle: unchanged";
}

TEST_F(LabelGLTest, TheComboColourCycleStepsAsARepeatOfCallAndWait) {
    // The cycle is one action; it must change colour on the very frames a
    // repeat of (call nextColour, wait 0.05 s) would, whatever the frame times.
    const struct {
        const char* name;
        // The uneven list has empty frames, pairs that add up to one wait (0.02 + 0.03, 0.0499 +
        // 0.0001) and a frame of 0.2 s that spans four waits.
        std::vector<float> frames;
    } cases[] = {
        {"steady 60 fps", std::vector<float>(40, 1.f / 60)},
        {"steady 30 fps", std::vector<float>(20, 1.f / 30)},
        {"uneven frames",
         {0.f, 0.02f, 0.03f, 0.001f, 0.049f, 0.2f, 0.05f, 0.f, 0.0499f, 0.0001f, 0.07f, 0.01f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DComboLabel* cycled = DComboLabel::create("1");
        DComboLabel* repeated = DComboLabel::create("1");
        ASSERT_TRUE(cycled && repeated);
        scene->addChild(cycled);
        scene->addChild(repeated);
        cycled->startColourCycle();
        repeated->runAction(CCRepeatForever::actionWithAction(CCSequence::actionOneTwo(
            CCCallFunc::actionWithTarget(repeated, callfunc_selector(DComboLabel::nextColour)),
            CCDelayTime::actionWithDuration(0.05f))));
        // Two labels that never changed would also agree on every frame, so the changes are
        // counted as well, at most one per frame.
        int changes = 0;
        ccColor3B last = cycled->getColor();
        for (float dt : c.frames) {
            // Ticks the scheduler directly so that both labels get exactly the frame lengths of
            // the table.
            CCScheduler::sharedScheduler()->tick(dt);
            ASSERT_TRUE(ccc3BEqual(cycled->getColor(), repeated->getColor()));
            changes += ccc3BEqual(cycled->getColor(), last) ? 0 : 1;
            last = cycled->getColor();
        }
        EXPECT_GE(changes, 5) << "the colours went round";
        cycled->removeFromParentAndCleanup(true);
        repeated->removeFromParentAndCleanup(true);
    }
}

TEST_F(LabelGLTest, TheFreezeClockTurnsItsHandsAndTheBandFollows) {
    CCNode* layer = CCNode::node();
    scene->addChild(layer);
    DClock* clock = DClock::create(5.f, layer);
    ASSERT_TRUE(clock);
    CCLayer_BulletTime* band = clock->getBand();
    ASSERT_TRUE(band);
    // Clock and band leave their parents during the test. The extra references keep both readable
    // afterwards and are given back at the end.
    clock->retain();
    band->retain();
    clock->start();
    advance(0.5);
    EXPECT_EQ(band->getOpacity(), 100) << "inverted and dimmed from 0.4 s";
    EXPECT_EQ(clock->getFace()->getOpacity(), 255);
    advance(2.0);
    // At 2.5 s the fast hand has made two and a half turns and the slow one half of its single
    // turn in 5 s. The 12 degrees allowed are 1/30 s of the fast hand's way.
    EXPECT_NEAR(clock->getFastHand()->getRotation(), 2.5f * 360.f, 12.f) << "a turn a second";
    EXPECT_NEAR(clock->getSlowHand()->getRotation(), 180.f, 3.f);
    advance(2.65); // 5.15
    // Five full turns, with almost no tolerance: the hands stop at 5 s, so frame times no longer
    // matter.
    EXPECT_NEAR(clock->getFastHand()->getRotation(), 1800.f, 0.01f);
    EXPECT_EQ(band->getOpacity(), 100);
    EXPECT_TRUE(clock->getParent());
    advance(0.25); // 5.4
    EXPECT_FALSE(clock->getParent()) << "faded out from 5.0 s and gone at 5.3 s";
    EXPECT_TRUE(band->getParent());
    advance(0.3); // 5.7
    EXPECT_FALSE(band->getParent()) << "gone at 5.6 s";
    clock->release();
    band->release();
}

} // namespace
} // namespace battletest
