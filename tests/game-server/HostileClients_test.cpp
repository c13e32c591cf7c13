// Hostile clients against the local servers' HTTP layer: bodies past the limit
// however they are framed, requests sent a byte at a time, connections left
// open and idle. None of them may hold every worker, fill the memory or keep a
// real request from its answer.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "net/codec/RequestCodec.h"
#include "net/codec/UrlUnescape.h"
#include "tests/game-server/GameServerTestSupport.h"
#include "tests/game-server/HoldingServer.h"
#include "tests/support/RawHttp.h"
#include "tools/fixture-server/BoundedServer.h"
#include "tools/fixture-server/FixtureServer.h"
#include "tools/fixture-server/ServerProgram.h"
#include "tools/game-server/GameHttpServer.h"

using namespace gametest;
using namespace rawhttp;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits until the server closes the connection, `limit` at most: whether it did.
bool waitForServerClose(int fd, milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!closedByServer(fd)) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        ::poll(&entry, 1, static_cast<int>(left.count()));
    }
    return true;
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

enum class Framing { Length, Chunked };

// Posts a body of `offered` bytes (one that decodes to nothing) framed so, and
// reads the reply while sending. `bodySent`: how much of it the server let in.
// `request` is the method and path (a game act unless said).
Reply postBody(int port, Framing framing, size_t offered, size_t& bodySent,
               const std::string& request = "POST /quilmoraServerVyn/",
               const std::string& contentType = "text/plain") {
    std::string head = request + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType + "\r\n";
    if (framing == Framing::Length)
        head += "Content-Length: " + std::to_string(offered) + "\r\n";
    else
        head += "Transfer-Encoding: chunked\r\n";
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

// One body limit per path however the body is framed, the same in both
// servers: an act's body up to 4 MiB, every other path's up to 8 KiB (which
// takes none), whatever its content type. A body at its path's limit is taken;
// past it the server answers 413 having read little more than the limit,
// though the client offers far more.
TEST_F(HostileClientsTest, ABodyPastItsPathsLimitIsRefusedHoweverItIsFramedAndReadNoFurther) {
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
    } framings[] = {{Framing::Length, "Content-Length"}, {Framing::Chunked, "chunked"}};
    // A request that carries no body unless its framing says so: the library
    // itself reads none.
    const struct {
        const char* request;
        size_t limit;
    } paths[] = {{"POST /quilmoraServerVyn/", 4u << 20},
                 {"GET /dlcVyn/res/meta.json", 8u << 10},
                 {"POST /notice.php", 8u << 10}};
    for (const int port : {game.port(), fixture.port()})
        for (const auto& f : framings)
            for (const auto& path : paths) {
                const std::string at =
                    std::string(f.name) + " on " + path.request + ", port " + std::to_string(port);
                for (const char* type : {"text/plain", "application/x-www-form-urlencoded"}) {
                    size_t sent = 0;
                    const Reply whole = postBody(port, f.framing, path.limit, sent, path.request, type);
                    EXPECT_NE(whole.status, 0) << at << ", " << type << " at the limit: no reply";
                    EXPECT_NE(whole.status, 413) << at << ", " << type << " at the limit";
                }
                size_t sent = 0;
                const Reply past = postBody(port, f.framing, path.limit + 1, sent, path.request);
                EXPECT_EQ(past.status, 413) << at << ", one byte past the limit";
                const Reply far = postBody(port, f.framing, offered, sent, path.request);
                EXPECT_EQ(far.status, 413) << at << ", far past the limit";
                // The limit plus what the sockets' buffers hold.
                EXPECT_LT(sent, offered / 2) << at << ": the server read on past the limit";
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
    http.setIdleLimit(milliseconds(3000)); // wide of the idle gap below on a busy machine
    ASSERT_TRUE(http.start());
    const int fd = connectTo(http.port());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(exchange(fd, kMetaRequest, milliseconds(30000)).status, 200);
    std::this_thread::sleep_for(milliseconds(600)); // idle past the arrival limit
    EXPECT_EQ(exchange(fd, kMetaRequest, milliseconds(30000)).status, 200) << "the idle wait was counted";
    // Then left idle: closed once the idle limit has passed.
    EXPECT_TRUE(waitForServerClose(fd, milliseconds(60000)));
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
    // The login met the pressure it is said to: slow clients were being cut off.
    EXPECT_GE(reconnects.load(), 50) << "the slow clients were never cut off";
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

// A framing that two readers could take two ways is refused with 400 and the
// connection closed: what the body carries (here a request of its own) is
// never served.
TEST_F(HostileClientsTest, AFramingThatCanBeReadTwoWaysIsRefusedAndNothingInItsBodyServed) {
    GameService service(*world);
    GameHttpServer http(service, shippedContent());
    ASSERT_TRUE(http.start());
    const std::string inner = kMetaRequest;
    const std::string n = std::to_string(inner.size());
    const std::string head =
        "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n";
    const struct {
        const char* what;
        std::string fields; // between the head's first lines and its end
        std::string body;
    } cases[] = {
        {"two lengths that disagree", "Content-Length: 0\r\nContent-Length: " + n + "\r\n", inner},
        {"one length given twice", "Content-Length: " + n + "\r\nContent-Length: " + n + "\r\n", inner},
        {"a length beside chunked", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
         "0\r\n\r\n" + inner},
        {"chunked beside a length", "Transfer-Encoding: chunked\r\nContent-Length: " + n + "\r\n",
         "0\r\n\r\n" + inner},
        {"chunked given twice", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n"},
        {"a signed length", "Content-Length: +" + n + "\r\n", inner},
        {"a hex length", "Content-Length: 0x10\r\n", inner},
        {"a list of lengths", "Content-Length: 10,10\r\n", inner},
        {"a length in a line ended by a bare LF", "Content-Length: " + n + "\n", inner},
        {"a blank before a field's colon", "Content-Length : " + n + "\r\n", inner},
        {"a chunk size with a sign", "Transfer-Encoding: chunked\r\n", "+0\r\n\r\n" + inner},
    };
    for (const auto& c : cases) {
        const std::string received =
            everythingFor(http.port(), head + c.fields + "\r\n" + c.body, milliseconds(30000));
        int status = 0;
        std::sscanf(received.c_str(), "HTTP/1.%*d %d", &status);
        EXPECT_EQ(status, 400) << c.what << ": " << received.substr(0, 200);
        EXPECT_EQ(repliesIn(received), 1u) << c.what << ": the body was served as a request";
    }
    // A plain length and plain chunks are served as ever.
    const std::string login = loginRequest("4242-quilmora");
    EXPECT_EQ(retCodeOf(ask(http.port(), login, milliseconds(30000))), 0);
}

// Requests are read where a strict reader reads them: a request with neither
// a length nor chunks has an empty body (the next request is served, not taken
// as its body), empty lines before a request line are skipped, and a chunk
// line (size, extension, the last chunk's line, a trailer) with a bare CR or
// LF in it is refused. The forms HTTP/1.1 allows are taken: blanks and tabs
// around a length, blanks before a chunk extension, and trailer fields, which
// are dropped (the next request is served after them, never taken from them).
TEST_F(HostileClientsTest, RequestsAreFramedAsAStrictReaderFramesThem) {
    GameService service(*world);
    GameHttpServer http(service, shippedContent());
    ASSERT_TRUE(http.start());
    const std::string meta = kMetaRequest;
    const std::string lastMeta =
        "GET /dlcVyn/res/meta.json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    const std::string noLength =
        "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n\r\n";
    const std::string chunked =
        "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
        "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    const std::string keptChunked =
        "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
        "Transfer-Encoding: chunked\r\n\r\n";
    const std::string lengthField =
        "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length:";
    const struct {
        const char* what;
        std::string sent;
        std::vector<int> statuses;
    } cases[] = {
        {"a POST with no length, then a request", noLength + lastMeta, {200, 200}},
        {"a POST with a zero length, then a request",
         "POST /quilmoraServerVyn/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         "Content-Length: 0\r\n\r\n" +
             lastMeta,
         {200, 200}},
        {"an empty line before the request line", "\r\n" + lastMeta, {200}},
        {"empty lines between two requests", meta + "\r\n\r\n" + lastMeta, {200, 200}},
        {"a bare LF before the request line", "\n" + lastMeta, {400}},
        {"plain chunks with an extension", chunked + "5;name=value\r\nhello\r\n0\r\n\r\n", {200}},
        {"a bare LF in an extension", chunked + "5;a\nb\r\nhello\r\n0\r\n\r\n", {400}},
        {"a bare CR in an extension", chunked + "5;a\rb\r\nhello\r\n0\r\n\r\n", {400}},
        {"a size line ended by a bare LF", chunked + "5\nhello\r\n0\r\n\r\n", {400}},
        {"a size line ended by a bare CR", chunked + "5\rhello\r\n0\r\n\r\n", {400}},
        {"the last chunk's line ended by a bare LF", chunked + "5\r\nhello\r\n0\n\r\n", {400}},
        {"a bare LF in the last chunk's extension", chunked + "5\r\nhello\r\n0;x\ny\r\n\r\n", {400}},
        {"a chunk's data ended by a bare LF", chunked + "5\r\nhello\n0\r\n\r\n", {400}},
        {"a trailer ended by a bare LF", chunked + "5\r\nhello\r\n0\r\nX-Trailer: 1\n\r\n", {400}},
        {"a length after a tab", lengthField + "\t5\r\n\r\nhello" + lastMeta, {200, 200}},
        {"a length after two blanks", lengthField + "  5\r\n\r\nhello" + lastMeta, {200, 200}},
        {"a length before a blank", lengthField + " 5 \r\n\r\nhello" + lastMeta, {200, 200}},
        {"a blank before an extension",
         keptChunked + "5 ;name=value\r\nhello\r\n0\r\n\r\n" + lastMeta,
         {200, 200}},
        {"blanks and a tab before the last chunk's extension",
         keptChunked + "5\r\nhello\r\n0 \t;x\r\n\r\n" + lastMeta,
         {200, 200}},
        {"a blank after a size with no extension", chunked + "5 \r\nhello\r\n0\r\n\r\n", {400}},
        {"a trailer field", keptChunked + "5\r\nhello\r\n0\r\nX-Trailer: 1\r\n\r\n" + lastMeta, {200, 200}},
        {"trailer fields that look like a request",
         keptChunked + "5\r\nhello\r\n0\r\nX-A: 1\r\nContent-Length: 9\r\nGET: /\r\n\r\n" + lastMeta,
         {200, 200}},
        {"a trailer line without a name", chunked + "5\r\nhello\r\n0\r\nno name\r\n\r\n", {400}},
        {"a trailer with a NUL",
         chunked + "5\r\nhello\r\n0\r\nX-A: a" + std::string(1, '\0') + "\r\n\r\n",
         {400}},
        {"trailers past a head's bounds",
         chunked + "5\r\nhello\r\n0\r\n" + repeated("X-Trailer: " + std::string(7000, 't') + "\r\n", 5) +
             "\r\n",
         {400}},
    };
    for (const auto& c : cases) {
        const std::string received = everythingFor(http.port(), c.sent, milliseconds(30000));
        EXPECT_EQ(statusesIn(received), c.statuses) << c.what << ": " << received.substr(0, 300);
    }
}

// A Connection field is a list of tokens in any case: one that holds "close"
// ends the connection with its reply, which says so, and what the client sent
// after it is never served; one without it keeps the connection open.
TEST_F(HostileClientsTest, AConnectionFieldHoldingCloseInAnyCaseEndsTheConnection) {
    GameService service(*world);
    GameHttpServer http(service, shippedContent());
    ASSERT_TRUE(http.start());
    const std::string lastMeta = getRequest("/dlcVyn/res/meta.json", "Connection: close\r\n");
    const struct {
        const char* fields;
        bool closes;
    } cases[] = {
        {"Connection: close\r\n", true},
        {"Connection: Close\r\n", true},
        {"Connection: CLOSE\r\n", true},
        {"Connection: keep-alive, close\r\n", true},
        {"Connection: TE, close\r\n", true},
        {"Connection: close ,TE\r\n", true},
        {"Connection:\tclose\t\r\n", true},
        {"Connection: TE\r\nConnection: close\r\n", true},
        {"Connection: keep-alive\r\n", false},
        {"Connection: TE\r\n", false},
        {"Connection: closed, x-close\r\n", false},
    };
    for (const auto& c : cases) {
        const std::string received = everythingFor(
            http.port(), getRequest("/dlcVyn/res/meta.json", c.fields) + lastMeta, milliseconds(30000));
        const std::vector<int> statuses = c.closes ? std::vector<int>{200} : std::vector<int>{200, 200};
        EXPECT_EQ(statusesIn(received), statuses) << c.fields;
        EXPECT_EQ(received.substr(0, received.find("\r\n\r\n") + 2).find("Connection: close\r\n") !=
                      std::string::npos,
                  c.closes)
            << c.fields;
    }
}

// A request line or head that is not plain HTTP/1.1 is answered once with an
// error, and the connection ends with it: what the client sent after (here a
// request of its own) is never served, whether the server or the HTTP library
// refused it. So does every other error reply.
TEST_F(HostileClientsTest, AnErrorReplyEndsItsConnectionAndAHeadThatIsNotPlainIsRefused) {
    GameService service(*world);
    GameHttpServer http(service, shippedContent());
    ASSERT_TRUE(http.start());
    const std::string after = kMetaRequest;
    const std::string inner = loginRequest("inner-device");
    const std::string length = std::to_string(inner.size());
    const std::string act = "POST /quilmoraServerVyn/ HTTP/1.1\r\n";
    const struct {
        const char* what;
        std::string sent;
        int status;
    } cases[] = {
        {"an HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 400},
        {"a request line without a version", "GET /dlcVyn/res/meta.json\r\n\r\n", 400},
        {"HTTP/9.9", "GET /dlcVyn/res/meta.json HTTP/9.9\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"a 9,000-byte target", getRequest("/" + std::string(9000, 'a')), 414},
        {"a method in small letters", "get /dlcVyn/res/meta.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"two blanks in the request line", "GET  /dlcVyn/res/meta.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         400},
        {"a control byte in the target", "GET /dlcVyn/\x01 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"no Host", "GET /dlcVyn/res/meta.json HTTP/1.1\r\n\r\n", 400},
        {"two Host fields", "GET /dlcVyn/res/meta.json HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: a\r\n\r\n", 400},
        {"a NUL in a field value",
         "GET /dlcVyn/res/meta.json HTTP/1.1\r\nHost: 127.0.0.1\r\nX-A: a" + std::string(1, '\0') +
             "b\r\n\r\n",
         400},
        {"a control byte in a field name",
         "GET /dlcVyn/res/meta.json HTTP/1.1\r\nHost: 127.0.0.1\r\nX\x02"
         "A: a\r\n\r\n",
         400},
        {"a bare CR in a value before a length",
         act + "Host: 127.0.0.1\r\nX-A: a\rContent-Length: " + length + "\r\n\r\n" + inner, 400},
        {"a file that is not there", getRequest("/dlcVyn/res/missing.png"), 404},
        {"a path that is not there", getRequest("/nowhere"), 404},
    };
    for (const auto& c : cases) {
        const std::string received = everythingFor(http.port(), c.sent + after, milliseconds(30000));
        EXPECT_EQ(statusesIn(received), std::vector<int>{c.status})
            << c.what << ": " << received.substr(0, 300);
        EXPECT_NE(received.find("Connection: close\r\n"), std::string::npos) << c.what;
    }
}

// A target in absolute form is served as its path; an HTTP/1.0 request may
// leave out Host.
TEST_F(HostileClientsTest, AnAbsoluteTargetIsServedAsItsPath) {
    GameService service(*world);
    GameHttpServer http(service, shippedContent());
    ASSERT_TRUE(http.start());
    std::string login = loginRequest("absolute-device");
    login.replace(0, login.find(' ') + 1, "POST http://127.0.0.1/");
    login.replace(login.find("//quilmora"), 2, "/");
    const Reply act = ask(http.port(), login, milliseconds(30000));
    EXPECT_EQ(act.status, 200) << login.substr(0, 60);
    EXPECT_EQ(retCodeOf(act), 0);
    const Reply plain = ask(http.port(), kMetaRequest, milliseconds(30000));
    for (const std::string& target : {std::string("http://127.0.0.1/dlcVyn/res/meta.json"),
                                      std::string("HTTP://localhost:1/dlcVyn/res/meta.json?x=1")}) {
        const Reply index =
            ask(http.port(), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", milliseconds(30000));
        EXPECT_EQ(index.status, 200) << target;
        EXPECT_EQ(index.body, plain.body) << target;
    }
    const Reply old = ask(http.port(), "GET /dlcVyn/res/meta.json HTTP/1.0\r\n\r\n", milliseconds(30000));
    EXPECT_EQ(old.status, 200);
    EXPECT_EQ(old.body, plain.body);
}

// A Range field is ignored on every path: the whole body comes with 200,
// however many ranges are asked for and whether or not they make sense.
TEST_F(HostileClientsTest, ARangeIsIgnoredAndTheWholeBodyAnsweredOnEveryPath) {
    TempFolder resources;
    std::string bytes(3000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    {
        std::FILE* file = std::fopen((resources.path + "/a.bin").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    GameService service(*world);
    GameHttpServer http(service, shippedContent(), resources.path);
    ASSERT_TRUE(http.start());
    std::string many = "Range: bytes=0-";
    for (int i = 1; i < 2000; ++i)
        many += ",0-";
    const struct {
        const char* what;
        std::string fields;
    } ranges[] = {
        {"one range", "Range: bytes=0-0\r\n"},
        {"2,000 ranges", many + "\r\n"},
        {"a range past the end", "Range: bytes=5000-6000\r\n"},
        {"a range backwards", "Range: bytes=9-1\r\n"},
        {"a name in small letters", "range: bytes=0-1\r\n"},
        {"two Range fields", "Range: bytes=0-1\r\nRange: bytes=2-3\r\n"},
    };
    const std::string login = loginRequest("5151-quilmora");
    const std::string requests[] = {kMetaRequest, getRequest("/dlcVyn/res/a.bin"),
                                    getRequest("/notice.php?page=0"), getRequest("/cn/lookup?id=1"), login};
    for (const std::string& request : requests) {
        const std::string line = request.substr(0, request.find('\r'));
        const Reply whole = ask(http.port(), request, milliseconds(30000));
        ASSERT_EQ(whole.status, 200) << line;
        for (const auto& range : ranges) {
            std::string asked = request;
            asked.insert(asked.find("\r\n") + 2, range.fields);
            const Reply reply = ask(http.port(), asked, milliseconds(30000));
            EXPECT_EQ(reply.status, 200) << line << ", " << range.what;
            if (&request == &requests[4])
                EXPECT_EQ(retCodeOf(reply), 0) << line << ", " << range.what;
            else
                EXPECT_TRUE(reply.body == whole.body)
                    << line << ", " << range.what << ": " << reply.body.size() << " bytes, "
                    << reply.body.substr(0, 120);
        }
    }
    EXPECT_EQ(ask(http.port(), getRequest("/dlcVyn/res/a.bin"), milliseconds(30000)).body, bytes);
}

// An act's params holding much for their size, within a request's limits:
// one string of nearly 6 MiB, or 8,000 names of 700 bytes.
std::string heavyParams(bool names) {
    if (!names)
        return R"({"text":")" + std::string((6u << 20) - 1024, 'a') + "\"}";
    std::string params = "{";
    for (int i = 0; i < 8000; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%06d", i);
        params += (i ? ",\"" : "\"") + std::string(694, 'n') + number + "\":0";
    }
    return params + "}";
}

// Forty-eight such requests sent at once are read within the memory the
// requests being read share: each is answered, or told the server is busy
// (503), and a login sent while they are read is answered.
TEST_F(HostileClientsTest, RequestsAtOnceShareOneBudgetAndALoginIsAnsweredMeanwhile) {
    for (const bool names : {false, true}) {
        SCOPED_TRACE(names ? "8,000 names of 700 bytes" : "a string of 6 MiB");
        GameService service(*world);
        GameHttpServer http(service, shippedContent());
        // Time enough for every request to arrive on a busy machine.
        http.setRequestArrivalLimit(std::chrono::seconds(60));
        ASSERT_TRUE(http.start());
        const std::string request = actRequest("heavy-device", "user/login", heavyParams(names));
        std::vector<int> statuses(48, -1);
        std::vector<std::thread> clients;
        for (int& status : statuses)
            clients.emplace_back([&] { status = ask(http.port(), request, milliseconds(120000)).status; });
        // Once one of them is being read, a device logs in.
        for (const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
             http.mostReadAtOnce() <= RequestMemory::kSmallShare && Clock::now() < end;)
            std::this_thread::sleep_for(milliseconds(1));
        EXPECT_GT(http.mostReadAtOnce(), RequestMemory::kSmallShare) << "no request was read";
        EXPECT_EQ(loginThrough(http.port(), "device-meanwhile"), 0);
        for (std::thread& client : clients)
            client.join();
        for (const int status : statuses)
            EXPECT_TRUE(status == 200 || status == 503) << status;
        EXPECT_GE(std::count(statuses.begin(), statuses.end(), 200), 1);
        EXPECT_LE(http.mostReadAtOnce(), BoundedServer::kMaxReadingBytes);
    }
}

// With the only worker busy, one whole request waits for it and the next is
// answered 503 at once, its connection closed; the one that waited is served.
TEST(BoundedServerTest, PastTheReadyQueueARequestIsAnswered503) {
    HoldingServer server(1);
    ASSERT_GT(server.port, 0);
    std::future<Reply> holding = std::async(
        std::launch::async, [&] { return ask(server.port, getRequest("/hold"), milliseconds(30000)); });
    ASSERT_TRUE(server.waitUntilHeld());
    std::atomic<int> answered{0};
    const auto quick = [&] {
        Reply reply = ask(server.port, getRequest("/quick"), milliseconds(30000));
        ++answered;
        return reply;
    };
    std::future<Reply> first = std::async(std::launch::async, quick);
    std::future<Reply> second = std::async(std::launch::async, quick);
    // One of them is refused while the worker is still held.
    for (const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
         answered == 0 && Clock::now() < end;)
        std::this_thread::sleep_for(milliseconds(10));
    server.release();
    int statuses[] = {first.get().status, second.get().status};
    std::sort(std::begin(statuses), std::end(statuses));
    EXPECT_EQ(statuses[0], 200);
    EXPECT_EQ(statuses[1], 503);
    EXPECT_EQ(holding.get().status, 200);
}

// A request whose body comes slowly (chunked, or a length past what fits in
// a small request) waits in the waiting room, not in the only worker: another
// client is answered meanwhile, and stopping the server does not wait for the
// slow body.
TEST(BoundedServerTest, ASlowBodyHoldsNoWorkerNorTheStop) {
    const struct {
        const char* what;
        std::string head;
        std::string part; // sent, and nothing after it
    } cases[] = {
        {"chunked", "POST /quick HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
         "400\r\n" + std::string(100, 'a')},
        {"a length past a small request",
         "POST /quick HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(1u << 20) +
             "\r\n\r\n",
         std::string(100, 'a')},
    };
    for (const auto& c : cases) {
        // An arrival limit far beyond every wait below.
        auto server = std::make_unique<HoldingServer>(16, std::chrono::seconds(120));
        ASSERT_GT(server->port, 0);
        const int slow = connectTo(server->port);
        ASSERT_GE(slow, 0);
        const std::string sent = c.head + c.part;
        ASSERT_EQ(::send(slow, sent.data(), sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(sent.size()));
        // The slow request is in before the quick one.
        ASSERT_TRUE(server->waitUntilReceived(sent.size())) << c.what;

        const Reply quick = ask(server->port, getRequest("/quick"), milliseconds(30000));
        EXPECT_EQ(quick.status, 200) << c.what << ": the slow body held the worker";
        EXPECT_FALSE(closedByServer(slow)) << c.what << ": the slow request was cut off before the quick one";

        std::future<void> stopped = std::async(std::launch::async, [&server] { server.reset(); });
        EXPECT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << c.what << ": the stop waited for the slow body";
        stopped.wait();
        ::close(slow);
    }
}

// A client that waits for "100 Continue" before it sends its body is told
// once, by the waiting room, and then served once, however many times it
// asks in its head.
TEST(BoundedServerTest, AClientWaitingToSendItsBodyIsToldOnceAndServed) {
    HoldingServer server(16);
    ASSERT_GT(server.port, 0);
    const struct {
        const char* what;
        const char* fields;
    } cases[] = {
        {"asked once", "Expect: 100-continue\r\n"},
        {"asked twice", "Expect: 100-continue\r\nExpect: 100-continue\r\n"},
    };
    for (const auto& c : cases) {
        const int fd = connectTo(server.port);
        ASSERT_GE(fd, 0);
        const std::string head = std::string("POST /quick HTTP/1.1\r\nHost: 127.0.0.1\r\n") + c.fields +
                                 "Content-Length: 5\r\n\r\n";
        const Reply interim = exchange(fd, head, milliseconds(30000));
        EXPECT_EQ(interim.status, 100) << c.what;
        const Reply final = exchange(fd, "hello", milliseconds(30000));
        EXPECT_EQ(final.status, 200) << c.what << ": the body was not taken, or the client was told twice";
        EXPECT_EQ(final.body, "quick") << c.what;
        ::close(fd);
    }
}

} // namespace

namespace {

// A client that sends requests whose replies it never reads holds no worker:
// another client is answered meanwhile (though the write timeout would hold
// a worker writing to it far longer than any wait here), and the reader-less
// client loses its connection.
TEST(BoundedServerTest, AClientThatNeverReadsHoldsNoWorkerAndLosesItsConnection) {
    // A short patience: the test waits for the connection to be lost.
    HoldingServer server(16, std::chrono::seconds(5), std::chrono::seconds(2));
    ASSERT_GT(server.port, 0);
    server.server->set_write_timeout(120, 0);
    const int reader = connectTo(server.port);
    ASSERT_GE(reader, 0);
    int small = 4096;
    ::setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // Three pipelined requests and then more than the server reads while a
    // reply is unsent, which its socket still holds when it is closed.
    std::string sent = getRequest("/big") + getRequest("/big") + getRequest("/big");
    ASSERT_EQ(::send(reader, sent.data(), sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(sent.size()));
    const std::string filler(256u << 10, 'x');
    ASSERT_GT(::send(reader, filler.data(), filler.size(), MSG_NOSIGNAL), 0);

    const Reply quick = ask(server.port, getRequest("/quick"), milliseconds(30000));
    EXPECT_EQ(quick.status, 200) << "the client that does not read held the worker";
    EXPECT_EQ(quick.body, "quick");

    // Lost: a reset, seen without reading anything.
    pollfd entry{reader, 0, 0};
    ASSERT_EQ(::poll(&entry, 1, 60000), 1) << "the connection was kept";
    EXPECT_NE(entry.revents & (POLLERR | POLLHUP), 0);
    ::close(reader);
}

} // namespace
