// The enemy row and its units: one hit sequence per enemy, death once after
// the last hit, coins and boxes, the row's layout and entrances, lock-on,
// staggered strikes, the countdown and the element arrows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/enemies/DBonusCardBox.h"
#include "battle/enemies/DNPCTroopBoss.h"
#include "battle/enemies/DNPCTroopRoundLabel.h"
#include "battle/enemies/DNPCTroopSprite.h"
#include "battle/enemies/DTroopRestrianSprite.h"
#include "engine/labels/CCLabelAtlas.h"
#include "tests/battle/combat/CombatFixture.h"
#include "tests/support/GoldenImage.h"

namespace battletest {
namespace {

// Runs small battles against enemies built from card records or from a recorded reply, and checks
// how the row and its units answer hits, deaths, taps and strikes. Once the enemies are spawned,
// the tests call the row or an enemy directly and step the clock with advance. Results are read
// from the row's children and drops, the battle's counters and the log of played sounds, so where
// time is advanced matters as much as what is called. A test that runs several battles calls
// Dragon::purge before it builds the next.
class EnemiesGLTest : public CombatGLTest {
protected:
    // One wave of enemies of these elements (attrNo) with this HP, no defence.
    void wave(const std::vector<int>& attrNos, int hp = 1000, int turn = 3) {
        // The card number follows the element: {2, 1} gives cards 22 and 21, and an element listed
        // twice gives two enemies with the same card number.
        std::vector<std::string> enemies;
        for (int attrNo : attrNos)
            enemies.push_back(cardRecord(20 + attrNo, attrNo, 40, hp, 0, turn));
        battleAgainst({enemies});
        spawn();
    }
    DDamage* hit(int amount, int order) { return DDamage::create(amount, troop(0), order); }
};

TEST_F(EnemiesGLTest, ManyHitsMakeOneSequenceAndOneDeathAfterTheLast) {
    wave({4}, 100);
    enemy(0)->takeHit(hit(80, 0));
    enemy(0)->takeHit(hit(80, 1)); // kills: the death waits for the end of this hit's shake
    // Two hits were taken but one is pending: the row counts a hit sequence per enemy, and the
    // second hit joined the one already running.
    EXPECT_EQ(row()->pendingHits, 1);
    EXPECT_LE(enemy(0)->hp, 0.f);
    // Stops 0.05 s short of the sequence's end at 1.03317 s. The 0.1 s after the next checks
    // crosses it, which pins the death to the end of the last hit.
    advance(0.3999 + 0.63327 - 0.05);
    EXPECT_EQ(sound.count("29.mp3"), 0);
    EXPECT_EQ(row()->getChildren()->count(), 1u);
    advance(0.1);
    EXPECT_EQ(sound.count("29.mp3"), 1) << "one death";
    EXPECT_EQ(row()->pendingHits, 0);
    advance(1.1);
    EXPECT_EQ(row()->getChildren()->count(), 0u) << "gone 0.9999 s after its death";
    // Asked again once the enemy is gone, since a second death started by the other hit would show
    // up late.
    EXPECT_EQ(sound.count("29.mp3"), 1);
}

TEST_F(EnemiesGLTest, CoinsByTheMultiplierTruncated) {
    // 25 x 1.5 is 37.5 and pays 37, 1 x 0.9 pays nothing, and an enemy with HP left is worth no
    // coins whatever the multiplier.
    const struct {
        int coin;
        float multiplier;
        bool dead;
        int coins;
    } cases[] = {{1, 0.9f, true, 0}, {25, 1.5f, true, 37}, {25, 1.5f, false, 0}, {10, 1.0f, true, 10}};
    for (const auto& c : cases) {
        wave({1});
        battle->getMission()->coinMul = c.multiplier;
        SoldierInfo* fighter = enemy(0)->soldier;
        fighter->setRewardCoin(c.coin);
        enemy(0)->setHP(c.dead ? 0 : 5);
        EXPECT_EQ(enemy(0)->coinsToDrop(), c.coins) << c.coin << " x " << c.multiplier;
        enemy(0)->die();
        EXPECT_EQ(battle->coinsEarned, c.coins);
        // coinsEarned is compared with this case's coins alone, so the next case needs a battle
        // that starts from zero.
        Dragon::purge();
    }
}

TEST_F(EnemiesGLTest, BoxesByClampedRarityCollectedAtTheWaveChange) {
    // Pairs of the rarity given and the one expected. The range is 1 to 5, so -3 becomes 1 and 7
    // becomes 5.
    const int rarities[][2] = {{-3, 1}, {0, 1}, {3, 3}, {5, 5}, {7, 5}};
    for (const auto& r : rarities)
        EXPECT_EQ(DBonusCardBox::clampRarity(r[0]), r[1]);
    startBattle(
        missionFromReply(readReply("task_begin_battle"), {teamFighter(cardRecord(1, 1, 100, 1000, 40), 0)}));
    spawn();
    DNPCTroop* dropper = enemy(1);
    // onEnemyKilled is called directly, so the HP is brought to 0 by hand and no hit has to be
    // played first.
    dropper->setHP(0);
    row()->onEnemyKilled(dropper);
    ASSERT_EQ(row()->getDrops()->count(), 1u);
    EXPECT_EQ(static_cast<DBonusCardBox*>(row()->getDrops()->objectAtIndex(0))->getRarity(), 5);
    EXPECT_EQ(sound.count("30.mp3"), 1);
    // An enemy without a dropped card leaves no box.
    enemy(0)->setHP(0);
    row()->onEnemyKilled(enemy(0));
    EXPECT_EQ(row()->getDrops()->count(), 1u);
    row()->collectDrops();
    EXPECT_EQ(row()->getDrops()->count(), 0u);
    // The row is empty at once, while the battle's counter is given 0.7 s to follow. Two enemies
    // were killed, but one box was left.
    advance(0.7);
    EXPECT_EQ(battle->boxesEarned, 1);
}

TEST_F(EnemiesGLTest, TheRowIsCentredAndEntersLeftToRight) {
    battleAgainst(
        {{cardRecord(21, 2, 40, 300, 0), cardRecord(22, 2, 40, 300, 0), cardRecord(23, 2, 40, 300, 0)}});
    row()->spawnWave();
    ASSERT_EQ(row()->getChildren()->count(), 3u);
    // Side by side without gaps, the group centred, and whole on the screen.
    int total = 0;
    for (unsigned i = 0; i < 3; ++i)
        total += static_cast<int>(enemy(i)->getContentSizeInPixels().width);
    // Half of the free width goes to the left: three enemies of 200 pixels leave 40 of the 640, so
    // the first starts at 20 and the centres are at 120, 320 and 520.
    int x = static_cast<int>((640 - total) * 0.5);
    EXPECT_GE(x, 0) << "the left enemy is cut at the screen's edge";
    for (unsigned i = 0; i < 3; ++i) {
        // An enemy's position is its centre. The half is cut to a whole pixel, so a width of 201
        // moves the next enemy on by 200; the exact comparison needs the row to round the same
        // way.
        const int half = static_cast<int>(enemy(i)->getContentSizeInPixels().width * 0.5f);
        EXPECT_EQ(enemy(i)->getPositionInPixels().x, x + half) << i;
        x += 2 * half;
    }
    EXPECT_LE(x, 640) << "the right enemy is cut at the screen's edge";
    // The three readings are at 0.5, 1.0 and 1.7 s. With 0.6 s between entrances the second enemy
    // starts at 0.6 s and the third at 1.2 s, which leaves the third 0.5 s to become fully opaque.
    advance(0.5);
    EXPECT_GT(enemy(0)->getTroopSprite()->getOpacity(), 0);
    EXPECT_EQ(enemy(1)->getTroopSprite()->getOpacity(), 0) << "0.6 s after the first";
    advance(0.5);
    EXPECT_GT(enemy(1)->getTroopSprite()->getOpacity(), 0);
    EXPECT_EQ(enemy(2)->getTroopSprite()->getOpacity(), 0);
    advance(0.7);
    EXPECT_EQ(enemy(2)->getTroopSprite()->getOpacity(), 255);
}

// The box a node covers on the screen, in points.
CCRect onScreen(CCNode* node) {
    const CCSize& size = node->getContentSize();
    // Two opposite corners are converted and then ordered with min and abs, so a node mirrored
    // somewhere up the tree still yields a box of positive size.
    const CCPoint a = node->convertToWorldSpace(CCPoint(0, 0));
    const CCPoint b = node->convertToWorldSpace(CCPoint(size.width, size.height));
    return CCRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// At the game's scale, where pictures and sheet frames meet as they ship.
class EnemyLayoutGLTest : public EnemiesGLTest {
protected:
    // Googletest constructs the fixture before it calls SetUp, so the scale is already set by
    // then. At 2 pixels to a point the 640 pixel width is 320 points, the limit used below.
    EnemyLayoutGLTest() { contentScale = 2.f; }
};

TEST_F(EnemyLayoutGLTest, NeighboursKeepTheirBarsAndCountdownsApart) {
    struct Case {
        const char* name;
        int sizeClass;
        std::vector<int> pictures; // of that size class in the shipped art
    } cases[] = {{"five of class 1", 1, {1, 2, 3, 4, 5}}, {"three of class 2", 2, {20, 22, 23}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> enemies;
        // The element varies with the picture: 20, 22 and 23 get attrNo 1, 3 and 4. A turn of 12
        // allows a countdown of two digits, the wider case for the layout.
        for (int picture : c.pictures)
            enemies.push_back(cardRecord(picture, 1 + picture % 5, 40, 300, 0, 12,
                                         ",\"cardSize\":" + std::to_string(c.sizeClass)));
        battleAgainst({enemies});
        spawn();
        ASSERT_EQ(row()->getChildren()->count(), c.pictures.size());
        for (unsigned i = 0; i < c.pictures.size(); ++i) {
            SCOPED_TRACE(i);
            const CCRect picture = onScreen(enemy(i));
            const CCRect icon = onScreen(enemy(i)->getHPIcon());
            const CCRect back = onScreen(enemy(i)->getHPBarBack());
            // The first enemy has no neighbour on its left; the screen's edge limits its icon
            // instead.
            if (i > 0) {
                const CCRect before = onScreen(enemy(i - 1)->getHPBarBack());
                EXPECT_GT(CCRect::CCRectGetMinX(icon), CCRect::CCRectGetMaxX(before))
                    << "the icon lies on the bar before it";
            }
            EXPECT_GE(CCRect::CCRectGetMinX(icon), 0.f);
            EXPECT_LE(CCRect::CCRectGetMaxX(back), 320.f);
            // The countdown's plate and digits stand over their own enemy.
            DNPCTroopRoundLabel* countdown = enemy(i)->getRoundLabel();
            const CCRect digits = onScreen(countdown->getDigits());
            EXPECT_GE(CCRect::CCRectGetMinX(onScreen(countdown->getBackground())),
                      CCRect::CCRectGetMinX(picture));
            EXPECT_LE(CCRect::CCRectGetMaxX(digits), CCRect::CCRectGetMaxX(picture))
                << "the digits stand over the next enemy";
        }
        Dragon::purge();
    }
}

// The boss (size class 10) stands alone, its picture filling the enemies' half:
// its countdown, HP bar and element icon lie on the screen and over it.
TEST_F(EnemyLayoutGLTest, TheBossKeepsItsCountdownAndBarOnTheScreen) {
    battleAgainst({{cardRecord(121, 1, 40, 3000, 0, 3, ",\"cardSize\":10")}});
    spawn();
    ASSERT_NE(dynamic_cast<DNPCTroopBoss*>(enemy(0)), nullptr);
    const CCRect screen(0, 0, 320, 480);
    const CCRect picture = onScreen(enemy(0));
    DNPCTroopRoundLabel* countdown = enemy(0)->getRoundLabel();
    const struct {
        const char* name;
        CCRect box;
    } parts[] = {{"countdown plate", onScreen(countdown->getBackground())},
                 {"countdown digits", onScreen(countdown->getDigits())},
                 {"bar", onScreen(enemy(0)->getHPBarBack())},
                 {"element icon", onScreen(enemy(0)->getHPIcon())}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.name);
        // The boxes are upright, so two opposite corners on the screen put the whole part on it.
        EXPECT_TRUE(
            screen.containsPoint(part.box.origin) &&
            screen.containsPoint(CCPoint(CCRect::CCRectGetMaxX(part.box), CCRect::CCRectGetMaxY(part.box))))
            << part.box.origin.x << "," << part.box.origin.y << " " << part.box.size.width << "x"
            << part.box.size.height;
        // Touching the picture is enough for the boss, while in a row the plate and digits must
        // stay within their enemy's width.
        EXPECT_TRUE(CCRect::CCRectIntersectsRect(picture, part.box)) << "over the boss";
    }
    advance(1.0); // entered
    drawFrame();
    EXPECT_TRUE(golden::matches(readFrame(), "battle/boss_wave"));
}

TEST_F(EnemiesGLTest, DeadFightersOfARoundAreNotSpawned) {
    battleAgainst(
        {{cardRecord(21, 2, 40, 300, 0), cardRecord(22, 2, 40, 0, 0), cardRecord(23, 2, 40, 300, 0)}});
    row()->spawnWave();
    EXPECT_EQ(row()->getChildren()->count(), 2u);
    // Past the last round: nothing at all.
    row()->removeAllChildrenWithCleanup(true);
    // Rounds count from 0 and this mission has one, so 1 is just past the end. The row was emptied
    // first, so a count of 0 means that nothing new came.
    battle->getMission()->roundIndex = 1;
    row()->spawnWave();
    EXPECT_EQ(row()->getChildren()->count(), 0u);
}

TEST_F(EnemiesGLTest, LockOnTogglesAndIsRefusedWhereItMakesNoSense) {
    wave({1});
    // Touch is switched on so that the refusal comes from the enemy being alone and not from the
    // touch check.
    enemy(0)->touchEnabled = true;
    enemy(0)->onTapped();
    EXPECT_EQ(row()->getLockTarget(), nullptr) << "a lone enemy cannot be locked on";
    Dragon::purge();

    wave({1, 2});
    enemy(0)->onTapped(); // touch off: ignored
    EXPECT_EQ(row()->getLockTarget(), nullptr);
    enemy(0)->touchEnabled = enemy(1)->touchEnabled = true;
    enemy(0)->onTapped();
    EXPECT_EQ(row()->getLockTarget(), enemy(0));
    EXPECT_TRUE(enemy(0)->getChildByTag(DNPCTroop::kTagLockMark));
    EXPECT_EQ(sound.count("18.mp3"), 1);
    // A tap on another enemy moves the lock in one step, and the mark has to leave the first enemy
    // with it.
    enemy(1)->onTapped();
    EXPECT_EQ(row()->getLockTarget(), enemy(1));
    EXPECT_FALSE(enemy(0)->getChildByTag(DNPCTroop::kTagLockMark));
    enemy(1)->onTapped();
    EXPECT_EQ(row()->getLockTarget(), nullptr) << "a second tap unlocks";
    EXPECT_FALSE(enemy(1)->getChildByTag(DNPCTroop::kTagLockMark));
    Dragon::purge();

    // The ordinary enemy beside the boss shows that the missing touch belongs to the boss and not
    // to the wave.
    battleAgainst({{cardRecord(100, 1, 40, 3000, 0, 2, ",\"cardSize\":10"), cardRecord(21, 2, 40, 300, 0)}});
    spawn();
    EXPECT_TRUE(dynamic_cast<DNPCTroopBoss*>(enemy(0)));
    EXPECT_FALSE(enemy(0)->getTroopSprite()->isTouchable()) << "a boss cannot be tapped";
    EXPECT_TRUE(enemy(1)->getTroopSprite()->isTouchable());
}

TEST_F(EnemiesGLTest, StrikesAreStaggeredAndResetTheCountdownOnLanding) {
    wave({1, 2, 3, 4, 5}, 1000, 1);
    // With a turn of 1, a counter of 1 makes an enemy due, so all five strike in the same phase.
    for (unsigned i = 0; i < 5; ++i)
        enemy(i)->turnCounter = 1;
    row()->runEnemyPhase();
    // Strike k lands at k x 0.1333 + 0.2 s (give or take a frame).
    const struct {
        // The marks lie between the landings at 0.2, 0.333, 0.467, 0.6 and 0.733 s, at least 0.02
        // s from the nearest, so a frame of error changes no count.
        double until;
        int landed;
    } marks[] = {{0.18, 0}, {0.3, 1}, {0.43, 2}, {0.56, 3}, {0.69, 4}, {0.85, 5}};
    double now = 0;
    for (const auto& m : marks) {
        advance(m.until - now);
        now = m.until;
        EXPECT_EQ(sound.count("35.mp3"), m.landed) << "at " << m.until;
    }
    // Landing sets the counter back to 0, and the label shows the turns left: 1 - 0 is 1.
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(enemy(i)->turnCounter, 0.f);
        EXPECT_STREQ(enemy(i)->getRoundLabel()->getDigits()->getString(), "1");
    }
}

TEST_F(EnemiesGLTest, CountdownBlinksBelowFour) {
    wave({1});
    DNPCTroopRoundLabel* label = enemy(0)->getRoundLabel();
    const int cases[][2] = {{0, 1}, {-2, 1}, {3, 1}, {4, 0}, {9, 0}};
    for (const auto& c : cases) {
        label->setRounds(c[0]);
        EXPECT_STREQ(label->getDigits()->getString(), std::to_string(std::max(0, c[0])).c_str());
        EXPECT_EQ(label->isBlinking(), c[1] == 1) << c[0];
    }
    // The last case, 9, left the blinking off, so this call starts it afresh: red at 0.16 s, white
    // again at 0.31 s.
    label->setRounds(2);
    advance(0.16);
    EXPECT_TRUE(ccc3BEqual(label->getDigits()->getColor(), ccc3(255, 0, 0)));
    advance(0.15);
    EXPECT_TRUE(ccc3BEqual(label->getDigits()->getColor(), ccc3(255, 255, 255)));
}

TEST_F(EnemiesGLTest, ArrowsFollowTheDraggedGemsMultiplier) {
    wave({2, 1, 4, 5}); // water, fire, light, dark
    for (unsigned i = 0; i < 4; ++i)
        enemy(i)->showRestrain(kElementThunder);
    const struct {
        // Where shown is false, up is a filler that the loop does not read.
        bool shown, up;
    } expected[] = {{true, true}, {true, false}, {false, false}, {false, false}};
    for (unsigned i = 0; i < 4; ++i) {
        DTroopRestrianSprite* arrow = enemy(i)->getRestrainArrow();
        EXPECT_EQ(arrow->getIsVisible(), expected[i].shown) << i;
        if (expected[i].shown) {
            EXPECT_EQ(arrow->isUp(), expected[i].up) << i;
        }
    }
    // The height is noted before any time passes. Hiding must bring the arrow back to it, or
    // repeated drags could let the arrow wander.
    const CCPoint base = enemy(0)->getRestrainArrow()->getPositionInPixels();
    advance(0.3);
    enemy(0)->hideRestrain();
    EXPECT_FALSE(enemy(0)->getRestrainArrow()->getIsVisible());
    EXPECT_EQ(enemy(0)->getRestrainArrow()->getPositionInPixels().y, base.y);
}

} // namespace
} // namespace battletest
