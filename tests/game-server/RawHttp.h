#pragma once
// A raw HTTP client of the local servers for their tests: requests written
// byte for byte as a hostile or a plain client would, replies read as they
// come.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/codec/RequestCodec.h"
#include "net/codec/UrlUnescape.h"
#include "net/json/JSONNode.h"

namespace gametest {

// A loopback connection to the port, non-blocking once connected; -1 on failure.
inline int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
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

struct Reply {
    int status = 0; // 0: none came
    std::string head;
    std::string body;
};

// Sends `request` (and what `more` gives while it gives anything) and reads
// the reply meanwhile, within `limit`. `sent` counts the bytes the server took.
inline Reply exchange(
    int fd, std::string request, std::chrono::milliseconds limit,
    const std::function<std::string()>& more = [] { return std::string(); }, size_t* sent = nullptr) {
    std::string received;
    size_t headEnd = std::string::npos;
    size_t length = 0;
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
        received.append(buffer, static_cast<size_t>(got));
        if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
            const size_t field = received.find("Content-Length: ");
            length = field < headEnd ? std::stoul(received.substr(field + 16)) : 0;
        }
        if (headEnd != std::string::npos && received.size() >= headEnd + 4 + length)
            break;
    }
    Reply reply;
    if (headEnd != std::string::npos) {
        std::sscanf(received.c_str(), "HTTP/1.%*d %d", &reply.status);
        reply.head = received.substr(0, headEnd);
        reply.body = received.substr(headEnd + 4);
    }
    return reply;
}

// What the game sends to log a device in.
inline std::string loginRequest(const std::string& uuid) {
    const std::string body = encodeRequestBody(R"({"act":"user/login","serverTime":0,"params":{},)"
                                               R"("deviceInfo":{"uuid":")" +
                                               uuid + R"("},"appInfo":{"type":1}})");
    return "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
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

inline long long retCodeOf(const Reply& reply) {
    const std::optional<JSONNode> root = JSONNode::parse(urlUnescape(decodeResponseBody(reply.body)));
    return root ? root->find("retCode").asInt() : -100;
}

inline const std::string kMetaRequest = "GET /dlcVyn/res/meta.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

inline std::string getRequestOn(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Everything the server sends on a connection until it closes it (or the
// limit passes).
inline std::string everythingFor(int port, const std::string& request, std::chrono::milliseconds limit) {
    const int fd = connectTo(port);
    if (fd < 0)
        return {};
    std::string request_ = request, received;
    const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        pollfd entry{fd, static_cast<short>(POLLIN | (request_.empty() ? 0 : POLLOUT)), 0};
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        if (entry.revents & POLLOUT) {
            const ssize_t put = ::send(fd, request_.data(), request_.size(), MSG_NOSIGNAL);
            if (put > 0)
                request_.erase(0, static_cast<size_t>(put));
        }
        if (!(entry.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[16384];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (got <= 0)
            break;
        received.append(buffer, static_cast<size_t>(got));
    }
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

} // namespace gametest
