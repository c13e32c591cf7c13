#pragma once
// Writes the settings files off the main thread, so that no frame waits for
// the disk. The main thread hands over snapshots (the whole file's bytes); one
// writer thread, started on the first snapshot, writes each durably
// (CCDurableFile: the file, then the same bytes to its backup). A snapshot
// that arrives for a path while an older one still waits replaces it: only
// the newest is written. A kill at any moment leaves the last snapshot written
// or the one before it on disk, whole.
//
// A failed write is logged once (until a write succeeds again) and kept: it
// is what the path's values are until the next submit() or retry(), which
// writes it again. The thread never touches engine objects.
//
// submit(), retry() and waitForWrites() are for the main thread; unwritten()
// and hasUnwritten() for any thread.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CCSettingsWriter {
public:
    static CCSettingsWriter* shared();

    // Queues `bytes` for `path`, then `backupPath`.
    void submit(const std::string& path, const std::string& backupPath, std::string bytes);
    // Queues the path's failed snapshot again; false when there is none.
    bool retry(const std::string& path);
    // The newest bytes for `path` that are not on disk yet (waiting, being
    // written or failed); null when the files hold the last snapshot.
    std::shared_ptr<const std::string> unwritten(const std::string& path);
    bool hasUnwritten(const std::string& path);
    // Blocks until every snapshot waiting has been written (or has failed)
    // and ends the thread; the next submit() starts it again. The world reset
    // and the game's exit call it; so does a test before it reads the files
    // or forks.
    void waitForWrites();

private:
    struct Snapshot {
        std::string path;
        std::string backupPath;
        std::shared_ptr<const std::string> bytes;
    };

    CCSettingsWriter() = default;
    void run();
    bool write(const Snapshot& snapshot);
    // The snapshot for path in a list, or null; the lock is held.
    static Snapshot* find(std::vector<Snapshot>& list, const std::string& path);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Snapshot> m_waiting; // at most one per path, oldest first
    std::vector<Snapshot> m_writing; // the one being written, when any
    std::vector<Snapshot> m_failed;  // at most one per path
    bool m_failing = false;          // the thread's last write failed (and was logged)
    bool m_ending = false;
    std::thread m_thread;
};
