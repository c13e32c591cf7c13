// A turn on the board, on the manual clock: the timing of fades, refill, landing,
// combo pops and the combat step; cascades; the refill's sources; the touch
// balance after every kind of turn; the free-move period.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/board/DragonComboSprite.h"
#include "tests/battle/board/BoardFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using boardtest::BattleEvent;
using boardtest::BoardGLTest;
using boardtest::RecordingBattle;
using boardtest::Rows;

// No line anywhere: type (x + 2y) mod 5.
const Rows kTurnQuiet = {"340123", "123401", "401234", "234012", "012340"};
// Two separate lines: hearts in column 0 (rows 0-2) and fire in the top row (columns 3-5).
const Rows kTwoLines = {"340111", "123401", "501234", "534012", "512340"};
// Three frames of slack for each step that starts on a frame after the step before.
constexpr double kSlack = 4.0 / 60;
// A seed whose refill after the turns below makes no new line, so that the
// turn ends with the groups it began with.
constexpr uint64_t kQuietRefillSeed = 1;

class BoardTurnGLTest : public BoardGLTest {
protected:
    // Lifts a finger from a gem without moving it: the board resolves what it holds.
    void tap(int x, int y) {
        down(fingerOnGem(x, y));
        up(fingerOnGem(x, y));
    }
    // Resolves kTwoLines from a tap; true when the refill made no new line.
    bool resolveTwoLines(uint64_t seed) {
        GameRandom::shared()->seed(seed);
        place(kTwoLines);
        tap(2, 2);
        stepUntil([&] { return !battle.named("resolve").empty(); });
        return manager()->getGroupCount() == 2;
    }
    double firstTime(const std::string& what) {
        auto events = battle.named(what);
        return events.empty() ? -1 : events.front().at;
    }
};

TEST_F(BoardTurnGLTest, TwoSeparateLinesFollowTheTurnTiming) {
    for (bool classBonus : {false, true}) {
        SCOPED_TRACE(classBonus ? "with a class-element bonus" : "without a bonus");
        battle.classBonus = classBonus;
        battle.startTurnOnResolve = false;
        GameRandom::shared()->seed(kQuietRefillSeed);
        place(kTwoLines);
        // Gems and labels of the two groups, watched as the turn runs.
        DragonItem* heart = gem(0, 1);
        DragonItem* fire = gem(4, 4);
        heart->retain();
        fire->retain();
        tap(2, 2);
        ASSERT_TRUE(heart->isRemoving());
        ASSERT_TRUE(fire->isRemoving());
        // Group 0 fades from 0.11 s to 0.42 s, group 1 from 0.57 s to 0.88 s.
        const double heartGone = stepUntil([&] { return !heart->getParent(); });
        EXPECT_NEAR(heartGone, 0.42, kSlack);
        const double fireGone = stepUntil([&] { return !fire->getParent(); });
        EXPECT_NEAR(fireGone, 0.88, kSlack);
        heart->release();
        fire->release();
        // The team receives each group as it has faded; the labels drop in as the fades start.
        auto groups = battle.named("group");
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(groups[0].type, 5);
        EXPECT_EQ(groups[1].type, 1);
        EXPECT_FLOAT_EQ(groups[0].delay + 0.31f, 0.42f);
        EXPECT_FLOAT_EQ(groups[1].delay + 0.31f, 0.88f);
        // The refill starts at 1.064 s: new gems wait above the board.
        const double refill = stepUntil([&] { return battle.gems->getChildByTag(500) != nullptr; });
        EXPECT_NEAR(refill, 1.064, kSlack);
        // They land at 1.34 s; nothing matches (checked below), the gems dim and the labels pop.
        const double landed = stepUntil([&] { return manager()->getFallingCount() == 0; });
        EXPECT_NEAR(landed, 1.34, kSlack);
        stepUntil([&] { return !battle.named("resolve").empty(); });
        ASSERT_EQ(manager()->getGroupCount(), 2) << "the refill of seed " << kQuietRefillSeed << " cascades";
        auto combos = battle.named("combo");
        ASSERT_EQ(combos.size(), 2u);
        EXPECT_NEAR(combos[0].at, 1.34, kSlack);
        EXPECT_NEAR(combos[1].at, 1.80, kSlack);
        EXPECT_NEAR(firstTime("resolve"), classBonus ? 2.72 : 2.26, kSlack);
        EXPECT_EQ(battle.combos->getChildrenCount(), 0u);
        // Next round of the loop: a fresh board.
        battle.events.clear();
        battle.gems->removeAllChildrenWithCleanup(true);
        manager()->resetTurn();
    }
}

TEST_F(BoardTurnGLTest, OneGroupShowsNoLabelAndGivesNoComboBonus) {
    battle.startTurnOnResolve = false;
    GameRandom::shared()->seed(kQuietRefillSeed);
    place({"340123", "123401", "401234", "234012", "555340"});
    tap(4, 4);
    ASSERT_EQ(battle.combos->getChildrenCount(), 1u);
    auto* label = dynamic_cast<DragonComboSprite*>(battle.combos->getChildByTag(0));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->getIsVisible());
    stepUntil([&] { return !battle.named("resolve").empty(); });
    ASSERT_EQ(manager()->getGroupCount(), 1) << "the refill of seed " << kQuietRefillSeed << " cascades";
    EXPECT_TRUE(battle.named("combo").empty());
}

TEST_F(BoardTurnGLTest, ACascadeNumbersItsGroupsOnAndEveryLabelGivesOneBonus) {
    battle.startTurnOnResolve = false;
    for (uint64_t seed = 1; seed < 400; ++seed) {
        GameRandom::shared()->seed(seed);
        place(kTwoLines);
        tap(2, 2);
        // The first scan's two labels, then the cascade's labels numbered from 2.
        const double landed = stepUntil([&] {
            return manager()->getFallingCount() == 0 && battle.gems->getChildByTag(500) == nullptr &&
                   since() > 1.2;
        });
        if (manager()->getGroupCount() > 2) {
            const int total = manager()->getGroupCount();
            ASSERT_EQ(static_cast<int>(battle.combos->getChildrenCount()), total);
            // One digit picture for every label, looked up once.
            auto* first = dynamic_cast<DragonComboSprite*>(battle.combos->getChildByTag(0));
            ASSERT_NE(first, nullptr);
            ASSERT_NE(first->digits(), nullptr);
            for (int index = 0; index < total; ++index) {
                auto* label = dynamic_cast<DragonComboSprite*>(battle.combos->getChildByTag(index));
                ASSERT_NE(label, nullptr) << index;
                EXPECT_EQ(label->digits(), first->digits()) << index;
            }
            // The cascade's fades start again at slot 0: its first label drops in 0.11 s after the landing.
            auto groups = battle.named("group");
            ASSERT_EQ(static_cast<int>(groups.size()), total);
            EXPECT_FLOAT_EQ(groups[2].delay, 0.11f);
            EXPECT_NEAR(groups[2].at, landed, kSlack);
            stepUntil([&] { return !battle.named("resolve").empty(); }, 30);
            EXPECT_EQ(static_cast<int>(battle.named("combo").size()), manager()->getGroupCount());
            return;
        }
        stepUntil([&] { return !battle.named("resolve").empty(); });
        battle.events.clear();
        battle.gems->removeAllChildrenWithCleanup(true);
        manager()->resetTurn();
    }
    FAIL() << "no seed cascaded";
}

TEST_F(BoardTurnGLTest, TheRefillLeavesNoHoleAndTheBagOutlivesTurns) {
    place(kTwoLines);
    tap(2, 2);
    stepUntil([&] { return !battle.named("resolve").empty(); }, 30);
    for (int x = 0; x < board::kColumns; ++x)
        for (int y = 0; y < board::kRows; ++y)
            EXPECT_NE(gem(x, y), nullptr) << x << "," << y;
    EXPECT_EQ(manager()->layoutText().size(), 30u);
    const int inBag = manager()->getRefillBag().remaining();
    RecordingBattle::startPlayerTurn();
    EXPECT_EQ(manager()->getRefillBag().remaining(), inBag);
}

TEST_F(BoardTurnGLTest, AfterAReviveSevenRefillsTakeOnlyRandomTypes) {
    manager()->startRevivalRefills();
    place(kTurnQuiet);
    bool bagUsed = false;
    while (manager()->getRevivalRefillRounds() > -3) {
        // Clear the top row and refill it (and whatever cascades from it).
        for (int x = 0; x < board::kColumns; ++x)
            gem(x, 4)->removeFromParentAndCleanup(true);
        const size_t turns = battle.named("resolve").size();
        manager()->refill();
        stepUntil([&] { return battle.named("resolve").size() > turns; }, 30);
        // Every refill so far began with rounds left: none drew from the bag.
        if (manager()->getRevivalRefillRounds() >= 0) {
            ASSERT_EQ(manager()->getRefillBag().remaining(), 0);
        }
        bagUsed = bagUsed || manager()->getRefillBag().remaining() != 0;
    }
    // The rounds go on falling below 0 and the bag is drawn from again.
    EXPECT_TRUE(bagUsed);
}

TEST_F(BoardTurnGLTest, TouchesAreOnExactlyDuringThePlayersTurn) {
    place(kTurnQuiet);
    ASSERT_EQ(gemsTakingTouches(), 30);
    // A tap: the turn stays open.
    down(fingerOnGem(1, 1));
    up(fingerOnGem(1, 1));
    step(0.3);
    EXPECT_EQ(gemsTakingTouches(), 30);
    EXPECT_TRUE(battle.named("resolve").empty());
    // A swap without a line: off, the turn passes at once, and on again at the next turn.
    battle.startTurnOnResolve = false;
    drag(0, 0, {{1, 0}});
    EXPECT_EQ(gemsTakingTouches(), 0);
    ASSERT_EQ(battle.named("resolve").size(), 1u);
    RecordingBattle::startPlayerTurn();
    EXPECT_EQ(gemsTakingTouches(), 30);
    // A match (and whatever cascades): off while resolving, on at the next turn.
    battle.gems->removeAllChildrenWithCleanup(true);
    place(kTwoLines);
    tap(2, 2);
    step(0.2);
    EXPECT_EQ(gemsTakingTouches(), 0);
    stepUntil([&] { return battle.named("resolve").size() == 2; }, 30);
    EXPECT_EQ(gemsTakingTouches(), 0);
    RecordingBattle::startPlayerTurn();
    EXPECT_EQ(gemsTakingTouches(), 30);
}

TEST_F(BoardTurnGLTest, AFreeMovePeriodResolvesOnceAtItsEnd) {
    // Dragging (3,1) diagonally onto (2,0) lines up three water gems in row 0.
    const Rows board = {"340123", "123401", "401234", "234012", "002340"};
    place(board);
    manager()->startFreeMove(5.f, battle.effects);
    ASSERT_EQ(battle.named("freezeClock").size(), 1u);
    drag(3, 1, {{2, 0}});
    step(1.0);
    EXPECT_EQ(manager()->getGroupCount(), 0);
    EXPECT_EQ(gemsTakingTouches(), 30);
    EXPECT_EQ(picture().back(), "000340");
    // Another drag, still nothing resolves; the clock runs out while it is held.
    drag(5, 4, {{5, 3}}, false);
    step(4.0);
    EXPECT_FALSE(manager()->isFreeMove());
    EXPECT_EQ(manager()->getDragDisplay(), nullptr);
    EXPECT_EQ(manager()->getGroupCount(), 1);
    EXPECT_EQ(gemsTakingTouches(), 0);
    stepUntil([&] { return !battle.named("resolve").empty(); }, 30);
    EXPECT_EQ(battle.named("resolve").size(), 1u);
    up(fingerHoldingOverCell(5, 3));
    EXPECT_EQ(gemsTakingTouches(), 30);
}

TEST_F(BoardTurnGLTest, TypesOutsideTheSixNameNoPictureAndChangeNothing) {
    place(kTurnQuiet);
    {
        LogCapture log;
        EXPECT_EQ(DragonItem::createAt(6, 0, 0, battle.gems), nullptr);
        EXPECT_EQ(DragonItem::createAt(-1, 0, 0, battle.gems), nullptr);
        EXPECT_TRUE(log.contains(CCLogLevel::Error, "no gem type"));
    }
    EXPECT_EQ(gemFrameName(6), nullptr);
    manager()->changeGemType(2, 9);
    gem(0, 0)->setType(-3);
    EXPECT_EQ(picture(), (std::vector<std::string>(kTurnQuiet.begin(), kTurnQuiet.end())));
}

TEST_F(BoardTurnGLTest, BoardSkillQueriesAndConversions) {
    place(kTurnQuiet);
    EXPECT_FALSE(manager()->hasGemOfType(5));
    EXPECT_TRUE(manager()->hasGemOfType(6));
    manager()->changeGemType(2, 5);
    EXPECT_TRUE(manager()->hasGemOfType(5));
    EXPECT_FALSE(manager()->hasGemOfType(2));
    EXPECT_EQ(picture().front(), "340153");
}

} // namespace
