// Troops from their card attributes: periods of at least 1, counters resumed,
// widths by size, the passive-skill rule, and bad card values.
#include <gtest/gtest.h>

#include <climits>

#include "battle/combat/DTroopSkillList.h"
#include "engine/director/CCDirector.h"
#include "tests/battle/combat/CombatFixture.h"

namespace battletest {
namespace {

// Builds enemies and team cards from hand-written JSON card records and compares the fields they
// end up with against tables of expected values. A record becomes a SoldierInfo through
// teamFighter(), and DNPCTroop::create() or DPlayerTroop::create() then turns that into a troop
// placed with row() or team(). battleAgainst() therefore has to run first in each test that makes
// troops. The width test reads troops of the battle itself, and the last test also follows data
// back from the card into its SoldierInfo.
class TroopGLTest : public CombatGLTest {};

// The enemy's counter is the rounds lived modulo its period, the card's is the rounds lived
// unreduced: 7 rounds at period 3 give 1 and 7. Zero, negative and non-numeric periods all become
// 1, which also keeps the modulo defined.
TEST_F(TroopGLTest, PeriodsAreAtLeastOneAndCountersResume) {
    const struct {
        const char* value;
        int lived;
        float enemyPeriod, enemyCounter, cardPeriod, cardCounter;
    } cases[] = {
        {"3", 7, 3, 1, 3, 7}, // the enemy continues its cycle; the card stays charged
        {"5", 12, 5, 2, 5, 12}, {"0", 4, 1, 0, 1, 4}, {"-3", 0, 1, 0, 1, 0}, {"\"abc\"", 2, 1, 0, 1, 2},
    };
    battleAgainst({{cardRecord(21, 2, 50, 300, 10)}});
    for (const auto& c : cases) {
        // "turn" is the enemy's period, "FIX_SKILLTURN" the card's.
        std::string record = cardRecord(5, 1, 100, 400, 10, 1, std::string(",\"FIX_SKILLTURN\":") + c.value);
        const size_t turn = record.find("\"turn\":1");
        // The 8 is the length of the text "turn":1, so the key and its old value go together. The
        // record must contain that text: on npos, replace() would throw.
        record.replace(turn, 8, std::string("\"turn\":") + c.value);
        SoldierInfo* fighter = teamFighter(record, 1);
        // Set before both create() calls, since the troops take their starting counters from it.
        fighter->setTotalRound(c.lived);
        DNPCTroop* enemy = DNPCTroop::create(fighter, row());
        EXPECT_EQ(enemy->turnPeriod, c.enemyPeriod) << c.value;
        EXPECT_EQ(enemy->turnCounter, c.enemyCounter) << c.value;
        DPlayerTroop* card = DPlayerTroop::create(fighter, team());
        EXPECT_EQ(card->turnPeriod, c.cardPeriod) << c.value;
        EXPECT_EQ(card->turnCounter, c.cardCounter) << c.value;
    }
}

TEST_F(TroopGLTest, WidthsBySizeAndEveryCardAtTheSmallest) {
    const int widths[][2] = {{0, 98}, {1, 128}, {2, 160}, {3, 210}, {4, 310}, {7, 128}, {10, 640}};
    for (const auto& w : widths)
        EXPECT_EQ(DTroop::widthForCardSize(w[0]), w[1]) << "size " << w[0];
    // Enemy and card both get size 4, 310 wide in the table above, so the card's 98 can't come
    // from its own size.
    battleAgainst({{cardRecord(21, 2, 50, 300, 10, 1, ",\"cardSize\":4")}},
                  {teamFighter(cardRecord(7, 1, 100, 400, 10, 1, ",\"cardSize\":4"), 0)});
    DPlayerTroop* card = troop(0);
    // 98 pixels on screen, whatever the content scale.
    EXPECT_NEAR(card->getContentSize().width * CC_CONTENT_SCALE_FACTOR() * card->getScaleX(), 98.f, 0.01f);
    spawn();
    // Enemy pictures keep their own size.
    EXPECT_EQ(enemy(0)->getScaleX(), 1.f);
    EXPECT_EQ(enemy(0)->cardSize, 4);
}

// Index and side both count: an own card keeps the passive at index 0 but loses it at index 1, and
// at index 5 the kind of helper decides. The normal skill stays 4 in every case.
TEST_F(TroopGLTest, OnlyTheLeaderAndAFriendsHelperKeepAPassiveSkill) {
    const struct {
        int index, side, passive;
    } cases[] = {{0, SoldierInfo::kOwnCard, 9},
                 {1, SoldierInfo::kOwnCard, 0},
                 {5, SoldierInfo::kFriendHelper, 9},
                 {5, SoldierInfo::kStrangerHelper, 0}};
    battleAgainst({{cardRecord(21, 2, 50, 300, 10)}});
    for (const auto& c : cases) {
        const std::string record = cardRecord(3, 1, 100, 400, 10, 1, ",\"passiveSkill\":9,\"skill\":4");
        DPlayerTroop* card = DPlayerTroop::create(teamFighter(record, c.index, c.side), team());
        EXPECT_EQ(card->passiveSkill, c.passive) << "index " << c.index << " side " << c.side;
        EXPECT_EQ(card->skill, 4);
    }
}

// Unreadable or negative numbers become 0 and an oversized HP stops at INT_MAX, while an element
// of 9 falls back to none. Rarity isn't clamped: 77 passes through.
TEST_F(TroopGLTest, BadCardValuesGiveDefaultsAndSaturate) {
    battleAgainst({{cardRecord(21, 2, 50, 300, 10)}});
    const struct {
        const char* extra;
        float hp, atk, restore;
        int element, rarity;
    } cases[] = {
        {",\"HP\":\"x\",\"ATK\":-40,\"RESTORE\":null,\"attrNo\":\"fire\"", 0, 0, 0, kElementNone, 3},
        // "12abc" is no whole number: read as 0, as on every screen.
        {",\"HP\":99999999999999,\"ATK\":\"12abc\",\"RESTORE\":7,\"attrNo\":9,\"rarityNo\":77",
         static_cast<float>(INT_MAX), 0, 7, kElementNone, 77},
        {",\"cardImage\":\"300\",\"attrNo\":0", 400, 100, 10, kElementNone, 3},
    };
    for (const auto& c : cases) {
        SoldierInfo* fighter = teamFighter(cardRecord(5, 1, 100, 400, 10, 1, c.extra), 1);
        DPlayerTroop* card = DPlayerTroop::create(fighter, team());
        EXPECT_EQ(card->maxHP, c.hp) << c.extra;
        EXPECT_EQ(card->attack, c.atk) << c.extra;
        EXPECT_EQ(card->recover, c.restore) << c.extra;
        EXPECT_EQ(card->element, c.element) << c.extra;
        EXPECT_EQ(card->rarityNo, c.rarity) << c.extra;
        EXPECT_TRUE(card->getTexture()) << "a picture, the placeholder at worst";
    }
}

TEST_F(TroopGLTest, HPGoesIntoTheRecordAndRunningSkillsComeBackLowered) {
    struct Restored {
        int id, elapsed;
    };
    battleAgainst({{cardRecord(21, 2, 50, 300, 10)}});
    // Installed once the battle stands: the battle layer may install its own.
    std::vector<Restored> restored;
    // The lambda holds a reference to the local vector, so this factory must not outlive the test
    // body.
    DTroopSkillList::setFactory([&](DTroop* troop) -> DTroopSkillList* {
        struct Recording : DTroopSkillList {
            std::vector<Restored>* into = nullptr;
            void restoreRunningSkill(int id, int elapsed) override { into->push_back({id, elapsed}); }
        };
        auto* list = new Recording();
        list->into = &restored;
        // Balances the new above; whoever receives the list must retain it to keep it beyond the
        // pool.
        list->autorelease();
        return list;
    });
    SoldierInfo* fighter = teamFighter(cardRecord(5, 1, 100, 400, 10), 1);
    fighter->setTotalRound(4);
    // Added at round 4 and restored at round 6, so the elapsed count expected below is 6 - 4 = 2.
    fighter->addSkillAttack("120");
    fighter->setTotalRound(6);
    DPlayerTroop* card = DPlayerTroop::create(fighter, team());
    card->setHP(0);
    EXPECT_EQ(fighter->getCurHP(), 0);
    card->restoreSkillEffects();
    // Reset before the ASSERT, which returns from the test on failure and would otherwise leave
    // the factory installed for later tests.
    DTroopSkillList::setFactory(nullptr);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].id, 120);
    EXPECT_EQ(restored[0].elapsed, 2);
}

} // namespace
} // namespace battletest
