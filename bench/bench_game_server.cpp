// Acts per second of the local game server's game mode on one thread: the
// task list (read) and a task's begin and report (write), straight on the
// world and through the request codec.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "net/codec/RequestCodec.h"
#include "tools/game-server/GameService.h"

namespace {

struct Bench {
    Bench() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        content = std::make_unique<GameContent>(GameContent::load(GameContent::defaultDir()));
        db = std::make_unique<GameDatabase>(dir + "/game.db");
        world = std::make_unique<GameWorld>(*content, *db, 16);
        world->answer("bench", "user/login", JSONNode());
        world->answer("bench", "user/setClass", *JSONNode::parse(R"({"class":1})"));
    }
    ~Bench() {
        world.reset();
        db.reset();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    std::unique_ptr<GameContent> content;
    std::unique_ptr<GameDatabase> db;
    std::unique_ptr<GameWorld> world;
};

void BM_TaskAll(benchmark::State& state) {
    Bench bench;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.world->answer("bench", "task/all", JSONNode()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TaskAll)->Unit(benchmark::kMicrosecond);

// One iteration is two acts: task/begin, then task/portend of the tutorial's
// first task (no stamina cost, so it repeats forever). Items are acts.
void BM_TaskBeginAndPortend(benchmark::State& state) {
    Bench bench;
    const JSONNode params = *JSONNode::parse(R"({"type":0,"codenum":100,"port":2})");
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.world->answer("bench", "task/begin", params));
        benchmark::DoNotOptimize(bench.world->answer("bench", "task/portend", params));
        state.PauseTiming();
        // Keep the bag from filling up: the drops would end the runs.
        GameStatement(*bench.db, "DELETE FROM cards WHERE card_index > 10").run();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_TaskBeginAndPortend)->Unit(benchmark::kMicrosecond);

// The task list as the HTTP handler sees it: encoded body in, encoded reply out.
void BM_TaskAllThroughCodec(benchmark::State& state) {
    Bench bench;
    GameService service(*bench.world, "benchkey");
    const std::string body = encodeRequestBody(
        R"({"act":"task/all","serverTime":0,"params":null,"deviceInfo":{"uuid":"bench"},"appInfo":{"type":1}})",
        "benchkey");
    for (auto _ : state)
        benchmark::DoNotOptimize(service.handleBody(body));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TaskAllThroughCodec)->Unit(benchmark::kMicrosecond);

// task/begin and task/portend through the codec with range(0) cards in the
// bag besides the drops: the report's reply carries the whole card list, so
// its cost grows with the bag. Items are acts.
void BM_BeginAndPortendThroughCodec(benchmark::State& state) {
    Bench bench;
    const int kind = bench.content->cards.begin()->first;
    constexpr long long kFirstIndex = 1000000; // past any drop's index
    GameStatement(*bench.db, "UPDATE players SET bag_max = 100000 WHERE uuid = 'bench'").run();
    for (int i = 0; i < state.range(0); ++i)
        GameStatement(*bench.db, "INSERT INTO cards (player_id, card_index, card_id, level, exp, got_time) "
                                 "SELECT id, ?, ?, 1, 0, 0 FROM players WHERE uuid = 'bench'")
            .bind(1, kFirstIndex + i)
            .bind(2, kind)
            .run();
    GameService service(*bench.world, "benchkey");
    auto body = [](const char* act) {
        return encodeRequestBody(std::string(R"({"act":")") + act +
                                     R"(","serverTime":0,"params":{"type":0,"codenum":100,"port":2},)"
                                     R"("deviceInfo":{"uuid":"bench"},"appInfo":{"type":1}})",
                                 "benchkey");
    };
    const std::string begin = body("task/begin"), portend = body("task/portend");
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.handleBody(begin));
        benchmark::DoNotOptimize(service.handleBody(portend));
        state.PauseTiming();
        // The drops leave: the bag stays as it was.
        GameStatement(*bench.db, "DELETE FROM cards WHERE card_index > 10 AND card_index < ?")
            .bind(1, kFirstIndex)
            .run();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_BeginAndPortendThroughCodec)->Arg(60)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
