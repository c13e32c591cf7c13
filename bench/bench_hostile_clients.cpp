// The local game server on 127.0.0.1 against two kinds of hostile client,
// each measured on a login and on a 1 MiB resource file:
// - Ranges: 64 clients at once each ask with 2,000 ranges ("bytes=0-,0-,...")
//   and read the reply. Reports the process's peak resident memory over the
//   run (server and clients; the clients keep nothing) beside its size
//   before, what it keeps after,
//   and the bytes a reply carried (the whole body once: ranges are ignored).
// - Clients that never read: 100 connections each pipeline ten requests and
//   read none of the replies; meanwhile one device logs in again and again on
//   a connection of its own. Reports the logins' round trips (median, 99th
//   percentile, longest).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchGameServer.h"
#include "bench/Percentile.h"
#include "bench/ProcessMemory.h"
#include "tests/support/RawHttp.h"

namespace {

using rawhttp::connectWithTimeouts;
using rawhttp::readReply;
using rawhttp::sendAll;

using Clock = std::chrono::steady_clock;

const std::string kKey = "hostile1";
constexpr size_t kResourceBytes = 1u << 20;
constexpr int kRangeClients = 64;
constexpr int kRanges = 2000;
constexpr int kNonReaders = 100;
constexpr int kPipelined = 10;
constexpr int kLogins = 100;

// The server with a 1 MiB resource of bytes that compress badly.
struct Server : BenchGameServer {
    Server() : BenchGameServer("hostile", kKey, {}, true) {
        std::string bytes(kResourceBytes, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        std::ofstream(dir + "/res/big.bin", std::ios::binary) << bytes;
    }
};

std::string loginRequest(const std::string& uuid, const std::string& fields = {}) {
    return rawhttp::actRequest(uuid, "user/login", "null", kKey, fields);
}

std::string resourceRequest(const std::string& fields = {}) {
    return rawhttp::getRequest("/dlcVyn/res/big.bin", fields);
}

void BM_RangeFlood(benchmark::State& state) {
    const bool resource = state.range(0) != 0;
    Server server;
    if (!server.started) {
        state.SkipWithError("the game server did not start");
        return;
    }
    std::string ranges = "Range: bytes=0-";
    for (int i = 1; i < kRanges; ++i)
        ranges += ",0-";
    ranges += "\r\n";
    const std::string request = resource ? resourceRequest(ranges) : loginRequest("range-device", ranges);
    std::atomic<int> not200{0};
    std::atomic<size_t> largest{0};
    double peak = 0, before = 0;
    for (auto _ : state) {
        before = statusMegabytes("VmRSS");
        resetPeakMemory();
        std::atomic<int> ready{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < kRangeClients; ++c)
            clients.emplace_back([&] {
                const int fd = connectWithTimeouts(server.http->port(), 30);
                ++ready;
                while (ready < kRangeClients) // all at once
                    std::this_thread::yield();
                size_t bytes = 0;
                if (fd < 0 || !sendAll(fd, request) || readReply(fd, nullptr, &bytes) != 200)
                    ++not200;
                size_t seen = largest;
                while (bytes > seen && !largest.compare_exchange_weak(seen, bytes)) {
                }
                if (fd >= 0)
                    ::close(fd);
            });
        for (std::thread& client : clients)
            client.join();
        peak = statusMegabytes("VmHWM");
    }
    state.counters["before_mb"] = before;
    state.counters["peak_mb"] = peak;
    state.counters["rss_after_mb"] = statusMegabytes("VmRSS");
    state.counters["reply_bytes"] = static_cast<double>(largest.load());
    state.counters["not_200"] = not200.load();
}
BENCHMARK(BM_RangeFlood)
    ->ArgName("resource")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_LoginsBehindNonReaders(benchmark::State& state) {
    const bool resource = state.range(0) != 0;
    Server server;
    if (!server.started) {
        state.SkipWithError("the game server did not start");
        return;
    }
    const int port = server.http->port();
    std::vector<double> latencies;
    int failed = 0;
    for (auto _ : state) {
        std::vector<int> silent;
        for (int c = 0; c < kNonReaders; ++c) {
            std::string pipelined;
            for (int r = 0; r < kPipelined; ++r)
                pipelined += resource ? resourceRequest() : loginRequest("silent-" + std::to_string(c));
            const int fd = connectWithTimeouts(port, 30);
            if (fd >= 0 && sendAll(fd, pipelined))
                silent.push_back(fd);
        }
        const int fd = connectWithTimeouts(port, 30);
        const std::string login = loginRequest("the-player");
        for (int i = 0; i < kLogins; ++i) {
            const Clock::time_point start = Clock::now();
            size_t bytes = 0;
            if (fd < 0 || !sendAll(fd, login) || readReply(fd, nullptr, &bytes) != 200) {
                ++failed;
                break;
            }
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        if (fd >= 0)
            ::close(fd);
        for (const int s : silent)
            ::close(s);
    }
    state.counters["p50_ms"] = percentile(latencies, 0.5);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["max_ms"] = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    state.counters["failed"] = failed;
}
BENCHMARK(BM_LoginsBehindNonReaders)
    ->ArgName("resource")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
