// The local game server under load over HTTP on 127.0.0.1: 32 clients, each
// its own device, log in, read the task list, then begin and report the
// tutorial's first task in a loop for 30 s (at most kMaxActsPerClient acts
// each; every socket call times out, so a run always ends by itself).
// Reports acts a second, the 50th and 99th percentile of an act's round trip,
// the connections the server reset or closed under a request, and the CPU time
// an act took, server and clients together (a figure that holds up better than
// the others on a machine shared with other work). Rows: connections kept
// open, and a new connection for every act, each client sending its next act
// as soon as the last is answered (the most the server holds); and kept-open
// clients paced to a fixed total rate, the load the server was first measured
// at, where an act's round trip counts from when it was due, so a late start
// is not hidden.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchGameServer.h"
#include "bench/Percentile.h"
#include "net/codec/RequestCodec.h"
#include "net/codec/UrlUnescape.h"
#include "tests/support/RawHttp.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 32;
constexpr auto kRunTime = std::chrono::seconds(30);
constexpr size_t kMaxActsPerClient = 200000;
constexpr int kSocketTimeoutSeconds = 5;
const std::string kKey = "loadkey1";

// The drops of a long run must not fill the bags and end the runs.
struct Server : BenchGameServer {
    Server() : BenchGameServer("load", kKey, [](GameContent& content) { content.login.bagMax = 10000; }) {}
};

struct Tally {
    std::vector<double> latenciesMs;
    size_t resets = 0;  // reset, closed or timed out under a request
    size_t refused = 0; // answered, but not with retCode 0 and status 0
};

// One device's HTTP connection, kept open or made anew for every act.
class Client {
public:
    Client(int port, std::string uuid, bool keepOpen)
        : m_port(port), m_uuid(std::move(uuid)), m_keepOpen(keepOpen) {}
    ~Client() { closeSocket(); }

    // One act, its round trip timed; false when the connection failed.
    bool act(const std::string& act, const char* params, Tally& tally, Clock::time_point due = {}) {
        const std::string envelope = R"({"act":")" + act + R"(","serverTime":0,"params":)" + params +
                                     R"(,"deviceInfo":{"uuid":")" + m_uuid + R"("},"appInfo":{"type":1}})";
        const std::string body = encodeRequestBody(envelope, kKey);
        std::string request = "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: application/octet-stream\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n";
        if (!m_keepOpen)
            request += "Connection: close\r\n";
        request += "\r\n" + body; // one write per request
        const Clock::time_point start =
            due == Clock::time_point{} ? Clock::now() : std::min(due, Clock::now());
        std::string reply;
        bool closing = false;
        if ((m_fd < 0 && !connectSocket()) || !rawhttp::sendAll(m_fd, request) ||
            !readReply(reply, closing)) {
            ++tally.resets;
            closeSocket();
            return false;
        }
        tally.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!m_keepOpen || closing) // the server may end a kept-open connection after a reply
            closeSocket();
        const std::optional<JSONNode> root = JSONNode::parse(urlUnescape(decodeResponseBody(reply, kKey)));
        if (!root || root->find("retCode").asInt() != 0 || root->find("retData").find("status").asInt() != 0)
            ++tally.refused;
        return true;
    }

private:
    bool connectSocket() {
        m_fd = rawhttp::connectWithTimeouts(m_port, kSocketTimeoutSeconds);
        return m_fd >= 0;
    }
    void closeSocket() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool readSome(std::string& into) {
        char buffer[16384];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        into.append(buffer, static_cast<size_t>(n));
        return true;
    }
    // A status 200 reply with a Content-Length; its body into `body`, and
    // whether the server closes the connection after it.
    bool readReply(std::string& body, bool& closing) {
        std::string data;
        size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
            if (!readSome(data))
                return false;
        if (data.compare(0, 12, "HTTP/1.1 200") != 0)
            return false;
        std::string header = data.substr(0, headerEnd);
        std::transform(header.begin(), header.end(), header.begin(), ::tolower);
        const size_t field = header.find("content-length:");
        if (field == std::string::npos)
            return false;
        const size_t length = std::strtoul(header.c_str() + field + 15, nullptr, 10);
        closing = header.find("connection: close") != std::string::npos;
        while (data.size() < headerEnd + 4 + length)
            if (!readSome(data))
                return false;
        body = data.substr(headerEnd + 4, length);
        return true;
    }

    int m_port;
    std::string m_uuid;
    bool m_keepOpen;
    int m_fd = -1;
};

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_GameServerLoad(benchmark::State& state) {
    const bool keepOpen = state.range(0) != 0;
    const double actsPerSecond = static_cast<double>(state.range(1)); // 0: unpaced
    Server server;
    if (!server.started) {
        state.SkipWithError("the game server did not start");
        return;
    }
    std::vector<Tally> tallies(kClients);
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds();
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = start + kRunTime;
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                Tally& tally = tallies[static_cast<size_t>(c)];
                tally.latenciesMs.reserve(kMaxActsPerClient);
                Client client(server.http->port(), "load-device-" + std::to_string(c), keepOpen);
                client.act("user/login", "null", tally);
                client.act("user/setClass", R"({"class":1})", tally);
                client.act("task/all", "null", tally);
                const char* task = R"({"type":0,"codenum":100,"port":2})";
                // Paced clients take turns: client c's acts fall c / kClients of a
                // period after the others'.
                const auto period = std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(actsPerSecond > 0 ? kClients / actsPerSecond : 0));
                Clock::time_point due = Clock::now() + period * c / kClients;
                const auto nextAct = [&](const char* act) {
                    if (actsPerSecond <= 0)
                        return client.act(act, task, tally);
                    std::this_thread::sleep_until(due);
                    const bool answered = client.act(act, task, tally, due);
                    due += period;
                    return answered;
                };
                while (Clock::now() < end && tally.latenciesMs.size() + tally.resets < kMaxActsPerClient) {
                    nextAct("task/begin");
                    nextAct("task/portend");
                }
            });
        }
        for (std::thread& client : clients)
            client.join();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = cpuSeconds() - cpuBefore;
    }
    Tally all;
    for (Tally& tally : tallies) {
        all.latenciesMs.insert(all.latenciesMs.end(), tally.latenciesMs.begin(), tally.latenciesMs.end());
        all.resets += tally.resets;
        all.refused += tally.refused;
    }
    const double acts = static_cast<double>(all.latenciesMs.size());
    state.counters["acts_per_s"] = acts / seconds;
    state.counters["cpu_ms_per_act"] = acts > 0 ? cpu * 1000 / acts : 0;
    state.counters["p50_ms"] = percentile(all.latenciesMs, 0.50);
    state.counters["p99_ms"] = percentile(all.latenciesMs, 0.99);
    state.counters["resets"] = static_cast<double>(all.resets);
    state.counters["refused"] = static_cast<double>(all.refused);
}
BENCHMARK(BM_GameServerLoad)
    ->ArgNames({"kept_open", "acts_per_s"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 260})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
