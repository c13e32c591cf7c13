// The wave and boss banners: one- and two-digit layouts, the end on time, the
// sounds 0.3 s after showing (the start sound only for round 1 outside the
// tutorial; the boss sound and the boss music 3.5 s later), and the boss
// strips wrapping forever at their speed.
#include <gtest/gtest.h>

#include "battle/banners/BossText.h"
#include "battle/banners/DWaveEffect_Boss.h"
#include "battle/banners/DWaveEffect_Round.h"
#include "engine/layers/CCLayerColor.h"
#include "tests/battle/views/ViewsFixture.h"
#include "tests/support/GoldenImage.h"

namespace battletest {
namespace {

// Creates round and boss banners on the effect layer of one quiet battle, moves time on in steps
// and checks layout, fading, sounds and removal between the steps. effects() builds the battle on
// first use and hands back the same layer afterwards, so successive banners in a test share it.
// The loops that let a banner run therefore advance past its 1.6 s before creating the next, and
// the layout loop removes its banner itself. Played sounds are read from the fixture's sound
// recorder, while the start sound and the boss music are requests recorded by the host.
class BannersGLTest : public ViewsGLTest {
protected:
    CCNode* effects() {
        if (!battle) {
            quietBattle();
            // Hidden so that the golden pictures hold the banner without the team panel.
            battle->getTeamPanel()->setIsVisible(false);
        }
        return battle->getEffectLayer();
    }
    // The x of each digit of a number node of the group.
    static std::vector<float> digitXs(CCNode* number) {
        std::vector<float> xs;
        // An empty node gives an empty list: with a count of 0 the child array is not touched.
        for (unsigned i = 0; i < number->getChildrenCount(); ++i)
            xs.push_back(
                static_cast<CCNode*>(number->getChildren()->objectAtIndex(i))->getPositionInPixels().x);
        return xs;
    }
};

TEST_F(BannersGLTest, OneAndTwoDigitRoundsMoveApartAndTheTitleLeft) {
    // Digits split to x -30 and 30 from 10 upwards, but the wider spacing starts at 11. The title
    // moves from 200 to 175 when the round passes 10, the count from 65 to 75 when the count
    // passes 10, and the number from -65 to -75 when either does. So 9/11 spreads both numbers and
    // leaves the title, 11/10 moves the title and the number but not the count, and 10/10 has
    // split digits with nothing moved.
    const struct {
        int round, count;
        CCPoint title;
        float numberX, countX;
        std::vector<float> numberDigits, countDigits;
    } cases[] = {
        {3, 5, {200, 780}, -65, 65, {0}, {0}},
        {12, 15, {175, 780}, -75, 75, {-30, 30}, {-30, 30}},
        {9, 11, {200, 780}, -75, 75, {0}, {-30, 30}},
        {10, 10, {200, 780}, -65, 65, {-30, 30}, {-30, 30}},
        {11, 10, {175, 780}, -75, 65, {-30, 30}, {-30, 30}},
    };
    for (const auto& c : cases) {
        DWaveEffect_Round* banner = DWaveEffect_Round::create(effects(), c.round, c.count);
        ASSERT_TRUE(banner);
        CCNode* title = banner->getChildByTag(DWaveEffect_Round::kTagTitle);
        CCNode* group = banner->getChildByTag(DWaveEffect_Round::kTagGroup);
        ASSERT_TRUE(title && group);
        EXPECT_EQ(title->getPositionInPixels().x, c.title.x) << c.round << "/" << c.count;
        EXPECT_EQ(title->getPositionInPixels().y, c.title.y);
        EXPECT_EQ(group->getPositionInPixels().x, 500);
        CCNode* number = group->getChildByTag(DWaveEffect_Round::kTagRoundNumber);
        CCNode* count = group->getChildByTag(DWaveEffect_Round::kTagRoundCount);
        EXPECT_EQ(number->getPositionInPixels().x, c.numberX) << c.round << "/" << c.count;
        EXPECT_EQ(count->getPositionInPixels().x, c.countX) << c.round << "/" << c.count;
        EXPECT_EQ(digitXs(number), c.numberDigits) << c.round;
        EXPECT_EQ(digitXs(count), c.countDigits) << c.count;
        EXPECT_EQ(banner->isFirstRound, c.round == 1);
        // Taken off by hand, since no time passes in this loop to end the banner.
        banner->removeFromParent();
    }
}

TEST_F(BannersGLTest, BannersComeInLargeAndAreGoneAfterOnePointSixSeconds) {
    for (int boss = 0; boss < 2; ++boss) {
        // The casts give both branches one type, so the same timing checks run on a round banner
        // and on the boss banner.
        DWaveEffect* banner = boss ? static_cast<DWaveEffect*>(DWaveEffect_Boss::create(effects()))
                                   : static_cast<DWaveEffect*>(DWaveEffect_Round::create(effects(), 2, 4));
        ASSERT_TRUE(banner);
        EXPECT_FLOAT_EQ(banner->getDuration(), 1.5999999f);
        CCSprite* title = boss ? static_cast<DWaveEffect_Boss*>(banner)->getTitle()
                               : static_cast<CCSprite*>(banner->getChildByTag(DWaveEffect_Round::kTagTitle));
        ASSERT_TRUE(title);
        // Before the first frame the title is three times its size and fully transparent.
        EXPECT_EQ(title->getScale(), 3.f);
        EXPECT_EQ(title->getOpacity(), 0);
        advance(0.35);
        EXPECT_EQ(title->getScale(), 1.f) << "scaled in within 0.3 s";
        EXPECT_EQ(title->getOpacity(), 255);
        advance(1.05); // 1.4: fading
        EXPECT_GT(title->getOpacity(), 0);
        EXPECT_LT(title->getOpacity(), 255);
        // 1.55 and 1.65 s lie on either side of the 1.6 s duration, leaving 0.05 s each way for
        // frame steps.
        advance(0.15); // 1.55
        EXPECT_EQ(banner->getParent(), effects()) << "still there at 1.55 s";
        advance(0.1); // 1.65
        EXPECT_EQ(banner->getParent(), nullptr) << (boss ? "boss" : "round") << " banner gone at 1.6 s";
    }
}

TEST_F(BannersGLTest, TheStartSoundOnlyForTheFirstRoundOutsideTheTutorial) {
    // Step 8 counts as past the tutorial and step 0 as inside it. The two silent cases each differ
    // from the first in one value, the step or the round.
    const struct {
        int round;
        int tutorialStep;
        int startSounds;
    } cases[] = {{1, 8, 1}, {1, 0, 0}, {2, 8, 0}};
    for (const auto& c : cases) {
        host.startSounds = 0;
        // Set before the banner exists, so the step holds both at creation and when the sound
        // falls due.
        tutorialAt(c.tutorialStep);
        DWaveEffect_Round::create(effects(), c.round, 3);
        advance(0.25);
        EXPECT_EQ(host.startSounds, 0) << "not before 0.3 s";
        advance(0.1);
        EXPECT_EQ(host.startSounds, c.startSounds) << "round " << c.round << " at step " << c.tutorialStep;
        // 0.25 + 0.1 + 1.5 = 1.85 s, so this banner is over before the next case resets the
        // counter.
        advance(1.5);
    }
    EXPECT_TRUE(sound.effects.empty()) << "the battle layer plays the start sound";
}

TEST_F(BannersGLTest, TheBossBannerPlaysItsSoundAndHasTheBossMusicFollow) {
    DWaveEffect_Boss::create(effects());
    advance(0.25);
    EXPECT_EQ(sound.count("42.mp3"), 0);
    advance(0.1);
    EXPECT_EQ(sound.count("42.mp3"), 1);
    // Fatal on failure because the next line reads the first entry. The host records the requested
    // delay, so the test need not wait 3.5 s.
    ASSERT_EQ(host.bossMusicDelays.size(), 1u);
    EXPECT_EQ(host.bossMusicDelays[0], 3.5f);
    advance(1.5);

    // Shown after the battle was left: the sound, but no music asked of a battle.
    DragonViewHost::uninstall(&host);
    // effects() still returns the battle built above, so the banner has a layer although the host
    // is no longer installed.
    DWaveEffect_Boss::create(effects());
    advance(0.4);
    // The records are not reset in between: the second sound makes 2, while the music requests
    // stay at 1.
    EXPECT_EQ(sound.count("42.mp3"), 2);
    EXPECT_EQ(host.bossMusicDelays.size(), 1u);
    advance(1.5);
}

TEST_F(BannersGLTest, BossStripsScrollInTwoRowsAndWrapForever) {
    DWaveEffect_Boss* banner = DWaveEffect_Boss::create(effects());
    ASSERT_TRUE(banner);
    CCNode* strips = banner->getStrips();
    ASSERT_EQ(strips->getChildrenCount(), 10u);
    EXPECT_EQ(strips->getZOrder(), -1);
    for (unsigned i = 0; i < 10; ++i) {
        auto* strip = static_cast<BossText*>(strips->getChildren()->objectAtIndex(i));
        // Integer division gives two neighbouring strips one x: 0, 179.2, 358.4, 537.6 and 716.8.
        // Five steps of 179.2 make 896, a full lap, so a row keeps its even spacing as its strips
        // wrap.
        EXPECT_NEAR(strip->getPositionInPixels().x, (i / 2) * 179.2f, 0.01f);
        EXPECT_EQ(strip->getPositionInPixels().y, strip->direction > 0 ? 860 : 595);
    }
    CCLayerColor* veil = banner->getVeil();
    EXPECT_EQ(veil->getOpacity(), 50);
    EXPECT_EQ(veil->getPositionInPixels().y, 550);
    advance(1.7);

    // A strip alone, longer than a banner lives: right-moving from x 500 reaches
    // 768 after int(896 - 628) x 0.0033482143 s, then laps from -128 every 3 s.
    BossText* right = BossText::create(+1);
    BossText* left = BossText::create(-1);
    ASSERT_TRUE(right && left);
    right->setPositionInPixels(CCPoint(500, 860));
    left->setPositionInPixels(CCPoint(0, 595));
    effects()->addChild(right);
    effects()->addChild(left);
    // A first move takes as long as its distance to the edge ahead: 768 - 500 = 268 units in about
    // 0.897 s rightwards, and 128 units from 0 to -128 in about 0.429 s leftwards.
    EXPECT_FLOAT_EQ(BossText::firstMoveSeconds(+1, 500), 268 * 0.0033482143f);
    EXPECT_FLOAT_EQ(BossText::firstMoveSeconds(-1, 0), 128 * 0.0033482143f);
    // Frame by frame for 9 s: each strip only ever moves its own way at 896
    // units in 3 s, stays between the edges, keeps its y, and jumps back to its
    // start edge once per lap.
    struct Track {
        BossText* strip;
        float last;
        int wraps = 0;
        double travelled = 0;
    } tracks[] = {{right, 500}, {left, 0}};
    const int frames = 9 * 60;
    for (int f = 0; f < frames; ++f) {
        advance(1.0 / 60);
        for (Track& t : tracks) {
            const float x = t.strip->getPositionInPixels().x;
            // Multiplying by the direction makes forward positive for both strips, so a jump back
            // to the start edge shows as a negative step of nearly 896.
            const float step = (x - t.last) * static_cast<float>(t.strip->direction);
            EXPECT_GE(x, BossText::kLeftEdge - 0.01f);
            EXPECT_LE(x, BossText::kRightEdge + 0.01f);
            if (step < 0) {
                ++t.wraps;
            } else {
                // A 3 s lap is 180 frames, so a frame covers about 4.98 units; a larger step would
                // mean the strip skipped ahead.
                EXPECT_LE(step, 896.f / 180 + 0.05f) << "frame " << f;
                t.travelled += step;
            }
            t.last = x;
        }
    }
    for (const Track& t : tracks) {
        // The right strip jumps at about 0.9, 3.9 and 6.9 s, the left one at about 0.43, 3.43 and
        // 6.43 s. The fourth jump of each would fall after the 9 s.
        EXPECT_EQ(t.wraps, 3) << "direction " << t.strip->direction;
        // The lap restarts cost a frame each; the speed is otherwise exact.
        EXPECT_NEAR(t.travelled / 9.0, 896.0 / 3, 896.0 / 3 * 0.02) << "direction " << t.strip->direction;
    }
    EXPECT_EQ(right->getPositionInPixels().y, 860);
    EXPECT_EQ(left->getPositionInPixels().y, 595);
    // The strips do not end by themselves, so the test takes them off.
    right->removeFromParent();
    left->removeFromParent();
}

// A suite name of its own lets the picture comparisons be filtered apart from the other tests.
class BannersGoldenGLTest : public BannersGLTest {};

TEST_F(BannersGoldenGLTest, RoundsOfOneAndTwoDigitsAndTheBoss) {
    const char* names[] = {"battle/views/banner_round_3_of_5", "battle/views/banner_round_12_of_15",
                           "battle/views/banner_boss"};
    for (int i = 0; i < 3; ++i) {
        if (i == 2)
            DWaveEffect_Boss::create(effects());
        else
            DWaveEffect_Round::create(effects(), i ? 12 : 3, i ? 15 : 5);
        // The title has reached full size and opacity by 0.35 s, so at 0.5 s the picture does not
        // catch it scaling in.
        advance(0.5);
        drawFrame();
        EXPECT_TRUE(golden::matches(frame(), names[i]));
        // 0.5 + 1.2 = 1.7 s, which clears this banner from the layer before the next picture.
        advance(1.2);
    }
}

} // namespace
} // namespace battletest
