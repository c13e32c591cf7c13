#pragma once
// A raw HTTP client of the local servers for their tests and benchmarks:
// requests written byte for byte as a hostile or a plain client would. A test
// reads the replies as they come, on a connection that never blocks, within a
// limit; a benchmark's many clients each read theirs whole, on a blocking
// connection whose every call times out.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/codec/RequestCodec.h"
#include "net/codec/UrlUnescape.h"
#include "net/json/JSONNode.h"

namespace rawhttp {

// ---- requests ----

// An act's POST with `body` as it is; `fields` are more header lines, each
// ended by "\r\n".
inline std::string postRequest(const std::string& body, const std::string& fields = {}) {
    return "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n" + fields +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// What the game sends for `act` with `params` (JSON) from the device `uuid`,
// its body sealed with `key` (the game's own when empty).
inline std::string actRequest(const std::string& uuid, const std::string& act, const std::string& params,
                              const std::string& key = {}, const std::string& fields = {}) {
    const std::string envelope = R"({"act":")" + act + R"(","serverTime":0,"params":)" + params +
                                 R"(,"deviceInfo":{"uuid":")" + uuid + R"("},"appInfo":{"type":1}})";
    return postRequest(key.empty() ? encodeRequestBody(envelope) : encodeRequestBody(envelope, key), fields);
}

// What the game sends to log a device in.
inline std::string loginRequest(const std::string& uuid) {
    return actRequest(uuid, "user/login", "{}");
}

inline std::string getRequest(const std::string& path, const std::string& fields = {}) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
}

inline const std::string kMetaRequest = getRequest("/dlcVyn/res/meta.json");

// ---- connections ----

// A blocking loopback connection to the port, its socket given to `setUp`
// before it connects; -1 on failure.
inline int connectLoopback(int port, const std::function<void(int fd)>& setUp = {}) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    if (setUp)
        setUp(fd);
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

// A loopback connection to the port, non-blocking once connected; -1 on failure.
inline int connectTo(int port) {
    const int fd = connectLoopback(port);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// A blocking loopback connection to the port whose every send and receive
// gives up after `timeoutSeconds`, each write sent at once; -1 on failure.
inline int connectWithTimeouts(int port, int timeoutSeconds) {
    return connectLoopback(port, [timeoutSeconds](int fd) {
        timeval timeout{timeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });
}

// Whether the server has closed the connection (what it wrote before is read
// and dropped).
inline bool closedByServer(int fd) {
    char sink[512];
    while (true) {
        const ssize_t got = ::recv(fd, sink, sizeof sink, 0);
        if (got > 0)
            continue;
        return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

// ---- a test's replies, read as they come ----

struct Reply {
    int status = 0; // 0: none came
    std::string head;
    std::string body;
};

// Sends `request` (and what `more` gives while it gives anything) and reads
// what the server sends meanwhile into *received, until `enough` says it
// holds enough, the server closes, or `limit` passes. `sent` counts the bytes
// the server took.
inline void converse(int fd, std::string request, std::chrono::milliseconds limit,
                     const std::function<std::string()>& more, size_t* sent,
                     const std::function<bool(const std::string& received)>& enough, std::string* received) {
    const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (request.empty())
            request = more();
        pollfd entry{fd, static_cast<short>(POLLIN | (request.empty() ? 0 : POLLOUT)), 0};
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        if (entry.revents & POLLOUT) {
            const ssize_t put = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            if (put > 0) {
                request.erase(0, static_cast<size_t>(put));
                if (sent)
                    *sent += static_cast<size_t>(put);
            }
        }
        if (!(entry.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[16384];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (got <= 0)
            break;
        received->append(buffer, static_cast<size_t>(got));
        if (enough(*received))
            break;
    }
}

// Sends `request` (and what `more` gives while it gives anything) and reads
// the reply meanwhile, within `limit`. `sent` counts the bytes the server took.
inline Reply exchange(
    int fd, std::string request, std::chrono::milliseconds limit,
    const std::function<std::string()>& more = [] { return std::string(); }, size_t* sent = nullptr) {
    std::string received;
    size_t headEnd = std::string::npos;
    size_t length = 0;
    converse(
        fd, std::move(request), limit, more, sent,
        [&](const std::string& in) {
            if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n")) != std::string::npos) {
                const size_t field = in.find("Content-Length: ");
                length = field < headEnd ? std::stoul(in.substr(field + 16)) : 0;
            }
            return headEnd != std::string::npos && in.size() >= headEnd + 4 + length;
        },
        &received);
    Reply reply;
    if (headEnd != std::string::npos) {
        std::sscanf(received.c_str(), "HTTP/1.%*d %d", &reply.status);
        reply.head = received.substr(0, headEnd);
        reply.body = received.substr(headEnd + 4);
    }
    return reply;
}

// `request` on a connection of its own.
inline Reply ask(int port, const std::string& request, std::chrono::milliseconds limit) {
    const int fd = connectTo(port);
    if (fd < 0)
        return {};
    Reply reply = exchange(fd, request, limit);
    ::close(fd);
    return reply;
}

// Everything the server sends on a connection until it closes it (or the
// limit passes).
inline std::string everythingFor(int port, const std::string& request, std::chrono::milliseconds limit) {
    const int fd = connectTo(port);
    if (fd < 0)
        return {};
    std::string received;
    converse(
        fd, request, limit, [] { return std::string(); }, nullptr, [](const std::string&) { return false; },
        &received);
    ::close(fd);
    return received;
}

inline size_t repliesIn(const std::string& received) {
    size_t count = 0;
    for (size_t at = received.find("HTTP/1.1 "); at != std::string::npos;
         at = received.find("HTTP/1.1 ", at + 1))
        ++count;
    return count;
}

// The statuses of the replies in what a connection received, in order.
inline std::vector<int> statusesIn(const std::string& received) {
    std::vector<int> statuses;
    for (size_t at = received.find("HTTP/1.1 "); at != std::string::npos;
         at = received.find("HTTP/1.1 ", at + 1))
        statuses.push_back(std::atoi(received.c_str() + at + 9));
    return statuses;
}

// ---- a benchmark's replies, read whole ----

inline bool sendAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads one reply on a blocking connection: its status (0: none came whole).
// Its body goes into `body` when asked; else no more than its head is kept.
// `bodyBytes` (when given) is the size its head said.
inline int readReply(int fd, std::string* body = nullptr, size_t* bodyBytes = nullptr) {
    std::string data;
    char buffer[65536];
    size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return 0;
        data.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    std::sscanf(data.c_str(), "HTTP/1.1 %d", &status);
    std::string head = data.substr(0, headEnd);
    std::transform(head.begin(), head.end(), head.begin(), ::tolower);
    const size_t field = head.find("content-length:");
    const size_t length =
        field == std::string::npos ? 0 : std::strtoul(head.c_str() + field + 15, nullptr, 10);
    data.erase(0, headEnd + 4);
    size_t have = data.size();
    if (body)
        *body = data;
    while (have < length) {
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, length - have), 0);
        if (n <= 0)
            return 0;
        have += static_cast<size_t>(n);
        if (body)
            body->append(buffer, static_cast<size_t>(n));
    }
    if (bodyBytes)
        *bodyBytes = length;
    return status;
}

// ---- answers ----

// An act reply's retCode and retData.status (-100 each when its body is no
// JSON).
inline std::pair<long long, long long> answerOf(const std::string& body) {
    const std::optional<JSONNode> root = JSONNode::parse(urlUnescape(decodeResponseBody(body)));
    if (!root)
        return {-100, -100};
    return {root->find("retCode").asInt(), root->find("retData").find("status").asInt()};
}

inline long long retCodeOf(const Reply& reply) {
    return answerOf(reply.body).first;
}

// A device's login through a game server at `port`, as the game sends it: the
// reply's retCode, -100 when none came or it could not be read. A new device
// is a new player, written to the world before the answer.
inline long long loginThrough(int port, const std::string& uuid) {
    const Reply reply = ask(port, loginRequest(uuid), std::chrono::seconds(60));
    return reply.status == 200 ? retCodeOf(reply) : -100;
}

} // namespace rawhttp
