#pragma once
// A relay on the loopback between a client and a server's port, as a link
// whose network drops for a while: it carries what either side sends, one
// connection at a time, until the test holds it; then nothing more goes from
// the server to the client, and the relay, its receive buffer small, takes in
// next to nothing of it either, until the test lets it go.
//
//   StallingLink link(server.port());
//   link.holdAfter(4096);          // once 4 KB have gone to the client
//   ... the client asks at link.port() ...
//   ASSERT_TRUE(link.waitUntilHeld());
//   link.letGo();
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class StallingLink {
public:
    explicit StallingLink(int serverPort) : m_serverPort(serverPort) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_listener, 8) == 0 &&
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_thread = std::thread([this] { relay(); });
    }
    ~StallingLink() {
        m_ending = true;
        wake();
        m_thread.join();
        ::close(m_listener);
        ::close(m_wake);
    }
    StallingLink(const StallingLink&) = delete;
    StallingLink& operator=(const StallingLink&) = delete;

    int port() const { return m_port; }
    // Nothing more goes to the client once `bytes` in all have gone to it.
    void holdAfter(size_t bytes) {
        m_holdAfter = bytes;
        wake();
    }
    // Until the link holds (60 s at most, a bound no run should meet).
    bool waitUntilHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_held; });
    }
    void letGo() {
        m_holdAfter = SIZE_MAX;
        wake();
    }

private:
    void wake() {
        const uint64_t one = 1;
        if (::write(m_wake, &one, sizeof one) < 0) {
            // Woken already.
        }
    }
    void relay() {
        while (!m_ending) {
            pollfd entry[2] = {{m_listener, POLLIN, 0}, {m_wake, POLLIN, 0}};
            if (::poll(entry, 2, -1) <= 0 || !(entry[0].revents & POLLIN)) {
                drainWake();
                continue;
            }
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 ? connectToServer() : -1;
            if (server >= 0)
                carry(client, server);
            if (server >= 0)
                ::close(server);
            if (client >= 0)
                ::close(client);
        }
    }
    void drainWake() {
        uint64_t count;
        if (::read(m_wake, &count, sizeof count) < 0) {
            // Nothing to drain.
        }
    }
    int connectToServer() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Small before it connects, so that the window it offers stays small.
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(m_serverPort));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // Carries both ways until either side ends (or the link does).
    void carry(int client, int server) {
        char buffer[16384];
        while (!m_ending) {
            const size_t sent = m_toClient;
            const bool holding = sent >= m_holdAfter;
            if (holding != m_held) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_held = holding;
                m_changed.notify_all();
            }
            pollfd entry[3] = {{client, POLLIN, 0},
                               {server, static_cast<short>(holding ? 0 : POLLIN), 0},
                               {m_wake, POLLIN, 0}};
            if (::poll(entry, 3, -1) < 0)
                return;
            drainWake();
            if (entry[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0 || !sendAll(server, buffer, static_cast<size_t>(got)))
                    return;
            }
            if (entry[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const size_t room =
                    m_holdAfter == SIZE_MAX ? sizeof buffer : std::min(sizeof buffer, m_holdAfter - sent);
                const ssize_t got = ::recv(server, buffer, room, 0);
                if (got <= 0 || !sendAll(client, buffer, static_cast<size_t>(got)))
                    return;
                m_toClient += static_cast<size_t>(got);
            }
        }
    }
    static bool sendAll(int fd, const char* bytes, size_t size) {
        for (size_t sent = 0; sent < size;) {
            const ssize_t now = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
            if (now <= 0)
                return false;
            sent += static_cast<size_t>(now);
        }
        return true;
    }

    int m_serverPort;
    int m_listener = -1;
    int m_port = -1;
    int m_wake = -1;
    std::atomic<bool> m_ending{false};
    std::atomic<size_t> m_holdAfter{SIZE_MAX};
    std::atomic<size_t> m_toClient{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    std::thread m_thread;
};
