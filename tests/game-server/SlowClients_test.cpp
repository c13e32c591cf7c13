// Clients that send their requests a byte at a time cannot hold the game
// server's workers: each request must arrive whole within the arrival limit,
// so the slow connections are closed and a normal request is answered.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "tests/game-server/GameServerTestSupport.h"
#include "tools/game-server/GameHttpServer.h"

using namespace gametest;

namespace {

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

class SlowClientsTest : public WorldTest {};

TEST_F(SlowClientsTest, SlowRequestsAreClosedAfterTheLimitAndANormalOneIsAnswered) {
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
