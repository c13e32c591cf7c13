// Badges, the scroll indicator, mirrored panels, the marquee and the firework.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/widgets/Indicator.h"
#include "common/widgets/LeftBorder.h"
#include "common/widgets/MirrorSprite.h"
#include "common/widgets/ParticleFirework.h"
#include "common/widgets/QMSprite.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "common/widgets/ZTMarquee.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/textures/CCTexture2D.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/common/widgets/WidgetTestKit.h"
#include "tests/support/LogCapture.h"

namespace {

using widgettest::WidgetGLTest;

// These tests build one widget at a time and check its geometry, visibility and timing, or compare
// a drawn frame with a stored picture. Each one opens a GL view first, because the widgets need
// textures; startView serves the checks on numbers, while start fixes the size, scale and
// background of a picture. Widgets that move or fade are put in a running scene and driven with
// advance, so their state depends on the time stepped. The picture tests also fix whatever else
// could vary, such as the random seed.
class BadgesGLTest : public WidgetGLTest {};

// A badge is as wide as its label plus 35, but not narrower than its picture. Its number decides
// whether it shows: text that is not a number hides it just as 0 does, while a negative number
// stays visible.
TEST_F(BadgesGLTest, BadgeShowsNonZeroNumbersAndWidensWithThem) {
    ASSERT_TRUE(startView());
    QMSprite* badge = QMSprite::create();
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->getIsVisible());
    const struct {
        const char* text;
        bool visible;
        bool wider; // than a badge of one digit
    } cases[] = {{"0", false, false},
                 {"7", true, false},
                 {"12345", true, true},
                 {"new", false, false},
                 {"-3", true, false}};
    // The picture's width is read from the texture, which stays the same while the badge itself
    // widens.
    const float picture = badge->getTexture()->getContentSizeInPixels().width;
    for (const auto& c : cases) {
        badge->setText(c.text);
        EXPECT_EQ(badge->getIsVisible(), c.visible) << c.text;
        const float labelWidth = badge->getLabel()->getContentSizeInPixels().width;
        const float width = badge->getContentSizeInPixels().width;
        EXPECT_FLOAT_EQ(width, std::max(labelWidth + 35, picture)) << c.text;
        if (c.wider) {
            EXPECT_GT(width, 100) << c.text;
        }
        EXPECT_FLOAT_EQ(badge->getLabel()->getPositionInPixels().x, width / 2 - 3) << c.text;
        // The ends keep their width: the stretch sits between half the
        // picture's width from either end.
        EXPECT_FLOAT_EQ(badge->getStrip().vertices[2].x, picture / 2) << c.text;
        EXPECT_FLOAT_EQ(badge->getStrip().vertices[4].x, width - picture / 2) << c.text;
    }
    badge->setNumber(7);
    badge->addNumber(0);
    EXPECT_EQ(badge->getText(), "7");
    // Adding -7 to 7 brings the number to 0, which has to hide the badge again. Adding 0
    // beforehand must leave the text unchanged.
    badge->addNumber(-7);
    EXPECT_EQ(badge->getNumber(), 0);
    EXPECT_FALSE(badge->getIsVisible());
}

TEST_F(BadgesGLTest, IndicatorClampsItsKnobAndHidesWhenContentFits) {
    ASSERT_TRUE(startView());
    Indicator* indicator = Indicator::create();
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->getIsVisible()) << "a new indicator's knob fills its bar";
    indicator->setBarLength(400);
    indicator->setKnobLength(100);
    EXPECT_TRUE(indicator->getIsVisible());
    // The knob's position is its centre, measured from the bottom of the bar. With a bar of 400
    // and a knob of 100 it travels 300, so y = 350 - ratio * 300: 0 gives 350, 0.5 gives 200 and 1
    // gives 50. Ratios outside 0 to 1 are clamped, so 1.5 ends at 50 and -2 at 350.
    const struct {
        float ratio;
        float knobY;
    } cases[] = {{0, 350}, {1, 50}, {0.5f, 200}, {1.5f, 50}, {-2, 350}};
    for (const auto& c : cases) {
        indicator->setRatio(c.ratio);
        EXPECT_FLOAT_EQ(indicator->getKnob()->getPositionInPixels().y, c.knobY) << c.ratio;
    }
    // A knob as long as the bar means there is nothing to scroll. Equal length already hides the
    // indicator, and a longer knob must not bring it back.
    indicator->setKnobLength(400);
    EXPECT_FALSE(indicator->getIsVisible());
    indicator->setKnobLength(500);
    EXPECT_FALSE(indicator->getIsVisible());
}

TEST_F(BadgesGLTest, IndicatorFadesAfterItsLastChangeAndTicksWhileMoving) {
    ASSERT_TRUE(startView());
    Indicator* indicator = Indicator::create();
    show(indicator);
    indicator->setBarLength(400);
    indicator->setKnobLength(100);
    // Sounds from setting the indicator up are dropped, so only those made while it moves are
    // counted.
    sound.effects.clear();
    for (int i = 1; i <= 10; ++i) {
        indicator->setRatio(i / 10.f);
        // Half a second is shorter than the 0.8 s wait, so each change must restart the wait. If
        // it ran from the first change, the indicator would fade during the loop.
        advance(0.5);
        EXPECT_EQ(indicator->getOpacity(), 255) << i;
    }
    EXPECT_GE(sound.effects.size(), 3u);
    for (const std::string& effect : sound.effects)
        EXPECT_EQ(effect, "13.mp3");
    // The last pass of the loop already let 0.5 s go by. This brings the time since the last
    // change to 0.75 s, just short of the fade, and the next step brings it to 1.05 s, when bar
    // and knob are both gone.
    advance(0.25);
    EXPECT_EQ(indicator->getOpacity(), 255) << "it fades 0.8 s after the last change";
    advance(0.3);
    EXPECT_EQ(indicator->getOpacity(), 0);
    EXPECT_EQ(indicator->getKnob()->getOpacity(), 0);
}

TEST_F(BadgesGLTest, MirroredPanelOverlapsItsHalves) {
    ASSERT_TRUE(startView());
    EXPECT_EQ(MirrorSprite::create(nullptr), nullptr);
    CCSpriteFrame* frame = getSpriteFrameWithPlist("ParticleFirework.png", "DragonItems.plist");
    MirrorSprite* mirror = MirrorSprite::create(frame);
    ASSERT_NE(mirror, nullptr);
    EXPECT_FLOAT_EQ(mirror->getContentSizeInPixels().width, 32);
    // The halves are told apart by child order, with the flipped left one first. Their positions
    // lie one pixel either side of the middle, 32 / 2 = 16: the left at 17 and the right at 15,
    // crossed over so that no seam shows between them.
    auto* left = static_cast<CCSprite*>(mirror->getChildren()->objectAtIndex(0));
    auto* right = static_cast<CCSprite*>(mirror->getChildren()->objectAtIndex(1));
    EXPECT_TRUE(left->isFlipX());
    EXPECT_FLOAT_EQ(left->getPositionInPixels().x, 17);
    EXPECT_FLOAT_EQ(right->getPositionInPixels().x, 15);
}

TEST_F(BadgesGLTest, MarqueeJoinsItsTextsAndPassesForEver) {
    ASSERT_TRUE(startView());
    ZTMarquee* marquee = ZTMarquee::create(getResourcePath("pubic_input_systembox.png").c_str());
    ASSERT_NE(marquee, nullptr);
    show(marquee);
    CCLabelTTF* label = marquee->getLabel();
    // An empty list must also leave no action running, otherwise an empty label would go on
    // passing.
    marquee->setTexts({});
    EXPECT_STREQ(label->getString(), "");
    EXPECT_EQ(label->numberOfRunningActions(), 0u);

    const float barWidth = marquee->getContentSize().width;
    marquee->setTexts({"one", "two"});
    // Eight spaces separate two texts, and a single space closes the line.
    EXPECT_STREQ(label->getString(), "one        two ");
    EXPECT_FLOAT_EQ(label->getPosition().x, barWidth) << "starts at the right edge";
    // The line slides in from the right edge within 0.3 s and stops with its start at 0.
    advance(0.3 + 1.0 / 30); // an action's first frame starts its clock
    EXPECT_NEAR(label->getPosition().x, 0, 0.01);
    advance(1.0);
    EXPECT_NEAR(label->getPosition().x, 0, 0.01) << "rests a second";
    const float width = label->getContentSize().width;
    // The line leaves at one bar width in 25 s, so the time depends on its length: a line as wide
    // as the bar takes 25 s and one half as wide takes 12.5 s. Halfway through that time it has
    // moved by half its own width.
    const float out = 25.f / barWidth * width;
    advance(out / 2);
    EXPECT_NEAR(label->getPosition().x, -width / 2, 1);
    advance(out / 2 + 2.0 / 30);
    EXPECT_GT(label->getPosition().x, barWidth / 2) << "the next pass starts from the right again";
    // One action repeats the whole pass. A second one would mean that passes pile up and pull the
    // label about together.
    EXPECT_EQ(label->numberOfRunningActions(), 1u);
}

// A line longer than one label's texture may be: the label carries the rest
// in labels of its own, in a row after it, in its colour. Texts past the
// marquee's bounds: the first twelve are shown, with one warning, sharing
// 1,440 characters so that each shows; every text given is kept.
TEST_F(BadgesGLTest, MarqueeCarriesALongLineInARowOfLabelsUpToItsBounds) {
    ASSERT_TRUE(startView());
    ZTMarquee* marquee = ZTMarquee::create(getResourcePath("pubic_input_systembox.png").c_str());
    ASSERT_NE(marquee, nullptr);
    show(marquee);
    CCLabelTTF* label = marquee->getLabel();
    // The colour is set before the texts, so the labels made afterwards for the rest of the line
    // have to take it over from the first.
    label->setColor(ccc3(39, 48, 110));
    std::vector<std::string> texts(400, std::string(200, 'w'));
    texts[0] = "first";
    LogCapture log;
    marquee->setTexts(texts);
    EXPECT_EQ(marquee->getTexts().size(), 400u);
    EXPECT_EQ(log.count(CCLogLevel::Warning, "marquee"), 1u);

    // The first label holds the start of the line and its children the rest, in order. Joining
    // their strings must therefore give back the line without gaps or repeats.
    std::vector<CCLabelTTF*> pieces = {label};
    ASSERT_NE(label->getChildren(), nullptr) << "twelve texts take more than one label";
    for (CCObject* child : *label->getChildren())
        pieces.push_back(static_cast<CCLabelTTF*>(child));
    std::string line;
    // Children are placed from the first label's left edge, so x grows by each piece's width in
    // turn. The final sum is the width the marquee must report for the whole line.
    float x = 0;
    for (CCLabelTTF* piece : pieces) {
        line += piece->getString();
        EXPECT_EQ(piece->getColor().r, 39);
        EXPECT_EQ(piece->getColor().b, 110);
        if (piece != label) {
            EXPECT_FLOAT_EQ(piece->getPosition().x, x) << "right after the one before it";
        }
        x += piece->getContentSize().width;
    }
    EXPECT_FLOAT_EQ(marquee->getLineWidth(), x);
    // The short first text whole, the eleven long ones 1,435 / 11 each.
    std::string shown = "first";
    // "first" uses 5 of the 1,440 characters, and 1,435 / 11 leaves 130 for each long text: 129
    // letters and the ellipsis, which counts as one. The separating spaces are not taken from the
    // share.
    for (int i = 1; i < 12; ++i)
        shown += "        " + std::string(129, 'w') + "…";
    EXPECT_EQ(line, shown + " ");

    // One long text alone keeps the whole share.
    marquee->setTexts({std::string(2000, 'w')});
    line = label->getString();
    for (CCObject* child : *label->getChildren())
        line += static_cast<CCLabelTTF*>(child)->getString();
    EXPECT_EQ(line, std::string(1439, 'w') + "… ");

    // A short line is one label again.
    marquee->setTexts({"one"});
    EXPECT_STREQ(label->getString(), "one ");
    EXPECT_EQ(label->getChildrenCount(), 0u);
    EXPECT_FLOAT_EQ(marquee->getLineWidth(), label->getContentSize().width);
}

TEST_F(BadgesGLTest, MarqueeMidPassGolden) {
    ASSERT_TRUE(start(270, 56, 2.f, 0x101010FF));
    ZTMarquee* marquee = ZTMarquee::create(getResourcePath("pubic_input_systembox.png").c_str());
    ASSERT_NE(marquee, nullptr);
    marquee->setPosition(CCPoint(10, 12));
    CCScene* scene = CCScene::node();
    scene->addChild(marquee);
    // The scene is drawn once before the texts are set, so that it is running when their action
    // starts.
    drawFrame(scene);
    marquee->setTexts({"Tip: drag gems to match three", "Friends help in battle"});
    // This covers 0.3 s of sliding in, 1 s of rest and then 1 s of moving out, by which time the
    // line has shifted by 1/25 of the bar's width.
    advance(1.3 + 1.0);
    EXPECT_TRUE(golden::matches(drawFrame(), "widgets/marquee_mid_pass"));
}

TEST_F(BadgesGLTest, FireworkEmitsEveryParticleAtOnce) {
    ASSERT_TRUE(start(160, 160, 1.f, 0x000000FF));
    // The seed is set before the firework is made, so that its random values are the same in each
    // run and the picture can be compared.
    srand(7);
    ParticleFirework* firework = ParticleFirework::create(50);
    ASSERT_NE(firework, nullptr);
    firework->setPosition(CCPoint(80, 90));
    CCScene* scene = CCScene::node();
    scene->addChild(firework);
    drawFrame(scene);
    drawFrame(); // the system's first update has no time step yet
    // Every particle left in that one frame; those drawn a negative life (life
    // 0, variance 0.9) were gone at once.
    EXPECT_GT(firework->getParticleCount(), 10u);
    EXPECT_LE(firework->getParticleCount(), 50u);
    // Having released its particles at once, the system stops emitting, although those still alive
    // go on being drawn.
    EXPECT_FALSE(firework->getIsActive());
    advance(0.1);
    EXPECT_TRUE(golden::matches(drawFrame(), "widgets/firework_seed7"));
}

TEST_F(BadgesGLTest, MissingArtGivesNullOrAnEmptyPicture) {
    ASSERT_TRUE(startView());
    // The files go before the first widget is made, since a picture already loaded could still be
    // served from the texture cache.
    std::filesystem::remove(folders.bundle("public_frame1.png"));
    std::filesystem::remove(folders.bundle("DragonItems.plist"));
    std::filesystem::remove(folders.bundle("public_pop_icon.png"));
    EXPECT_EQ(LeftBorder::create(), nullptr);
    EXPECT_EQ(ParticleFirework::create(10), nullptr);
    EXPECT_EQ(ZTMarquee::create(getResourcePath("nowhere.png").c_str()), nullptr);
    QMSprite* badge = QMSprite::create();
    ASSERT_NE(badge, nullptr) << "a badge without its picture still counts";
    badge->setNumber(3);
    EXPECT_TRUE(badge->getIsVisible());
}

TEST_F(BadgesGLTest, BadgesAndIndicatorGolden) {
    ASSERT_TRUE(start(300, 140, 2.f, 0x2A2A40FF));
    CCScene* scene = CCScene::node();
    const struct {
        int number;
        float x, y;
    } badges[] = {{7, 20, 100}, {128, 100, 100}, {123456, 20, 40}};
    // One, three and six digits cover the plain and the stretched badge. The anchor is at the left
    // edge, so a wider badge grows to the right from its x.
    for (const auto& b : badges) {
        QMSprite* badge = QMSprite::create();
        badge->setNumber(b.number);
        badge->setAnchorPoint(CCPoint(0, 0.5f));
        badge->setPosition(CCPoint(b.x, b.y));
        scene->addChild(badge);
    }
    Indicator* indicator = Indicator::create();
    indicator->setBarLength(200);
    indicator->setKnobLength(60);
    // With a bar of 200 and a knob of 60 the travel is 140, which puts the knob's centre at 170 -
    // 0.3 * 140 = 128.
    indicator->setRatio(0.3f);
    indicator->setAnchorPoint(CCPoint(0.5f, 0));
    indicator->setPosition(CCPoint(270, 20));
    scene->addChild(indicator);
    EXPECT_TRUE(golden::matches(drawFrame(scene), "widgets/badges_indicator"));
}

} // namespace
