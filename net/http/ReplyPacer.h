#pragma once
// Hands each reply of a fast run to the game a fixed stretch of game time
// after its request started, however quickly the server answered on the wall
// clock, so a scripted run's game time is the same on a quick machine and on
// a loaded one (ReplyWait keeps the clock from running past a reply that has
// not come yet).
//
// Transfers started on the main thread are admitted with the game time their
// reply is due; the worker tells when the reply is on its way to the main
// thread; the main thread hands it on at the first frame at or past its due
// time. A transfer that ends without a reply is forgotten.
//
// The clock is not owned and must outlive the pacer.
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

class CCClock;

class ReplyPacer {
public:
    using Ticket = std::uint64_t; // 0: not paced

    struct Awaited {
        Ticket ticket;
        double dueAt;
    };

    ReplyPacer(CCClock* clock, double latency) : m_pClock(clock), m_latency(latency) {}

    // Main thread: a transfer starts now.
    Ticket admit();
    // Any thread: the transfer's reply has been posted to the main thread.
    void arrived(Ticket ticket);
    // Main thread: whether the reply may be handled at the clock's time now
    // (once true, the ticket is done with).
    bool isDue(Ticket ticket);
    // Any thread: the transfer ended without a reply, or nobody waits for it.
    void forget(Ticket ticket);
    // The reply due soonest that has not yet been posted, if any.
    std::optional<Awaited> earliestAwaited();
    // Whether the ticket's reply is still to be posted.
    bool awaits(Ticket ticket);

    // Main thread: the clock's time now in seconds (0 when it cannot be read).
    double now() const;

private:
    struct Entry {
        double dueAt = 0;
        bool posted = false;
    };
    CCClock* m_pClock;
    double m_latency;
    std::mutex m_mutex;
    Ticket m_lastTicket = 0;
    std::unordered_map<Ticket, Entry> m_entries;
};
