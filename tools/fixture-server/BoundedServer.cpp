#include "tools/fixture-server/BoundedServer.h"

#include "tools/fixture-server/DescriptorBudget.h"
#include "tools/fixture-server/ReplyPatience.h"
#include "tools/fixture-server/RequestFraming.h"
#include "tools/fixture-server/StoredFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A refused body's connection stays open this long (or until this much more
// has arrived and been dropped) after the reply, so that a client still
// sending reads the reply instead of a reset.
constexpr milliseconds kLinger{1000};
// Room a chunked body's framing takes beyond its bytes (chunk sizes, trailers).
constexpr size_t kFramingBytes = 64u << 10;
// The most of one reply kept for the waiting room to send.
constexpr size_t kMaxReplyKept = 32u << 20;
// How long a worker writes a reply to a client itself before what is left is
// kept.
constexpr milliseconds kDirectWrite{10};
// How often a worker writing to a client that takes nothing looks at it (its
// patience may be counted on another clock than the wait's).
constexpr milliseconds kStopLook = BoundedServer::kStopCheck;
// How long a worker writing a reply itself (no room to keep it) waits on a
// client that takes none of it.
constexpr milliseconds kWorkerPatience{2000};
// How often the waiting room looks at what a client that has time left has
// taken of its reply.
constexpr milliseconds kLookEvery{1000};
// Bytes read from a socket at once: for a head, and for a body.
constexpr size_t kReadChunk = 16u << 10;
constexpr size_t kBodyReadChunk = 256u << 10;
// The most of a file or shared text sent in one call.
constexpr size_t kSendPiece = 1u << 20;
// What the system holds of a reply its client has not yet taken, for each
// connection. Left to grow by itself it reaches 4 MiB a socket, so that a few
// hundred clients that read slowly held as much in the system as their whole
// replies once held in the server; on the loopback this still sends a file at
// well over a gigabyte a second.
constexpr int kSendBufferBytes = 256 << 10;

milliseconds fromTimeval(time_t sec, time_t usec) {
    return milliseconds(sec * 1000 + usec / 1000);
}

milliseconds until(Clock::time_point when) {
    return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(when - Clock::now()));
}

ssize_t receiveSome(int fd, char* into, size_t size, int flags) {
    ssize_t got;
    do {
        got = ::recv(fd, into, size, flags);
    } while (got < 0 && errno == EINTR);
    return got;
}

bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// Adds `bytes` to `total` when the sum stays within `limit`, as one step: two
// threads never both pass the limit.
bool reserveIn(std::atomic<size_t>& total, size_t bytes, size_t limit) {
    size_t now = total.load();
    do {
        if (bytes > limit || now > limit - bytes)
            return false;
    } while (!total.compare_exchange_weak(now, now + bytes));
    return true;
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

// A reply's body that the waiting room sends after the reply's head: bytes of
// an open file, or of a shared text.
struct LaterBody {
    LaterBody() = default;
    LaterBody(LaterBody&& other) noexcept { *this = std::move(other); }
    LaterBody& operator=(LaterBody&& other) noexcept {
        if (this != &other) {
            reset();
            std::swap(fd, other.fd);
            std::swap(budget, other.budget);
            text = std::move(other.text);
            at = other.at;
            left = other.left;
            other.left = 0;
        }
        return *this;
    }
    ~LaterBody() { reset(); }
    void reset() {
        if (fd >= 0) {
            ::close(fd);
            if (budget)
                budget->give();
        }
        fd = -1;
        budget = nullptr;
        text.reset();
        at = 0;
        left = 0;
    }

    int fd = -1;
    DescriptorBudget* budget = nullptr; // where the file's descriptor is counted
    std::shared_ptr<const std::string> text;
    off_t at = 0;
    size_t left = 0;
};

// What the reply to the request being served on this thread is to do to its
// connection (set by the handlers through BoundedServer and by the request's
// stream).
struct ReplyFlags {
    bool closeAfter = false;                 // the reply ends the connection
    LaterBody later;                         // the reply's body, sent after its head
    DescriptorBudget* descriptors = nullptr; // the server's
};
thread_local ReplyFlags* tServing = nullptr;

// The client is told, so that it sends its next request on a new connection
// rather than into the rest of the refused one.
void closeAfterReply(httplib::Response& res) {
    if (!res.has_header("Connection"))
        res.set_header("Connection", "close");
    if (tServing)
        tServing->closeAfter = true;
}

// One connection: its socket and the bytes read from it that no request has
// taken yet, counted in the server's total of held bytes.
struct Link {
    Link(int socket, std::atomic<size_t>& total, DescriptorBudget& descriptors,
         const BoundedServer::Limits& limits)
        : fd(socket), m_total(total), m_descriptors(descriptors), m_limits(limits) {
        m_descriptors.take();
    }
    ~Link() {
        m_total -= m_counted;
        if (abandoned) {
            // Reset: what the socket still holds for the client is dropped at
            // once, not kept by the system for minutes while it keeps trying
            // to deliver it to a client that takes nothing.
            const linger now{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        } else {
            ::shutdown(fd, SHUT_RDWR);
        }
        ::close(fd);
        m_descriptors.give();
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
    // The buffer let go of past a small request's room, keeping what is pending.
    void shrink() {
        if (data.capacity() <= BoundedServer::kSmallRequestBytes)
            return;
        std::vector<char>(data.begin() + static_cast<std::ptrdiff_t>(begin), data.end()).swap(data);
        begin = 0;
    }
    // Brings the server's total up to date with the buffers (and the room
    // reserved for a body, while it arrives).
    void account() {
        const size_t held = std::max(data.capacity() + out.capacity(), reserved);
        // One step each way: another thread never sees both counts at once.
        if (held >= m_counted)
            m_total += held - m_counted;
        else
            m_total -= m_counted - held;
        m_counted = held;
    }
    // Reserves room for `bytes` in all (the buffer and the kept reply);
    // false while all connections hold too much.
    bool reserve(size_t bytes) {
        if (bytes > m_counted && !reserveIn(m_total, bytes - m_counted, BoundedServer::kMaxBufferedBytes))
            return false;
        m_counted = std::max(m_counted, bytes);
        reserved = bytes;
        return true;
    }
    // Room for `bytes` more of a reply, its growth reserved before it is
    // made; false when it cannot be had.
    bool roomToKeep(size_t bytes) {
        if (outAt > 0) {
            out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(outAt));
            outAt = 0;
        }
        const size_t need = out.size() + bytes;
        if (need > kMaxReplyKept)
            return false;
        if (need <= out.capacity())
            return true;
        const size_t growth = need - out.capacity();
        if (!reserveIn(m_total, growth, BoundedServer::kMaxBufferedBytes))
            return false;
        m_counted += growth;
        out.reserve(need);
        account();
        return true;
    }
    size_t unsent() const { return out.size() - outAt; }
    bool replying() const { return unsent() > 0 || later.left > 0; }
    // Sends without waiting what the socket takes of `size` bytes at `bytes`,
    // or of the later body's file when `bytes` is null: what it took, or -1.
    ssize_t sendNow(const char* bytes, size_t size) {
        ssize_t sent;
        do {
            sent = bytes ? ::send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT)
                         : ::sendfile(fd, later.fd, nullptr, size);
        } while (sent < 0 && errno == EINTR);
        if (sent > 0)
            written += static_cast<size_t>(sent);
        return sent;
    }
    // A reply begins to wait on the client: what the client took before is
    // no part of it.
    void beginReply() {
        newlyTaken();
        m_lookedAt = patienceNow();
        patience.begin(m_lookedAt, m_limits.patience);
    }
    // Looks at what the client has taken since the last look: the bytes the
    // socket no longer holds to send.
    void lookAtClient() { lookAtClient(patienceNow()); }
    void lookAtClient(Clock::time_point now) {
        patience.took(newlyTaken(), now);
        m_lookedAt = now;
    }
    // The time on the clock the reply's patience is counted on.
    Clock::time_point patienceNow() const {
        return m_limits.patienceClock ? m_limits.patienceClock() : Clock::now();
    }
    // How long until the client is cut unless it takes more (none: past it).
    milliseconds patienceLeft() const {
        return std::max(milliseconds(0),
                        std::chrono::duration_cast<milliseconds>(patience.deadline() - patienceNow()));
    }
    // Whether the client has taken none of the reply in its time. It is
    // looked at now and then meanwhile, so that what it takes counts from
    // about when it took it, not from when its time ran out.
    bool outOfPatience() {
        const Clock::time_point now = patienceNow();
        if (now < patience.deadline() && now - m_lookedAt < kLookEvery)
            return false;
        lookAtClient(now);
        return now >= patience.deadline();
    }
    // Sends what it can of the reply's rest without waiting; false when the
    // connection failed (or a file ended before its length).
    bool sendSome() {
        lookAtClient();
        if (unsent() > 0) {
            const ssize_t sent = sendNow(out.data() + outAt, unsent());
            if (sent < 0)
                return wouldBlock();
            outAt += static_cast<size_t>(sent);
            if (unsent() > 0)
                return true;
            std::vector<char>().swap(out);
            outAt = 0;
            account();
        }
        while (later.left > 0) {
            const size_t piece = std::min(later.left, kSendPiece);
            const ssize_t sent = sendNow(later.text ? later.text->data() + later.at : nullptr, piece);
            if (sent < 0)
                return wouldBlock();
            if (sent == 0)
                return false; // the file is shorter than the length the reply gave
            later.at += sent;
            later.left -= static_cast<size_t>(sent);
        }
        later.reset();
        return true;
    }

    int fd;
    std::vector<char> data;
    size_t begin = 0;
    Clock::time_point since = Clock::now(); // the idle wait's start, or the request's first byte
    Clock::time_point heard = Clock::now(); // the last byte read (or the arrival)
    bool started = false;                   // a byte of the next request has arrived
    bool lookedAt = false;                  // the waiting room has looked for its bytes
    // The request being received: its framing once its head is whole, and
    // its size in the buffer once it is whole.
    std::optional<requestframing::Framing> framing;
    requestframing::ChunkedBody chunks;
    size_t headBytes = 0;
    size_t requestBytes = 0;
    size_t bodyLimit = 0;  // of the request's path
    size_t reserved = 0;   // the room reserved for a large body
    bool admitted = false; // a large body's room is reserved
    std::optional<Clock::time_point> askedRoomAt;
    bool continued = false; // "100 Continue" was sent
    size_t served = 0;
    bool draining = false; // answered and closing: what still arrives is dropped
    size_t drainLeft = 0;
    ReplyFlags flags;
    // The rest of a reply the socket would not take at once, sent from the
    // waiting room: a client slow to read holds no worker.
    std::vector<char> out;
    size_t outAt = 0;
    LaterBody later;
    // How long the client may take none of the reply (ReplyPatience.h), from
    // what it is seen to take: of the bytes written to its socket, those the
    // socket no longer holds.
    ReplyPatience patience;
    size_t written = 0;
    size_t takenSeen = 0;
    bool closeWhenSent = false; // the connection ends with the reply
    bool abandoned = false;     // cut for taking none of its reply: reset when closed
    bool drainWhenSent = false; // the connection drains after the reply

private:
    // The bytes the client has taken since the last look.
    size_t newlyTaken() {
        int queued = 0;
        if (::ioctl(fd, SIOCOUTQ, &queued) != 0)
            return 0;
        const size_t taken = written - std::min(written, static_cast<size_t>(std::max(queued, 0)));
        if (taken <= takenSeen)
            return 0;
        return taken - std::exchange(takenSeen, taken);
    }

    std::atomic<size_t>& m_total;
    DescriptorBudget& m_descriptors;
    const BoundedServer::Limits& m_limits;
    Clock::time_point m_lookedAt{}; // on the patience clock
    size_t m_counted = 0;
};

// One whole request's bytes, in the connection's buffer, for the library's
// parser: nothing is read from the socket while a worker serves it. A reply
// made whole goes to the socket as far as it takes it within kDirectWrite; the
// rest is kept for the waiting room to send when its room can be reserved.
// One that cannot be kept is written here, and lost with its connection when
// its client takes none of it in its time (ReplyPatience.h). A reply made as
// it is sent (is_writable() is asked before each piece: by the library for
// one with a length, by its provider for one without) is never kept: each
// piece waits for room within the write timeout, as the server that makes it
// slowly means to.
// Nothing is written once the server stops.
class RequestStream final : public httplib::Stream {
public:
    RequestStream(Link& link, milliseconds writeTimeout, int stop)
        : m_link(link), m_writeTimeout(writeTimeout), m_stop(stop) {}

    bool is_readable() const override { return m_read < m_link.requestBytes; }
    bool is_writable() const override {
        m_streaming = true;
        return waitWritable(m_writeTimeout);
    }

    ssize_t read(char* ptr, size_t size) override {
        const size_t count = std::min(size, m_link.requestBytes - m_read);
        std::copy_n(m_link.data.data() + m_link.begin + m_read, count, ptr);
        m_read += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (stopping())
            return -1;
        if (!m_begun) {
            m_begun = true;
            m_link.beginReply();
        }
        if (m_link.unsent() > 0) {
            // What was kept goes first: this after it, or it all now.
            if (keep(ptr, size))
                return static_cast<ssize_t>(size);
            while (m_link.unsent() > 0) {
                if (m_streaming ? !waitWritable(m_writeTimeout) : !awaitClient()) {
                    m_link.abandoned = !stopping();
                    return -1;
                }
                if (!m_link.sendSome())
                    return -1;
            }
        }
        // A client that reads takes the reply as it is written, within
        // kDirectWrite; what one slower to read has not taken by then is kept.
        const Clock::time_point keepBy = Clock::now() + kDirectWrite;
        size_t sent = 0;
        while (sent < size) {
            const ssize_t now = m_link.sendNow(ptr + sent, size - sent);
            if (now > 0) {
                sent += static_cast<size_t>(now);
                continue;
            }
            if (now < 0 && !wouldBlock())
                return -1;
            if (m_streaming) {
                if (!waitWritable(m_writeTimeout)) {
                    m_link.abandoned = !stopping();
                    return -1;
                }
                continue;
            }
            if (Clock::now() < keepBy) {
                if (!waitWritable(until(keepBy)) && stopping())
                    return -1;
                continue;
            }
            if (keep(ptr + sent, size - sent))
                break;
            if (!awaitClient()) {
                m_link.abandoned = !stopping();
                return -1; // the client lost its connection
            }
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_link.fd, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_link.fd, false, ip, port);
    }
    socket_t socket() const override { return m_link.fd; }

private:
    bool stopping() const {
        pollfd entry{m_stop, POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0;
    }
    // Until the socket takes more (false: the wait passed, or the server stops).
    bool waitWritable(milliseconds wait) const {
        pollfd entries[2] = {{m_link.fd, POLLOUT, 0}, {m_stop, POLLIN, 0}};
        int result;
        do {
            result = ::poll(entries, 2, static_cast<int>(wait.count()));
        } while (result < 0 && errno == EINTR);
        return result > 0 && entries[1].revents == 0 && (entries[0].revents & POLLOUT);
    }
    // Until the socket takes more: false when the client takes none of the
    // reply in its time, or the server stops.
    bool awaitClient() {
        // A worker is not held long by one client: one that takes nothing for
        // kWorkerPatience loses its connection, however much of its own
        // patience it has left.
        const Clock::time_point giveUp = Clock::now() + kWorkerPatience;
        while (!waitWritable(std::min({m_link.patienceLeft(), kStopLook, until(giveUp)}))) {
            if (stopping() || m_link.outOfPatience() || Clock::now() >= giveUp)
                return false;
        }
        return true;
    }
    // Keeps the rest for the waiting room when its room can be reserved.
    bool keep(const char* ptr, size_t size) {
        if (m_streaming || !m_link.roomToKeep(size))
            return false;
        m_link.out.insert(m_link.out.end(), ptr, ptr + size);
        return true;
    }

    Link& m_link;
    milliseconds m_writeTimeout;
    int m_stop;
    size_t m_read = 0;
    mutable bool m_streaming = false;
    bool m_begun = false; // the reply has begun to wait on its client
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

namespace {
// The most a chunked body may take on the wire, framing included.
size_t chunkedWireLimit(size_t bodyBytes) {
    return bodyBytes + bodyBytes / 4 + kFramingBytes;
}

const char kBadFraming[] = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
const char kUriTooLong[] = "HTTP/1.1 414 URI Too Long\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
const char kTooLarge[] = "HTTP/1.1 413 Payload Too Large\r\nConnection: close\r\nContent-Type: text/plain\r\n"
                         "Content-Length: 22\r\n\r\nrequest body too large";
const char kHeadTooLong[] = "HTTP/1.1 431 Request Header Fields Too Large\r\n"
                            "Connection: close\r\nContent-Length: 0\r\n\r\n";
const char kBusy[] = "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nRetry-After: 1\r\n"
                     "Content-Length: 0\r\n\r\n";
const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
} // namespace

BoundedServer::BoundedServer(const Limits& limits)
    : m_limits(limits),
      m_descriptors(std::make_unique<DescriptorBudget>(limits.name, DescriptorBudget::ofProcess())) {
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_stop = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    set_payload_max_length(std::max(m_limits.bodyBytes, m_limits.otherBodyBytes));
    set_keep_alive_timeout(std::max<time_t>(1, static_cast<time_t>((m_limits.idle.count() + 999) / 1000)));
    new_task_queue = [] { return new Handoff; };
    // Whatever the error, the connection ends with its reply: the library
    // answers a request it cannot read and would read on after it.
    set_error_handler(HandlerWithResponse([this](const httplib::Request& req, httplib::Response& res) {
        closeAfterReply(res);
        if (res.status != 413)
            return HandlerResponse::Unhandled;
        std::fprintf(stderr, "%s: a request body past its path's limit of %zu bytes; refused\n",
                     m_limits.name, bodyLimitFor(req.path));
        res.set_content("request body too large", "text/plain");
        return HandlerResponse::Handled;
    }));
    // A reply that ends its connection does not offer to keep it.
    set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        if (tServing && tServing->closeAfter)
            res.headers.erase("Keep-Alive");
    });
    m_waiter = std::thread([this] { waitingRoom(); });
    for (size_t i = 0; i < m_limits.workers; ++i)
        m_workers.emplace_back([this] { work(m_others); });
    for (size_t i = 0; i < m_limits.ownWorkers; ++i)
        m_workers.emplace_back([this] { work(m_own); });
}

BoundedServer::~BoundedServer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_others.changed.notify_all();
    m_own.changed.notify_all();
    m_arrivingTaken.notify_all();
    const uint64_t one = 1;
    // The stop is never taken back: every reply being written ends at once.
    if (::write(m_stop, &one, sizeof one) < 0) {
        // Never: the counter is new.
    }
    if (::write(m_wake, &one, sizeof one) < 0) {
        // The waiting room still sees the end within kStopCheck.
    }
    m_waiter.join();
    for (std::thread& worker : m_workers)
        worker.join();
    m_others.ready.clear();
    m_own.ready.clear();
    m_arriving.clear();
    ::close(m_wake);
    ::close(m_stop);
}

size_t BoundedServer::bodyLimitFor(const std::string& path) const {
    return m_limits.ownPath.empty() || path == m_limits.ownPath ? m_limits.bodyBytes
                                                                : m_limits.otherBodyBytes;
}

void BoundedServer::refuseBody(httplib::Response& res) {
    res.status = 413;
    closeAfterReply(res);
}

void BoundedServer::replyBusy(httplib::Response& res) {
    res.status = 503;
    res.set_header("Retry-After", "1");
    res.body.clear();
    closeAfterReply(res);
}

bool BoundedServer::replyWithFile(const httplib::Request& req, httplib::Response& res,
                                  const std::string& path, const char* contentType) {
    if (!tServing)
        return false;
    DescriptorBudget& descriptors = *tServing->descriptors;
    if (!descriptors.takeForDownload()) {
        res.status = 503;
        res.set_header("Retry-After", "1");
        res.set_content("Service Unavailable", "text/plain");
        closeAfterReply(res);
        return true;
    }
    struct stat info {};
    LaterBody body;
    // Opened for a HEAD too, which answers as a GET would: a file the server
    // cannot read is not there. Never waits on a FIFO put in the folder's
    // place of a file.
    body.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (body.fd < 0) {
        descriptors.give();
        return false;
    }
    body.budget = &descriptors;
    if (!isStoredFile(body.fd, info))
        return false;
    if (req.method == "HEAD")
        body.reset();
    else
        body.left = static_cast<size_t>(info.st_size);
    res.status = 200;
    res.set_header("Content-Type", contentType);
    res.set_header("Content-Length", std::to_string(info.st_size));
    res.set_header("Accept-Ranges", "none");
    tServing->later = std::move(body);
    return true;
}

void BoundedServer::replyWithShared(const httplib::Request& req, httplib::Response& res,
                                    std::shared_ptr<const std::string> text, const char* contentType) {
    if (!tServing) {
        res.set_content(*text, contentType);
        return;
    }
    res.status = 200;
    res.set_header("Content-Type", contentType);
    res.set_header("Content-Length", std::to_string(text->size()));
    res.set_header("Accept-Ranges", "none");
    LaterBody body;
    if (req.method != "HEAD") {
        body.left = text->size();
        body.text = std::move(text);
    }
    tServing->later = std::move(body);
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
    // A reply's header and body leave as soon as they are written: with
    // Nagle's wait the body sat behind the client's delayed ACK.
    int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
    // Every read and write of the server's waits in poll, never in the call.
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    Held connection = std::make_unique<Connection>(sock, m_buffered, *m_descriptors, m_limits);
    {
        // New connections are taken no faster than the waiting room takes
        // them in, nor while every descriptor the server may hold is held (the
        // waiting room closes downloads meanwhile): the rest wait in the
        // listening queue, this one with its socket counted.
        std::unique_lock<std::mutex> lock(m_mutex);
        while ((m_arriving.size() >= kMaxWaiting || m_descriptors->full()) && !m_ending && !stopped())
            m_arrivingTaken.wait_for(lock, kStopCheck);
    }
    park(std::move(connection));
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

bool BoundedServer::dispatch(Held& connection) {
    Lane& lane = m_limits.ownWorkers > 0 && connection->framing->path == m_limits.ownPath ? m_own : m_others;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (lane.ready.size() >= m_limits.ready)
            return false;
        lane.ready.push_back(std::move(connection));
    }
    lane.changed.notify_one();
    return true;
}

void BoundedServer::work(Lane& lane) {
    bool served = false; // since the thread last let go of what it keeps
    while (true) {
        Held connection;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto due = [this, &lane] { return m_ending || !lane.ready.empty(); };
            if (served && m_limits.workerIdle && !lane.changed.wait_for(lock, kQuietAfterBurst, due)) {
                lock.unlock();
                m_limits.workerIdle();
                served = false;
                continue;
            }
            lane.changed.wait(lock, due);
            if (m_ending)
                return;
            connection = std::move(lane.ready.front());
            lane.ready.pop_front();
        }
        ++m_serving;
        const bool kept = serve(*connection);
        m_lastServed = Clock::now().time_since_epoch().count();
        m_servedSinceGiven = true;
        --m_serving;
        served = true;
        if (kept)
            park(std::move(connection));
    }
}

void BoundedServer::giveBackAfterBurst() {
    if (m_serving > 0 || !m_servedSinceGiven)
        return;
    const Clock::time_point last{Clock::duration(m_lastServed.load())};
    // The workers let go of what they keep first.
    if (Clock::now() - last < 2 * kQuietAfterBurst)
        return;
    m_servedSinceGiven = false;
    ::malloc_trim(0);
}

bool BoundedServer::serve(Connection& connection) {
    RequestStream stream(connection, fromTimeval(write_timeout_sec_, write_timeout_usec_), m_stop);
    connection.flags = {};
    connection.flags.descriptors = m_descriptors.get();
    tServing = &connection.flags;
    bool closed = false;
    // A client that asked for its connection to end has the reply say so.
    const bool last = ++connection.served >= keep_alive_max_count_ || connection.framing->close;
    const bool answered = process_request(stream, last, closed, nullptr);
    tServing = nullptr;
    // The request ends where its framing said, whatever the library took of it.
    connection.take(connection.requestBytes);
    connection.reserved = 0;
    connection.admitted = false;
    connection.askedRoomAt.reset();
    connection.shrink();
    connection.account();
    connection.framing.reset();
    connection.chunks = {};
    connection.headBytes = connection.requestBytes = 0;
    connection.continued = false;
    if (!answered || stopped())
        return false;
    // The body the waiting room sends after the head the library wrote.
    connection.later = std::move(connection.flags.later);
    connection.since = Clock::now();
    if (connection.flags.closeAfter) {
        // What is left of the refused request is dropped, not read as the
        // next one.
        connection.data.clear();
        connection.begin = 0;
        connection.drainLeft = std::max(m_limits.bodyBytes, m_limits.otherBodyBytes);
        if (connection.replying()) {
            connection.drainWhenSent = true;
            return true;
        }
        ::shutdown(connection.fd, SHUT_WR);
        connection.draining = true;
        return true;
    }
    if (closed || last) {
        // A reply not yet sent in full is sent before the connection ends.
        connection.closeWhenSent = connection.replying();
        return connection.closeWhenSent;
    }
    connection.started = connection.pending() > 0;
    return true;
}

bool BoundedServer::sendRest(Connection& connection) {
    if (!connection.sendSome())
        return false;
    if (connection.replying())
        return true;
    if (connection.closeWhenSent)
        return false;
    if (!connection.started)
        connection.since = Clock::now(); // the idle wait starts once the reply is out
    if (connection.drainWhenSent) {
        connection.drainWhenSent = false;
        ::shutdown(connection.fd, SHUT_WR);
        connection.draining = true;
        connection.since = Clock::now();
    }
    return true;
}

namespace {
// Between two requests, with nothing of the next one yet.
bool isIdle(const Link& c) {
    return !c.started && !c.replying() && c.served > 0;
}

// Taken in and looked at, with nothing sent on it yet.
bool isSilent(const Link& c) {
    return c.lookedAt && !c.started && c.served == 0 && !c.replying();
}

// When a byte last went either way on the connection (for a reply, when its
// client was last seen to take one).
std::chrono::steady_clock::time_point lastByte(const Link& c) {
    return c.replying() ? c.patience.lastTook() : c.askedRoomAt ? *c.askedRoomAt : c.heard;
}

// The most a request may hold in its connection's buffer: its head and the
// most its body may take on the wire.
size_t mostOf(const Link& connection) {
    using Kind = requestframing::Framing::Kind;
    if (!connection.framing)
        return BoundedServer::kSmallRequestBytes;
    const Kind kind = connection.framing->kind;
    return connection.headBytes + (kind == Kind::Length    ? connection.framing->length
                                   : kind == Kind::Chunked ? chunkedWireLimit(connection.bodyLimit)
                                                           : 0);
}
} // namespace

size_t BoundedServer::room(const Connection& connection) const {
    if (connection.draining)
        return kReadChunk;
    // Nothing more is read from a client until it has read its reply.
    if (connection.replying())
        return 0;
    // What the connection may hold until its request is whole: no more than a
    // small request until its body's room is reserved.
    const size_t most = mostOf(connection);
    const size_t whole = connection.admitted ? most : std::min(most, kSmallRequestBytes);
    const size_t held = connection.pending();
    if (held >= whole)
        return 0;
    // A body is read in larger pieces than a head.
    return std::min(whole - held, connection.framing ? kBodyReadChunk : kReadChunk);
}

bool BoundedServer::admit(Connection& connection) {
    const size_t most = mostOf(connection);
    if (connection.admitted || most <= kSmallRequestBytes)
        return true;
    if (connection.begin > 0) {
        connection.data.erase(connection.data.begin(),
                              connection.data.begin() + static_cast<std::ptrdiff_t>(connection.begin));
        connection.begin = 0;
    }
    if (!connection.reserve(std::max(most, connection.data.capacity()))) {
        if (!connection.askedRoomAt)
            connection.askedRoomAt = Clock::now();
        return false;
    }
    connection.data.reserve(most);
    connection.account();
    connection.admitted = true;
    // A client kept waiting for room is not the slow one: its time to send
    // the request starts now.
    if (connection.askedRoomAt)
        connection.since = Clock::now();
    connection.askedRoomAt.reset();
    return true;
}

bool BoundedServer::receive(Connection& connection) {
    if (connection.draining) {
        char sink[kReadChunk];
        const ssize_t got =
            receiveSome(connection.fd, sink, std::min(sizeof sink, connection.drainLeft), MSG_DONTWAIT);
        if (got < 0)
            return wouldBlock();
        connection.drainLeft -= static_cast<size_t>(got);
        return got > 0 && connection.drainLeft > 0;
    }
    if (connection.begin > 0) {
        connection.data.erase(connection.data.begin(),
                              connection.data.begin() + static_cast<std::ptrdiff_t>(connection.begin));
        connection.begin = 0;
    }
    const size_t room = this->room(connection);
    if (room == 0)
        return true;
    // Read into one piece of scratch and appended: the buffer grows by what
    // came (a large body's buffer was made its size when its room was
    // reserved).
    m_scratch.resize(kBodyReadChunk);
    const ssize_t got = receiveSome(connection.fd, m_scratch.data(), room, MSG_DONTWAIT);
    const bool waiting = got < 0 && wouldBlock();
    if (got > 0)
        connection.data.insert(connection.data.end(), m_scratch.data(), m_scratch.data() + got);
    connection.account();
    if (got > 0) {
        m_received += static_cast<size_t>(got);
        connection.heard = Clock::now();
        if (!connection.started) {
            connection.started = true;
            connection.since = connection.heard;
        }
    }
    return got > 0 || waiting;
}

BoundedServer::Arrival BoundedServer::arrival(Connection& connection) {
    using Kind = requestframing::Framing::Kind;
    if (!connection.framing) {
        // Empty lines before a request line are skipped, as a strict reader
        // does (the arrival limit still counts from the first of them).
        while (connection.buffered().substr(0, 2) == "\r\n")
            connection.take(2);
    }
    const std::string_view bytes = connection.buffered();
    if (bytes.empty())
        return Arrival::Partial;
    if (!connection.framing) {
        // The head ends at its first empty line (a bare LF one is refused
        // with the framing).
        const size_t crlf = bytes.find("\r\n\r\n");
        const size_t lf = bytes.find("\n\n");
        const size_t headEnd = std::min(crlf == std::string_view::npos ? crlf : crlf + 4,
                                        lf == std::string_view::npos ? lf : lf + 2);
        if (headEnd == std::string_view::npos) {
            if (bytes.substr(0, requestframing::kMaxRequestLineBytes + 2).find('\n') ==
                    std::string_view::npos &&
                bytes.size() > requestframing::kMaxRequestLineBytes + 1)
                return Arrival::UriTooLong;
            return bytes.size() >= kMaxHeadBytes ? Arrival::HeadTooLong : Arrival::Partial;
        }
        if (headEnd > kMaxHeadBytes)
            return Arrival::HeadTooLong;
        requestframing::Framing framing = requestframing::readFraming(bytes.substr(0, headEnd));
        if (framing.kind == Kind::TooLong)
            return Arrival::UriTooLong;
        if (framing.kind == Kind::Unclear) {
            connection.framing = std::move(framing);
            return Arrival::Unclear;
        }
        size_t head = headEnd;
        if (!framing.originTarget.empty()) {
            // An absolute target: the library, which routes by path, is given
            // its origin form, written in place over the end of the target
            // with the method moved up behind it.
            char* start = connection.data.data() + connection.begin;
            const size_t shift = framing.targetSize - framing.originTarget.size();
            std::copy(framing.originTarget.begin(), framing.originTarget.end(),
                      start + framing.targetAt + shift);
            std::copy_backward(start, start + framing.targetAt, start + framing.targetAt + shift);
            connection.take(shift);
            head -= shift;
            framing = requestframing::readFraming(connection.buffered().substr(0, head));
        }
        connection.headBytes = head;
        connection.framing = std::move(framing);
        connection.bodyLimit = bodyLimitFor(connection.framing->path);
        if (connection.framing->kind == Kind::Length && connection.framing->length > connection.bodyLimit)
            return Arrival::TooLarge;
        // The waiting room answers the client's wait for "100 Continue"
        // itself; the library, which would answer it again once the body is
        // here, is given each such field (a client may send two) under
        // another name.
        for (const size_t at : connection.framing->expectAt)
            std::copy_n("X-Pect", 6, connection.data.data() + connection.begin + at);
        // A range of a reply is never served (the library would build every
        // range asked for, however many, in memory): the library is given
        // each Range field under another name and answers the whole body.
        for (const size_t at : connection.framing->rangeAt)
            std::copy_n("X-Rng", 5, connection.data.data() + connection.begin + at);
    }
    if (!admit(connection))
        return Arrival::Partial;
    const requestframing::Framing& framing = *connection.framing;
    const std::string_view body = connection.buffered().substr(connection.headBytes);
    size_t bodyBytes = 0;
    switch (framing.kind) {
    case Kind::None:
    case Kind::Unclear:
    case Kind::TooLong:
        break;
    case Kind::Length:
        if (body.size() < framing.length)
            return continuing(connection);
        bodyBytes = framing.length;
        break;
    case Kind::Chunked: {
        const requestframing::ChunkedBody::State state = connection.chunks.scan(body);
        if (state == requestframing::ChunkedBody::State::Unclear)
            return Arrival::Unclear;
        if (connection.chunks.dataBytes() > connection.bodyLimit ||
            (state == requestframing::ChunkedBody::State::More &&
             body.size() >= chunkedWireLimit(connection.bodyLimit)))
            return Arrival::TooLarge;
        if (state == requestframing::ChunkedBody::State::More)
            return continuing(connection);
        bodyBytes = connection.chunks.wireBytes();
        if (const size_t trailer = connection.chunks.trailerBytes()) {
            // Trailer fields are dropped: the library, which takes none, is
            // given the last chunk followed by the empty line alone.
            const auto at = connection.data.begin() +
                            static_cast<std::ptrdiff_t>(connection.begin + connection.headBytes +
                                                        connection.chunks.trailerAt());
            connection.data.erase(at, at + static_cast<std::ptrdiff_t>(trailer));
            bodyBytes -= trailer;
        }
        break;
    }
    }
    connection.requestBytes = connection.headBytes + bodyBytes;
    return Arrival::Whole;
}

BoundedServer::Arrival BoundedServer::continuing(Connection& connection) {
    if (!connection.framing->expectAt.empty() && !connection.continued) {
        connection.continued = true;
        if (connection.sendNow(kContinue, sizeof kContinue - 1) < 0) {
            // A client that cannot take it sends its body after its own wait.
        }
    }
    return Arrival::Partial;
}

void BoundedServer::refuse(Connection& connection, const char* reply, const char* why) {
    std::fprintf(stderr, "%s: %s; refused\n", m_limits.name, why);
    if (connection.sendNow(reply, std::strlen(reply)) < 0) {
        // Closed unanswered then.
    }
    // The client reads the reply before the connection closes, rather than a
    // reset for what it is still sending.
    ::shutdown(connection.fd, SHUT_WR);
    connection.draining = true;
    connection.drainLeft = std::max(m_limits.bodyBytes, m_limits.otherBodyBytes);
    connection.since = Clock::now();
    connection.data = {};
    connection.begin = 0;
    connection.reserved = 0;
    connection.admitted = false;
    connection.askedRoomAt.reset();
    connection.account();
}

void BoundedServer::closeIn(std::vector<Held>& waiting, size_t index, const char* why) {
    if (why)
        std::fprintf(stderr, "%s: %s; connection closed\n", m_limits.name, why);
    waiting[index].reset();
}

void BoundedServer::evict(std::vector<Held>& waiting) {
    if (waiting.size() <= kMaxWaiting)
        return;
    // First a refused connection still closing, then one idle between two
    // requests, then the one longest without a byte either way; last one not
    // yet read from at all, so that a client that sends its request at once
    // is never dropped for being new.
    const auto rank = [](const Held& c) { return c->draining ? 0 : isIdle(*c) ? 1 : c->lookedAt ? 2 : 3; };
    const auto past = waiting.begin() + static_cast<std::ptrdiff_t>(waiting.size() - kMaxWaiting);
    std::nth_element(waiting.begin(), past, waiting.end(), [&](const Held& a, const Held& b) {
        const int aRank = rank(a), bRank = rank(b);
        return aRank != bRank ? aRank < bRank : lastByte(*a) < lastByte(*b);
    });
    waiting.erase(waiting.begin(), past);
}

void BoundedServer::shed(std::vector<Held>& waiting) {
    size_t over = m_descriptors->intoReserve();
    if (over == 0)
        return;
    // A refused connection still closing first, then those that have sent
    // nothing since they were taken in, then downloads (a file being sent),
    // then those idle between requests, in each kind the one longest without
    // a byte first: never one whose request is arriving, nor an act's reply on
    // its way, which the world has acted on already.
    const auto rank = [](const Held& c) {
        return c->draining ? 0 : isSilent(*c) ? 1 : c->later.fd >= 0 ? 2 : isIdle(*c) ? 3 : 4;
    };
    std::vector<Held*> candidates;
    for (Held& c : waiting)
        if (rank(c) < 4)
            candidates.push_back(&c);
    std::sort(candidates.begin(), candidates.end(), [&](const Held* a, const Held* b) {
        const int aRank = rank(*a), bRank = rank(*b);
        return aRank != bRank ? aRank < bRank : lastByte(**a) < lastByte(**b);
    });
    for (Held* c : candidates) {
        if (over == 0)
            break;
        const size_t freed = 1 + ((*c)->later.fd >= 0 ? 1 : 0);
        over -= std::min(over, freed);
        (*c)->abandoned = (*c)->replying();
        c->reset();
    }
    waiting.erase(std::remove(waiting.begin(), waiting.end(), nullptr), waiting.end());
}

void BoundedServer::waitingRoom() {
    std::vector<Held> waiting;
    std::vector<pollfd> polled;
    char arrivalLine[96], roomLine[128], tooLargeLine[96], unclearLine[160];
    std::snprintf(arrivalLine, sizeof arrivalLine, "a request did not arrive whole within %lld ms",
                  static_cast<long long>(m_limits.arrival.count()));
    std::snprintf(roomLine, sizeof roomLine, "no room for a request body within %lld ms",
                  static_cast<long long>(m_limits.arrival.count()));
    const char* const stallLine = "a client took none of its reply in the time its taking bought it";
    const auto deadlineOf = [this](const Connection& c) {
        if (c.replying())
            return Clock::now() + c.patienceLeft();
        if (c.askedRoomAt)
            return *c.askedRoomAt + m_limits.arrival;
        return c.since + (c.draining ? kLinger : c.started ? m_limits.arrival : m_limits.idle);
    };
    while (true) {
        Clock::time_point wakeBy = Clock::now() + kStopCheck;
        polled.assign(1, pollfd{m_wake, POLLIN, 0});
        for (const Held& c : waiting) {
            // One that may read no more now is not woken by what it has not read.
            polled.push_back(pollfd{
                c->fd, static_cast<short>((room(*c) > 0 ? POLLIN : 0) | (c->replying() ? POLLOUT : 0)), 0});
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
        m_arrivingTaken.notify_all();
        for (size_t i = 0; i < waiting.size(); ++i) {
            Connection& c = *waiting[i];
            if (stopped()) {
                closeIn(waiting, i, nullptr);
                continue;
            }
            const short events = i < polledCount ? polled[i + 1].revents : 0;
            c.lookedAt = c.lookedAt || i < polledCount;
            const bool lost = (events & (POLLERR | POLLHUP)) && !(events & POLLIN);
            if ((c.replying() && (events & POLLOUT) && !sendRest(c)) ||
                ((events & ~POLLOUT) != 0 && !receive(c)) || lost) {
                closeIn(waiting, i, nullptr);
                continue;
            }
            if (c.replying()) {
                if (c.outOfPatience()) {
                    c.abandoned = true;
                    closeIn(waiting, i, stallLine);
                }
                continue;
            }
            const Clock::time_point now = Clock::now();
            // One waiting for its body's room (which a worker or a sent reply
            // may have made) tries again, as one with new bytes does.
            if (!c.draining && (c.pending() > 0 || c.askedRoomAt)) {
                switch (arrival(c)) {
                case Arrival::Partial:
                    break;
                case Arrival::Whole:
                    if (!dispatch(waiting[i]))
                        refuse(c, kBusy, "every worker is busy and the ready queue is full");
                    continue;
                case Arrival::HeadTooLong:
                    refuse(c, kHeadTooLong, "a request head past the limit");
                    continue;
                case Arrival::UriTooLong:
                    refuse(c, kUriTooLong, "a request line past the limit");
                    continue;
                case Arrival::TooLarge:
                    std::snprintf(tooLargeLine, sizeof tooLargeLine,
                                  "a request body past its path's limit of %zu bytes", c.bodyLimit);
                    refuse(c, kTooLarge, tooLargeLine);
                    continue;
                case Arrival::Unclear:
                    std::snprintf(unclearLine, sizeof unclearLine, "a request that can be read two ways (%s)",
                                  *c.framing->fault ? c.framing->fault : "a chunk line that is not plain");
                    refuse(c, kBadFraming, unclearLine);
                    continue;
                }
            }
            if (c.askedRoomAt && now >= deadlineOf(c)) {
                refuse(c, kBusy, roomLine);
                continue;
            }
            if (now >= deadlineOf(c))
                closeIn(waiting, i, c.started && !c.draining ? arrivalLine : nullptr);
        }
        waiting.erase(std::remove(waiting.begin(), waiting.end(), nullptr), waiting.end());
        shed(waiting);
        evict(waiting);
        giveBackAfterBurst();
    }
}
