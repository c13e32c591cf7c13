#pragma once
// The descriptors a server's connections and the files they send may hold,
// with a reserve kept for new connections, an act's among them. A download
// may open its file only while what is held stays out of the reserve (else it
// is refused, 503); when new connections reach into the reserve the waiting
// room closes connections that have sent nothing and downloads to make room,
// and nothing more is accepted once all of it is held. So a login finds a
// descriptor beside any number of downloads and silent connections. The
// first refusal or closing is said once, on stderr.
// Thread-safe.
#include <sys/resource.h>

#include <atomic>
#include <cstddef>

class DescriptorBudget {
public:
    // The reserve: an eighth of the budget, at least kLeastReserve, at most
    // half of it.
    static constexpr size_t kLeastReserve = 16;
    // The least budget: a process left fewer descriptors than that still
    // serves and downloads as far as they go, rather than taking nothing.
    static constexpr size_t kLeastBudget = 2 * kLeastReserve;
    // Kept beside the budget for what the program itself opens later (its
    // listening socket, the index's folder and files, journal files).
    static constexpr size_t kProgramMargin = 16;

    // `most` descriptors (at least kLeastBudget); `name` is the program's in
    // its log line.
    DescriptorBudget(const char* name, size_t most);

    // Raises this process's soft limit on descriptors to its hard one; the
    // soft limit then.
    static rlim_t raiseProcessLimit();
    // What a server made now may hold: the process's soft limit less the
    // descriptors open now and kProgramMargin.
    static size_t ofProcess();

    size_t most() const { return m_most; }
    size_t held() const { return m_held; }
    // A connection's socket, open already.
    void take() { ++m_held; }
    void give() { --m_held; }
    // A download's file, before it is opened: false (nothing taken, and the
    // first time said) when it would reach into the reserve.
    bool takeForDownload();
    // How far what is held reaches into the reserve: descriptors of downloads
    // (then of idle connections) to close, the first time said.
    size_t intoReserve();
    // All of it is held: nothing more is to be accepted.
    bool full() const { return m_held >= m_most; }

private:
    void sayOnce();

    const char* m_name;
    const size_t m_most;
    const size_t m_reserve;
    std::atomic<size_t> m_held{0};
    std::atomic<bool> m_said{false};
};
