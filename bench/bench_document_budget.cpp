// What a JSON document costs on either end, with the parse's budget
// (net/json/JSONBudget.h) in force:
// - LargestLogin: the largest login the game takes (2,000 cards in the bag, a
//   catalogue of 5,000 card kinds, every kind got) from the local game server
//   in-process, read as the game reads it. Reports its text, its values, the
//   parse's time and what the parsed reply holds in memory, and whether it
//   passed the reply's budget (1).
// - ZeroRequests: the local game server program as a process of its own;
//   `clients` at once post a 28 KB act body whose `params` hold 3.1 million
//   zeros (it inflates to just under the 8 MiB a body may), four rounds.
//   Reports the server's peak resident size, its size a second after the last
//   answer, the longest answer, and the answers of -1.
// - StopDuringZeroRequests: four clients post that body again and again; the
//   server is stopped (SIGTERM, SIGINT) while they do. Reports the seconds
//   until it exited.
// - ZeroReplies: the game's side. A won task's report (task/portend) whose
//   `return.cards` is 2.7 million zeros, and a login whose card list is, each
//   a 5.4 MB reply that the transport takes, from a stand-in server that
//   answers with the body made beforehand (so this process is the client
//   alone). Reports the client's resident size before and at its peak, the
//   time from the request to its owner's reply and the reply's code (-9:
//   refused, which the screens show as the failed-reply box).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "bench/BenchGameServer.h"
#include "bench/ParsedValues.h"
#include "bench/ProcessMemory.h"
#include "engine/platform/CCLargeBuffers.h"
#include "engine/support/CCMainThreadQueue.h"
#include "net/codec/RequestCodec.h"
#include "net/com/RequestClasses.h"
#include "net/config/GameConfig.h"
#include "net/http/CurlHttp.h"
#include "net/json/JSONBudget.h"
#include "net/json/JSONNode.h"
#include "tests/game-server/LargestLogin.h"
#include "tests/support/RawHttp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/ZeroList.h"

namespace {

using namespace rawhttp;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_LargestLogin(benchmark::State& state) {
    const std::string key = "benchkey";
    BenchGameServer server("largest-login", key, largestlogin::fillCatalogue);
    const std::string login = encodeRequestBody(
        R"({"act":"user/login","serverTime":0,"params":null,"deviceInfo":{"uuid":"big"},"appInfo":{}})", key);
    server.service->handleBody(login);
    largestlogin::fillBag(*server.db, *server.content);
    const std::string body = server.service->handleBody(login);
    const std::string text = urlUnescape(decodeResponseBody(body, key, 2 * CurlHttp::configuredReplyLimit()));
    double parseMs = 0;
    size_t bytes = 0, values = 0;
    bool passed = false;
    for (auto _ : state) {
        const size_t before = heapInUse();
        const Clock::time_point start = Clock::now();
        std::optional<JSONNode> root = JSONNode::parse(text, nullptr, kReplyJSONBudget);
        parseMs = msSince(start);
        bytes = heapInUse() - before;
        passed = root.has_value();
        values = root ? valuesIn(*root) : 0;
    }
    state.counters["body_mb"] = static_cast<double>(body.size()) / 1e6;
    state.counters["text_mb"] = static_cast<double>(text.size()) / 1e6;
    state.counters["values"] = static_cast<double>(values);
    state.counters["parse_ms"] = parseMs;
    state.counters["parsed_mb"] = static_cast<double>(bytes) / 1e6;
    state.counters["passed"] = passed;
}
BENCHMARK(BM_LargestLogin)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The act body of 3.1 million zeros in `params`, as a hostile client sends it.
const std::string& zeroRequest() {
    static const std::string request = postRequest(
        encodeRequestBody(R"({"act":"user/setNick","serverTime":0,"params":)" + zeroList(3100000) +
                          R"(,"deviceInfo":{"uuid":"zeros"},"appInfo":{"type":1}})"));
    return request;
}

// A fresh world for the server program in a temporary folder; gone with it.
struct ServerFolder {
    ServerFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-budget-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        std::filesystem::create_directory(dir + "/res");
    }
    ~ServerFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::unique_ptr<ServerProcess> start() const {
        auto server = std::make_unique<ServerProcess>(
            QM_SERVER_PROGRAM, dir,
            std::vector<std::string>{"--game", "--db", dir + "/w.db", "--port", "0", "--res", dir + "/res",
                                     "--reset"},
            false);
        if (server->awaitHost().empty() || server->port() <= 0)
            return nullptr;
        return server;
    }
    std::string dir;
};

// One zero request on a connection of its own: its retCode (-100: no answer).
long long postZeros(int port) {
    const int fd = connectWithTimeouts(port, 60);
    std::string reply;
    long long code = -100;
    if (fd >= 0 && sendAll(fd, zeroRequest()) && readReply(fd, &reply) == 200)
        code = answerOf(reply).first;
    if (fd >= 0)
        ::close(fd);
    return code;
}

void BM_ZeroRequests(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const ServerFolder folder;
    const std::unique_ptr<ServerProcess> server = folder.start();
    if (!server) {
        state.SkipWithError("the game server did not start");
        return;
    }
    loginThrough(server->port(), "warm-up");
    std::atomic<int> refused{0};
    double before = 0, longestMs = 0;
    std::mutex longest;
    for (auto _ : state) {
        before = statusMegabytes("VmRSS", server->pid);
        resetPeakMemory(server->pid);
        for (int round = 0; round < 4; ++round) {
            std::vector<std::thread> posters;
            for (int c = 0; c < clients; ++c)
                posters.emplace_back([&] {
                    const Clock::time_point start = Clock::now();
                    refused += postZeros(server->port()) == -1;
                    std::lock_guard<std::mutex> lock(longest);
                    longestMs = std::max(longestMs, msSince(start));
                });
            for (std::thread& poster : posters)
                poster.join();
        }
    }
    // What the server keeps once the requests are answered.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    state.counters["body_kb"] = static_cast<double>(zeroRequest().size()) / 1e3;
    state.counters["server_before_mb"] = before;
    state.counters["server_peak_mb"] = statusMegabytes("VmHWM", server->pid);
    state.counters["server_after_mb"] = statusMegabytes("VmRSS", server->pid);
    state.counters["answer_max_ms"] = longestMs;
    state.counters["answered_minus_1"] = refused.load();
}
BENCHMARK(BM_ZeroRequests)
    ->ArgName("clients")
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

void BM_StopDuringZeroRequests(benchmark::State& state) {
    const int signal = static_cast<int>(state.range(0));
    const ServerFolder folder;
    const std::unique_ptr<ServerProcess> server = folder.start();
    if (!server) {
        state.SkipWithError("the game server did not start");
        return;
    }
    std::atomic<bool> going{true};
    std::atomic<int> posted{0};
    std::vector<std::thread> posters;
    double seconds = 0;
    for (auto _ : state) {
        for (int c = 0; c < 4; ++c)
            posters.emplace_back([&] {
                while (going) {
                    postZeros(server->port());
                    ++posted;
                }
            });
        // The posters are sending and the server reading, decoding and
        // parsing their requests.
        while (posted < 4)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const Clock::time_point start = Clock::now();
        server->stopWith(signal);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    going = false;
    for (std::thread& poster : posters)
        poster.join();
    state.SetLabel(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    state.counters["stop_s"] = seconds;
}
BENCHMARK(BM_StopDuringZeroRequests)
    ->ArgName("signal")
    ->Arg(SIGTERM)
    ->Arg(SIGINT)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A stand-in game server that answers every act with one body made before.
class CannedServer {
public:
    explicit CannedServer(std::string body) : m_body(std::move(body)) {
        m_server.Post("/quilmoraServerVyn/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_body, "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CannedServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    std::string m_body;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

class ReplyOwner : public CurlHttpDelegate {
public:
    void onReply(int, JSONNode& root) override {
        code = static_cast<int>(root.find("retCode").asInt());
        done = true;
    }
    int code = 1;
    bool done = false;
};

void BM_ZeroReplies(benchmark::State& state) {
    const bool login = state.range(0) == 1;
    const std::string zeros = zeroList(2700000);
    const std::string text =
        login
            ? R"({"retCode":0,"serverTime":0,"reqAct":"user/login","retData":{"status":0,"userCards":)" +
                  zeros + "}}"
            : R"({"retCode":0,"serverTime":0,"reqAct":"task/portend","retData":{"status":0,"return":{"cards":)" +
                  zeros + "}}}";
    CannedServer server(encodeRequestBody(text));
    GameConfig::shared().setOverride(GameConfig::kGameServerHost, server.host());
    // As the game keeps them (its director sets this at start).
    ccKeepLargeBuffersOutOfHeap();
    double before = 0, peak = 0, ms = 0;
    int code = 1;
    for (auto _ : state) {
        before = statusMegabytes("VmRSS");
        resetPeakMemory();
        ReplyOwner owner;
        UnitCom* request = login ? static_cast<UnitCom*>(new UserCom()) : new MissionCom();
        request->act = login ? "user/login" : "task/portend";
        request->delegate = &owner;
        const Clock::time_point start = Clock::now();
        request->request();
        while (!owner.done || CurlHttp::getLiveCount() > 0)
            if (CCMainThreadQueue::sharedQueue()->drain() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ms = msSince(start);
        peak = statusMegabytes("VmHWM");
        code = owner.code;
    }
    state.SetLabel(login ? "user/login" : "task/portend");
    state.counters["text_mb"] = static_cast<double>(text.size()) / 1e6;
    state.counters["client_before_mb"] = before;
    state.counters["client_peak_mb"] = peak;
    state.counters["reply_ms"] = ms;
    state.counters["code"] = code;
}
BENCHMARK(BM_ZeroReplies)
    ->ArgName("login")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
