/*
 * Steps the fade and tint actions frame by frame and compares the opacity and colour they leave on
 * a node with exact byte values. The table cases go through runStepCase, with painted supplying
 * the starting look where the default white, opaque node will not do. Two further tests concern
 * the target instead of the numbers: a node without a colour interface must be left alone while
 * the actions still take their time, and a class with its bases in another order must have its own
 * colour part found.
 */
#include "engine/actions/CCActionColor.h"

#include "engine/actions/CCActionEase.h"
#include "tests/engine/actions/ActionTestKit.h"

namespace actiontest {
namespace {

class ColorTable : public ActionTest, public ::testing::WithParamInterface<StepCase> {};

// Each row reads opacity, red, green, blue, converted to float so that bytes fit the value lists
// of the shared step cases. In the tint row blue goes from 100 to 255: at a quarter it is 100 +
// 155 x 0.25 = 138.75, which shows as 138, and at half 177.5 shows as 177.
TEST_P(ColorTable, OpacityAndColourFollowTheProgress) {
    runStepCase(GetParam(), [](ColorNode* node) {
        ccColor3B color = node->getColor();
        return std::vector<float>{float(node->getOpacity()), float(color.r), float(color.g), float(color.b)};
    });
}

// Returns a setup step to be run on the node before the action starts. Colour and opacity are
// captured by value, because the closure is called long after this function has returned and its
// parameters are gone.
std::function<void(ColorNode*)> painted(ccColor3B color, unsigned char opacity) {
    return [color, opacity](ColorNode* node) {
        node->setColor(color);
        node->setOpacity(opacity);
    };
}

// Five frames for a one-second action: the first is the starting step at progress 0, whatever its
// length, and the other four give 0.25, 0.5, 0.75 and 1. Hence five expected rows and an end after
// the fifth frame.
const std::vector<float> kQuarters = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f};

// Byte values are truncated: 255 x 0.25 = 63.75 shows as 63.
INSTANTIATE_TEST_SUITE_P(
    Family, ColorTable,
    ::testing::Values(StepCase{"fadeInFromNothing",
                               [] { return CCFadeIn::actionWithDuration(1); },
                               painted(ccWHITE, 0),
                               kQuarters,
                               {{0, 255, 255, 255},
                                {63, 255, 255, 255},
                                {127, 255, 255, 255},
                                {191, 255, 255, 255},
                                {255, 255, 255, 255}},
                               5},
                      StepCase{"fadeOutToNothing",
                               [] { return CCFadeOut::actionWithDuration(1); },
                               nullptr,
                               kQuarters,
                               {{255, 255, 255, 255},
                                {191, 255, 255, 255},
                                {127, 255, 255, 255},
                                {63, 255, 255, 255},
                                {0, 255, 255, 255}},
                               5},
                      StepCase{"fadeToDownFromWhereItIs",
                               [] { return CCFadeTo::actionWithDuration(1, 55); },
                               nullptr,
                               kQuarters,
                               {{255, 255, 255, 255},
                                {205, 255, 255, 255},
                                {155, 255, 255, 255},
                                {105, 255, 255, 255},
                                {55, 255, 255, 255}},
                               5},
                      StepCase{"fadeToUp",
                               [] { return CCFadeTo::actionWithDuration(1, 200); },
                               painted(ccWHITE, 0),
                               kQuarters,
                               {{0, 255, 255, 255},
                                {50, 255, 255, 255},
                                {100, 255, 255, 255},
                                {150, 255, 255, 255},
                                {200, 255, 255, 255}},
                               5},
                      StepCase{"tintToMovesEachChannel",
                               [] { return CCTintTo::actionWithDuration(1, 0, 128, 255); },
                               painted(ccc3(255, 0, 100), 255),
                               kQuarters,
                               {{255, 255, 0, 100},
                                {255, 191, 32, 138},
                                {255, 127, 64, 177},
                                {255, 63, 96, 216},
                                {255, 0, 128, 255}},
                               5},
                      // An overshooting ease wraps the byte: 255 x 1.0876975 = 277 keeps its low 8 bits, 21.
                      StepCase{
                          "anOvershootWrapsTheByte",
                          [] { return CCEaseBackOut::actionWithAction(CCFadeIn::actionWithDuration(1)); },
                          painted(ccWHITE, 0),
                          {0.5f, 0.5f, 0.5f},
                          {{0, 255, 255, 255}, {21, 255, 255, 255}, {255, 255, 255, 255}},
                          3}),
    caseName);

// The actions find nothing to colour on a plain node, yet their timing must not change, or a
// sequence built around such a fade would run early.
TEST_F(ActionTest, ColourActionsLeaveANodeWithoutColourAloneAndStillTakeTheirTime) {
    CCNode* plain = runningNode();
    CCAction* fade = plain->runAction(CCFadeTo::actionWithDuration(1, 0));
    // The manager lets go of a finished action, so this reference keeps the fade alive for the
    // isDone check after its last frame. It is given back at the end of the test.
    fade->retain();
    plain->runAction(CCTintTo::actionWithDuration(1, 0, 0, 0));
    plain->runAction(CCFadeIn::actionWithDuration(1));
    // Uses up the starting step, so that the two half seconds that follow count in full and add up
    // to exactly one second.
    frame(0);
    frame(0.5f);
    EXPECT_FALSE(fade->isDone());
    EXPECT_EQ(plain->numberOfRunningActions(), 3u);
    frame(0.5f);
    EXPECT_TRUE(fade->isDone());
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
    fade->release();
}

// The colour part first: it lies elsewhere in the object than in ColorNode.
class ColourFirstNode : public CCRGBAProtocol, public CCNode {
public:
    void setColor(const ccColor3B& color) override { m_color = color; }
    const ccColor3B& getColor() override { return m_color; }
    unsigned char getOpacity() override { return m_opacity; }
    void setOpacity(unsigned char opacity) override { m_opacity = opacity; }
    void setIsOpacityModifyRGB(bool) override {}
    bool getIsOpacityModifyRGB() override { return false; }
    // Starts white and opaque. In round 0 the fade goes to opacity 0, so a fade that missed this
    // member would leave 255 and be noticed.
    ccColor3B m_color = ccWHITE;
    unsigned char m_opacity = 255;
};

TEST_F(ActionTest, FadesReachTheColourPartOfEveryKindOfTargetAgainAndAgain) {
    // Kinds mixed and repeated: every fade after the first of a kind finds its
    // target's colour part the way the first one did.
    for (int round = 0; round < 3; ++round) {
        ColorNode* second = ColorNode::make(ccWHITE, 255);
        auto* first = new ColourFirstNode();
        first->autorelease();
        CCNode* plain = CCNode::node();
        // The colourless node stands between the two coloured classes, so within one frame the
        // lookup meets a different class each time. A position of the colour part found for one
        // class would point at the wrong bytes in the other.
        CCNode* nodes[] = {first, plain, second};
        for (CCNode* node : nodes) {
            running(node);
            // The target opacity is 0, 10 and 20 in the three rounds, which fits the byte. The
            // plain node gets the same fade but has no opacity to compare, so for it the test
            // checks that the action has ended.
            node->runAction(CCFadeTo::actionWithDuration(1, static_cast<uint8_t>(10 * round)));
        }
        // The frame of no time takes the starting step, and the full second after it carries the
        // fades straight to their targets.
        frame(0);
        frame(1);
        EXPECT_EQ(first->getOpacity(), 10 * round) << round;
        EXPECT_EQ(second->getOpacity(), 10 * round) << round;
        EXPECT_EQ(plain->numberOfRunningActions(), 0u) << round;
    }
}

} // namespace
} // namespace actiontest
