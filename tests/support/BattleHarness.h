#pragma once
// The headless battle harness: a mission built from a task/begin reply (as the
// server sends it), the battle's combat nodes on the headless view, a test
// battle layer (BattleHarnessDragon) that plays the loop of waves, turns,
// enemy phases, clear and game over without banners, a manual clock stepping
// the scheduler in exact 1/60 s steps, GameRandom seeded and sounds recorded.
//
//   class MyGLTest : public battletest::BattleGLTest {};
//   TEST_F(MyGLTest, Fights) {
//       MissionInfo* mission = missionFromReply(readReply("task_begin_battle"), team);
//       BattleHarnessDragon* battle = startBattle(mission);
//       battle->start();
//       runUntilPlayerTurn();
//       playMove({{kElementFire, 5}});
//       ...
//   }
//
// Suites are GL tests (names end in GLTest); without the generated art they
// are skipped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/Dragon.h"
#include "battle/combat/DCombatInfo.h"
#include "battle/combat/DCombatManager.h"
#include "battle/combat/ElementRules.h"
#include "battle/enemies/DNPCTroop.h"
#include "battle/enemies/DNPCTroopManager.h"
#include "battle/team/DPlayerTroop.h"
#include "battle/team/DPlayerTroopManager.h"
#include "battle/team/DPlayerTroop_HP.h"
#include "game/tutorial/Novice.h"
#include "common/GameRandom.h"
#include "common/SoundManager.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCScheduler.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCNotificationCenter.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/PlayerMaster.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "net/json/JSONNode.h"
#include "net/session/TelCom.h"
#include "common/SettingsSettings.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace battletest {

// A card record as the server sends it; cardData values in `extra` (each
// starting with a comma) come first and win over the defaults.
inline std::string cardRecord(int image, int attrNo, int atk, int hp, int restore, int turn = 1,
                              const std::string& extra = "") {
    return "{\"card_index\":\"0\",\"card_id\":\"" + std::to_string(image) +
           "\",\"card_exp\":0,\"card_SkillLevel\":1,\"card_NeedSkillLevel\":1,\"turn\":" +
           std::to_string(turn) + ",\"cardData\":{" + (extra.empty() ? "" : extra.substr(1) + ",") +
           "\"forCombineExp\":50,\"LEVEL\":1,\"sellingPrice\":100,\"maxLevel\":30,\"spend\":3,\"NEXTEXP\":"
           "100,"
           "\"STARTEXP\":0,\"cardName\":\"幻兽" +
           std::to_string(image) + "\",\"cardImage\":\"" + std::to_string(image) +
           "\",\"rarityNo\":3,\"rarity\":\"R\",\"attrNo\":" + std::to_string(attrNo) +
           ",\"cardType\":\"1\",\"ATK\":" + std::to_string(atk) + ",\"RESTORE\":" + std::to_string(restore) +
           ",\"HP\":" + std::to_string(hp) + ",\"skill\":0,\"passiveSkill\":0}}";
}

inline JSONNode parseJson(const std::string& text) {
    std::optional<JSONNode> node = JSONNode::parse(text);
    EXPECT_TRUE(node.has_value()) << text;
    return node.value_or(JSONNode());
}

// A fighter of the player's side from a card record, at its team slot.
inline SoldierInfo* teamFighter(const std::string& card, int index, int side = SoldierInfo::kOwnCard) {
    SoldierInfo* soldier = new SoldierInfo();
    soldier->autorelease();
    soldier->setCardInfo(parseJson(card));
    soldier->setIndex(index);
    soldier->setBelongTyped(side);
    soldier->initBattleValues();
    return soldier;
}

// Every sound the battle asked for, in order.
class RecordingSound : public SoundOutput {
public:
    void playBackgroundMusic(const std::string& file, bool) override { music.push_back(file); }
    void stopBackgroundMusic() override {}
    void playEffect(const std::string& file, bool) override { effects.push_back(file); }
    void stopAllEffects() override {}
    int count(const std::string& file) const {
        int n = 0;
        for (const std::string& e : effects)
            n += e == file;
        return n;
    }
    std::vector<std::string> music;
    std::vector<std::string> effects;
};

// The real battle layer's loop of waves and turns, watched: without the
// scene graph's banners, board and scene info (buildCombatNodes only), a
// wave's enemies come after the banner time and the player's turn 0.1 s later;
// after each turn the wait of the turn's animations, then the next wave, the
// clear or the next turn; a team without HP at its turn is game over. The
// layer records what happened for the test.
class BattleHarnessDragon : public Dragon {
public:
    static BattleHarnessDragon* create() {
        auto* layer = new BattleHarnessDragon();
        layer->init();
        layer->autorelease();
        return layer;
    }

    void startWave() override {
        MissionInfo* mission = getMission();
        if (mission->roundIndex == mission->ports)
            cleared = true;
        else if (mission->ports - mission->roundIndex >= 0)
            ++waves;
        Dragon::startWave();
    }
    void afterAttack(DCombatInfo* info) override {
        infos.push_back({info->attackCount, info->healing, info->enemyAttackCount});
        Dragon::afterAttack(info);
    }
    void startPlayerTurn() override {
        ++playerTurns;
        waitingForMove = true;
        Dragon::startPlayerTurn();
    }
    void gameOver() override {
        gameOverShown = true;
        Dragon::gameOver();
    }
    void addCoins(int coins) override {
        coinsEarned += coins;
        Dragon::addCoins(coins);
    }
    void addBoxes(int boxes) override {
        boxesEarned += boxes;
        Dragon::addBoxes(boxes);
    }
    void flash(float delay) override {
        ++flashes;
        Dragon::flash(delay);
    }

    struct Turn {
        int attackCount;
        bool healing;
        int enemyAttackCount;
    };
    std::vector<Turn> infos;
    int waves = 0;
    int playerTurns = 0;
    int flashes = 0;
    int coinsEarned = 0;
    int boxesEarned = 0;
    bool waitingForMove = false;
    bool cleared = false;
    bool gameOverShown = false;
};

// One cleared group of the board: gems of an element (5: hearts).
struct Group {
    int element;
    int size;
};

class BattleGLTest : public HeadlessDirectorTest {
protected:
    static constexpr double kStep = 1.0 / 60;

    void SetUp() override {
#ifndef QM_ART_DIR
        GTEST_SKIP() << "the game's art is not generated in this build";
#else
        HeadlessDirectorTest::SetUp();
        ASSERT_TRUE(start(320, 480, contentScale));
        // Private settings and documents (folders), the generated art as the bundle.
        CCFileRoots::setBundleDir(QM_ART_DIR);
        SettingsSettings::resetLoadedSettings();
        GameRandom::shared()->seed(20261214);
        SoundManager::instance()->setOutput(&sound);
        JSONNode player = JSONNode::object();
        player.push_back("UID", JSONNode("10001"));
        player.push_back("userInfo_missionIdx", JSONNode(Novice::kFinishedMainStep));
        player.push_back("userInfo_Class", JSONNode(classNumber));
        TelCom::shared()->setUserInfo(player);
        Novice::purge();
#endif
    }
    void TearDown() override {
        SoundManager::instance()->setOutput(nullptr);
        HeadlessDirectorTest::TearDown();
        TelCom::shared()->resetSession();
    }

    // The reply file tests/data/battle/<name>.json.
    static JSONNode readReply(const std::string& name) {
        std::string path = std::string(QM_TEST_DATA_DIR) + "/battle/" + name + ".json";
        FILE* file = std::fopen(path.c_str(), "rb");
        EXPECT_TRUE(file) << path;
        std::string text;
        if (file) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                text.append(buffer, n);
            std::fclose(file);
        }
        return parseJson(text);
    }

    // A mission of the reply's rounds ("retData"."lst") fought by these fighters.
    static MissionInfo* missionFromReply(const JSONNode& reply, const std::vector<SoldierInfo*>& team) {
        MissionInfo* mission = new MissionInfo();
        mission->autorelease();
        JSONNode list = reply.find("retData").find("lst");
        CCArray* rounds = CCArray::array();
        for (size_t i = 0; i < list.size(); ++i)
            rounds->addObject(RoundInfo::createWithJson(list.at(i)));
        mission->setRounds(rounds);
        mission->ports = static_cast<int>(list.size());
        CCArray* soldiers = CCArray::array();
        for (SoldierInfo* s : team)
            soldiers->addObject(s);
        mission->setPlayerSoldiers(soldiers);
        mission->setPlayerMaster(PlayerMaster::createWithTeam(soldiers));
        return mission;
    }

    // The harness layer as the battle layer, on its scene, its nodes built.
    BattleHarnessDragon* startBattle(MissionInfo* mission) {
        battle = BattleHarnessDragon::create();
        Dragon::installShared(battle);
        battle->setMission(mission);
        battle->buildCombatNodes();
        CCScene* scene = CCScene::node();
        scene->addChild(battle);
        drawFrame(scene);
        return battle;
    }

    // The scheduler stepped by exactly `seconds` in steps of 1/60 s.
    void advance(double seconds) {
        const int steps = static_cast<int>(seconds / kStep + 0.5);
        for (int i = 0; i < steps; ++i)
            CCScheduler::sharedScheduler()->tick(static_cast<float>(kStep));
    }
    // Steps until the layer waits for a move, the clear or game over (at most limit seconds).
    bool runUntilPlayerTurn(double limit = 30) {
        for (double t = 0; t < limit; t += kStep) {
            if (battle->waitingForMove || battle->cleared || battle->gameOverShown)
                return battle->waitingForMove;
            CCScheduler::sharedScheduler()->tick(static_cast<float>(kStep));
        }
        return false;
    }

    DPlayerTroopManager* team() {
        return battle->getTeam();
    }
    DNPCTroopManager* row() {
        return battle->getEnemyRow();
    }
    DNPCTroop* enemy(unsigned i) {
        return static_cast<DNPCTroop*>(row()->getChildren()->objectAtIndex(i));
    }
    DPlayerTroop* troop(unsigned i) {
        return static_cast<DPlayerTroop*>(team()->getTroops()->objectAtIndex(i));
    }

    // The board's part of a move: touches off, every group credited to the
    // troops of its element after 0.31 s, combos when two or more groups were
    // cleared, the class-element bonus (0.46 s more when given), then the
    // turn is resolved.
    void playMove(const std::vector<Group>& groups) {
        battle->waitingForMove = false;
        CCNotificationCenter::sharedNotificationCenter()->postNotification("PlayerControll");
        CCArray* troops = team()->getTroops();
        for (const Group& g : groups)
            for (unsigned i = 0; i < troops->count(); ++i) {
                auto* t = static_cast<DPlayerTroop*>(troops->objectAtIndex(i));
                if (t->element == g.element)
                    t->addGroupAttack(g.size, 0.31f);
            }
        advance(0.35);
        if (groups.size() >= 2)
            for (size_t c = 0; c < groups.size(); ++c)
                for (unsigned i = 0; i < troops->count(); ++i)
                    static_cast<DPlayerTroop*>(troops->objectAtIndex(i))->addComboBonus();
        if (team()->applyClassElementBonus())
            advance(0.46);
        DCombatManager::sharedManager()->resolveTurn();
    }

    testfiles::GameFolders folders;
    int classNumber = 1; // fire
    // 2: the retina screen the art is drawn for (640 x 960 pixels).
    float contentScale = 1.f;
    RecordingSound sound;
    BattleHarnessDragon* battle = nullptr;
};

} // namespace battletest
