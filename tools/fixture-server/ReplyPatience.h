#pragma once
// How long a reply's client may go taking none of it before its connection
// is cut. What a client takes is seen only as its connection shows it: the
// bytes the server's socket no longer holds for it. The client's own system
// takes in the first part of a reply whether the client reads or not, and
// lets the socket send more only once the client has read a good share of
// that (on the loopback some 128 KiB), so a client that reads a steady 8 KB
// a second is seen to take something every 16 s; a client that limits its
// own rate (curl --limit-rate) reads in bursts and then pauses for as long as
// a burst lasts at its rate; and a client whose network drops for a while
// takes nothing meanwhile, however early in the reply.
//
// So a reply's client has a head start of kGrace (or the grace the server is
// given), and each byte it is seen to take buys it time at the slowest rate a
// reply is served at (kSlowestRate), added to what it has left, never more
// than kMost ahead. A client that takes nothing keeps its connection for the
// whole grace, as common servers' send time-out does, so a download that
// stalls for less than that goes on; and over a whole reply a client must keep
// to the slowest rate, its stalls within the grace: one that takes a byte now
// and then is cut soon after the grace, one that reads at half the rate some
// time after it.
#include <chrono>
#include <cstddef>

class ReplyPatience {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kGrace{60000};
    static constexpr size_t kSlowestRate = 4096; // bytes a second
    static constexpr std::chrono::milliseconds kMost{120000};

    // A reply begins to wait on its client at `now`, with `grace` (at most
    // kMost) before it must take anything.
    void begin(Clock::time_point now, std::chrono::milliseconds grace = kGrace);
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
