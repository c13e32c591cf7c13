#pragma once
// The HTTP server both local server programs run on: the library's routes and
// request parsing, with its connections and requests bounded so that hostile
// or broken clients can neither hold its workers nor fill its memory.
//
// - A connection waiting for a request holds no worker. It waits in one poll
//   loop (the waiting room) until its request has arrived whole, head and
//   body (however the body is framed, RequestFraming.h); only then does a
//   worker take it, so a worker never waits for a client. A kept-open
//   connection waits at most the idle limit for its next request, and at most
//   kMaxWaiting connections wait at once (past that the one waiting longest is
//   closed); new connections are accepted no faster than the waiting room
//   takes them in. Past kMaxBufferedBytes held by all connections, one reads no
//   further than kSmallRequestBytes until room is made.
// - A request whose framing could be read two ways (two lengths, a length
//   beside chunked, a length that is not a plain number, ...) is answered 400
//   and its connection closed.
// - A request must arrive whole within the arrival limit, counted from its
//   first byte; past it the connection is closed unanswered.
// - A request body, however it is framed (Content-Length or chunked), is
//   read up to the body limit and no further: one past it is answered 413 and
//   the connection is closed. A head past kMaxHeadBytes is answered 431.
// - At most Limits::ready whole requests wait for a worker; one more is
//   answered 503 and its connection closed.
// - A worker does not wait for a client to read a reply made whole: what of it
//   the socket has not taken within 10 ms is sent by the waiting room, and
//   nothing more is read from that connection meanwhile. A client that reads
//   none of it for two seconds loses its connection. A reply that cannot be
//   kept so (past 32 MiB, or past kMaxBufferedBytes held by all connections)
//   loses its connection when the client takes none of it for 100 ms. A reply
//   made as it is sent is written piece by piece within the write timeout.
// - Ranges are never served: a Range field is hidden from the library, and
//   the whole reply sent with 200.
// - A request with neither a length nor chunks has no body, whatever its
//   method; empty lines before a request line are skipped.
// Writing a reply ends at once when the server is stopped, as does every wait
// for a client.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

class BoundedServer : public httplib::Server {
public:
    struct Limits {
        const char* name = "server"; // the program's name in its log lines
        size_t workers = 16;
        size_t bodyBytes = 4u << 20;
        std::chrono::milliseconds arrival{5000};
        std::chrono::milliseconds idle{5000};
        size_t ready = 128; // whole requests waiting for a worker
    };
    static constexpr size_t kMaxHeadBytes = 32u << 10;
    static constexpr size_t kSmallRequestBytes = kMaxHeadBytes + (64u << 10);
    static constexpr size_t kMaxWaiting = 512;
    static constexpr size_t kMaxBufferedBytes = 64u << 20;

    explicit BoundedServer(const Limits& limits);
    ~BoundedServer() override;
    BoundedServer(const BoundedServer&) = delete;
    BoundedServer& operator=(const BoundedServer&) = delete;

    size_t bodyLimit() const { return m_limits.bodyBytes; }
    // Bytes read from all clients so far (for a test to see a request in).
    size_t bytesReceived() const { return m_received; }
    // For a handler whose request body ran past the limit: the reply becomes
    // 413 and the connection closes after it, the rest of the body unread.
    static void refuseBody(httplib::Response& res);

private:
    struct Connection;
    using Held = std::unique_ptr<Connection>;

    // Runs on the accepting thread: the new connection goes to the waiting room.
    bool process_and_close_socket(socket_t sock) override;
    bool stopped() const { return svr_sock_ == INVALID_SOCKET; }

    void park(Held connection);
    // False when the ready queue is full (the connection is left as it was).
    bool dispatch(Held& connection);
    void waitingRoom();
    void work();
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
    enum class Arrival { Partial, Whole, HeadTooLong, Unclear, TooLarge };
    Arrival arrival(Connection& connection);
    // Partial, having told a client that waits for it to send its body.
    Arrival continuing(Connection& connection);
    // Answers the connection with a short reply of its own and lets the rest
    // of what the client sends be dropped until it closes.
    void refuse(Connection& connection, const char* reply, const char* why);
    void closeIn(std::vector<Held>& waiting, size_t index, const char* why);

    Limits m_limits;
    int m_wake = -1;                   // eventfd that wakes the waiting room
    int m_stop = -1;                   // eventfd set once the server ends: every wait on a client ends
    std::atomic<size_t> m_buffered{0}; // bytes read or to be sent, held by all connections
    std::atomic<size_t> m_received{0}; // bytes read from clients in all
    std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    std::condition_variable m_arrivingTaken;
    bool m_ending = false;
    std::vector<Held> m_arriving; // for the waiting room
    std::vector<char> m_scratch;  // the waiting room's reads
    std::deque<Held> m_ready;     // for the workers
    std::thread m_waiter;
    std::vector<std::thread> m_workers;
};
