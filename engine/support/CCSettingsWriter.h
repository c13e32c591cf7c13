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
// writes it again. A file that could not be written starts a run of failures
// for its path, which ends when the file is written again; the listener hears
// of each run's start. The thread never touches engine objects.
//
// submit(), hold(), retry() and waitForWrites() are for the main thread; the
// rest for any thread.
#include <condition_variable>
#include <functional>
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
    // Keeps `bytes` as the path's failed snapshot without writing it (the file
    // must not be replaced yet): reads see it, retry(path) writes it. `why`
    // starts a run of failures.
    void hold(const std::string& path, const std::string& backupPath, std::string bytes,
              const std::string& why);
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

    // Where the path's saves stand: `failing` from a file write that failed
    // (or a hold) until the file is written again; `run` counts the runs of
    // failures so far, so a run is told once.
    struct Failure {
        int run = 0;
        bool failing = false;
        bool noSpace = false; // the disk is full
        std::string why;      // the system's reason, for the player and the log
    };
    Failure failure(const std::string& path);
    // Called (on the writer thread, or the main thread for a hold) when a run
    // of failures starts. Null stops it.
    void setFailureListener(std::function<void()> listener);

private:
    struct Snapshot {
        std::string path;
        std::string backupPath;
        std::shared_ptr<const std::string> bytes;
    };
    struct Trouble {
        std::string path;
        Failure failure;
    };
    struct Outcome {
        bool fileWritten = false;
        bool backupWritten = false;
        bool noSpace = false;
        std::string why;
    };

    CCSettingsWriter() = default;
    void run();
    Outcome write(const Snapshot& snapshot);
    // Records the outcome of a file write for `path`; true when a run of
    // failures starts. The lock is held.
    bool note(const std::string& path, bool fileWritten, bool noSpace, const std::string& why);
    // Starts the thread when it is not running and wakes it; the lock is held.
    void startThread();
    void tellListener();
    // The snapshot for path in a list, or null; the lock is held.
    static Snapshot* find(std::vector<Snapshot>& list, const std::string& path);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Snapshot> m_waiting; // at most one per path, oldest first
    std::vector<Snapshot> m_writing; // the one being written, when any
    std::vector<Snapshot> m_failed;  // at most one per path
    std::vector<Trouble> m_troubles; // one per path that ever failed
    std::function<void()> m_listener;
    bool m_failing = false; // the thread's last write failed (and was logged)
    bool m_ending = false;
    std::thread m_thread;
};
