#include "tools/fixture-server/ServerProgram.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <httplib.h>
#include <pthread.h>

#include "tools/fixture-server/BoundedServer.h"

namespace serverprogram {

namespace {
// A request's parsed head, copied whole: its head is at most
// BoundedServer::kMaxHeadBytes, and its fields take a few times that parsed.
constexpr size_t kCopiedHeadBytes = 4 * BoundedServer::kMaxHeadBytes;
} // namespace

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    // Read at once into a string of the file's size: a byte at a time, the
    // string grew by doubling, twice the file's size held at its peak.
    const std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0))
        return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), size))
        return std::nullopt;
    // A file that grew meanwhile is read to its end as well.
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes;
}

std::string
readOptions(int argc, char** argv, const std::vector<std::string>& flags,
            const std::function<std::string(const std::string& name, const std::string& value)>& onOption) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            if (std::string why = onOption(name, ""); !why.empty())
                return why;
            continue;
        }
        if (i + 1 >= argc) {
            // What is no option of the program has no value to want.
            const std::string why = onOption(name, "");
            return why == unknownOption(name) ? why : name + " wants a value";
        }
        if (std::string why = onOption(name, argv[++i]); !why.empty())
            return why;
    }
    return "";
}

std::string unknownOption(const std::string& name) {
    return "unknown option '" + name + "'";
}

std::string wrongValue(const std::string& name, const std::string& wanted, const std::string& value) {
    return name + " wants " + wanted + ", not '" + value + "'";
}

int refuseOptions(const char* program, const std::string& why, const char* usage) {
    std::fprintf(stderr, "%s: %s\n\n%s", program, why.c_str(), usage);
    return 2;
}

bool parsePort(const std::string& text, int* port) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < 0 || value > 65535)
        return false;
    *port = static_cast<int>(value);
    return true;
}

bool parseWholeNumber(const std::string& text, unsigned long long* number) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE)
        return false;
    *number = value;
    return true;
}

StopSignals::StopSignals() {
    sigemptyset(&m_signals);
    sigaddset(&m_signals, SIGINT);
    sigaddset(&m_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void StopSignals::waitForStop() {
    int received = 0;
    sigwait(&m_signals, &received);
}

void postWholeBodies(
    BoundedServer& server, const std::string& pattern,
    std::function<void(const httplib::Request&, httplib::Response&, RequestMemory::Share&)> handler) {
    const size_t limit = server.bodyLimitFor(pattern);
    RequestMemory& memory = server.requestMemory();
    const char* name = server.name();
    server.Post(pattern, [handler = std::move(handler), limit, &memory,
                          name](const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& read) {
        RequestMemory::Share share(&memory);
        const auto busy = [&res, name](size_t bytes) {
            std::fprintf(stderr,
                         "%s: no room beside the requests being read for one of %zu bytes; answered 503\n",
                         name, bytes);
            BoundedServer::replyBusy(res);
        };
        // The parsed head, copied with the request, and the body's room, each
        // held before they are made.
        if (!share.hold(kCopiedHeadBytes))
            return busy(kCopiedHeadBytes);
        httplib::Request whole = req;
        const size_t announced = std::min<size_t>(
            limit, std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10));
        if (!share.hold(kCopiedHeadBytes + announced))
            return busy(announced);
        whole.body.reserve(announced);
        // A chunked body, or one running to the connection's end, has no
        // length to refuse up front: its reading stops at the limit, its
        // buffer doubling as it fills.
        bool past = false, roomless = false;
        const bool arrived = read([&](const char* data, size_t size) {
            past = size > limit - whole.body.size();
            if (past)
                return false;
            const size_t need = whole.body.size() + size;
            if (need > whole.body.capacity()) {
                const size_t grown = std::max(need, 2 * whole.body.capacity());
                roomless = !share.hold(kCopiedHeadBytes + grown);
                if (roomless)
                    return false;
                whole.body.reserve(grown);
            }
            whole.body.append(data, size);
            return true;
        });
        if (past)
            return BoundedServer::refuseBody(res);
        if (roomless)
            return busy(whole.body.size());
        if (arrived)
            handler(whole, res, share);
    });
}

int serveOnLoopback(httplib::Server& server, int port, std::thread& thread,
                    const std::function<void()>& afterBind) {
    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                                : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        return -1;
    if (afterBind)
        afterBind();
    thread = std::thread([&server] { server.listen_after_bind(); });
    // The library has no wait for readiness of its own.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running()) {
        if (std::chrono::steady_clock::now() > limit) {
            stopServing(server, thread);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return bound;
}

void stopServing(httplib::Server& server, std::thread& thread) {
    server.stop();
    if (thread.joinable())
        thread.join();
}

} // namespace serverprogram
