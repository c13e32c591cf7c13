// Hostile clients against the local servers' HTTP layer: bodies past the limit
// however they are framed, requests sent a byte at a time, connections left
// open and idle. None of them may hold every worker, fill the memory or keep a
// real request from its answer.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "net/codec/RequestCodec.h"
#include "net/codec/UrlUnescape.h"
#include "tests/game-server/GameServerTestSupport.h"
#include "tools/fixture-server/FixtureServer.h"
#include "tools/game-server/GameHttpServer.h"

using namespace gametest;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A loopback connection to the port, non-blocking once connected; -1 on failure.
int connectTo(int port) {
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
bool closedByServer(int fd) {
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
    std::string body;
};

// Sends `request` (and what `more` gives while it gives anything) and reads
// the reply meanwhile, within `limit`. `sent` counts the bytes the server took.
Reply exchange(
    int fd, std::string request, milliseconds limit,
    const std::function<std::string()>& more = [] { return std::string(); }, size_t* sent = nullptr) {
    std::string received;
    size_t headEnd = std::string::npos;
    size_t length = 0;
    const Clock::time_point end = Clock::now() + limit;
    while (Clock::now() < end) {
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
        reply.body = received.substr(headEnd + 4);
    }
    return reply;
}

// What the game sends to log a device in.
std::string loginRequest(const std::string& uuid) {
    const std::string body = encodeRequestBody(R"({"act":"user/login","serverTime":0,"params":{},)"
                                               R"("deviceInfo":{"uuid":")" +
                                               uuid + R"("},"appInfo":{"type":1}})");
    return "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

long long retCodeOf(const Reply& reply) {
    const std::optional<JSONNode> root = JSONNode::parse(urlUnescape(decodeResponseBody(reply.body)));
    return root ? root->find("retCode").asInt() : -100;
}

const std::string kMetaRequest = "GET /dlcVyn/res/meta.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

enum class Framing { Length, Chunked, ToTheEnd };

// Posts a body of `offered` bytes (one that decodes to nothing) framed so, and
// reads the reply while sending. `bodySent`: how much of it the server let in.
Reply postBody(int port, Framing framing, size_t offered, size_t& bodySent) {
    std::string head = "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n";
    if (framing == Framing::Length)
        head += "Content-Length: " + std::to_string(offered) + "\r\n";
    else if (framing == Framing::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Connection: close\r\n";
    head += "\r\n";
    const int fd = connectTo(port);
    if (fd < 0)
        return {};
    size_t left = offered;
    bool ended = false;
    const auto more = [&]() -> std::string {
        if (left == 0) {
            if (ended)
                return {};
            ended = true;
            if (framing == Framing::ToTheEnd)
                ::shutdown(fd, SHUT_WR);
            return framing == Framing::Chunked ? "0\r\n\r\n" : "";
        }
        const size_t piece = std::min<size_t>(left, 64 * 1024);
        std::string data(piece, 'A');
        if (left == offered)
            data[0] = '!';
        left -= piece;
        if (framing != Framing::Chunked)
            return data;
        char size[24];
        std::snprintf(size, sizeof size, "%zx\r\n", piece);
        return size + data + "\r\n";
    };
    size_t sent = 0;
    const Reply reply = exchange(fd, head, milliseconds(60000), more, &sent);
    bodySent = sent > head.size() ? sent - head.size() : 0;
    ::close(fd);
    return reply;
}

class HostileClientsTest : public WorldTest {};

// One limit on bodies however they are framed, in both servers: a body at the
// limit is taken; past it the server answers 413 having read little more than
// the limit, though the client offers sixteen times as much.
TEST_F(HostileClientsTest, ABodyPastTheLimitIsRefusedHoweverItIsFramedAndReadNoFurther) {
    GameService service(*world);
    GameHttpServer game(service, shippedContent());
    // Time enough for a whole body on a busy machine: a request cut off at
    // the arrival limit may be answered 400.
    game.setRequestArrivalLimit(std::chrono::seconds(60));
    ASSERT_TRUE(game.start());
    FixtureServer fixture;
    fixture.setRequestArrivalLimit(std::chrono::seconds(60));
    ASSERT_TRUE(fixture.start());
    const size_t offered = 16 * kMaxRequestBodyBytes;
    const struct {
        Framing framing;
        const char* name;
    } framings[] = {{Framing::Length, "Content-Length"},
                    {Framing::Chunked, "chunked"},
                    {Framing::ToTheEnd, "to the end"}};
    for (const int port : {game.port(), fixture.port()})
        for (const auto& f : framings) {
            size_t sent = 0;
            const Reply whole = postBody(port, f.framing, kMaxRequestBodyBytes, sent);
            EXPECT_NE(whole.status, 0) << f.name << " at the limit: no reply from " << port;
            EXPECT_NE(whole.status, 413) << f.name << " at the limit";

            const Reply past = postBody(port, f.framing, offered, sent);
            EXPECT_EQ(past.status, 413) << f.name << " past the limit, port " << port;
            // The limit plus what the sockets' buffers hold.
            EXPECT_LT(sent, offered / 2) << f.name << ": the server read on past the limit";
        }
    // Still serving.
    const int fd = connectTo(game.port());
    EXPECT_EQ(exchange(fd, kMetaRequest, milliseconds(30000)).status, 200);
    ::close(fd);
}

// A request has the whole arrival limit from its first byte, also on a
// connection kept open and idle for longer than that limit; a connection idle
// past the idle limit is closed.
TEST_F(HostileClientsTest, TheArrivalLimitCountsFromTheRequestsFirstByteNotFromTheIdleWait) {
    GameService service(*world);
    GameHttpServer http(service, shippedContent());
    http.setRequestArrivalLimit(milliseconds(300));
    http.setIdleLimit(milliseconds(3000)); // wide of the sleeps below on a busy machine
    ASSERT_TRUE(http.start());
    const int fd = connectTo(http.port());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(exchange(fd, kMetaRequest, milliseconds(30000)).status, 200);
    std::this_thread::sleep_for(milliseconds(600)); // idle past the arrival limit
    EXPECT_EQ(exchange(fd, kMetaRequest, milliseconds(30000)).status, 200) << "the idle wait was counted";
    std::this_thread::sleep_for(milliseconds(4000)); // idle past the idle limit
    EXPECT_TRUE(closedByServer(fd));
    ::close(fd);
}

// Connections left idle, more of them than there are workers, and slow clients
// that reconnect as soon as they are cut off: a device's login is still
// answered.
TEST_F(HostileClientsTest, IdleAndSlowClientsLeaveRoomForALogin) {
    GameService service(*world);
    GameHttpServer http(service, shippedContent());
    http.setRequestArrivalLimit(milliseconds(1000));
    http.setIdleLimit(milliseconds(60000));
    ASSERT_TRUE(http.start());

    // Half of them never send anything, half sent one request and kept the
    // connection open.
    std::vector<int> idle;
    for (int i = 0; i < 80; ++i) {
        idle.push_back(connectTo(http.port()));
        ASSERT_GE(idle.back(), 0);
        if (i % 2 == 1) {
            ASSERT_EQ(exchange(idle.back(), kMetaRequest, milliseconds(30000)).status, 200);
        }
    }

    const std::string slowRequest = loginRequest("slow");
    std::atomic<bool> done{false};
    std::atomic<int> reconnects{0};
    std::thread slow([&] {
        struct Slow {
            int fd = -1;
            size_t sent = 0;
        };
        std::vector<Slow> clients(100);
        while (!done) {
            for (Slow& client : clients) {
                if (client.fd >= 0 && closedByServer(client.fd)) {
                    ::close(client.fd);
                    client.fd = -1;
                    ++reconnects;
                }
                if (client.fd < 0) {
                    client.fd = connectTo(http.port());
                    client.sent = 0;
                }
                // Never the last byte.
                if (client.fd >= 0 && client.sent + 1 < slowRequest.size() &&
                    ::send(client.fd, slowRequest.data() + client.sent, 1, MSG_NOSIGNAL) == 1)
                    ++client.sent;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        for (Slow& client : clients)
            if (client.fd >= 0)
                ::close(client.fd);
    });
    // Every slow client has begun its request and some were cut off already.
    for (const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
         reconnects < 50 && Clock::now() < end;)
        std::this_thread::sleep_for(milliseconds(50));

    const int fd = connectTo(http.port());
    ASSERT_GE(fd, 0);
    const Reply login = exchange(fd, loginRequest("4242-quilmora"), milliseconds(30000));
    done = true;
    slow.join();
    EXPECT_EQ(login.status, 200);
    EXPECT_EQ(retCodeOf(login), 0);
    ::close(fd);
    for (const int connection : idle) {
        EXPECT_FALSE(closedByServer(connection)) << "an idle connection within the idle limit was closed";
        ::close(connection);
    }
}

TEST_F(HostileClientsTest, SlowRequestsAreClosedAfterTheLimitAndANormalOneIsAnswered) {
    GameService service(*world);
    GameHttpServer http(service, shippedContent());
    http.setRequestArrivalLimit(std::chrono::milliseconds(300));
    ASSERT_TRUE(http.start());

    // More slow clients than the server has workers, each with a request that
    // would take ten seconds to send whole.
    const std::string request =
        "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(1000, 'a') +
        "\r\n\r\n";
    struct Slow {
        int fd = -1;
        size_t sent = 0;
        bool closed = false;
    };
    std::vector<Slow> slow(70);
    for (Slow& client : slow) {
        client.fd = connectTo(http.port());
        ASSERT_GE(client.fd, 0);
    }
    std::thread trickle([&] {
        for (size_t open = slow.size(); open > 0;) {
            open = 0;
            for (Slow& client : slow) {
                if (client.closed || client.sent == request.size())
                    continue;
                if (closedByServer(client.fd) ||
                    (::send(client.fd, request.data() + client.sent, 1, MSG_NOSIGNAL) < 0 &&
                     errno != EAGAIN)) {
                    client.closed = true;
                    continue;
                }
                ++client.sent;
                ++open;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    // Queued behind every slow connection.
    httplib::Client normal("127.0.0.1", http.port());
    normal.set_read_timeout(std::chrono::seconds(30));
    const httplib::Result answer = normal.Get("/dlcVyn/res/meta.json");
    trickle.join();

    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    for (const Slow& client : slow) {
        EXPECT_TRUE(client.closed);
        EXPECT_LT(client.sent, request.size()) << "a slow request was let arrive whole";
        ::close(client.fd);
    }
}

} // namespace
