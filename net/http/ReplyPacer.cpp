/*
 * Keeps one entry per admitted ticket, behind a mutex because workers report arrivals while the
 * main thread polls. An entry leaves through isDue() or forget(); after that its ticket counts as
 * due and is no longer awaited.
 */
#include "net/http/ReplyPacer.h"

#include "engine/platform/CCClock.h"

double ReplyPacer::now() const {
    cc_timeval reading{};
    if (!m_pClock->now(&reading))
        return 0;
    return double(reading.tv_sec) + double(reading.tv_usec) / 1e6;
}

ReplyPacer::Ticket ReplyPacer::admit() {
    const double dueAt = now() + m_latency;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Incremented before use, so the first ticket is 1 and 0 stays free for "not paced".
    const Ticket ticket = ++m_lastTicket;
    m_entries[ticket] = Entry{dueAt, false};
    return ticket;
}

void ReplyPacer::arrived(Ticket ticket) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_entries.find(ticket);
    // A ticket may already be forgotten; indexing the map instead would bring it back with a due
    // time of 0.
    if (found != m_entries.end())
        found->second.posted = true;
}

bool ReplyPacer::isDue(Ticket ticket) {
    const double time = now();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_entries.find(ticket);
    // A forgotten ticket's late reply is let through at once.
    if (found == m_entries.end())
        return true;
    if (time < found->second.dueAt)
        return false;
    m_entries.erase(found);
    return true;
}

void ReplyPacer::forget(Ticket ticket) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.erase(ticket);
}

std::optional<ReplyPacer::Awaited> ReplyPacer::earliestAwaited() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::optional<Awaited> earliest;
    // The map has no order, so equal due times go to the lower ticket.
    for (const auto& [ticket, entry] : m_entries)
        if (!entry.posted && (!earliest || entry.dueAt < earliest->dueAt ||
                              (entry.dueAt == earliest->dueAt && ticket < earliest->ticket)))
            earliest = Awaited{ticket, entry.dueAt};
    return earliest;
}

bool ReplyPacer::awaits(Ticket ticket) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_entries.find(ticket);
    return found != m_entries.end() && !found->second.posted;
}
