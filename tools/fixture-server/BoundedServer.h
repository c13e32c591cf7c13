#pragma once
// The HTTP server both local server programs run on: the library's routes and
// request parsing, with its connections and requests bounded so that hostile
// or broken clients can neither hold its workers nor fill its memory.
//
// - A connection waiting for a request holds no worker. It waits in one poll
//   loop (the waiting room) until its request has arrived whole, head and
//   body (however the body is framed, RequestFraming.h); only then does a
//   worker take it, so a worker never waits for a client. A kept-open
//   connection waits at most the idle limit for its next request. New
//   connections are accepted no faster than the waiting room takes them in.
// - At most kMaxWaiting connections wait at once. Past that one is closed: a
//   refused one still closing first, then one idle between requests, then the
//   one that has gone longest without a byte in either way (a stalled request
//   or reply), and a new one only once it has been read from: a client that
//   sends its request whole at once is not the one dropped.
// - A head that could be read two ways (two lengths, a length beside chunked,
//   a control byte in a field, no Host, ...: RequestFraming.h) is answered 400,
//   a request line past 8 KiB 414, a head past kMaxHeadBytes 431.
// - Each path has one body limit: Limits::bodyBytes on Limits::ownPath (the
//   game's acts), Limits::otherBodyBytes on every other path. A body past its
//   path's limit, however it is framed, is read no further and answered 413.
// - A body larger than a small request (kSmallRequestBytes) is read only once
//   room for all of it is reserved within kMaxBufferedBytes, which all
//   connections' bodies and kept replies share: bodies being read never fill
//   the room between them and wait for each other. Until then the client's
//   arrival limit does not run; one that waits for room longer than the
//   arrival limit is answered 503.
// - A request must arrive whole within the arrival limit, counted from its
//   first byte; past it the connection is closed unanswered.
// - The requests being read by workers (a POST's body copied whole, then
//   decoded and parsed by its handler) share kMaxReadingBytes between them
//   (RequestMemory.h): one that finds no room for its next step is answered
//   503 at once, and its worker goes on to the next request.
// - Requests for Limits::ownPath have Limits::ownWorkers workers of their own,
//   never queued behind other requests. In each of the two lanes at most
//   Limits::ready whole requests wait for a worker; one more is answered 503.
// - Every reply with a status of 400 or more closes its connection (what the
//   client sent after it is dropped, never read as a request).
// - A worker does not wait for a client to read a reply made whole: what of it
//   the socket has not taken within 10 ms is kept for the waiting room to send
//   (up to 32 MiB a reply, its room reserved within kMaxBufferedBytes before
//   it is copied), and nothing more is read from that connection meanwhile. A
//   reply that cannot be kept is written by the worker itself, which waits at
//   most 2 s at a time on a client that takes none of it. A file reply
//   (replyWithFile) or a shared text (replyWithShared) is sent by the waiting
//   room from the open file or the shared text as the client takes it, never
//   copied or read whole. Any reply whose client takes none of it in its time
//   (Limits::patience from the reply's start, and more for each byte it took:
//   ReplyPatience.h) loses its connection, reset, so that the system keeps
//   none of the reply for it either; and each socket holds at most a small send buffer of what its
//   client has not taken. A reply made as it is sent (a content
//   provider) is written piece by piece within the write timeout.
// - Connections and the files they send hold no more descriptors than the
//   process may still open when the server is made, a reserve kept for new
//   connections (DescriptorBudget.h): near it a download is answered 503,
//   connections that have sent nothing, then downloads, then idle ones are
//   closed to make room, and nothing more is accepted while all of it is
//   held, so an act always finds one.
// - Ranges are never served: a Range field is hidden from the library, and
//   the whole reply sent with 200.
// - A request with neither a length nor chunks has no body, whatever its
//   method; empty lines before a request line are skipped.
// - A worker that has had no request for kQuietAfterBurst lets go of what it
//   keeps for the next one (Limits::workerIdle), and once no worker has
//   served one for twice that, what the process's allocator keeps free is
//   given back to the system (malloc_trim): the workers' many heaps would
//   otherwise keep the peak of a burst for good.
// Stopping the server ends every wait for a client at once (within
// kStopCheck), and every reply being written.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "tools/fixture-server/ReplyPatience.h"
#include "tools/fixture-server/RequestMemory.h"

class DescriptorBudget;

class BoundedServer : public httplib::Server {
public:
    struct Limits {
        const char* name = "server"; // the program's name in its log lines
        size_t workers = 16;         // for every request but those of ownPath
        size_t ready = 128;          // whole requests waiting for a worker, in each lane
        size_t bodyBytes = 4u << 20; // on ownPath (on every path when there is none)
        size_t otherBodyBytes = 8u << 10;
        std::chrono::milliseconds arrival{5000};
        std::chrono::milliseconds idle{5000};
        // The path whose requests (the game's acts) have workers of their own
        // (none: every request shares `workers`) and bodies up to bodyBytes.
        std::string ownPath;
        size_t ownWorkers = 0;
        // How long a client that takes none of its reply keeps its
        // connection (ReplyPatience.h), and the clock its taking is timed on
        // (the steady clock unless a test sets one of its own).
        std::chrono::milliseconds patience = ReplyPatience::kGrace;
        std::function<std::chrono::steady_clock::time_point()> patienceClock;
        // Called on a worker that has served requests and then had none for
        // kQuietAfterBurst: lets go of what the thread keeps for the next one.
        std::function<void()> workerIdle;
    };
    static constexpr size_t kMaxHeadBytes = 32u << 10;
    static constexpr size_t kSmallRequestBytes = kMaxHeadBytes + (64u << 10);
    static constexpr size_t kMaxWaiting = 512;
    static constexpr size_t kMaxBufferedBytes = 64u << 20;
    static constexpr size_t kMaxReadingBytes = 64u << 20;
    static constexpr std::chrono::milliseconds kStopCheck{100};
    static constexpr std::chrono::milliseconds kQuietAfterBurst{500};

    explicit BoundedServer(const Limits& limits);
    ~BoundedServer() override;
    BoundedServer(const BoundedServer&) = delete;
    BoundedServer& operator=(const BoundedServer&) = delete;

    // The program's name in its log lines.
    const char* name() const { return m_limits.name; }
    // The body limit of requests for `path` (as the route names it).
    size_t bodyLimitFor(const std::string& path) const;
    // Bytes read from all clients so far (for a test to see a request in).
    size_t bytesReceived() const { return m_received; }
    // Bytes held by all connections now: bodies read or reserved, kept replies.
    size_t bytesHeld() const { return m_buffered; }
    // What the requests being read share (kMaxReadingBytes).
    RequestMemory& requestMemory() { return m_reading; }
    // For a handler whose request body ran past the limit: the reply becomes
    // 413 and the connection closes after it, the rest of the body unread.
    static void refuseBody(httplib::Response& res);
    // For a handler that cannot take its request now (no room to read it):
    // the reply becomes 503, to be asked again after a second, and the
    // connection closes after it.
    static void replyBusy(httplib::Response& res);
    // For a handler: the reply's body is the file at `path`, sent from the open
    // file as the client takes it, never read into memory (for HEAD it is
    // opened, and only its size looked at). False, the reply untouched, when
    // it is no stored file (StoredFile.h) that opens; true with the reply
    // made 503 when the server is near its descriptors' limit.
    static bool replyWithFile(const httplib::Request& req, httplib::Response& res, const std::string& path,
                              const char* contentType);
    // For a handler: the reply's body is `text`, sent as the client takes it
    // from the text itself, which no reply copies.
    static void replyWithShared(const httplib::Request& req, httplib::Response& res,
                                std::shared_ptr<const std::string> text, const char* contentType);

private:
    struct Connection;
    using Held = std::unique_ptr<Connection>;
    // Workers and the whole requests waiting for them.
    struct Lane {
        std::deque<Held> ready;
        std::condition_variable changed;
    };

    // Runs on the accepting thread: the new connection goes to the waiting room.
    bool process_and_close_socket(socket_t sock) override;
    bool stopped() const { return svr_sock_ == INVALID_SOCKET; }

    void park(Held connection);
    // False when the lane's ready queue is full (the connection is left as it was).
    bool dispatch(Held& connection);
    void waitingRoom();
    void work(Lane& lane);
    // Serves the connection's next request; false when it is to be closed.
    bool serve(Connection& connection);
    // How much more the connection may read now.
    size_t room(const Connection& connection) const;
    // Reads what has arrived; false when the connection is to be closed.
    bool receive(Connection& connection);
    // Sends what the socket takes of a reply's rest; false when the
    // connection is to be closed (failed, or ended with the reply).
    bool sendRest(Connection& connection);
    // Whether the request in the buffer is whole, or what it is refused with.
    enum class Arrival { Partial, Whole, HeadTooLong, UriTooLong, Unclear, TooLarge };
    Arrival arrival(Connection& connection);
    // Partial, having told a client that waits for it to send its body.
    Arrival continuing(Connection& connection);
    // Reserves room for the whole of a body larger than a small request;
    // false while all connections hold too much.
    bool admit(Connection& connection);
    // Answers the connection with a short reply of its own and lets the rest
    // of what the client sends be dropped until it closes.
    void refuse(Connection& connection, const char* reply, const char* why);
    void closeIn(std::vector<Held>& waiting, size_t index, const char* why);
    // Past kMaxWaiting, closes the connections to go first.
    void evict(std::vector<Held>& waiting);
    // When the connections reach into the descriptors' reserve, closes
    // silent connections, then downloads, then idle ones, to make room.
    void shed(std::vector<Held>& waiting);
    // Gives the allocator's free memory back once a burst is over.
    void giveBackAfterBurst();

    Limits m_limits;
    std::unique_ptr<DescriptorBudget> m_descriptors;
    int m_wake = -1;                   // eventfd that wakes the waiting room
    int m_stop = -1;                   // eventfd set once the server ends: every wait on a client ends
    std::atomic<size_t> m_buffered{0}; // bytes read, reserved or to be sent, held by all connections
    std::atomic<size_t> m_received{0}; // bytes read from clients in all
    RequestMemory m_reading{kMaxReadingBytes};
    // Workers serving a request now, when the last one ended (steady clock
    // ticks), and whether one has since memory was last given back.
    std::atomic<int> m_serving{0};
    std::atomic<std::chrono::steady_clock::rep> m_lastServed{0};
    std::atomic<bool> m_servedSinceGiven{false};
    std::mutex m_mutex;
    std::condition_variable m_arrivingTaken;
    bool m_ending = false;
    std::vector<Held> m_arriving; // for the waiting room
    std::vector<char> m_scratch;  // the waiting room's reads
    Lane m_others;                // every request but those of ownPath
    Lane m_own;                   // the requests of ownPath
    std::thread m_waiter;
    std::vector<std::thread> m_workers;
};
