#pragma once
// The memory the requests being read share between them: a worker copies a
// request's body, decodes and parses it only within a share of it, taken
// before each step for the most that step can hold (GameService says how
// much). Each request is bounded on its own; this bounds them all at once, so
// that however many clients send large requests together the server holds no
// more than `most` for them.
//
// A share that cannot grow is refused at once, never waited for: its request
// is answered 503 and its worker goes on to the next one, so a burst of large
// requests never keeps the workers from a login. The last kKeptForSmall of the
// memory is kept for shares that stay within kSmallShare in all (a login,
// every act the game sends but a few large ones), so those are read beside
// any number of large ones.
//
// Thread-safe.
#include <atomic>
#include <cstddef>

class RequestMemory {
public:
    static constexpr size_t kSmallShare = 4u << 20;
    static constexpr size_t kKeptForSmall = 16u << 20;

    // `most` is at least twice kKeptForSmall.
    explicit RequestMemory(size_t most);
    RequestMemory(const RequestMemory&) = delete;
    RequestMemory& operator=(const RequestMemory&) = delete;

    size_t most() const { return m_most; }
    // What all shares hold now, and the most they have held at once.
    size_t held() const { return m_held; }
    size_t mostHeld() const { return m_mostHeld; }

    // One request's share: holds nothing when made, and gives back what it
    // holds when it goes. One made on no memory (null) holds whatever it is
    // asked to, counted nowhere.
    class Share {
    public:
        explicit Share(RequestMemory* memory) : m_memory(memory) {}
        ~Share() { hold(0); }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

        // Holds `bytes` in all from now on. Less always succeeds; more fails
        // (holding what it held, and marked refused) when the memory has no
        // room for it.
        bool hold(size_t bytes);
        size_t held() const { return m_held; }
        bool refused() const { return m_refused; }

    private:
        RequestMemory* m_memory;
        size_t m_held = 0;
        bool m_refused = false;
    };

private:
    bool grow(size_t bytes, size_t share);
    void shrink(size_t bytes) { m_held -= bytes; }

    const size_t m_most;
    std::atomic<size_t> m_held{0};
    std::atomic<size_t> m_mostHeld{0};
};
