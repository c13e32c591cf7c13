// What a JSON document's member names cost, chosen to collide or not, and what
// a document costs in memory for each value it holds.
//
// Names: each row reads two documents in turn, one holding 5-character names
// whose std::hash has its low 20 bits below 1,024 (found by brute force before
// the rows run, as a hostile sender finds them: in a table placed by std::hash
// they all start within 1,024 slots), the other as many names of the same
// length that std::hash spreads, the control. Taken in turn (which goes first
// alternates), both meet the process in the same state. The row reports the
// fastest of its runs of each, by the wall (`colliding_ms`, `spread_ms`) and
// by the processor time of the thread that does the work (`*_cpu_ms`), and
// `ratio`, colliding over spread by processor time: it should stay below 2.
// Large buffers are kept out of the heap, as the game and the servers keep
// them.
// - ReplyNames: the game's side. A new player's login reply from the local
//   game server in-process, 250,000 names added at its top level (about 2.5 MB
//   of text), read as the game reads a reply: the parse with the reply's
//   budget, then the envelope's members looked up (the first lookup indexes
//   the top level's names).
// - RequestNames: the server's side. A login whose envelope holds 49,980 such
//   names at its top level (within the request's budget), handled whole by
//   the game service: decoded, read, the act found and answered.
// - SavedBattleNames: the game's launch. The saved battle in the settings file
//   with the 250,000 names in its mission record: the settings file read, then
//   the saved mission loaded as the launch loads it.
// - DocumentMemory: the heap the allocator hands out (each block's usable size
//   and its 8-byte header) at the parse's peak and once it has ended, per
//   value, for the shapes that cost most a value: `shape` 0 an array of
//   empty arrays, 1 an object of unique 16-character names, 2 an array of
//   zeros, 3 an array of 16-character strings, 4 an object of 5-character
//   names, searched once (its name index built). Each has just under the
//   reply's 400,000 values.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "bench/BenchGameServer.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/platform/CCLargeBuffers.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCUserSettings.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "net/codec/RequestCodec.h"
#include "net/json/JSONBudget.h"
#include "net/json/JSONNode.h"
#include "tests/support/CollidingNames.h"

namespace {

// The heap in use, as the allocator hands it out, and its peak since reset.
std::atomic<size_t> g_heapLive{0};
std::atomic<size_t> g_heapPeak{0};

void counted(void* block) {
    const size_t now = g_heapLive.fetch_add(malloc_usable_size(block) + sizeof(size_t)) +
                       malloc_usable_size(block) + sizeof(size_t);
    size_t peak = g_heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now))
        ;
}

void uncounted(void* block) {
    if (block)
        g_heapLive.fetch_sub(malloc_usable_size(block) + sizeof(size_t));
}

} // namespace

// The C library's blocks behind the C++ allocation functions, so that each
// block's usable size can be counted.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    counted(block);
    return block;
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* block) noexcept {
    uncounted(block);
    std::free(block);
}
void operator delete[](void* block) noexcept {
    operator delete(block);
}
void operator delete(void* block, size_t) noexcept {
    operator delete(block);
}
void operator delete[](void* block, size_t) noexcept {
    operator delete(block);
}

namespace {

// The fastest of a row's runs, by the wall and by this thread's processor
// time: the rows run on a machine others share, and processor time is what
// the work costs whatever waits beside it.
class FastestRun {
public:
    void start() {
        m_wall = wallMs();
        m_cpu = threadCpuMs();
    }
    void stop() {
        m_fastestWall = std::min(m_fastestWall, wallMs() - m_wall);
        m_fastestCpu = std::min(m_fastestCpu, threadCpuMs() - m_cpu);
    }
    void report(benchmark::State& state, const char* what) const {
        state.counters[std::string(what) + "_ms"] = m_fastestWall;
        state.counters[std::string(what) + "_cpu_ms"] = m_fastestCpu;
    }
    double fastestCpu() const { return m_fastestCpu; }

private:
    static double wallMs() {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    static double threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }
    double m_wall = 0, m_cpu = 0;
    double m_fastestWall = 1e300, m_fastestCpu = 1e300;
};

constexpr size_t kReplyNames = 250000;
constexpr size_t kRequestNames = 49980;

const std::vector<std::string>& names(bool colliding) {
    static const std::vector<std::string> chosen = collidingNames(kReplyNames, 5, 20, 1024);
    static const std::vector<std::string> spread = spreadNames(kReplyNames, 5);
    return colliding ? chosen : spread;
}

// `object` (a JSON object's text) with `count` of the names added first, each
// with the value 0.
std::string withNames(const std::string& object, bool colliding, size_t count) {
    std::string text = "{";
    text.reserve(object.size() + count * 10);
    for (size_t i = 0; i < count; ++i)
        text += "\"" + names(colliding)[i] + "\":0,";
    return text + object.substr(1);
}

const char* const kKey = "benchkey";

// Runs `work` on the colliding names and on the control in turn, the first of
// them alternating, and reports both and their ratio.
void runInTurns(benchmark::State& state, const std::function<void(bool colliding)>& work) {
    FastestRun runs[2];
    bool collidingFirst = false;
    for (auto _ : state) {
        for (const bool colliding : {collidingFirst, !collidingFirst}) {
            runs[colliding].start();
            work(colliding);
            runs[colliding].stop();
        }
        collidingFirst = !collidingFirst;
    }
    runs[1].report(state, "colliding");
    runs[0].report(state, "spread");
    state.counters["ratio"] = runs[1].fastestCpu() / runs[0].fastestCpu();
}

std::string envelope(const std::string& uuid) {
    return R"({"act":"user/login","serverTime":0,"params":null,"deviceInfo":{"uuid":")" + uuid +
           R"("},"appInfo":{"type":1}})";
}

void BM_ReplyNames(benchmark::State& state) {
    ccKeepLargeBuffersOutOfHeap();
    BenchGameServer server("reply-names", kKey);
    const std::string login = urlUnescape(
        decodeResponseBody(server.service->handleBody(encodeRequestBody(envelope("names"), kKey)), kKey));
    const std::string texts[2] = {withNames(login, false, kReplyNames), withNames(login, true, kReplyNames)};
    long long codes = 0;
    runInTurns(state, [&](bool colliding) {
        std::optional<JSONNode> root = JSONNode::parse(texts[colliding], nullptr, kReplyJSONBudget);
        codes += root ? root->find("retCode").asInt() : -9;
        if (root)
            benchmark::DoNotOptimize(root->find("serverTime").asInt() + root->find("reqAct").text().size() +
                                     root->find("retData").find("status").asInt());
    });
    state.counters["text_mb"] = static_cast<double>(texts[1].size()) / 1e6;
    state.counters["retCodes"] = static_cast<double>(codes);
}
BENCHMARK(BM_ReplyNames)->Iterations(6)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RequestNames(benchmark::State& state) {
    ccKeepLargeBuffersOutOfHeap();
    BenchGameServer server("request-names", kKey);
    const std::string bodies[2] = {
        encodeRequestBody(withNames(envelope("names"), false, kRequestNames), kKey),
        encodeRequestBody(withNames(envelope("names"), true, kRequestNames), kKey)};
    server.service->handleBody(encodeRequestBody(envelope("names"), kKey));
    std::string replies[2];
    runInTurns(state,
               [&](bool colliding) { replies[colliding] = server.service->handleBody(bodies[colliding]); });
    long long codes = 0;
    for (const std::string& reply : replies) {
        const std::optional<JSONNode> root = JSONNode::parse(urlUnescape(decodeResponseBody(reply, kKey)));
        codes += root ? root->find("retCode").asInt() : -100;
    }
    state.counters["body_kb"] = static_cast<double>(bodies[1].size()) / 1e3;
    state.counters["retCodes"] = static_cast<double>(codes);
}
BENCHMARK(BM_RequestNames)->Iterations(6)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SavedBattleNames(benchmark::State& state) {
    ccKeepLargeBuffersOutOfHeap();
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qm-bench-names-" + std::to_string(::getpid()));
    std::string missions[2];
    for (const bool colliding : {false, true}) {
        const std::filesystem::path documents = root / (colliding ? "colliding" : "spread");
        std::filesystem::create_directories(documents);
        missions[colliding] = withNames(R"({"name":"bench","codenum":10001,"flag":0,"type":0,"brave":5,)"
                                        R"("ports":3})",
                                        colliding, kReplyNames);
        std::ofstream(documents / CCUserSettings::kFileName)
            << "<?xml version=\"1.0\"?>\n<userDefaultRoot><kDefaultCurMissionJsonInfo>" << missions[colliding]
            << "</kDefaultCurMissionJsonInfo><kDefaultCurMissionRoundIndex>0</kDefaultCurMissionRoundIndex>"
               "<kkDefaultMissionInfoRoundsInfoJson>[]</kkDefaultMissionInfoRoundsInfoJson></"
               "userDefaultRoot>\n";
    }
    int loaded = 0;
    runInTurns(state, [&](bool colliding) {
        CCUserSettings::purgeSharedUserSettings();
        CCFileRoots::setDocumentsDir((root / (colliding ? "colliding" : "spread")).string());
        CCUserSettings::sharedUserSettings();
        MissionInfo* mission = MissionManager::loadCurrentMission();
        loaded += mission && mission->getCodenum() == 10001;
        CCPoolManager::sharedPoolManager()->pop();
    });
    CCUserSettings::purgeSharedUserSettings();
    CCUserSettings::waitForWrites();
    std::filesystem::remove_all(root);
    state.counters["record_mb"] = static_cast<double>(missions[1].size()) / 1e6;
    state.counters["missions_loaded"] = loaded;
}
BENCHMARK(BM_SavedBattleNames)->Iterations(6)->UseRealTime()->Unit(benchmark::kMillisecond);

// A document of the shape, just under the reply's budget of values.
std::string shapeText(int shape) {
    const size_t entries = kReplyJSONBudget.values - 2;
    std::string text;
    text.reserve(entries * 24);
    text += shape == 1 || shape == 4 ? '{' : '[';
    char name[17] = {};
    for (size_t i = 0; i < entries; ++i) {
        if (i)
            text += ',';
        switch (shape) {
        case 0:
            text += "[]";
            break;
        case 1:
            collidingnames::nameAt(i, name, 16);
            text.append(1, '"').append(name, 16).append("\":0");
            break;
        case 2:
            text += '0';
            break;
        case 3:
            collidingnames::nameAt(i, name, 16);
            text.append(1, '"').append(name, 16).append(1, '"');
            break;
        default:
            collidingnames::nameAt(i, name, 5);
            text.append(1, '"').append(name, 5).append("\":0");
        }
    }
    text += shape == 1 || shape == 4 ? '}' : ']';
    return text;
}

void BM_DocumentMemory(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const std::string text = shapeText(shape);
    size_t peak = 0, kept = 0;
    for (auto _ : state) {
        const size_t before = g_heapLive.load();
        g_heapPeak = before;
        std::optional<JSONNode> root = JSONNode::parse(text, nullptr, kReplyJSONBudget);
        if (root && shape == 4)
            benchmark::DoNotOptimize(root->find("zzzzz").exists());
        peak = g_heapPeak.load() - before;
        kept = g_heapLive.load() - before;
        if (!root)
            state.SkipWithError("the document did not parse");
    }
    static const char* const kShapes[] = {"empty arrays", "16-char names", "zeros", "16-char strings",
                                          "5-char names, searched"};
    const double values = static_cast<double>(kReplyJSONBudget.values - 1);
    state.SetLabel(kShapes[shape]);
    state.counters["text_mb"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peak_b_per_value"] = static_cast<double>(peak) / values;
    state.counters["kept_b_per_value"] = static_cast<double>(kept) / values;
    state.counters["peak_mb"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_DocumentMemory)
    ->ArgName("shape")
    ->DenseRange(0, 4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
