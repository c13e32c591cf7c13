/*
 * Serves the HTTP requests of one connection in turn and gives each a single deadline for arriving
 * whole. process_and_close_socket sets the deadline, waits in short slices for the first byte,
 * then lets the library's process_request read through a DeadlineStream. Reads on that stream fail
 * once the deadline has passed, and the stream remembers that it was late, which the loop checks
 * after each request. One stream lasts for the whole connection, and startRequest must come before
 * each request, since the deadline otherwise stands at the clock's epoch.
 */
#include "tools/game-server/ArrivalBoundServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a worker waiting for a connection's next request looks whether
// the server is stopping.
constexpr milliseconds kStopCheck{100};

// Parts of a millisecond are cut off: 1 s and 500999 µs give 1500 ms.
milliseconds fromTimeval(time_t sec, time_t usec) {
    return milliseconds(sec * 1000 + usec / 1000);
}

// Waits up to `wait` for the socket to be ready for `events`.
bool ready(int fd, short events, milliseconds wait) {
    pollfd entry{fd, events, 0};
    int result;
    do {
        // poll takes a negative timeout as "wait for ever", so a wait that has run out is raised
        // to 0.
        result = ::poll(&entry, 1, static_cast<int>(std::max<milliseconds::rep>(wait.count(), 0)));
    } while (result < 0 && errno == EINTR);
    // Also true on an error or a hang-up, which poll reports unasked; the recv or send that
    // follows then returns it.
    return result > 0;
}

// Leaves ip and port untouched on failure. The numeric flags keep getnameinfo from asking a name
// server, which could hold up the worker.
void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int got = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                         : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (got != 0 || ::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                                  sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// One connection's bytes for the library's request parser. Reads fail once
// the current request's deadline has passed. The read-ahead buffer lives as
// long as the connection, so bytes of a request sent right behind another
// are kept for it.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int fd, milliseconds readTimeout, milliseconds writeTimeout)
        : m_fd(fd), m_readTimeout(readTimeout), m_writeTimeout(writeTimeout) {}

    // Leaves the buffer alone: it may already hold the beginning of this request.
    void startRequest(Clock::time_point deadline) {
        m_deadline = deadline;
        m_late = false;
    }
    bool hasBuffered() const { return m_begin < m_end; }
    // The deadline passed while a read waited.
    bool late() const { return m_late; }

    // The buffer is asked first, because poll sees only what is still in the socket.
    bool is_readable() const override { return hasBuffered() || ready(m_fd, POLLIN, readWait()); }
    bool is_writable() const override { return ready(m_fd, POLLOUT, m_writeTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        if (!hasBuffered()) {
            // The clock is checked before polling. With no time left the wait would be 0, and poll
            // would still report bytes already there, so a slow sender could go on past the
            // deadline.
            if (Clock::now() >= m_deadline || !ready(m_fd, POLLIN, readWait())) {
                // Tells the deadline from a plain read timeout: with a 5 s timeout and 8 s left, a
                // silent client fails the read without being late.
                m_late = Clock::now() >= m_deadline;
                return -1;
            }
            // Large reads (a body) go straight to the caller.
            if (size >= sizeof m_buffer)
                return receive(ptr, size);
            const ssize_t got = receive(m_buffer, sizeof m_buffer);
            // 0 (the peer has closed) and errors go to the caller unchanged, and the buffer stays
            // empty.
            if (got <= 0)
                return got;
            m_begin = 0;
            m_end = static_cast<size_t>(got);
        }
        const size_t count = std::min(size, m_end - m_begin);
        std::copy_n(m_buffer + m_begin, count, ptr);
        m_begin += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable())
            return -1;
        ssize_t sent;
        do {
            // MSG_NOSIGNAL makes a closed peer an error result instead of a SIGPIPE, which would
            // by default end the process. Fewer bytes than asked may be sent; the count is
            // returned.
            sent = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_fd, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_fd, false, ip, port);
    }
    socket_t socket() const override { return m_fd; }

private:
    // The shorter of the time left and the read timeout, never negative. With a 5 s timeout, 8 s
    // left gives 5 s and 2 s left gives 2 s.
    milliseconds readWait() const {
        const auto left = std::chrono::duration_cast<milliseconds>(m_deadline - Clock::now());
        return std::clamp(left, milliseconds(0), m_readTimeout);
    }
    ssize_t receive(char* into, size_t size) {
        ssize_t got;
        do {
            got = ::recv(m_fd, into, size, 0);
        } while (got < 0 && errno == EINTR);
        return got;
    }

    int m_fd;
    milliseconds m_readTimeout, m_writeTimeout;
    Clock::time_point m_deadline{};
    bool m_late = false;
    char m_buffer[4096];
    // The unread bytes are those from m_begin up to, not including, m_end; equal values mean an
    // empty buffer.
    size_t m_begin = 0, m_end = 0;
};

} // namespace

bool ArrivalBoundServer::process_and_close_socket(socket_t sock) {
    DeadlineStream stream(sock, fromTimeval(read_timeout_sec_, read_timeout_usec_),
                          fromTimeval(write_timeout_sec_, write_timeout_usec_));
    const milliseconds idleLimit = std::min(milliseconds(keep_alive_timeout_sec_ * 1000), m_arrivalLimit);
    bool served = false;
    for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        const Clock::time_point start = Clock::now();
        // The time starts before the first byte, so idle waiting counts against it: with a 10 s
        // limit, a first byte after 4 s leaves 6 s for the rest.
        stream.startRequest(start + m_arrivalLimit);
        // The next request's first byte, within the idle limit, while the
        // server runs.
        bool arrived = stream.hasBuffered();
        while (!arrived && svr_sock_ != INVALID_SOCKET) {
            const auto idleLeft = idleLimit - std::chrono::duration_cast<milliseconds>(Clock::now() - start);
            if (idleLeft <= milliseconds(0))
                break;
            // Waits at most kStopCheck at a time, so that the loop condition notices a stopping
            // server.
            arrived = ready(sock, POLLIN, std::min(idleLeft, kStopCheck));
        }
        if (!arrived)
            break;
        bool closed = false;
        // On the last request allowed for this connection the library is told to close it.
        served = process_request(stream, left == 1, closed, nullptr);
        if (stream.late()) {
            // Whatever the library answered, this client gets no more time.
            std::fprintf(stderr,
                         "game-server: a request did not arrive whole within %lld ms; connection closed\n",
                         static_cast<long long>(m_arrivalLimit.count()));
            served = false;
            break;
        }
        if (!served || closed)
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}
