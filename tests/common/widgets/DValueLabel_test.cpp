// Counting number labels: the steps a count shows, its end on the target,
// counts that overlap, grouped digits and the callback.
#include "common/widgets/DValueLabel_TTF.h"

#include <string>
#include <vector>

#include "engine/actions/CCActionInstant.h"
#include "tests/common/widgets/WidgetTestKit.h"

namespace {

using widgettest::WidgetGLTest;

// Remembers every value the label shows.
class RecordingLabel : public DValueLabel_TTF {
public:
    static RecordingLabel* make() {
        auto* label = new RecordingLabel();
        if (!label->initWithString("", "Arial", 20)) {
            delete label;
            return nullptr;
        }
        label->autorelease();
        return label;
    }
    void showValue(int value) override {
        shown.push_back(value);
        DValueLabel_TTF::showValue(value);
    }
    void told() { ++calls; }
    std::vector<int> shown;
    int calls = 0;
};

class DValueLabelGLTest : public WidgetGLTest {};

TEST_F(DValueLabelGLTest, CountsInStepsAndEndsOnTheTarget) {
    const struct {
        int base;
        int delta;
        float duration;
        size_t steps;             // values shown by steps
        std::vector<int> opening; // the first values shown
    } cases[] = {
        {10, 7, 0.46f, 7, {11, 12, 13}},
        {0, 1000, 0.6f, 18, {55, 111, 166}},
        {500, -250, 0.5f, 15, {483, 466, 450}},
        {3, 1, 0.01f, 0, {}}, // shorter than one frame: the target at once
        // Past 16,777,216 every unit still shows (a float count loses them).
        {20000000, 3, 0.5f, 3, {20000001, 20000002, 20000003}},
    };
    CCScene* scene = show(nullptr);
    ASSERT_NE(scene, nullptr);
    for (const auto& c : cases) {
        RecordingLabel* label = RecordingLabel::make();
        ASSERT_NE(label, nullptr);
        scene->addChild(label);
        label->setValue(c.base);
        float duration = c.duration;
        label->shown.clear();
        // countBy first settles any running count on its base; the steps follow.
        label->countBy(c.delta, &duration, nullptr, nullptr);
        if (!label->shown.empty() && label->shown.front() == c.base)
            label->shown.erase(label->shown.begin());
        advance(c.duration + 0.2);
        const std::string target = std::to_string(c.base + c.delta);
        EXPECT_EQ(label->getString(), target) << c.delta;
        ASSERT_GE(label->shown.size(), c.steps) << c.delta;
        // Every step but the final settle, each moving towards the target.
        for (size_t i = 0; i < c.opening.size(); ++i)
            EXPECT_EQ(label->shown[i], c.opening[i]) << c.delta << " step " << i;
        for (int v : label->shown)
            EXPECT_TRUE(c.delta > 0 ? v <= c.base + c.delta && v > c.base
                                    : v >= c.base + c.delta && v < c.base)
                << c.delta << " showed " << v;
        EXPECT_EQ(label->getBaseValue(), c.base + c.delta);
        EXPECT_EQ(label->getActionByTag(DValueLabel::kDValueCountTag), nullptr);
    }
}

TEST_F(DValueLabelGLTest, ASecondCountFinishesTheFirstAndAddsOnTop) {
    RecordingLabel* label = RecordingLabel::make();
    ASSERT_NE(show(label), nullptr);
    label->setValue(20);
    float duration = 1.f;
    label->countBy(100, &duration, nullptr, nullptr);
    advance(0.3);
    label->countBy(50, &duration, nullptr, nullptr);
    EXPECT_EQ(label->getBaseValue(), 120);
    advance(1.2);
    EXPECT_STREQ(label->getString(), "170");
    // A delta of 0 only ends a running count.
    label->countBy(30, &duration, nullptr, nullptr);
    label->countBy(0, &duration, nullptr, nullptr);
    EXPECT_STREQ(label->getString(), "200");
    EXPECT_EQ(label->getActionByTag(DValueLabel::kDValueCountTag), nullptr);
}

TEST_F(DValueLabelGLTest, CallbackRunsOnceAfterTheDelayAndTheSteps) {
    RecordingLabel* label = RecordingLabel::make();
    ASSERT_NE(show(label), nullptr);
    label->setPrefix("+");
    label->setValue(0);
    float duration = 0.2f, delay = 0.5f;
    label->countBy(6, &duration, CCCallFunc::actionWithTarget(label, callfunc_selector(RecordingLabel::told)),
                   &delay);
    advance(0.4);
    EXPECT_STREQ(label->getString(), "+0");
    advance(0.5);
    EXPECT_STREQ(label->getString(), "+6");
    EXPECT_EQ(label->calls, 1);
    // stopCount without a count changes nothing; reset empties the label.
    label->stopCount();
    EXPECT_STREQ(label->getString(), "+6");
    label->reset();
    EXPECT_STREQ(label->getString(), "");
    EXPECT_EQ(label->getBaseValue(), 0);
}

TEST_F(DValueLabelGLTest, GroupedCoinCounterHasNoPrefix) {
    ASSERT_TRUE(startView());
    DValueLabel_TTF* coins = DValueLabel_TTF::create("0", "Arial", 20);
    ASSERT_NE(coins, nullptr);
    coins->setPrefix("x");
    coins->setValue(1234000);
    EXPECT_STREQ(coins->getString(), "x1234000");
    float duration = 0.f;
    coins->countByGrouped(567, &duration, nullptr, nullptr);
    EXPECT_TRUE(coins->isGrouped());
    EXPECT_STREQ(coins->getString(), "1,234,567");
    coins->setValue(-1000);
    EXPECT_STREQ(coins->getString(), "-1,000");
}

} // namespace
