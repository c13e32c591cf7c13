// The gem board's costs. Per board: match finding and group building on a
// 6 x 5 board (the plain scan the board logic runs), cycling seeded boards of
// none to several groups, beside a naive reference (every line of three or more
// marked, then lines sharing a gem joined by a flood fill) on the same boards.
// Per turn: a whole resolution (a move's two lines removed, refills, rescans
// and cascades, the combo pops) up to the combat step, with the scheduler
// stepped in 1/60 s steps and nothing drawn (needs the generated art).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "battle/board/BoardFill.h"
#include "battle/board/DBoardBattle.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonItem.h"
#include "battle/board/MatchScan.h"
#include "common/GameRandom.h"
#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCClock.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/platform/headless/CCHeadlessGLView.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCWorldReset.h"
#include "net/json/JSONNode.h"
#include "net/session/TelCom.h"

namespace {

// Seeded boards from few types (big shapes, several groups) to many (often none).
std::vector<board::BoardView> seededBoards(int count) {
    std::vector<board::BoardView> boards;
    for (int s = 0; s < count; ++s) {
        GameRandomStream random(static_cast<uint64_t>(s) + 1);
        const uint32_t types = 3 + static_cast<uint32_t>(s % 4);
        board::BoardView view;
        view.clear();
        for (int i = 0; i < board::kCells; ++i)
            view.type[i] = static_cast<int8_t>(random.below(types));
        boards.push_back(view);
    }
    return boards;
}

const std::vector<board::BoardView>& boards() {
    static const std::vector<board::BoardView> all = seededBoards(256);
    return all;
}

void BM_MatchScan(benchmark::State& state) {
    const auto& all = boards();
    board::MatchResult result;
    size_t i = 0, groups = 0;
    for (auto _ : state) {
        board::findMatchGroups(all[i++ & 255], &result);
        groups += static_cast<size_t>(result.groupCount);
        benchmark::DoNotOptimize(result);
    }
    state.counters["groups/board"] = benchmark::Counter(static_cast<double>(groups) / state.iterations());
}
BENCHMARK(BM_MatchScan);

// The reference: lines marked, then joined where they share a gem (a flood
// fill over the lines), each group a list of cells.
int naiveGroups(const board::BoardView& view, std::vector<std::vector<int>>* out) {
    std::vector<std::vector<int>> lines;
    for (int dir = 0; dir < 2; ++dir) {
        const int dx = dir == 0, dy = dir == 1;
        for (int x = 0; x < board::kColumns; ++x)
            for (int y = 0; y < board::kRows; ++y) {
                const int type = view.type[board::indexOf(x, y)];
                if (type < 0 ||
                    (board::isOnBoard(x - dx, y - dy) && view.type[board::indexOf(x - dx, y - dy)] == type))
                    continue;
                std::vector<int> line;
                for (int k = 0; board::isOnBoard(x + dx * k, y + dy * k) &&
                                view.type[board::indexOf(x + dx * k, y + dy * k)] == type;
                     ++k)
                    line.push_back(board::indexOf(x + dx * k, y + dy * k));
                if (line.size() >= 3)
                    lines.push_back(line);
            }
    }
    std::vector<int> groupOf(lines.size(), -1);
    out->clear();
    for (size_t start = 0; start < lines.size(); ++start) {
        if (groupOf[start] >= 0)
            continue;
        const int g = static_cast<int>(out->size());
        out->emplace_back();
        std::vector<size_t> stack{start};
        groupOf[start] = g;
        while (!stack.empty()) {
            const size_t l = stack.back();
            stack.pop_back();
            for (int cell : lines[l]) {
                bool listed = false;
                for (int c : (*out)[g])
                    listed = listed || c == cell;
                if (!listed)
                    (*out)[g].push_back(cell);
            }
            for (size_t other = 0; other < lines.size(); ++other) {
                if (groupOf[other] >= 0)
                    continue;
                for (int a : lines[l])
                    for (int b : lines[other])
                        if (a == b && groupOf[other] < 0) {
                            groupOf[other] = g;
                            stack.push_back(other);
                        }
            }
        }
    }
    return static_cast<int>(out->size());
}

void BM_NaiveReferenceScan(benchmark::State& state) {
    const auto& all = boards();
    std::vector<std::vector<int>> groups;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(naiveGroups(all[i++ & 255], &groups));
    }
}
BENCHMARK(BM_NaiveReferenceScan);

#ifdef QM_ART_DIR
// The battle around the board: its layers, and the combat step as the end mark.
class BenchBattle : public DBoardBattle {
public:
    CCNode* gemLayer() override { return gems; }
    CCNode* comboLayer() override { return combos; }
    CCNode* effectLayer() override { return effects; }
    void reportGroup(int, int, float, const CCPoint&) override {}
    void addComboBonus() override {}
    bool applyClassElementBonus() override { return false; }
    void resolveTurn() override { resolved = true; }
    void showElementHints(int) override {}
    void hideElementHints(int) override {}
    void showFreezeClock(float, CCNode*) override {}
    CCNode* gems = nullptr;
    CCNode* combos = nullptr;
    CCNode* effects = nullptr;
    bool resolved = false;
};

void BM_TurnResolution(benchmark::State& state) {
    std::string error;
    CCHeadlessGLView* view = CCHeadlessGLView::create(320, 480, 2.f, &error);
    if (!view) {
        state.SkipWithError(("no headless GL: " + error).c_str());
        return;
    }
    CCManualClock clock;
    CCDirector* director = CCDirector::sharedDirector();
    director->setClock(&clock);
    director->setOpenGLView(view);
    director->enableRetinaDisplay(true);
    CCFileRoots::setBundleDir(QM_ART_DIR);
    JSONNode player = JSONNode::object();
    player.push_back("userInfo_missionIdx", JSONNode(8));
    TelCom::shared()->setUserInfo(player);
    GameRandom::shared()->seed(2026);

    CCScene* scene = CCScene::node();
    BenchBattle battle;
    battle.gems = CCNode::node();
    battle.combos = CCNode::node();
    battle.effects = CCNode::node();
    scene->addChild(battle.gems);
    scene->addChild(battle.combos);
    scene->addChild(battle.effects);
    director->runWithScene(scene);
    director->mainLoop();
    DItemLogicManager* manager = DItemLogicManager::sharedManager();
    manager->setBattle(&battle);
    // Two lines (hearts in column 0, fire in the top row) on a board without others.
    const char* kRows[board::kRows] = {"340111", "123401", "501234", "534012", "512340"};
    int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        battle.gems->removeAllChildrenWithCleanup(true);
        for (int line = 0; line < board::kRows; ++line)
            for (int x = 0; x < board::kColumns; ++x)
                DragonItem::createAt(kRows[line][x] - '0', static_cast<float>(x),
                                     static_cast<float>(board::kRows - 1 - line), battle.gems);
        manager->resetTurn();
        battle.resolved = false;
        state.ResumeTiming();
        manager->findMatches();
        while (!battle.resolved && steps < (1 << 30)) {
            CCScheduler::sharedScheduler()->tick(1.f / 60);
            ++steps;
        }
        state.PauseTiming();
        CCPoolManager::sharedPoolManager()->pop();
        state.ResumeTiming();
    }
    state.counters["steps/turn"] = benchmark::Counter(static_cast<double>(steps) / state.iterations());
    ccResetWorld();
}
BENCHMARK(BM_TurnResolution)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
