// One whole battle turn of logic on the seeded source: a drag ends on a board
// holding two lines, the match scan, removal, refills and cascades, the combo
// pops, the team's damage, the enemy phase, the skill rounds, up to the next
// player turn. The battle is the real one on the headless view, stepped by the
// scheduler in 1/60 s steps; no frame is drawn. The enemies and the team are
// too sturdy to fall, so every iteration is one more turn of the same battle.
// Needs the generated art (the battle's sheets and pictures).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "battle/Dragon.h"
#include "battle/board/BoardGrid.h"
#include "battle/board/BoardLayoutText.h"
#include "battle/board/DBoardBattle.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonItem.h"
#include "common/GameRandom.h"
#include "common/SoundManager.h"
#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCClock.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/platform/headless/CCHeadlessGLView.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCDurableFile.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCWorldReset.h"
#include "engine/touch/CCTouch.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "game/missions/PlayerMaster.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "game/tutorial/Novice.h"
#include "net/json/JSONNode.h"
#include "net/session/TelCom.h"

namespace {

#ifdef QM_ART_DIR
std::string cardRecord(int image, int attrNo, int atk, int hp) {
    return "{\"card_index\":\"0\",\"card_id\":\"" + std::to_string(image) +
           "\",\"card_exp\":0,\"card_SkillLevel\":1,\"card_NeedSkillLevel\":1,\"turn\":1,\"cardData\":{"
           "\"forCombineExp\":50,\"LEVEL\":1,\"sellingPrice\":100,\"maxLevel\":30,\"spend\":3,\"NEXTEXP\":"
           "100,"
           "\"STARTEXP\":0,\"cardName\":\"幻兽" +
           std::to_string(image) + "\",\"cardImage\":\"" + std::to_string(image) +
           "\",\"rarityNo\":3,\"rarity\":\"R\",\"attrNo\":" + std::to_string(attrNo) +
           ",\"cardType\":\"1\",\"cardSize\":1,\"ATK\":" + std::to_string(atk) +
           ",\"RESTORE\":60,\"HP\":" + std::to_string(hp) + ",\"skill\":0,\"passiveSkill\":0}}";
}

JSONNode parse(const std::string& text) {
    return JSONNode::parse(text).value_or(JSONNode());
}

// One round of three enemies that neither fall nor kill, and a team of five,
// one of each element.
MissionInfo* sturdyMission() {
    std::string enemies;
    for (int i = 0; i < 3; ++i) {
        if (i)
            enemies += ",";
        enemies += cardRecord(21 + 20 * i, 1 + i, 1, 1000000000);
    }
    JSONNode round =
        parse("{\"card\":[" + enemies + "],\"egg\":[{},{},{}],\"exp\":[1,1,1],\"coin\":[1,1,1]}");
    auto* mission = new MissionInfo();
    mission->autorelease();
    CCArray* rounds = CCArray::array();
    rounds->addObject(RoundInfo::createWithJson(round));
    mission->setRounds(rounds);
    mission->ports = 1;
    mission->setCodenum(10001);
    mission->record.push_back("codenum", JSONNode(10001));
    mission->record.push_back("scene", JSONNode(2));
    mission->record.push_back("ports", JSONNode(1));
    CCArray* team = CCArray::array();
    for (int i = 0; i < 5; ++i) {
        auto* soldier = new SoldierInfo();
        soldier->autorelease();
        soldier->setCardInfo(parse(cardRecord(62 + i, 1 + i, 900, 100000000)));
        soldier->setIndex(i);
        soldier->setBelongTyped(SoldierInfo::kOwnCard);
        soldier->initBattleValues();
        team->addObject(soldier);
    }
    mission->setPlayerSoldiers(team);
    mission->setPlayerMaster(PlayerMaster::createWithTeam(team));
    return mission;
}

// Counts the player's turns: "FightState" posted with an object.
class TurnCounter : public CCObject {
public:
    TurnCounter() {
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(TurnCounter::onPost), "FightState", nullptr);
    }
    ~TurnCounter() override {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, "FightState");
    }
    void onPost(CCObject* object) { count += object != nullptr; }
    int count = 0;
};

// Steps the scheduler until the turn count passes `turns` (false after a
// minute of game time).
bool stepUntilTurn(const TurnCounter& counter, int turns, int64_t* steps) {
    for (int i = 0; i < 60 * 60; ++i) {
        if (counter.count > turns)
            return true;
        CCScheduler::sharedScheduler()->tick(1.f / 60);
        ++*steps;
    }
    return false;
}

void BM_BattleTurn(benchmark::State& state) {
    std::string error;
    CCHeadlessGLView* view = CCHeadlessGLView::create(320, 480, 1.f, &error);
    if (!view) {
        state.SkipWithError(("no headless GL: " + error).c_str());
        return;
    }
    const std::filesystem::path documents = std::filesystem::temp_directory_path() / "qm-bench-battle";
    std::filesystem::create_directories(documents);
    CCFileRoots::setDocumentsDir(documents.string());
    CCFileRoots::setBundleDir(QM_ART_DIR);
    CCManualClock clock;
    CCDirector* director = CCDirector::sharedDirector();
    director->setClock(&clock);
    director->setOpenGLView(view);
    director->setDrawsOnDemand(true);
    JSONNode player = JSONNode::object();
    player.push_back("UID", JSONNode("10001"));
    player.push_back("userInfo_missionIdx", JSONNode(Novice::kFinishedMainStep));
    player.push_back("userInfo_Class", JSONNode(1));
    TelCom::shared()->setUserInfo(player);
    GameRandom::shared()->seed(2026);

    TurnCounter counter;
    MissionInfo* mission = sturdyMission();
    MissionManager::sharedManager()->setCurrentMission(mission);
    director->runWithScene(Dragon::scene(mission));
    Dragon* dragon = Dragon::sharedDragon();
    int64_t steps = 0;
    for (int i = 0; i < 4 && !dragon->isBuilt(); ++i)
        director->mainLoop();
    if (!dragon->isBuilt() || !stepUntilTurn(counter, 0, &steps)) {
        state.SkipWithError("the battle did not reach its first turn");
        ccResetWorld();
        return;
    }

    DItemLogicManager* manager = DItemLogicManager::sharedManager();
    // Two lines (hearts in column 0, fire in the top row) on a board without others.
    const char* kRows[board::kRows] = {"340111", "123401", "501234", "534012", "512340"};
    board::BoardTypes types{};
    for (int line = 0; line < board::kRows; ++line)
        for (int x = 0; x < board::kColumns; ++x)
            types[board::indexOf(x, board::kRows - 1 - line)] = kRows[line][x] - '0';
    const std::string layout = board::writeLayoutText(types);
    CCTouch touch;
    steps = 0;
    // Every turn saves the battle: the disk's syncs and renames belong on the
    // settings writer's thread, never on this one.
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> mainThreadFileSteps{0};
    CCDurableFile::setStepObserver([&](CCDurableFile::Step, const std::string&) {
        mainThreadFileSteps += std::this_thread::get_id() == mainThread;
    });
    for (auto _ : state) {
        state.PauseTiming();
        CCNode* gems = manager->getBattle()->gemLayer();
        gems->removeAllChildrenWithCleanup(true);
        manager->fillBoard(layout);
        const int turns = counter.count;
        const CCPoint at = DragonItem::cellToPosition(2, 2);
        touch.setTouchInfo(0, at.x, at.y);
        state.ResumeTiming();
        if (manager->beginDrag(manager->gemAt(2, 2), &touch))
            manager->endDrag();
        if (!stepUntilTurn(counter, turns, &steps)) {
            state.SkipWithError("a turn did not come back to the player");
            break;
        }
        state.PauseTiming();
        CCPoolManager::sharedPoolManager()->pop();
        state.ResumeTiming();
    }
    state.counters["steps/turn"] = benchmark::Counter(static_cast<double>(steps) / state.iterations());
    state.counters["main-thread file steps"] = mainThreadFileSteps.load();
    ccResetWorld();
    CCDurableFile::setStepObserver(nullptr);
    std::filesystem::remove_all(documents);
}
BENCHMARK(BM_BattleTurn)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
