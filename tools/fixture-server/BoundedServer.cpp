#include "tools/fixture-server/BoundedServer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often the waiting room looks whether the server is stopping.
constexpr milliseconds kStopCheck{100};
// A refused body's connection stays open this long (or until this much more
// has arrived and been dropped) after the reply, so that a client still
// sending reads the reply instead of a reset.
constexpr milliseconds kLinger{1000};
// Room a chunked body's framing takes beyond its bytes (chunk sizes, trailers).
constexpr size_t kFramingBytes = 64u << 10;
// Bytes read from a socket at once.
constexpr size_t kReadChunk = 16u << 10;

milliseconds fromTimeval(time_t sec, time_t usec) {
    return milliseconds(sec * 1000 + usec / 1000);
}

// Waits up to `wait` for the socket to be ready for `events`.
bool ready(int fd, short events, milliseconds wait) {
    pollfd entry{fd, events, 0};
    int result;
    do {
        result = ::poll(&entry, 1, static_cast<int>(std::max<milliseconds::rep>(wait.count(), 0)));
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

ssize_t receiveSome(int fd, char* into, size_t size, int flags) {
    ssize_t got;
    do {
        got = ::recv(fd, into, size, flags);
    } while (got < 0 && errno == EINTR);
    return got;
}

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

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The length a request head gives its body with Content-Length; nothing when
// it gives none, a chunked one, or one that is not a plain number.
std::optional<size_t> declaredLength(std::string_view head) {
    std::optional<size_t> length;
    while (!head.empty()) {
        const size_t end = head.find('\n');
        const std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (sameLetters(name, "Transfer-Encoding"))
            return std::nullopt;
        if (!sameLetters(name, "Content-Length"))
            continue;
        if (value.empty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        length = std::strtoull(std::string(value).c_str(), nullptr, 10);
    }
    return length;
}

// What the reply to the request being served on this thread is to do to its
// connection (set by the handlers through BoundedServer::refuseBody and by
// the request's stream).
struct ReplyFlags {
    bool closeAfter = false; // the reply ends the connection
    bool overBudget = false; // the request ran past what its head and body may take
};
thread_local ReplyFlags* tServing = nullptr;

// The client is told, so that it sends its next request on a new connection
// rather than into the rest of the refused one.
void closeAfterReply(httplib::Response& res) {
    res.set_header("Connection", "close");
    if (tServing)
        tServing->closeAfter = true;
}

// One connection: its socket and the bytes read from it that no request has
// taken yet.
struct Link {
    explicit Link(int socket) : fd(socket) {}
    ~Link() {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    size_t pending() const { return data.size() - begin; }
    std::string_view buffered() const { return {data.data() + begin, pending()}; }
    void take(size_t count) {
        begin += count;
        if (begin == data.size()) {
            data.clear();
            begin = 0;
        }
    }

    int fd;
    std::vector<char> data;
    size_t begin = 0;
    Clock::time_point since = Clock::now(); // the idle wait's start, or the request's first byte
    bool started = false;                   // a byte of the next request has arrived
    size_t headBytes = 0;                   // of the request handed to a worker
    size_t served = 0;
    bool draining = false; // answered and closing: what still arrives is dropped
    size_t drainLeft = 0;
    ReplyFlags flags;
};

// One request's bytes for the library's parser, out of the connection's
// buffer and then its socket. Reads fail once the request's deadline has
// passed or once it has taken its budget of bytes.
class RequestStream final : public httplib::Stream {
public:
    RequestStream(Link& link, milliseconds readTimeout, milliseconds writeTimeout, Clock::time_point deadline,
                  size_t budget)
        : m_link(link), m_readTimeout(readTimeout), m_writeTimeout(writeTimeout), m_deadline(deadline),
          m_budget(budget) {}

    // The deadline passed while a read waited.
    bool late() const { return m_late; }

    bool is_readable() const override { return m_link.pending() > 0 || ready(m_link.fd, POLLIN, readWait()); }
    bool is_writable() const override { return ready(m_link.fd, POLLOUT, m_writeTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        if (m_taken >= m_budget) {
            m_link.flags.overBudget = true;
            return -1;
        }
        size = std::min(size, m_budget - m_taken);
        if (m_link.pending() == 0) {
            if (Clock::now() >= m_deadline || !ready(m_link.fd, POLLIN, readWait())) {
                m_late = Clock::now() >= m_deadline;
                return -1;
            }
            // Large reads (a body) go straight to the caller.
            if (size >= kReadChunk)
                return counted(receiveSome(m_link.fd, ptr, size, 0));
            m_link.data.resize(kReadChunk);
            const ssize_t got = receiveSome(m_link.fd, m_link.data.data(), kReadChunk, 0);
            m_link.data.resize(static_cast<size_t>(std::max<ssize_t>(got, 0)));
            if (got <= 0)
                return got;
        }
        const size_t count = std::min(size, m_link.pending());
        std::copy_n(m_link.data.data() + m_link.begin, count, ptr);
        m_link.take(count);
        return counted(static_cast<ssize_t>(count));
    }

    ssize_t write(const char* ptr, size_t size) override {
        // A request that came too late is not answered (the library would
        // answer its failed read 400).
        if (m_late || !is_writable())
            return -1;
        ssize_t sent;
        do {
            sent = ::send(m_link.fd, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_link.fd, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_link.fd, false, ip, port);
    }
    socket_t socket() const override { return m_link.fd; }

private:
    milliseconds readWait() const {
        const auto left = std::chrono::duration_cast<milliseconds>(m_deadline - Clock::now());
        return std::clamp(left, milliseconds(0), m_readTimeout);
    }
    ssize_t counted(ssize_t got) {
        if (got > 0)
            m_taken += static_cast<size_t>(got);
        return got;
    }

    Link& m_link;
    milliseconds m_readTimeout, m_writeTimeout;
    Clock::time_point m_deadline;
    size_t m_budget;
    size_t m_taken = 0;
    bool m_late = false;
};

// The library hands each accepted connection to its task queue; this one
// passes it on at once (to the waiting room) on the accepting thread.
class Handoff final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

} // namespace

struct BoundedServer::Connection : Link {
    using Link::Link;
};

BoundedServer::BoundedServer(const Limits& limits) : m_limits(limits) {
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    set_payload_max_length(m_limits.bodyBytes);
    set_keep_alive_timeout(std::max<time_t>(1, static_cast<time_t>((m_limits.idle.count() + 999) / 1000)));
    new_task_queue = [] { return new Handoff; };
    // A body whose declared length is past the limit is refused before a byte
    // of it is read (and before a client that asks is told to send it).
    const auto declaredPast = [this](const httplib::Request& req) {
        if (!req.get_header_value("Transfer-Encoding").empty() || !req.has_header("Content-Length"))
            return false;
        const std::string length = req.get_header_value("Content-Length");
        return length.size() > 18 || std::strtoull(length.c_str(), nullptr, 10) > m_limits.bodyBytes;
    };
    set_expect_100_continue_handler([declaredPast](const httplib::Request& req, httplib::Response& res) {
        if (!declaredPast(req))
            return 100;
        refuseBody(res);
        return 413;
    });
    set_pre_routing_handler([declaredPast](const httplib::Request& req, httplib::Response& res) {
        if (!declaredPast(req))
            return HandlerResponse::Unhandled;
        refuseBody(res);
        return HandlerResponse::Handled;
    });
    set_error_handler(HandlerWithResponse([this](const httplib::Request&, httplib::Response& res) {
        // The library answers 400 when its read of a body fails, also when
        // the stream refused to read further.
        if (res.status == 400 && tServing && tServing->overBudget)
            res.status = 413;
        if (res.status != 413)
            return HandlerResponse::Unhandled;
        closeAfterReply(res);
        std::fprintf(stderr, "%s: a request body past the limit of %zu bytes; refused\n", m_limits.name,
                     m_limits.bodyBytes);
        res.set_content("request body too large", "text/plain");
        return HandlerResponse::Handled;
    }));
    m_waiter = std::thread([this] { waitingRoom(); });
    for (size_t i = 0; i < m_limits.workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

BoundedServer::~BoundedServer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_readyChanged.notify_all();
    const uint64_t one = 1;
    if (::write(m_wake, &one, sizeof one) < 0) {
        // The waiting room still sees the end within kStopCheck.
    }
    m_waiter.join();
    for (std::thread& worker : m_workers)
        worker.join();
    ::close(m_wake);
}

void BoundedServer::refuseBody(httplib::Response& res) {
    res.status = 413;
    closeAfterReply(res);
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
    // A reply's header and body leave as soon as they are written: with
    // Nagle's wait the body sat behind the client's delayed ACK.
    int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    park(std::make_unique<Connection>(sock));
    return true;
}

void BoundedServer::park(Held connection) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_ending)
            return; // closed
        m_arriving.push_back(std::move(connection));
    }
    const uint64_t one = 1;
    if (::write(m_wake, &one, sizeof one) < 0) {
        // Already woken: the counter is full.
    }
}

void BoundedServer::dispatch(Held connection) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ready.push_back(std::move(connection));
    }
    m_readyChanged.notify_one();
}

void BoundedServer::work() {
    while (true) {
        Held connection;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_readyChanged.wait(lock, [this] { return m_ending || !m_ready.empty(); });
            if (m_ending)
                return;
            connection = std::move(m_ready.front());
            m_ready.pop_front();
        }
        if (serve(*connection))
            park(std::move(connection));
    }
}

bool BoundedServer::serve(Connection& connection) {
    const size_t budget = connection.headBytes + m_limits.bodyBytes + m_limits.bodyBytes / 4 + kFramingBytes;
    RequestStream stream(connection, fromTimeval(read_timeout_sec_, read_timeout_usec_),
                         fromTimeval(write_timeout_sec_, write_timeout_usec_),
                         connection.since + m_limits.arrival, budget);
    connection.flags = {};
    tServing = &connection.flags;
    bool closed = false;
    const bool last = ++connection.served >= keep_alive_max_count_;
    const bool answered = process_request(stream, last, closed, nullptr);
    tServing = nullptr;
    if (stream.late()) {
        // Whatever the library answered, this client gets no more time.
        std::fprintf(stderr, "%s: a request did not arrive whole within %lld ms; connection closed\n",
                     m_limits.name, static_cast<long long>(m_limits.arrival.count()));
        return false;
    }
    if (!answered || stopped())
        return false;
    connection.since = Clock::now();
    if (connection.flags.closeAfter || connection.flags.overBudget) {
        // What is left of the refused request is dropped, not read as the
        // next one.
        ::shutdown(connection.fd, SHUT_WR);
        connection.draining = true;
        connection.drainLeft = m_limits.bodyBytes;
        connection.data.clear();
        connection.begin = 0;
        return true;
    }
    if (closed || last)
        return false;
    connection.started = connection.pending() > 0;
    return true;
}

bool BoundedServer::receive(Connection& connection) {
    if (connection.draining) {
        char sink[kReadChunk];
        const ssize_t got =
            receiveSome(connection.fd, sink, std::min(sizeof sink, connection.drainLeft), MSG_DONTWAIT);
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        connection.drainLeft -= static_cast<size_t>(got);
        return got > 0 && connection.drainLeft > 0;
    }
    if (connection.begin > 0) {
        connection.data.erase(connection.data.begin(),
                              connection.data.begin() + static_cast<std::ptrdiff_t>(connection.begin));
        connection.begin = 0;
    }
    const size_t room = kMaxHeadBytes + kPrefetchBodyBytes -
                        std::min(connection.pending(), kMaxHeadBytes + kPrefetchBodyBytes);
    if (room == 0)
        return false;
    const size_t old = connection.data.size();
    connection.data.resize(old + std::min(room, kReadChunk));
    const ssize_t got =
        receiveSome(connection.fd, connection.data.data() + old, connection.data.size() - old, MSG_DONTWAIT);
    const bool waiting = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    connection.data.resize(old + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got > 0 && !connection.started) {
        connection.started = true;
        connection.since = Clock::now();
    }
    return got > 0 || waiting;
}

BoundedServer::Arrival BoundedServer::arrival(Connection& connection) {
    const std::string_view bytes = connection.buffered();
    // The head ends at its first empty line (CRLF or a bare LF).
    const size_t crlf = bytes.find("\r\n\r\n");
    const size_t lf = bytes.find("\n\n");
    const size_t headEnd = std::min(crlf == std::string_view::npos ? crlf : crlf + 4,
                                    lf == std::string_view::npos ? lf : lf + 2);
    if (headEnd == std::string_view::npos)
        return bytes.size() >= kMaxHeadBytes ? Arrival::HeadTooLong : Arrival::Partial;
    if (headEnd > kMaxHeadBytes)
        return Arrival::HeadTooLong;
    connection.headBytes = headEnd;
    const std::optional<size_t> length = declaredLength(bytes.substr(0, headEnd));
    return !length || *length > kPrefetchBodyBytes || bytes.size() >= headEnd + *length ? Arrival::Whole
                                                                                        : Arrival::Partial;
}

void BoundedServer::closeIn(std::vector<Held>& waiting, size_t index, const char* why) {
    if (why)
        std::fprintf(stderr, "%s: %s; connection closed\n", m_limits.name, why);
    waiting[index].reset();
}

void BoundedServer::waitingRoom() {
    std::vector<Held> waiting;
    std::vector<pollfd> polled;
    char arrivalLine[96];
    std::snprintf(arrivalLine, sizeof arrivalLine, "a request did not arrive whole within %lld ms",
                  static_cast<long long>(m_limits.arrival.count()));
    const auto deadlineOf = [this](const Connection& c) {
        return c.since + (c.draining ? kLinger : c.started ? m_limits.arrival : m_limits.idle);
    };
    while (true) {
        Clock::time_point wakeBy = Clock::now() + kStopCheck;
        polled.assign(1, pollfd{m_wake, POLLIN, 0});
        for (const Held& c : waiting) {
            polled.push_back(pollfd{c->fd, POLLIN, 0});
            wakeBy = std::min(wakeBy, deadlineOf(*c));
        }
        const auto wait = std::chrono::duration_cast<milliseconds>(wakeBy - Clock::now()) + milliseconds(1);
        if (::poll(polled.data(), polled.size(),
                   static_cast<int>(std::max<milliseconds::rep>(wait.count(), 0))) < 0 &&
            errno != EINTR)
            polled.assign(polled.size(), pollfd{-1, 0, 0});
        uint64_t count;
        if (::read(m_wake, &count, sizeof count) < 0) {
            // Nothing arrived.
        }
        const size_t polledCount = waiting.size();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_ending)
                return;
            for (Held& c : m_arriving)
                waiting.push_back(std::move(c));
            m_arriving.clear();
        }
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < waiting.size(); ++i) {
            Connection& c = *waiting[i];
            if (stopped()) {
                closeIn(waiting, i, nullptr);
                continue;
            }
            const short events = i < polledCount ? polled[i + 1].revents : 0;
            if (events != 0 && !receive(c)) {
                closeIn(waiting, i, nullptr);
                continue;
            }
            if (!c.draining && c.pending() > 0) {
                const Arrival arrived = arrival(c);
                if (arrived == Arrival::Whole) {
                    dispatch(std::move(waiting[i]));
                    continue;
                }
                if (arrived == Arrival::HeadTooLong) {
                    static const char kRefusal[] = "HTTP/1.1 431 Request Header Fields Too Large\r\n"
                                                   "Connection: close\r\nContent-Length: 0\r\n\r\n";
                    if (::send(c.fd, kRefusal, sizeof kRefusal - 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
                        // Closed unanswered then.
                    }
                    closeIn(waiting, i, "a request head past the limit");
                    continue;
                }
            }
            if (now >= deadlineOf(c))
                closeIn(waiting, i, c.started && !c.draining ? arrivalLine : nullptr);
        }
        waiting.erase(std::remove(waiting.begin(), waiting.end(), nullptr), waiting.end());
        // Past the cap the one waiting longest goes, an idle one before one
        // whose request has begun.
        while (waiting.size() > kMaxWaiting) {
            const auto longest =
                std::min_element(waiting.begin(), waiting.end(), [](const Held& a, const Held& b) {
                    const bool aIdle = !a->started || a->draining, bIdle = !b->started || b->draining;
                    return aIdle != bIdle ? aIdle : a->since < b->since;
                });
            waiting.erase(longest);
        }
    }
}
