// The local game server program on 127.0.0.1, measured as a process of its
// own (its memory apart from its clients') under what its resource folder and
// its HTTP layer are asked to bear:
// - SlowReaders: 200 clients ask for a 30 MB resource file and read a byte of
//   it every 1.5 s; meanwhile 20 logins, one every half second, each on a new
//   connection. Reports the logins' round trips (median, longest), those
//   answered 503 or not at all, the server's peak and final resident size, and
//   what the system holds queued on the server's sockets for the readers
//   after the logins.
// - SequentialDownloads: one client fetches the 30 MB file 70 times in a row,
//   then the index ("meta.json", the 30 MB file in it) 40 times. Reports the
//   server's resident size after 10, 35 and 70 downloads and after the index
//   requests, and its peak.
// - IndexFlood: the game's own art as the resource folder; 150 clients ask for
//   the index at once while a device logs in again and again. Reports the
//   first index's time, the logins' longest round trip, the index replies'
//   median and longest, and those not answered 200.
// - InflatingBodies: 16 clients at once post an 81,548-byte act body that
//   inflates to 60 MiB, four rounds. Reports the server's peak resident size
//   and its answers.
// - RequestsAtOnce: clients at once each post an act whose params hold a
//   string of nearly 6 MiB (kind 0) or 8,000 names of 700 bytes (kind 1);
//   meanwhile a device logs in every 100 ms on a new connection. Rows: no
//   such client (logins alone), one, and 48. Reports the server's resident
//   size before, its peak, and 1 s and 5 s after, the requests answered (200)
//   and refused (503), and the logins' round trips.
// - MemoryAfterBursts: three bursts of players at once, each logging in and
//   playing the first task 20 times on a connection of its own. Reports the
//   server's resident size before and 2 s after each burst, and its peak.
// - SilentConnections: the server started with a descriptor limit of 256;
//   none, or 300 clients connect and send nothing; then 20 logins, each on a
//   new connection. Reports the logins' round trips.
// - StopBesideUnreadDownloads: 100 clients ask for the 30 MB file and read
//   none of it; then SIGTERM. Reports the seconds until the server exited.
// - KilledUnderWrites: 32 clients, each its own device, begin and report the
//   tutorial's first task in a loop; the server is killed (SIGKILL) at a random
//   moment and started again on the same world, four rounds. Reports the
//   reports the server acknowledged and the ones the world lost.
// - RateLimitedDownloads: an 8 MiB file fetched at once by curl --limit-rate
//   32k and --limit-rate 8k and by three readers taking 32 KB every 0.5 s,
//   64 KB every second and 8 KB every 0.1 s. Reports the bytes each got (all
//   of them: 8388608), curl's exit codes, and the seconds the slowest took.
// - OneByteReaders: 3,000 clients each ask for the 30 MB file and read the
//   first bytes of the reply (its status), then nothing, while 20 logins come one every half second; the
//   server started under a soft descriptor limit of 1,024 (and its hard one
//   the system's), or with both 1,024. Reports the logins' round trips, the
//   downloads answered 200 and 503, and whether the server said it refused
//   for want of descriptors.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/Percentile.h"
#include "bench/ProcessMemory.h"
#include "net/codec/Base64.h"
#include "net/codec/Des.h"
#include "net/config/GameConfig.h"
#include "net/json/JSONNode.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/RawHttp.h"
#include "tests/support/ServerProcess.h"
#include "tools/game-server/GameDatabase.h"

namespace {

using namespace rawhttp;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr size_t kBigFileBytes = 30u * 1000u * 1000u;

// Lets every client go at once, without their spinning on the cores the
// server needs meanwhile.
class StartGate {
public:
    explicit StartGate(int clients) : m_clients(clients) {}
    // A client's: ready, and waits for the others.
    void arrive() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (++m_ready == m_clients)
            m_open.notify_all();
        m_open.wait(lock, [this] { return m_ready >= m_clients; });
    }
    // Until every client has arrived.
    void waitOpen() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_open.wait(lock, [this] { return m_ready >= m_clients; });
    }

private:
    int m_clients;
    int m_ready = 0;
    std::mutex m_mutex;
    std::condition_variable m_open;
};

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A file of bytes that compress badly (30 MB unless said), in the server's
// resource folder.
void writeBigFile(const std::string& folder, size_t size = kBigFileBytes, const char* name = "big.bin") {
    std::string bytes(size, '\0');
    uint32_t state = 16;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

// The bytes queued to send on every loopback connection from `port` (the
// server's side of its connections, as /proc/net/tcp shows them), in MB.
double sendQueuesMegabytes(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the column names
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X ", port);
    double bytes = 0;
    while (std::getline(table, line)) {
        const size_t at = line.find(local);
        // The local address is the second column: "sl: local remote st tx:rx".
        if (at == std::string::npos || at > line.find(':') + 2)
            continue;
        unsigned state = 0;
        unsigned long queued = 0;
        if (std::sscanf(line.c_str() + at + std::strlen(local), "%*s %x %lx", &state, &queued) == 2)
            bytes += static_cast<double>(queued);
    }
    return bytes / (1024.0 * 1024.0);
}

// A fresh world for the server program in a temporary folder ("w.db"), with
// a resource folder ("res") beside it. The folder goes with it.
struct WorldFolder {
    explicit WorldFolder(const std::string& name) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("qm-" + name + "-XXXXXX")).string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        std::filesystem::create_directory(dir + "/res");
    }
    ~WorldFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    WorldFolder(const WorldFolder&) = delete;
    WorldFolder& operator=(const WorldFolder&) = delete;

    std::string dir;
};

// The server program started on the folder's world (a new one with `reset`),
// serving `resources` (the folder's "res" unless named); null when it did
// not say where it listens. With `limit`, a shell sets that descriptor limit
// ("ulimit ...") before it starts the server, whose errors are kept then.
std::unique_ptr<ServerProcess> startServer(const WorldFolder& world, bool reset = true,
                                           const std::string& resources = {}, const std::string& limit = {}) {
    std::vector<std::string> args = {"--game",
                                     "--db",
                                     world.dir + "/w.db",
                                     "--port",
                                     "0",
                                     "--res",
                                     resources.empty() ? world.dir + "/res" : resources};
    if (reset)
        args.push_back("--reset");
    std::string program = QM_SERVER_PROGRAM;
    if (!limit.empty()) {
        args.insert(args.begin(), {"-c", limit + " && exec \"$0\" \"$@\"", program});
        program = "/bin/sh";
    }
    auto server = std::make_unique<ServerProcess>(program, world.dir, args, !limit.empty());
    if (server->awaitHost().empty() || server->port() <= 0)
        return nullptr;
    return server;
}

// Sends the signal and waits for the server to end; the seconds it took.
double secondsToEnd(ServerProcess& server, int signal) {
    const Clock::time_point start = Clock::now();
    server.stopWith(signal);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One login on a connection of its own: its round trip and status.
struct Timed {
    double ms = 0;
    int status = 0;
};
Timed timedLogin(int port, const std::string& uuid) {
    const Clock::time_point start = Clock::now();
    Timed timed;
    const int fd = connectWithTimeouts(port, 30);
    std::string body;
    if (fd >= 0 && sendAll(fd, actRequest(uuid, "user/login", "null")))
        timed.status = readReply(fd, &body);
    if (timed.status == 200 && answerOf(body).first != 0)
        timed.status = -1;
    timed.ms = msSince(start);
    if (fd >= 0)
        ::close(fd);
    return timed;
}

void reportLogins(benchmark::State& state, const std::vector<Timed>& logins) {
    std::vector<double> ms;
    int busy = 0, failed = 0;
    for (const Timed& login : logins) {
        ms.push_back(login.ms);
        busy += login.status == 503;
        failed += login.status != 200 && login.status != 503;
    }
    state.counters["login_p50_ms"] = percentile(ms, 0.5);
    state.counters["login_max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters["logins_503"] = busy;
    state.counters["logins_failed"] = failed;
}

void BM_SlowReaders(benchmark::State& state) {
    const int readers = static_cast<int>(state.range(0));
    const WorldFolder world("io-slow");
    writeBigFile(world.dir + "/res");
    const std::unique_ptr<ServerProcess> server = startServer(world);
    if (!server) {
        state.SkipWithError("the game server did not start");
        return;
    }
    std::vector<Timed> logins;
    double peak = 0, queued = 0;
    for (auto _ : state) {
        resetPeakMemory(server->pid);
        std::atomic<bool> done{false};
        std::atomic<int> asked{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < readers; ++c)
            clients.emplace_back([&] {
                const int fd = connectWithTimeouts(server->port(), 2);
                if (fd >= 0 && sendAll(fd, getRequest("/dlcVyn/res/big.bin")))
                    ++asked;
                char byte;
                while (fd >= 0 && !done) {
                    if (::recv(fd, &byte, 1, 0) == 0)
                        break;
                    std::this_thread::sleep_for(milliseconds(1500));
                }
                if (fd >= 0)
                    ::close(fd);
            });
        while (asked < readers)
            std::this_thread::sleep_for(milliseconds(10));
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(milliseconds(500));
            logins.push_back(timedLogin(server->port(), "slow-readers-login"));
        }
        peak = statusMegabytes("VmHWM", server->pid);
        queued = sendQueuesMegabytes(server->port());
        done = true;
        for (std::thread& client : clients)
            client.join();
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    reportLogins(state, logins);
    state.counters["server_peak_mb"] = peak;
    state.counters["server_after_mb"] = statusMegabytes("VmRSS", server->pid);
    state.counters["socket_queues_mb"] = queued;
}
BENCHMARK(BM_SlowReaders)
    ->ArgName("readers")
    ->Arg(200)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

void BM_SequentialDownloads(benchmark::State& state) {
    const WorldFolder world("io-sequential");
    writeBigFile(world.dir + "/res");
    const std::unique_ptr<ServerProcess> server = startServer(world);
    if (!server) {
        state.SkipWithError("the game server did not start");
        return;
    }
    int failed = 0;
    for (auto _ : state) {
        const int fd = connectWithTimeouts(server->port(), 30);
        const std::string request = getRequest("/dlcVyn/res/big.bin");
        for (int i = 1; i <= 70; ++i) {
            if (!sendAll(fd, request) || readReply(fd) != 200)
                ++failed;
            if (i == 10 || i == 35 || i == 70)
                state.counters["after_" + std::to_string(i) + "_mb"] = statusMegabytes("VmRSS", server->pid);
        }
        const std::string index = getRequest("/dlcVyn/res/meta.json");
        for (int i = 0; i < 40; ++i)
            if (!sendAll(fd, index) || readReply(fd) != 200)
                ++failed;
        state.counters["after_40_index_mb"] = statusMegabytes("VmRSS", server->pid);
        ::close(fd);
    }
    state.counters["peak_mb"] = statusMegabytes("VmHWM", server->pid);
    state.counters["failed"] = failed;
}
BENCHMARK(BM_SequentialDownloads)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_IndexFlood(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const WorldFolder world("io-index");
    const std::unique_ptr<ServerProcess> server = startServer(world, true, QM_GAME_ART_DIR);
    if (!server) {
        state.SkipWithError("the game server did not start");
        return;
    }
    const std::string index = getRequest("/dlcVyn/res/meta.json");
    std::vector<Timed> logins;
    std::vector<double> indexMs;
    int not200 = 0;
    size_t entries = 0;
    for (auto _ : state) {
        {
            const Clock::time_point start = Clock::now();
            const int fd = connectWithTimeouts(server->port(), 30);
            std::string body;
            if (fd < 0 || !sendAll(fd, index) || readReply(fd, &body) != 200)
                ++not200;
            state.counters["first_index_ms"] = msSince(start);
            if (std::optional<JSONNode> parsed = JSONNode::parse(body))
                entries = parsed->size();
            ::close(fd);
        }
        StartGate gate(clients);
        std::atomic<bool> done{false};
        std::mutex lock;
        std::vector<std::thread> askers;
        for (int c = 0; c < clients; ++c)
            askers.emplace_back([&] {
                const int fd = connectWithTimeouts(server->port(), 30);
                gate.arrive();
                const Clock::time_point start = Clock::now();
                const int status = fd >= 0 && sendAll(fd, index) ? readReply(fd) : 0;
                const double ms = msSince(start);
                std::lock_guard<std::mutex> hold(lock);
                indexMs.push_back(ms);
                not200 += status != 200;
                if (fd >= 0)
                    ::close(fd);
            });
        std::thread login([&] {
            gate.waitOpen();
            while (!done)
                logins.push_back(timedLogin(server->port(), "index-flood-login"));
        });
        for (std::thread& asker : askers)
            asker.join();
        done = true;
        login.join();
    }
    reportLogins(state, logins);
    state.counters["index_p50_ms"] = percentile(indexMs, 0.5);
    state.counters["index_max_ms"] = indexMs.empty() ? 0 : *std::max_element(indexMs.begin(), indexMs.end());
    state.counters["index_not_200"] = not200;
    state.counters["index_entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_IndexFlood)
    ->ArgName("clients")
    ->Arg(150)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// An act body whose deflated inner text inflates to `inflated` bytes of blanks.
std::string inflatingBody(size_t inflated) {
    const std::string key = GameConfig::shared().get(GameConfig::kCodecKey);
    std::string blanks(inflated, ' ');
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string deflated(deflateBound(&stream, static_cast<uLong>(blanks.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(blanks.data());
    stream.avail_in = static_cast<uInt>(blanks.size());
    stream.next_out = reinterpret_cast<Bytef*>(deflated.data());
    stream.avail_out = static_cast<uInt>(deflated.size());
    deflate(&stream, Z_FINISH);
    deflated.resize(stream.total_out);
    deflateEnd(&stream);
    const std::string outer = desEncrypt(deflated, key);
    return base64Encode(outer.data(), outer.size());
}

void BM_InflatingBodies(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const WorldFolder world("io-inflate");
    const std::unique_ptr<ServerProcess> server = startServer(world);
    if (!server) {
        state.SkipWithError("the game server did not start");
        return;
    }
    const std::string body = inflatingBody(60u << 20);
    const std::string request = postRequest(body);
    std::atomic<int> answered{0}, refusedByCode{0};
    double before = 0;
    for (auto _ : state) {
        before = statusMegabytes("VmRSS", server->pid);
        resetPeakMemory(server->pid);
        for (int round = 0; round < 4; ++round) {
            StartGate gate(clients);
            std::vector<std::thread> posters;
            for (int c = 0; c < clients; ++c)
                posters.emplace_back([&] {
                    const int fd = connectWithTimeouts(server->port(), 30);
                    gate.arrive();
                    std::string reply;
                    if (fd >= 0 && sendAll(fd, request) && readReply(fd, &reply) == 200) {
                        ++answered;
                        refusedByCode += answerOf(reply).first == -1;
                    }
                    if (fd >= 0)
                        ::close(fd);
                });
            for (std::thread& poster : posters)
                poster.join();
        }
    }
    state.counters["body_bytes"] = static_cast<double>(body.size());
    state.counters["server_before_mb"] = before;
    state.counters["server_peak_mb"] = statusMegabytes("VmHWM", server->pid);
    state.counters["server_after_mb"] = statusMegabytes("VmRSS", server->pid);
    state.counters["answered"] = answered.load();
    state.counters["answered_minus_1"] = refusedByCode.load();
}
BENCHMARK(BM_InflatingBodies)
    ->ArgName("clients")
    ->Arg(16)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// An act's request whose params hold much for their size: one string of
// nearly 6 MiB (kind 0), or 8,000 names of 700 bytes (kind 1). Either stays
// within a request's limits and is read whole.
std::string heavyRequest(int kind) {
    std::string params;
    if (kind == 0) {
        params = R"({"text":")" + std::string((6u << 20) - 1024, 'a') + "\"}";
    } else {
        params = "{";
        for (int i = 0; i < 8000; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "%06d", i);
            params += (i ? ",\"" : "\"") + std::string(694, 'n') + number + "\":0";
        }
        params += "}";
    }
    return actRequest("heavy-device", "user/login", params);
}

void BM_RequestsAtOnce(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int clients = static_cast<int>(state.range(1));
    const WorldFolder world("io-at-once");
    const std::unique_ptr<ServerProcess> server = startServer(world);
    if (!server) {
        state.SkipWithError("the game server did not start");
        return;
    }
    timedLogin(server->port(), "at-once-login");
    const std::string request = heavyRequest(kind);
    std::vector<Timed> logins;
    std::atomic<int> answered{0}, busy{0};
    double before = 0, peak = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(milliseconds(500));
        before = statusMegabytes("VmRSS", server->pid);
        resetPeakMemory(server->pid);
        StartGate gate(clients + 1);
        std::atomic<int> done{0};
        std::vector<std::thread> posters;
        for (int c = 0; c < clients; ++c)
            posters.emplace_back([&] {
                const int fd = connectWithTimeouts(server->port(), 120);
                gate.arrive();
                const int status = fd >= 0 && sendAll(fd, request) ? readReply(fd) : 0;
                answered += status == 200;
                busy += status == 503;
                ++done;
                if (fd >= 0)
                    ::close(fd);
            });
        gate.arrive();
        // A device logs in every 100 ms while the requests are read (ten
        // times at least).
        for (int i = 0; i < 10 || done < clients; ++i) {
            std::this_thread::sleep_for(milliseconds(100));
            logins.push_back(timedLogin(server->port(), "at-once-login"));
        }
        for (std::thread& poster : posters)
            poster.join();
        peak = statusMegabytes("VmHWM", server->pid);
    }
    reportLogins(state, logins);
    state.counters["request_kb"] = static_cast<double>(request.size()) / 1e3;
    state.counters["server_before_mb"] = before;
    state.counters["server_peak_mb"] = peak;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    state.counters["server_after_1s_mb"] = statusMegabytes("VmRSS", server->pid);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    state.counters["server_after_5s_mb"] = statusMegabytes("VmRSS", server->pid);
    state.counters["answered"] = answered.load();
    state.counters["answered_503"] = busy.load();
}
BENCHMARK(BM_RequestsAtOnce)
    ->ArgNames({"kind", "clients"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 48})
    ->Args({1, 1})
    ->Args({1, 48})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

void BM_MemoryAfterBursts(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const WorldFolder world("io-bursts");
    const std::unique_ptr<ServerProcess> server = startServer(world);
    if (!server) {
        state.SkipWithError("the game server did not start");
        return;
    }
    timedLogin(server->port(), "bursts-login");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::atomic<int> failed{0};
    for (auto _ : state) {
        state.counters["server_before_mb"] = statusMegabytes("VmRSS", server->pid);
        resetPeakMemory(server->pid);
        for (int round = 1; round <= 3; ++round) {
            StartGate gate(clients);
            std::vector<std::thread> players;
            for (int c = 0; c < clients; ++c)
                players.emplace_back([&, c] {
                    const std::string uuid = "burst-" + std::to_string(c);
                    const int fd = connectWithTimeouts(server->port(), 30);
                    gate.arrive();
                    std::string reply;
                    const auto act = [&](const char* name, const char* params) {
                        if (fd < 0 || !sendAll(fd, actRequest(uuid, name, params)) ||
                            readReply(fd, &reply) != 200)
                            ++failed;
                    };
                    act("user/login", "null");
                    act("user/setClass", R"({"class":1})");
                    act("task/all", "null");
                    const char* task = R"({"type":0,"codenum":100,"port":2})";
                    for (int i = 0; i < 20; ++i) {
                        act("task/begin", task);
                        act("task/portend", task);
                    }
                    if (fd >= 0)
                        ::close(fd);
                });
            for (std::thread& player : players)
                player.join();
            std::this_thread::sleep_for(std::chrono::seconds(2));
            state.counters["after_round_" + std::to_string(round) + "_mb"] =
                statusMegabytes("VmRSS", server->pid);
        }
        state.counters["server_peak_mb"] = statusMegabytes("VmHWM", server->pid);
    }
    state.counters["failed"] = failed.load();
}
BENCHMARK(BM_MemoryAfterBursts)
    ->ArgName("clients")
    ->Arg(1)
    ->Arg(48)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

void BM_SilentConnections(benchmark::State& state) {
    const int silent = static_cast<int>(state.range(0));
    const WorldFolder world("io-silent");
    const std::unique_ptr<ServerProcess> server = startServer(world, true, {}, "ulimit -n 256");
    if (!server) {
        state.SkipWithError("the game server did not start");
        return;
    }
    std::vector<Timed> logins;
    for (auto _ : state) {
        std::vector<int> held;
        for (int c = 0; c < silent; ++c) {
            const int fd = connectWithTimeouts(server->port(), 30);
            if (fd >= 0)
                held.push_back(fd);
        }
        for (int i = 0; i < 20; ++i)
            logins.push_back(timedLogin(server->port(), "silent-login"));
        for (const int fd : held)
            ::close(fd);
    }
    reportLogins(state, logins);
}
BENCHMARK(BM_SilentConnections)
    ->ArgName("silent")
    ->Arg(0)
    ->Arg(300)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

void BM_StopBesideUnreadDownloads(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const WorldFolder world("io-stop");
    writeBigFile(world.dir + "/res");
    const std::unique_ptr<ServerProcess> server = startServer(world);
    if (!server) {
        state.SkipWithError("the game server did not start");
        return;
    }
    std::vector<int> unread;
    double seconds = 0;
    for (auto _ : state) {
        for (int c = 0; c < clients; ++c) {
            const int fd = connectWithTimeouts(server->port(), 30);
            if (fd >= 0 && sendAll(fd, getRequest("/dlcVyn/res/big.bin")))
                unread.push_back(fd);
        }
        // Every download begun: the server has answered a login after them.
        timedLogin(server->port(), "stop-login");
        seconds = secondsToEnd(*server, SIGTERM);
    }
    for (const int fd : unread)
        ::close(fd);
    state.counters["stop_s"] = seconds;
}
BENCHMARK(BM_StopBesideUnreadDownloads)
    ->ArgName("clients")
    ->Arg(100)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_KilledUnderWrites(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const WorldFolder world("io-killed");
    std::mt19937 random(16);
    long long acknowledged = 0, lost = 0;
    std::vector<long long> reported(static_cast<size_t>(clients), 0);
    for (auto _ : state) {
        for (int round = 0; round < 4; ++round) {
            const std::unique_ptr<ServerProcess> server = startServer(world, round == 0);
            if (!server) {
                state.SkipWithError("the game server did not start");
                return;
            }
            const int port = server->port();
            std::atomic<bool> killed{false};
            std::vector<std::thread> writers;
            for (int c = 0; c < clients; ++c)
                writers.emplace_back([&, c] {
                    const std::string uuid = "killed-" + std::to_string(c);
                    const int fd = connectWithTimeouts(port, 5);
                    std::string reply;
                    const auto act = [&](const char* name, const char* params) {
                        return fd >= 0 && sendAll(fd, actRequest(uuid, name, params)) &&
                               readReply(fd, &reply) == 200 && answerOf(reply) == std::make_pair(0LL, 0LL);
                    };
                    if (round == 0 && !act("user/login", "null"))
                        return;
                    if (round == 0)
                        act("user/setClass", R"({"class":1})");
                    const char* task = R"({"type":0,"codenum":100,"port":2})";
                    while (!killed && act("task/begin", task))
                        if (act("task/portend", task))
                            ++reported[static_cast<size_t>(c)];
                    if (fd >= 0)
                        ::close(fd);
                });
            std::this_thread::sleep_for(milliseconds(500 + random() % 2000));
            killed = true;
            server->stopWith(SIGKILL);
            for (std::thread& writer : writers)
                writer.join();
        }
        GameDatabase db(world.dir + "/w.db");
        for (int c = 0; c < clients; ++c) {
            GameStatement clears(db,
                                 "SELECT p.clears FROM task_progress p JOIN players u ON u.id = p.player_id "
                                 "WHERE u.uuid = ? AND p.codenum = 100");
            clears.bind(1, "killed-" + std::to_string(c));
            const long long kept = clears.step() ? clears.integer(0) : 0;
            acknowledged += reported[static_cast<size_t>(c)];
            lost += std::max(0LL, reported[static_cast<size_t>(c)] - kept);
        }
    }
    state.counters["acknowledged"] = static_cast<double>(acknowledged);
    state.counters["lost"] = static_cast<double>(lost);
}
BENCHMARK(BM_KilledUnderWrites)
    ->ArgName("clients")
    ->Arg(32)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// curl fetching `url` at `rate` ("32k"): its exit code and the bytes it got.
std::pair<int, long long> curlAt(const std::string& url, const std::string& rate, const std::string& folder) {
    const std::string out = folder + "/curl-" + rate + ".txt";
    pid_t pid = -1;
    const int spawned = childprogram::spawn(
        folder,
        {"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{size_download}", "--limit-rate", rate, url},
        nullptr,
        [&](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        },
        &pid);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid)
        return {-1, 0};
    long long bytes = 0;
    std::ifstream(out) >> bytes;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, bytes};
}

// A reader of `path` that takes `piece` bytes every `every`: the body bytes
// it got before the server ended the reply or cut it.
long long steadyReader(int port, const std::string& path, size_t piece, milliseconds every) {
    const int fd = connectWithTimeouts(port, 600);
    if (fd < 0)
        return 0;
    if (!sendAll(fd, getRequest(path))) {
        ::close(fd);
        return 0;
    }
    std::string head;
    long long length = -1, got = 0;
    std::vector<char> buffer(piece);
    while (length < 0 || got < length) {
        const ssize_t n = ::recv(fd, buffer.data(), piece, 0);
        if (n <= 0)
            break;
        if (length < 0) {
            head.append(buffer.data(), static_cast<size_t>(n));
            const size_t end = head.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            const size_t field = head.find("Content-Length: ");
            length = field < end ? std::atoll(head.c_str() + field + 16) : 0;
            got = static_cast<long long>(head.size() - end - 4);
        } else {
            got += n;
        }
        std::this_thread::sleep_for(every);
    }
    ::close(fd);
    return got;
}

void BM_RateLimitedDownloads(benchmark::State& state) {
    const WorldFolder world("io-rate");
    writeBigFile(world.dir + "/res", 8u << 20, "eight.bin");
    const std::unique_ptr<ServerProcess> server = startServer(world);
    if (!server) {
        state.SkipWithError("the game server did not start");
        return;
    }
    if (::access("/usr/bin/curl", X_OK) != 0) {
        state.SkipWithError("no /usr/bin/curl");
        return;
    }
    const std::string path = "/dlcVyn/res/eight.bin";
    const std::string url = "http://127.0.0.1:" + std::to_string(server->port()) + path;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::pair<int, long long> curl32{}, curl8{};
        long long steady32 = 0, steady64 = 0, steady8 = 0;
        std::vector<std::thread> readers;
        readers.emplace_back([&] { curl32 = curlAt(url, "32k", world.dir); });
        readers.emplace_back([&] { curl8 = curlAt(url, "8k", world.dir); });
        readers.emplace_back(
            [&] { steady32 = steadyReader(server->port(), path, 32u << 10, milliseconds(500)); });
        readers.emplace_back(
            [&] { steady64 = steadyReader(server->port(), path, 64u << 10, milliseconds(1000)); });
        readers.emplace_back(
            [&] { steady8 = steadyReader(server->port(), path, 8u << 10, milliseconds(100)); });
        for (std::thread& reader : readers)
            reader.join();
        state.counters["curl_32k_exit"] = curl32.first;
        state.counters["curl_32k_bytes"] = static_cast<double>(curl32.second);
        state.counters["curl_8k_exit"] = curl8.first;
        state.counters["curl_8k_bytes"] = static_cast<double>(curl8.second);
        state.counters["32KB_per_0.5s_bytes"] = static_cast<double>(steady32);
        state.counters["64KB_per_1s_bytes"] = static_cast<double>(steady64);
        state.counters["8KB_per_0.1s_bytes"] = static_cast<double>(steady8);
        state.counters["slowest_s"] = msSince(start) / 1000;
    }
}
BENCHMARK(BM_RateLimitedDownloads)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_OneByteReaders(benchmark::State& state) {
    const int readers = static_cast<int>(state.range(0));
    const bool hardToo = state.range(1) != 0;
    // The clients' own descriptors, one each.
    rlimit own{};
    ::getrlimit(RLIMIT_NOFILE, &own);
    if (own.rlim_cur < static_cast<rlim_t>(readers) + 256) {
        own.rlim_cur = std::min<rlim_t>(own.rlim_max, static_cast<rlim_t>(readers) + 256);
        ::setrlimit(RLIMIT_NOFILE, &own);
    }
    const WorldFolder world("io-one-byte");
    writeBigFile(world.dir + "/res");
    const std::unique_ptr<ServerProcess> server =
        startServer(world, true, {}, hardToo ? "ulimit -n 1024" : "ulimit -Sn 1024");
    if (!server) {
        state.SkipWithError("the game server did not start");
        return;
    }
    std::vector<Timed> logins;
    int answered = 0, refused = 0, none = 0;
    for (auto _ : state) {
        std::vector<int> clients;
        const std::string request = getRequest("/dlcVyn/res/big.bin");
        for (int c = 0; c < readers; ++c) {
            const int fd = connectWithTimeouts(server->port(), 30);
            if (fd >= 0 && sendAll(fd, request))
                clients.push_back(fd);
            else if (fd >= 0)
                ::close(fd);
        }
        std::atomic<bool> done{false};
        // Each client reads the first 12 bytes of its reply (its status) and
        // then nothing.
        std::thread reading([&] {
            std::vector<pollfd> polled;
            for (const int fd : clients)
                polled.push_back(pollfd{fd, POLLIN, 0});
            std::vector<std::string> heads(clients.size());
            size_t open = clients.size();
            while (!done && open > 0 && ::poll(polled.data(), polled.size(), 100) >= 0) {
                for (size_t i = 0; i < polled.size(); ++i) {
                    if (polled[i].fd < 0 || !polled[i].revents)
                        continue;
                    char bytes[12];
                    const ssize_t n = ::recv(polled[i].fd, bytes, sizeof bytes - heads[i].size(), 0);
                    if (n > 0)
                        heads[i].append(bytes, static_cast<size_t>(n));
                    if (n <= 0 || heads[i].size() >= sizeof bytes) {
                        polled[i].fd = -1;
                        --open;
                    }
                }
            }
            for (const std::string& head : heads) {
                answered += head.compare(0, 12, "HTTP/1.1 200") == 0;
                refused += head.compare(0, 12, "HTTP/1.1 503") == 0;
                none += head.size() < 12;
            }
        });
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(milliseconds(500));
            logins.push_back(timedLogin(server->port(), "one-byte-login"));
        }
        done = true;
        reading.join();
        for (const int fd : clients)
            ::close(fd);
    }
    reportLogins(state, logins);
    state.counters["downloads_200"] = answered;
    state.counters["downloads_503"] = refused;
    state.counters["downloads_unanswered"] = none;
    server->stopWith(SIGTERM);
    server->waitFor("\n\n"); // the rest of what it said
    state.counters["said_descriptors"] =
        server->said.find("downloads are refused or closed") != std::string::npos;
}
BENCHMARK(BM_OneByteReaders)
    ->ArgNames({"readers", "hard_1024"})
    ->Args({3000, 0})
    ->Args({3000, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
