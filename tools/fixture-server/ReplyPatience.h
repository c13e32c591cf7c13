#pragma once
// How long a reply's client may go taking none of it before its connection
// is cut. What a client takes is seen only as its connection shows it: the
// bytes the server's socket no longer holds for it. The client's own system
// takes in the first part of a reply whether the client reads or not, and
// lets the socket send more only once the client has read a good share of
// that (on the loopback some 128 KiB), so a client that reads a steady 8 KB
// a second is seen to take something every 16 s; and a client that limits
// its own rate (curl --limit-rate) reads in bursts and then pauses for as long
// as a burst lasts at its rate.
//
// So the bytes a client is seen to take buy it time at the slowest rate a
// reply is served at (kSlowestRate), added to what it has left: it always has
// at least kLeast from the reply's start or its last byte taken, and never
// more than kMost ahead. A client that keeps to that rate is never cut,
// however its taking comes; one that takes nothing more is cut once its time
// is used up (2 s after the reply's start for one that took none, some 30 s
// for one whose system took in 128 KiB and that read none of it).
#include <chrono>
#include <cstddef>

class ReplyPatience {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLeast{2000};
    static constexpr size_t kSlowestRate = 4096; // bytes a second
    static constexpr std::chrono::milliseconds kMost{120000};

    // A reply begins to wait on its client at `now`.
    void begin(Clock::time_point now);
    // The client was seen at `now` to have taken `bytes` more.
    void took(size_t bytes, Clock::time_point now);
    // When the client is cut unless it is seen to take more before.
    Clock::time_point deadline() const { return m_deadline; }
    // When the client was last seen to take something (or the reply began).
    Clock::time_point lastTook() const { return m_lastTook; }

private:
    Clock::time_point m_deadline{};
    Clock::time_point m_lastTook{};
};
