// The small pieces around an enemy: the countdown's blink rescheduled by
// every change, the damage label's arc inside its capped box and its
// lifetime, the enemy picture's touch gate, the lock-on rings and the dot
// that flies between fighters.
#include <gtest/gtest.h>

#include "battle/enemies/DFlyDot.h"
#include "battle/enemies/DNPCDamageLabel.h"
#include "battle/enemies/DNPCLockOn.h"
#include "battle/enemies/DNPCTroop.h"
#include "battle/enemies/DNPCTroopRoundLabel.h"
#include "battle/enemies/DNPCTroopSprite.h"
#include "engine/labels/CCLabelAtlas.h"
#include "engine/touch/CCTouch.h"
#include "tests/battle/views/ViewsFixture.h"

namespace battletest {
namespace {

// Puts one small battle piece at a time on screen and samples it shortly before and after the
// moment it should change. Apart from the dot's test, each test enters a single wave through
// enemies() and reads the pieces off enemy(i). Damage labels and dots go on the battle's effect
// layer and remove themselves when done, so a test that looks at one after its end retains it
// first and releases it afterwards. Tests that make further labels advance past the life of the
// earlier ones.
class MarkersGLTest : public ViewsGLTest {
protected:
    // One wave of these enemy card records, entered.
    void enemies(const std::vector<std::string>& cards) {
        // The inner braces turn the whole list into a single wave; spawn() then brings it in.
        battleAgainst({cards});
        spawn();
    }
    static bool red(CCLabelAtlas* digits) { return ccc3BEqual(digits->getColor(), ccc3(255, 0, 0)); }
};

TEST_F(MarkersGLTest, EachCountdownChangeStartsTheBlinkAgain) {
    enemies({cardRecord(21, 2, 40, 1000, 0, 3)});
    DNPCTroopRoundLabel* label = enemy(0)->getRoundLabel();
    CCLabelAtlas* digits = label->getDigits();
    label->setRounds(4);
    EXPECT_FALSE(label->isBlinking());
    EXPECT_FALSE(red(digits)) << "4 is white and still";
    advance(0.5);
    EXPECT_FALSE(red(digits));

    // A count of 2 starts the blink, whose first colour change would fall 0.15 s from here.
    label->setRounds(2);
    advance(0.1);
    label->setRounds(1);
    // The first blink was due 0.15 s after the first call; the second call
    // started the period again.
    advance(0.1);
    EXPECT_FALSE(red(digits)) << "0.2 s after the first call, 0.1 s after the second";
    // Now 0.167 s after the second call and 0.267 s after the first. A period still running from
    // the first call would have turned the digits red at 0.15 s, which the check above rules out.
    advance(0.067);
    EXPECT_TRUE(red(digits)) << "0.15 s after the second call";
    // 0.317 s after the second call, just past the second change at 0.3 s.
    advance(0.15);
    EXPECT_FALSE(red(digits)) << "and every 0.15 s";
    // Reaching 0 does not stop the blink. Going up to 6 does, and the digits must be white without
    // a frame passing in between.
    label->setRounds(0);
    EXPECT_STREQ(digits->getString(), "0");
    EXPECT_TRUE(label->isBlinking());
    label->setRounds(6);
    EXPECT_FALSE(label->isBlinking());
    EXPECT_FALSE(red(digits)) << "white again at once";
}

TEST_F(MarkersGLTest, ADamageLabelLivesOnePointFourSixSecondsAfterItsHitLands) {
    enemies({cardRecord(21, 2, 40, 1000, 0, 3)});
    // A hit lands 0.233331 s after its turn comes, and each place in the order waits another
    // 0.16665 s. Order 2 thus lands at 0.3333 + 0.233331 = 0.566631 s.
    const struct {
        int order;
        double lands;
    } cases[] = {{0, 0.233331}, {2, 2 * 0.16665 + 0.233331}};
    for (const auto& c : cases) {
        DNPCDamageLabel* label = DNPCDamageLabel::create(
            120, 0.f, c.order, ccc3(255, 255, 255), CCPoint(100, 600), enemy(0), battle->getEffectLayer());
        ASSERT_TRUE(label);
        // The layer drops the label when its life ends; this reference keeps it valid for the
        // getParent() check after that.
        label->retain();
        EXPECT_EQ(label->getZOrder(), 4) << "a hit without bonus";
        advance(c.lands - 0.02);
        EXPECT_FALSE(label->getIsVisible()) << "order " << c.order;
        advance(0.04);
        EXPECT_TRUE(label->getIsVisible()) << "order " << c.order;
        // The label has been visible for 0.02 s, so this look comes 1.43652 s after landing and
        // the next one 1.50652 s after it, on either side of the 1.46652 s life.
        advance(1.46652 - 0.05);
        EXPECT_TRUE(label->getParent()) << "order " << c.order;
        advance(0.07);
        EXPECT_FALSE(label->getParent()) << "order " << c.order << " gone on time";
        label->release();
    }
}

TEST_F(MarkersGLTest, AMalusGoesHalfWayAndBackAndShrinksCountingDown) {
    enemies({cardRecord(21, 2, 40, 1000, 0, 3)});
    // The second argument is a signed change that is counted onto the first: 88 - 44 ends at 44
    // here, and 88 + 44 ends at 132 for the bonus below.
    DNPCDamageLabel* label = DNPCDamageLabel::create(88, -44.f, 0, ccc3(255, 255, 255), CCPoint(100, 600),
                                                     enemy(0), battle->getEffectLayer());
    ASSERT_TRUE(label);
    EXPECT_STREQ(label->getString(), "88");
    // The hit lands at 0.233331 s, and 0.5 s later the label should be at the midpoint between
    // start and end. The 3 units of tolerance cover the frame on which it is sampled.
    advance(0.233331 + 0.5);
    const CCPoint half((label->start.x + label->end.x) * 0.5f, (label->start.y + label->end.y) * 0.5f);
    EXPECT_NEAR(label->getPositionInPixels().x, half.x, 3.f) << "half-way";
    EXPECT_NEAR(label->getPositionInPixels().y, half.y, 3.f);
    advance(0.55); // the count and the way back are over
    EXPECT_STREQ(label->getString(), "44");
    EXPECT_FLOAT_EQ(label->getScale(), 0.55f);
    EXPECT_NEAR(label->getPositionInPixels().x, label->start.x, 0.5f) << "back where it started";
    EXPECT_NEAR(label->getPositionInPixels().y, label->start.y, 0.5f);
    // About 2.28 s since creation, past the 1.7 s a label of order 0 lasts, so the malus label is
    // gone before the bonus label is made.
    advance(1.0);

    DNPCDamageLabel* bonus = DNPCDamageLabel::create(88, 44.f, 0, ccc3(255, 255, 255), CCPoint(100, 600),
                                                     enemy(0), battle->getEffectLayer());
    EXPECT_EQ(bonus->getZOrder(), 5) << "a bonus flies over plain hits";
    advance(0.233331 + 1.05);
    EXPECT_STREQ(bonus->getString(), "132");
    EXPECT_FLOAT_EQ(bonus->getScale(), 1.3f);
    advance(1.0);
}

TEST_F(MarkersGLTest, LabelsFlyInsideACappedBoxFromTheSideFacingTheSource) {
    // A boss wider than 200 and taller than 350.
    enemies({cardRecord(100, 1, 40, 3000, 0, 2, ",\"cardSize\":10")});
    DNPCTroop* boss = enemy(0);
    // Enemy pictures are as wide as their size class; this one is given a
    // boss's picture size.
    boss->setContentSizeInPixels(CCSize(640, 420));
    const CCPoint at = boss->getPositionInPixels();
    const float h = std::min(boss->getContentSizeInPixels().height, 350.f);
    const float rowToRoot = battle->enemyRowToRoot(CCPoint(0, 0)).y;
    // The height of 420 is capped to 350, so the centre is at.y + 175 - 180, five units below the
    // enemy's own y. rowToRoot then shifts that from the enemy row's coordinates to the root's,
    // where the labels fly.
    const float centreY = at.y + h * 0.5f - 180 + rowToRoot;
    // i % 3 picks the side of the source and i % 2 the bonus, so six labels cover each pairing
    // once and 24 labels cover it four times.
    for (int i = 0; i < 24; ++i) {
        const bool fromLeft = i % 3 == 0;
        const bool fromAbove = i % 3 == 1;
        const CCPoint from(fromLeft ? at.x - 300 : fromAbove ? at.x : at.x + 300, 300);
        const float part = static_cast<float>(i % 2) * 10.f;
        DNPCDamageLabel* label =
            DNPCDamageLabel::create(50, part, 0, ccc3(255, 255, 255), from, boss, battle->getEffectLayer());
        ASSERT_TRUE(label);
        // The picture is 640 wide, but the box is capped at 200, so both ends must stay within
        // about 100 of the enemy's x.
        for (const CCPoint& p : {label->start, label->end}) {
            EXPECT_GE(p.x, at.x - 100.f - 1.f) << i;
            EXPECT_LE(p.x, at.x + 100.f) << i;
        }
        EXPECT_EQ(label->start.y, centreY) << i;
        // A bonus flies higher. A plain hit ends 54 to 108 above the centre, a bonus 72 to 144,
        // with the upper bound excluded.
        const float lift = part > 0 ? 72.f : 54.f;
        EXPECT_GE(label->end.y, centreY + lift) << i;
        EXPECT_LT(label->end.y, centreY + 2 * lift) << i;
        if (fromLeft)
            EXPECT_LT(label->start.x, label->end.x) << "thrown away from a source on the left";
        else
            EXPECT_GT(label->start.x, label->end.x)
                << (fromAbove ? "a source straight above" : "a source on the right")
                << " throws it leftwards";
    }
    // Lets the labels finish by themselves; order 0 lasts about 1.7 s.
    advance(2.0);
}

TEST_F(MarkersGLTest, AnEnemyPictureTakesNoTouchWhileItsEnemyIsOff) {
    enemies({cardRecord(21, 2, 40, 1000, 0, 3), cardRecord(22, 3, 40, 1000, 0, 3)});
    DNPCTroopSprite* picture = enemy(0)->getTroopSprite();
    ASSERT_TRUE(picture->isTouchable());
    const CCSize size = picture->getContentSize();
    // Size, conversion and window size are taken in points here. A size in pixels would miss the
    // centre wherever the two units differ.
    const CCPoint centre = picture->convertToWorldSpace(CCPoint(size.width * 0.5f, size.height * 0.5f));
    auto* finger = new CCTouch(0);
    finger->autorelease();
    // Touches count y from the top of the screen and world space from the bottom, so the height is
    // flipped.
    finger->setTouchInfo(0, centre.x, director->getWinSize().height - centre.y);
    // The finger stays on the centre for both checks, so the change of answer comes from the flag
    // alone.
    enemy(0)->touchEnabled = false;
    EXPECT_FALSE(picture->isTouchForMe(finger)) << "the enemies' touch is off outside the player's turn";
    enemy(0)->touchEnabled = true;
    EXPECT_TRUE(picture->isTouchForMe(finger));
    // The flag is still on, so this refusal comes from the position, near the top left corner.
    finger->setTouchInfo(0, 1, 1);
    EXPECT_FALSE(picture->isTouchForMe(finger)) << "outside the picture";

    EXPECT_TRUE(picture->getChildByTag(DNPCTroopSprite::kTagSparkle)) << "the sparkle child";
    picture->startShake();
    // Mid-shake the picture may sit up to 4 units from its origin on each axis. Stopping has to
    // bring it back to exactly 0, 0 and leave no shake action, or the offset would remain.
    advance(0.2);
    const CCPoint shaken = picture->getPositionInPixels();
    EXPECT_LE(std::abs(shaken.x), 4.f);
    EXPECT_LE(std::abs(shaken.y), 4.f);
    picture->stopShake();
    EXPECT_EQ(picture->getPositionInPixels().x, 0);
    EXPECT_EQ(picture->getPositionInPixels().y, 0);
    EXPECT_FALSE(picture->getActionByTag(DNPCTroopSprite::kTagShake));
}

TEST_F(MarkersGLTest, TheLockMarkTurnsItsRingsOppositeWays) {
    enemies({cardRecord(21, 2, 40, 1000, 0, 3), cardRecord(22, 3, 40, 1000, 0, 3)});
    DNPCTroopSprite* picture = enemy(1)->getTroopSprite();
    picture->setLockMark(true);
    // The mark is set through the picture but hangs on the enemy itself, so it is looked up there.
    auto* mark = dynamic_cast<DNPCLockOn*>(enemy(1)->getChildByTag(DNPCTroop::kTagLockMark));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->getZOrder(), 999);
    const CCSize size = picture->getContentSizeInPixels();
    EXPECT_EQ(mark->getPositionInPixels().x, size.width * 0.5f);
    EXPECT_EQ(mark->getPositionInPixels().y, size.height - 140);
    ASSERT_EQ(mark->getChildrenCount(), 2u);
    // Child order matters here: the ring comes first, then the node holding the two brackets.
    auto* ring = static_cast<CCNode*>(mark->getChildren()->objectAtIndex(0));
    auto* brackets = static_cast<CCNode*>(mark->getChildren()->objectAtIndex(1));
    ASSERT_EQ(brackets->getChildrenCount(), 2u);
    auto* lower = static_cast<CCSprite*>(brackets->getChildren()->objectAtIndex(0));
    auto* upper = static_cast<CCSprite*>(brackets->getChildren()->objectAtIndex(1));
    // The brackets mirror each other around the centre: opposite y, with the upper one flipped.
    EXPECT_EQ(lower->getPosition().y, -upper->getPosition().y);
    EXPECT_TRUE(upper->isFlipY());
    advance(1.0);
    // Positive rotation is clockwise. At 90 degrees a second, the tolerance of 2 degrees is about
    // 0.022 s of turning.
    EXPECT_NEAR(ring->getRotation(), 90.f, 2.f) << "a quarter turn clockwise in 1 s";
    EXPECT_NEAR(brackets->getRotation(), -90.f, 2.f);
    picture->setLockMark(false);
    EXPECT_FALSE(enemy(1)->getChildByTag(DNPCTroop::kTagLockMark));
}

// Target for the dot's call; callfunc_selector needs a method of a CCObject.
class LandingCounter : public CCObject {
public:
    void landed() { ++count; }
    int count = 0;
};

TEST_F(MarkersGLTest, ADotShowsAfterItsDelayFliesAndIsGoneBeforeItsCall) {
    quietBattle();
    LandingCounter counter;
    // An enemy's strike: 0.2 s to the team after a stagger, then its call.
    DFlyDot* dot =
        DFlyDot::launch(CCPoint(320, 700), CCPoint(320, 560), ccc3(255, 64, 64), 0.2f, 0.1333f,
                        battle->getEffectLayer(), &counter, callfunc_selector(LandingCounter::landed));
    ASSERT_TRUE(dot);
    // Kept so that its parent and final position can still be read after it has left the layer.
    dot->retain();
    EXPECT_EQ(dot->getOpacity(), 0);
    EXPECT_TRUE(ccc3BEqual(dot->getColor(), ccc3(255, 64, 64)));
    // The stagger ends at 0.1333 s and the 0.2 s flight at 0.3333 s. The looks come at 0.12 s
    // while hidden, at 0.17 s in flight and at 0.42 s after the call.
    advance(0.12);
    EXPECT_EQ(dot->getOpacity(), 0) << "waiting its stagger";
    advance(0.05);
    EXPECT_EQ(dot->getOpacity(), 190);
    advance(0.25);
    EXPECT_EQ(counter.count, 1);
    EXPECT_FALSE(dot->getParent());
    EXPECT_NEAR(dot->getPositionInPixels().y, 560, 0.5f);
    dot->release();
    advance(0.5);
    EXPECT_EQ(counter.count, 1) << "one call";

    // A cleared gem's dot has no call; a missing layer flies nothing.
    EXPECT_TRUE(DFlyDot::launch(CCPoint(50, 100), CCPoint(60, 560), ccc3(255, 255, 255), 0.31f, 0.f,
                                battle->getEffectLayer(), nullptr, nullptr));
    // Without a layer, launch returns null, and the counter must not be called for it either.
    EXPECT_FALSE(DFlyDot::launch(CCPoint(50, 100), CCPoint(60, 560), ccc3(255, 255, 255), 0.31f, 0.f, nullptr,
                                 &counter, callfunc_selector(LandingCounter::landed)));
    // Longer than the 0.31 s flight, so the dot without a target has ended; the count stays at the
    // 1 from the first dot.
    advance(0.5);
    EXPECT_EQ(counter.count, 1);
}

} // namespace
} // namespace battletest
