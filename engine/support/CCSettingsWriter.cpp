/*
 * Moves each snapshot through three lists: submit() puts it in m_waiting, run() shifts it to
 * m_writing while write() does the disk work, and it lands in m_failed when the file or its backup
 * could not be replaced. retry() sends a failed one back to m_waiting, and hold() files one as
 * failed directly. One mutex guards the lists, the failure records and the listener, and is
 * released during disk work and listener calls. m_failing needs no lock because only the writer
 * thread uses it.
 */
#include "engine/support/CCSettingsWriter.h"

#include <algorithm>
#include <cerrno>

#include "engine/support/CCDurableFile.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {

void waitForSettingsWrites() {
    CCSettingsWriter::shared()->waitForWrites();
}

} // namespace

CCSettingsWriter* CCSettingsWriter::shared() {
    // Never deleted: a thread may still be running when the process ends.
    static CCSettingsWriter* writer = [] {
        // After the settings store's purge, which hands over its last snapshot.
        ccRegisterWorldPurge("CCSettingsWriter", kCCPurgeEngine + 86, &waitForSettingsWrites);
        return new CCSettingsWriter();
    }();
    return writer;
}

CCSettingsWriter::Snapshot* CCSettingsWriter::find(std::vector<Snapshot>& list, const std::string& path) {
    auto found = std::find_if(list.begin(), list.end(), [&](const Snapshot& s) { return s.path == path; });
    return found == list.end() ? nullptr : &*found;
}

// The thread is not joinable both before the first snapshot and after waitForWrites() has joined
// it, so one test covers start and restart. A new thread blocks on the mutex until the caller lets
// go.
void CCSettingsWriter::startThread() {
    if (!m_thread.joinable())
        m_thread = std::thread(&CCSettingsWriter::run, this);
    m_changed.notify_all();
}

void CCSettingsWriter::submit(const std::string& path, const std::string& backupPath, std::string bytes) {
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    std::lock_guard<std::mutex> lock(m_mutex);
    // Newer bytes supersede the failed ones; left here, a later retry() would write the old values
    // over the new.
    std::erase_if(m_failed, [&](const Snapshot& s) { return s.path == path; });
    // A replaced snapshot keeps its place in the queue, so frequent saves of one path do not push
    // it behind the others.
    if (Snapshot* waiting = find(m_waiting, path))
        waiting->bytes = std::move(shared);
    else
        m_waiting.push_back({path, backupPath, std::move(shared)});
    startThread();
}

void CCSettingsWriter::hold(const std::string& path, const std::string& backupPath, std::string bytes,
                            const std::string& why) {
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A snapshot left waiting would be picked up by the writer thread and replace the file
        // that hold() is meant to leave alone.
        std::erase_if(m_waiting, [&](const Snapshot& s) { return s.path == path; });
        std::erase_if(m_failed, [&](const Snapshot& s) { return s.path == path; });
        m_failed.push_back({path, backupPath, std::make_shared<const std::string>(std::move(bytes))});
        started = note(path, false, false, why);
    }
    if (started)
        tellListener();
}

bool CCSettingsWriter::retry(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Snapshot* failed = find(m_failed, path);
    if (!failed)
        return false;
    // Anything already waiting is newer and wins. The copy is made before the erase below, which
    // invalidates the `failed` pointer.
    if (!find(m_waiting, path))
        m_waiting.push_back(*failed);
    std::erase_if(m_failed, [&](const Snapshot& s) { return s.path == path; });
    startThread();
    return true;
}

// The returned pointer shares ownership, so the bytes stay valid after the lock is released and
// the snapshot has left its list.
std::shared_ptr<const std::string> CCSettingsWriter::unwritten(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Newest first: what waits was submitted after what is being written.
    for (std::vector<Snapshot>* list : {&m_waiting, &m_writing, &m_failed})
        if (Snapshot* snapshot = find(*list, path))
            return snapshot->bytes;
    return nullptr;
}

bool CCSettingsWriter::hasUnwritten(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return find(m_waiting, path) || find(m_writing, path) || find(m_failed, path);
}

void CCSettingsWriter::waitForWrites() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Without a thread nothing can be waiting, since whatever queues a snapshot also starts
        // the thread.
        if (!m_thread.joinable())
            return;
        m_ending = true;
    }
    m_changed.notify_all();
    // Joined without the lock, because run() needs it to empty the queue.
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Left set, it would make the next thread quit as soon as its queue ran empty.
    m_ending = false;
}

CCSettingsWriter::Failure CCSettingsWriter::failure(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Trouble& trouble : m_troubles)
        if (trouble.path == path)
            return trouble.failure;
    return Failure();
}

void CCSettingsWriter::setFailureListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(listener);
}

void CCSettingsWriter::tellListener() {
    // The listener is copied and called unlocked, so it may itself call failure(), which takes the
    // same non-recursive mutex.
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        listener = m_listener;
    }
    if (listener)
        listener();
}

// For one path, the results failed, failed, written, failed return true, false, false, true and
// leave `run` at 2.
bool CCSettingsWriter::note(const std::string& path, bool fileWritten, bool noSpace, const std::string& why) {
    auto found =
        std::find_if(m_troubles.begin(), m_troubles.end(), [&](const Trouble& t) { return t.path == path; });
    if (found == m_troubles.end()) {
        if (fileWritten)
            return false;
        m_troubles.push_back({path, Failure()});
        found = m_troubles.end() - 1;
    }
    Failure& failure = found->failure;
    const bool starts = !fileWritten && !failure.failing;
    if (starts)
        ++failure.run;
    failure.failing = !fileWritten;
    failure.noSpace = !fileWritten && noSpace;
    failure.why = fileWritten ? "" : why;
    return starts;
}

void CCSettingsWriter::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_waiting.empty() || m_ending; });
        // m_ending alone does not stop the loop: the queue is emptied first, which is what
        // waitForWrites() relies on.
        if (m_waiting.empty())
            return; // ending, and everything is written
        // Kept in m_writing during the write so that unwritten() still finds the bytes while the
        // lock is released.
        m_writing.push_back(std::move(m_waiting.front()));
        m_waiting.erase(m_waiting.begin());
        const Snapshot snapshot = m_writing.back();
        lock.unlock();
        const Outcome outcome = write(snapshot);
        lock.lock();
        // Cleared under the same lock that files a failure below, so no reader sees the snapshot
        // in neither list.
        m_writing.clear();
        // A failed snapshot stays the path's values until a newer one comes.
        if (!outcome.backupWritten && !find(m_waiting, snapshot.path))
            m_failed.push_back(snapshot);
        if (note(snapshot.path, outcome.fileWritten, outcome.noSpace, outcome.why)) {
            // tellListener() locks the mutex itself and would deadlock if it were still held.
            lock.unlock();
            tellListener();
            lock.lock();
        }
    }
}

CCSettingsWriter::Outcome CCSettingsWriter::write(const Snapshot& snapshot) {
    Outcome outcome;
    std::string failure;
    const std::string* failedPath = nullptr;
    const char* consequence = nullptr;
    outcome.fileWritten = CCDurableFile::replace(snapshot.path, *snapshot.bytes, &failure);
    if (!outcome.fileWritten) {
        // errno is read right after the failed replace, before another call can change it.
        outcome.noSpace = CCDurableFile::isNoSpace(errno);
        outcome.why = failure;
        failedPath = &snapshot.path;
        consequence = "the previous file is unchanged";
    } else if (!CCDurableFile::replace(snapshot.backupPath, *snapshot.bytes, &failure)) {
        // Only the backup failed, so fileWritten stays true and no run of failures starts, yet
        // run() keeps the snapshot for a retry.
        failedPath = &snapshot.backupPath;
        consequence = "the backup is one save behind";
    } else {
        outcome.backupWritten = true;
    }
    if (failedPath) {
        // Once, not at every retry: a full disk stays full for a while.
        if (!m_failing)
            CCLOGERROR("settings not saved to %s (%s); %s, the next save tries again", failedPath->c_str(),
                       failure.c_str(), consequence);
        m_failing = true;
        return outcome;
    }
    if (m_failing)
        CCLOGINFO("settings saved to %s again", snapshot.path.c_str());
    m_failing = false;
    return outcome;
}
