// The scene benchmark: every screen registered in bench/scenes/ built on the
// headless view at the game's size and drawn for a few hundred frames (see
// bench/scenes/SceneBench.h). Per frame, "Time" is wall time and main_cpu_ms
// the main thread's own CPU time (the rasteriser's threads are not in it);
// build_ms is what the row took to bring its screen up, texture loads and the
// server's replies included. peak_mb is the process's peak resident size while
// the row ran (the kernel's high-water mark is reset before each row, so the
// rows before it do not count; the GL driver's libraries do), rss_mb what stays
// resident after its frames. The local game server runs in a process of its
// own, as it does for a player, so neither figure counts it.
//
// After the screens, the soak: the returning player's battle entered and left
// twenty times in one process, a row per battle with what stays resident
// after it (see runSoakBattle).
//
//   build/release/bench/bench_scenes [--benchmark_filter=missions/]
//   build/release/bench/bench_scenes --benchmark_filter=soak/
#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/wiring/GameLayerHooksInstall.h"
#include "game/tutorial/Novice.h"
#include "battle/Dragon.h"
#include "bench/ProcessMemory.h"
#include "bench/scenes/BattleEntry.h"
#include "bench/scenes/SceneBench.h"
#include "common/Cardmanager.h"
#include "common/pages/Navigator.h"
#include "common/scene/GameScene.h"
#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCClock.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/platform/headless/CCHeadlessGLView.h"
#include "engine/platform/headless/CCHeadlessRunLoop.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCWorldReset.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "net/com/DeviceInfo.h"
#include "net/config/GameConfig.h"
#include "net/records/PlayerRecord.h"
#include "net/session/TelCom.h"
#include "tools/game-server/GameContent.h"
#include "tools/game-server/GameDatabase.h"
#include "tools/game-server/GameHttpServer.h"
#include "tools/game-server/GameService.h"
#include "tools/game-server/GameWorld.h"

namespace {

constexpr int kWidthPoints = 320, kHeightPoints = 480;
constexpr float kContentScale = 2.f;
constexpr double kFrameSeconds = 1.0 / 30;
constexpr int kFrames = 300;
constexpr const char* kAccount = "scene-bench-player";
// Server time and device clock stand still, so texts are the same every run.
constexpr long long kNow = 1700000000;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The local game server in a process of its own, as the player's game meets
// it: the rows measure the game's memory, not the server's threads and
// database. The bench's own acts (the player's setup, the login each row
// reads) go to the server's world over a socket pair: a request is the act's
// name and its parameters as JSON, each ended by a zero byte; the answer is
// the reply's code and its data as JSON, likewise.
class ServerProcess {
public:
    bool start(std::string* error) {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-scene-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            *error = "no temporary folder";
            return false;
        }
        m_tempDir = pattern;
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
            *error = "no socket pair for the game server";
            return false;
        }
        // Before any thread starts: the child serves and never returns.
        m_pid = fork();
        if (m_pid < 0) {
            *error = "the game server's process did not start";
            return false;
        }
        if (m_pid == 0) {
            ::close(pair[0]);
            _exit(serve(pair[1]));
        }
        ::close(pair[1]);
        m_socket = pair[0];
        if (!readField(&m_host) || m_host.empty()) {
            *error = "the game server did not start";
            return false;
        }
        return true;
    }

    void stop() {
        if (m_socket >= 0)
            ::close(m_socket); // the child stops at the end of its requests
        m_socket = -1;
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        std::error_code ignored;
        if (!m_tempDir.empty())
            std::filesystem::remove_all(m_tempDir, ignored);
        m_tempDir.clear();
    }

    const std::string& tempDir() const { return m_tempDir; }
    const std::string& host() const { return m_host; }

    // The server world's answer to one of the bench's acts.
    ActReply act(const std::string& name, const std::string& params = "null") {
        ActReply reply;
        reply.retCode = -1;
        std::string code, data;
        if (!writeField(name) || !writeField(params) || !readField(&code) || !readField(&data))
            return reply;
        reply.retCode = std::atoi(code.c_str());
        if (std::optional<JSONNode> parsed = JSONNode::parse(data))
            reply.retData = std::move(*parsed);
        return reply;
    }

private:
    // The child: world, HTTP server, then the bench's acts until it hangs up.
    int serve(int socket) {
        m_socket = socket;
        std::unique_ptr<GameContent> content;
        try {
            content = std::make_unique<GameContent>(GameContent::load(GameContent::defaultDir()));
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "bench_scenes: game content: %s\n", failure.what());
            return 1;
        }
        GameDatabase db(m_tempDir + "/game.db");
        GameWorld world(*content, db, 7, [] { return kNow; });
        GameService service(world);
        GameHttpServer http(service, *content);
        if (!http.start())
            return 1;
        writeField(http.host());
        for (std::string name, params; readField(&name) && readField(&params);) {
            std::optional<JSONNode> parsed = JSONNode::parse(params);
            const ActReply reply = world.answer(kAccount, name, parsed ? *parsed : JSONNode());
            if (!writeField(std::to_string(reply.retCode)) || !writeField(reply.retData.write()))
                break;
        }
        http.stop();
        return 0;
    }

    bool writeField(const std::string& text) {
        const std::string field = text + '\0';
        for (size_t sent = 0; sent < field.size();) {
            const ssize_t n = ::send(m_socket, field.data() + sent, field.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    bool readField(std::string* text) {
        text->clear();
        for (char c;;) {
            const ssize_t n = ::recv(m_socket, &c, 1, 0);
            if (n <= 0)
                return false;
            if (c == '\0')
                return true;
            text->push_back(c);
        }
    }

    pid_t m_pid = -1;
    int m_socket = -1;
    std::string m_tempDir;
    std::string m_host;
};

class Stage : public SceneBenchStage {
public:
    bool open(std::string* error) {
        if (!m_server.start(error))
            return false;
        // A player past the tutorial, as every screen but the tutorial's sees.
        act("user/login");
        act("user/setNick", R"({"nick":"测试者"})");
        act("user/setClass", R"({"class":1})");
        act("user/setMissionIdx", R"({"id":99})");
        return true;
    }

    void close() { m_server.stop(); }

    // The world of one row: view, loop, session, logged-in player.
    bool enter(std::string* error) {
        // (The world's reset between rows forgets the folders too.)
        CCFileRoots::setBundleDir(QM_GAME_BUNDLE_DIR);
        CCFileRoots::setDocumentsDir(m_server.tempDir() + "/documents/");
        CCFileRoots::setCachesDir(m_server.tempDir() + "/caches/");
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, m_server.host());
        GameConfig::shared().setOverride(GameConfig::kNoticeServerHost, m_server.host());
        setPlatformAccountSource([] { return std::string(kAccount); });
        TelCom::shared()->setDeviceClock([] { return kNow; });
        m_view = CCHeadlessGLView::create(kWidthPoints, kHeightPoints, kContentScale, error);
        if (!m_view)
            return false;
        m_loop.install();
        CCDirector* director = CCDirector::sharedDirector();
        CCDirectorCaller::sharedDirectorCaller(); // the director's frame driver
        director->setOpenGLView(m_view);
        if (!director->enableRetinaDisplay(true)) {
            *error = "content scale 2 refused";
            return false;
        }
        director->setProjection(kCCDirectorProjection2D);
        director->setDepthTest(false);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        director->setAnimationInterval(kFrameSeconds);
        installGameLayerHooks();

        ActReply login = act("user/login");
        TelCom::shared()->setUserInfo(login.retData.find("userData"));
        TelCom::shared()->parseConfig(login.retData.find("config"));
        Cardmanager::sharedCardmanager()->setCards(login.retData.find("userCards"));
        Novice::purge();
        sendTaskAll(MissionManager::sharedManager());
        if (!awaitServer()) {
            *error = "the game server did not answer the task list";
            return false;
        }
        return true;
    }

    void leave() {
        ccResetWorld();
        // A fresh device for the next row: a battle's saved state left in the
        // settings would have the menus resume that battle.
        std::error_code ignored;
        std::filesystem::remove_all(m_server.tempDir() + "/documents/", ignored);
        std::filesystem::remove_all(m_server.tempDir() + "/caches/", ignored);
        m_loop.uninstall();
        setPlatformAccountSource(nullptr);
        CCPoolManager::sharedPoolManager()->pop();
        m_view = nullptr;
        malloc_trim(0); // the next row's peak starts from what is still held
    }

    // ---- SceneBenchStage ----
    void show(CCScene* scene) override {
        CCDirector* director = CCDirector::sharedDirector();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        frame();
    }
    void showMenus(int tab) override {
        show(GameScene::scene());
        advance(0.5); // the first tab's switch
        Navigator* navigator = Navigator::shared();
        if (navigator->currentTabIndex() != tab)
            navigator->switchTo(tab);
        awaitServer();
        advance(1.0);
    }
    NavigatorViewGroup* currentGroup() override {
        return Navigator::exists() ? Navigator::shared()->currentGroup() : nullptr;
    }
    void advance(double seconds) override {
        for (double passed = 0; passed < seconds - 1e-9; passed += kFrameSeconds)
            frame();
    }
    JSONNode act(const char* name, const char* params) override { return m_server.act(name, params).retData; }

    // One frame on the manual clock; the view's swap waits until it is drawn,
    // as the game's does.
    void frame() { CCRunLoop::mainRunLoop()->runFor(kFrameSeconds); }

    // Until no request runs and no reply waits for the main thread.
    bool awaitServer(double maxWallSeconds = 20) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(maxWallSeconds);
        for (;;) {
            const bool requests = TelCom::shared()->getRequestCount() > 0;
            const bool work = !CCMainThreadQueue::sharedQueue()->empty();
            if (!requests && !work)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (work)
                frame();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    ActReply act(const std::string& name, const std::string& params = "null") {
        return m_server.act(name, params);
    }

    ServerProcess m_server;
    CCManualClock m_clock;
    CCHeadlessRunLoop m_loop{&m_clock};
    CCHeadlessGLView* m_view = nullptr; // held by the director
};

Stage& stage() {
    static Stage s;
    return s;
}

void runRow(benchmark::State& state, SceneBenchBuild build) {
    Stage& s = stage();
    std::string error;
    resetPeakMemory();
    if (!s.enter(&error)) {
        state.SkipWithError(error.c_str());
        s.leave();
        return;
    }
    const auto buildStart = std::chrono::steady_clock::now();
    build(s);
    s.awaitServer();
    const double buildSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - buildStart).count();
    double cpu = 0;
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        s.frame();
        cpu += threadCpuSeconds() - before;
    }
    state.counters["build_ms"] = buildSeconds * 1e3;
    state.counters["peak_mb"] = statusMegabytes("VmHWM");
    state.counters["rss_mb"] = statusMegabytes("VmRSS");
    state.counters["main_cpu_ms"] = benchmark::Counter(cpu * 1e3 / static_cast<double>(state.iterations()));
    s.leave();
}

// ---- the soak ----
// The returning player's battle entered and left twenty times in one
// process, a row per battle ("soak/battle/N"), nothing reset between them: what
// a long play leaves behind stays. rss_mb is what stays resident once the
// menus are back, peak_mb the high-water mark while that battle ran, and
// growth_mb rss_mb less the second battle's (the first fills the GL driver's
// caches of shaders and the like).
constexpr int kSoakBattles = 20;

struct Soak {
    bool entered = false;
    int stamina = 0; // the world's, counted down by the battles begun
    double secondRss = 0;
};

Soak& soak() {
    static Soak s;
    return s;
}

// One battle: the stamina refilled for gems when its task's cost is not left
// (as the task list offers), the task begun from its list, a turn of five
// combos played to the enemies' answer, the battle left through the pause
// menu's exit and the fade back to the menus.
bool soakBattle(Stage& s, Soak& k) {
    // (The task is read before the menus are made: they ask for the task list again.)
    MissionInfo* task = firstBattleTask();
    const int cost = task ? task->staminaCost() : 0;
    if (k.stamina < cost) {
        const JSONNode refill = s.act("buy/item", R"({"id":"0"})");
        k.stamina = getUserPower(refill.find("userData"));
    }
    if (!task || !enterFirstBattle(s))
        return false;
    k.stamina -= cost;
    playFiveComboTurn();
    s.advance(8.0);
    if (Dragon::noInstance())
        return false;
    Dragon::sharedDragon()->leaveAfterExit();
    s.advance(GameScene::kFadeSeconds + 1.0);
    s.awaitServer();
    return Dragon::noInstance();
}

void runSoakBattle(benchmark::State& state, int battle) {
    Stage& s = stage();
    Soak& k = soak();
    std::string error;
    if (!k.entered && !s.enter(&error)) {
        state.SkipWithError(error.c_str());
        s.leave();
        return;
    }
    if (!k.entered)
        k.stamina = getUserPower(TelCom::shared()->getUserInfo());
    k.entered = true;
    resetPeakMemory();
    bool left = false;
    for (auto _ : state)
        left = soakBattle(s, k);
    if (!left)
        state.SkipWithError("the battle did not come, or was not left");
    const double rss = statusMegabytes("VmRSS");
    if (battle == 2)
        k.secondRss = rss;
    state.counters["rss_mb"] = rss;
    state.counters["peak_mb"] = statusMegabytes("VmHWM");
    state.counters["growth_mb"] = battle > 2 && k.secondRss > 0 ? rss - k.secondRss : 0;
    if (battle == kSoakBattles) {
        s.leave();
        k.entered = false;
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ccSetLogLevel(CCLogLevel::Warning);
    setenv("TZ", "UTC", 1);
    tzset();
    std::string error;
    if (!stage().open(&error)) {
        std::fprintf(stderr, "bench_scenes: %s\n", error.c_str());
        stage().close();
        return 1;
    }
    int count = 0;
    const SceneBenchRow* rows = sceneBenchRows(&count);
    for (int i = 0; i < count; ++i)
        benchmark::RegisterBenchmark(rows[i].name, runRow, rows[i].build)
            ->Iterations(kFrames)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    for (int battle = 1; battle <= kSoakBattles; ++battle)
        benchmark::RegisterBenchmark(("soak/battle/" + std::to_string(battle)).c_str(), runSoakBattle, battle)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (soak().entered)
        stage().leave();
    stage().close();
    return 0;
}
