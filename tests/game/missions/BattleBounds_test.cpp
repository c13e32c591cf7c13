// The bounds of a battle made from a begin reply, on the local game server's
// own records: the largest battle within them is kept whole by the settings
// store for as long as it is fought, a battle at the store's limit too, and
// one a byte past it is refused before it begins.
#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/support/CCSettingsFile.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/PlayerMaster.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "tests/game-server/GameServerTestSupport.h"
#include "tests/missions/support/MissionFixtures.h"

using namespace missiontest;

namespace {

constexpr const char* kAccount = "battle-bounds";

// The written size of a JSON text in the settings file.
size_t storedSize(const JSONNode& node) {
    const std::string text = node.write();
    return CCSettingsFile::writtenSize(text.data(), text.size());
}

// The largest entry of a list, by its written size.
JSONNode largestOf(const JSONNode& list) {
    JSONNode largest;
    for (size_t i = 0; i < list.size(); ++i)
        if (!largest.exists() || storedSize(list.at(i)) > storedSize(largest))
            largest = list.at(i);
    return largest;
}

class BattleBoundsTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        db = std::make_unique<GameDatabase>(folder.path + "/game.db");
        world = std::make_unique<GameWorld>(gametest::shippedContent(), *db, 7);
        world->startNewPlayersPastTutorial(1);
        const ActReply login = world->answer(kAccount, "user/login", JSONNode());
        ASSERT_EQ(login.retCode, 0);
        const ActReply begin = world->answer(kAccount, "task/begin", parse(R"({"type":0,"codenum":10001})"));
        ASSERT_EQ(begin.retCode, 0);
        ASSERT_EQ(begin.retData.find("status").asInt(), 0);
        // The server's largest enemy, dropping the largest card it holds.
        JSONNode enemies = JSONNode::array();
        JSONNode rounds = begin.retData.find("lst");
        for (size_t r = 0; r < rounds.size(); ++r) {
            JSONNode cards = rounds.at(r).find("card");
            for (size_t c = 0; c < cards.size(); ++c)
                enemies.push_back(cards.at(c));
        }
        enemy = largestOf(enemies);
        drop = largestOf(login.retData.find("userCards"));
        ASSERT_TRUE(enemy.isObject());
        ASSERT_TRUE(drop.isObject());
    }

    // A begin reply's rounds: `rounds` of `enemies` copies of the enemy.
    JSONNode battleOf(size_t rounds, size_t enemies) const {
        JSONNode list = JSONNode::array();
        for (size_t r = 0; r < rounds; ++r) {
            JSONNode cards = JSONNode::array(), eggs = JSONNode::array(), exps = JSONNode::array(),
                     coins = JSONNode::array();
            for (size_t e = 0; e < enemies; ++e) {
                cards.push_back(enemy.duplicate());
                eggs.push_back(drop.duplicate());
                exps.push_back(JSONNode(INT_MAX));
                coins.push_back(JSONNode(INT_MAX));
            }
            JSONNode round = JSONNode::object();
            round.push_back("card", cards);
            round.push_back("egg", eggs);
            round.push_back("exp", exps);
            round.push_back("coin", coins);
            list.push_back(round);
        }
        return list;
    }
    // The battle of those rounds as begun: with the player's side too.
    static MissionInfo* missionOf(const JSONNode& list) {
        MissionInfo* mission =
            MissionInfo::createWithJson(parse(R"({"name":"火之洞窟","codenum":10001,"ports":50})"));
        mission->setRounds(roundsOf(list));
        CCArray* team = CCArray::array();
        team->addObject(SoldierInfo::createForEnemy(list.at(0), 0, 0));
        mission->setPlayerSoldiers(team);
        mission->setPlayerMaster(PlayerMaster::createWithTeam(team));
        return mission;
    }
    // Every enemy as long as a battle can make its record: its hit points and
    // turn counter at their longest, sixteen running skills of the longest
    // keys recorded at the longest round.
    static void growToTheLongest(MissionInfo* mission) {
        for (CCObject* round : *mission->getRounds())
            for (CCObject* object : *static_cast<RoundInfo*>(round)->getSoldiers()) {
                auto* enemy = static_cast<SoldierInfo*>(object);
                enemy->curHP = INT_MIN;
                enemy->setTotalRound(INT_MAX);
                for (int skill = 0; skill < 16; ++skill)
                    enemy->addSkillAttack(std::to_string(INT_MIN + skill));
            }
        mission->roundIndex = static_cast<int>(mission->getRounds()->count()) - 1;
    }
    static size_t savedRoundsSize(MissionInfo* mission) {
        JSONNode list = JSONNode::array();
        for (CCObject* round : *mission->getRounds())
            list.push_back(static_cast<RoundInfo*>(round)->toSavedJson());
        return storedSize(list);
    }
    // Saved, and read back whole from a store read afresh.
    static ::testing::AssertionResult keptWhole(MissionInfo* mission) {
        if (!MissionManager::saveCurrentMission(mission))
            return ::testing::AssertionFailure() << "the store refused the battle";
        CCUserSettings::purgeSharedUserSettings();
        MissionInfo* loaded = MissionManager::loadCurrentMission();
        if (!loaded || !loaded->getRounds())
            return ::testing::AssertionFailure() << "the saved battle does not read back";
        if (loaded->getRounds()->count() != mission->getRounds()->count())
            return ::testing::AssertionFailure() << loaded->getRounds()->count() << " rounds read back";
        auto* last = static_cast<RoundInfo*>(loaded->getRounds()->lastObject());
        auto* enemy = static_cast<SoldierInfo*>(last->getSoldiers()->lastObject());
        if (enemy->getCurHP() != INT_MIN || enemy->skillAttack.size() != 16)
            return ::testing::AssertionFailure() << "the last enemy reads back changed";
        return ::testing::AssertionSuccess();
    }

    gametest::TempFolder folder;
    std::unique_ptr<GameDatabase> db;
    std::unique_ptr<GameWorld> world;
    JSONNode enemy, drop;
};

// The most rounds of the most enemies, each the server's largest enemy with
// the largest card it holds as its drop, grown as long as a battle makes it.
TEST_F(BattleBoundsTest, TheLargestBattleOfTheServersRecordsIsKeptWholeToItsEnd) {
    MissionInfo* mission = missionOf(battleOf(MissionInfo::kMostRounds, RoundInfo::kMostEnemies));
    ASSERT_EQ(mission->getRounds()->count(), MissionInfo::kMostRounds);
    EXPECT_TRUE(MissionManager::roundsFitTheStore(mission->getRounds()));
    growToTheLongest(mission);
    const size_t saved = savedRoundsSize(mission);
    std::printf("the largest battle (%zu rounds of %zu enemies) takes %zu bytes saved\n",
                MissionInfo::kMostRounds, RoundInfo::kMostEnemies, saved);
    RecordProperty("saved_bytes", static_cast<int>(saved));
    EXPECT_LE(saved, CCUserSettings::kMaxValueBytes);
    EXPECT_TRUE(keptWhole(mission));
}

// A battle whose records fill the store's value to the byte once every enemy
// has room to grow is begun and kept as it grows; a byte more is refused.
TEST_F(BattleBoundsTest, ABattleAtTheStoresLimitIsKeptAndOneByteMoreIsRefused) {
    const JSONNode list = battleOf(MissionInfo::kMostRounds, RoundInfo::kMostEnemies);
    const size_t room =
        MissionInfo::kMostRounds * RoundInfo::kMostEnemies * MissionManager::kEnemyGrowthBytes;
    const size_t plain = savedRoundsSize(missionOf(list));
    ASSERT_LT(plain + room, CCUserSettings::kMaxValueBytes);
    // The first enemy's name takes up what is left.
    auto padded = [&](size_t extra) {
        JSONNode copy = list.duplicate();
        JSONNode data = copy.at(0).find("card").at(0).find("cardData");
        const std::string name = data.find("cardName").asString() + std::string(extra, 'x');
        data.erase("cardName");
        data.push_back("cardName", JSONNode(name));
        return missionOf(copy);
    };
    const size_t left = CCUserSettings::kMaxValueBytes - plain - room;
    MissionInfo* atTheLimit = padded(left);
    ASSERT_EQ(savedRoundsSize(atTheLimit) + room, CCUserSettings::kMaxValueBytes);
    EXPECT_TRUE(MissionManager::roundsFitTheStore(atTheLimit->getRounds()));
    growToTheLongest(atTheLimit);
    EXPECT_TRUE(keptWhole(atTheLimit));

    EXPECT_FALSE(MissionManager::roundsFitTheStore(padded(left + 1)->getRounds()));
}

} // namespace
