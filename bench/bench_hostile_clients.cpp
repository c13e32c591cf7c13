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
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdlib.h>
#include <sys/socket.h>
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
#include "bench/ProcessMemory.h"
#include "net/codec/RequestCodec.h"
#include "net/codec/UrlUnescape.h"

namespace {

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
    const std::string body = encodeRequestBody(R"({"act":"user/login","serverTime":0,"params":null,)"
                                               R"("deviceInfo":{"uuid":")" +
                                                   uuid + R"("},"appInfo":{"type":1}})",
                                               kKey);
    return "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n" + fields +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string resourceRequest(const std::string& fields = {}) {
    return "GET /dlcVyn/res/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    timeval timeout{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads one reply; its status (0: none) and its body's size. Keeps no more
// than its head.
int readReply(int fd, size_t& bodyBytes) {
    std::string head;
    char buffer[65536];
    size_t headEnd;
    while ((headEnd = head.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return 0;
        head.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    std::sscanf(head.c_str(), "HTTP/1.1 %d", &status);
    std::string lower = head.substr(0, headEnd);
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    const size_t field = lower.find("content-length:");
    const size_t length =
        field == std::string::npos ? 0 : std::strtoul(lower.c_str() + field + 15, nullptr, 10);
    size_t have = head.size() - headEnd - 4;
    while (have < length) {
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, length - have), 0);
        if (n <= 0)
            return 0;
        have += static_cast<size_t>(n);
    }
    bodyBytes = length;
    return status;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<size_t>(fraction * static_cast<double>(values.size())))];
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
                const int fd = connectTo(server.http->port());
                ++ready;
                while (ready < kRangeClients) // all at once
                    std::this_thread::yield();
                size_t bytes = 0;
                if (fd < 0 || !sendAll(fd, request) || readReply(fd, bytes) != 200)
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
            const int fd = connectTo(port);
            if (fd >= 0 && sendAll(fd, pipelined))
                silent.push_back(fd);
        }
        const int fd = connectTo(port);
        const std::string login = loginRequest("the-player");
        for (int i = 0; i < kLogins; ++i) {
            const Clock::time_point start = Clock::now();
            size_t bytes = 0;
            if (fd < 0 || !sendAll(fd, login) || readReply(fd, bytes) != 200) {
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
