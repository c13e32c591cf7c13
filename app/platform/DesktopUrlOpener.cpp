/*
 * Starts an external program for each URL and reports through a callback how it went. open()
 * spawns the process and puts its pid and callback in m_running; a repeating scheduler timer then
 * calls watch(), which polls the list, takes out the finished entries and answers them. The timer
 * is stopped once the list is empty, and m_watching records whether it is scheduled.
 */
#include "app/platform/DesktopUrlOpener.h"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include "app/platform/DesktopClipboard.h"
#include "engine/director/CCScheduler.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"

extern char** environ;

namespace {
// How often the running openers are asked whether they have ended.
constexpr float kWatchInterval = 0.25f;
} // namespace

DesktopUrlOpener::~DesktopUrlOpener() {
    stopWatching();
}

void DesktopUrlOpener::useProgram(const std::string& program) {
    m_program = program;
    m_windowOnly = false;
}

void DesktopUrlOpener::open(const std::string& url, Done done) {
    if (m_windowOnly && !desktopHasWindow()) {
        // The caller tells what could not be opened; this says why.
        CCLOGDEBUG("openUrl: no window to open %s from", ccLogText(url).c_str());
        done(false);
        return;
    }
    // argv needs writable char pointers, so the program and the URL are copied into local strings
    // that outlive the spawn call.
    std::string program = m_program;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        CCLOGWARN("openUrl: the desktop's opener \"%s\" cannot run: %s", program.c_str(),
                  std::strerror(error));
        done(false);
        return;
    }
    m_running.push_back(Running{pid, std::move(done)});
    if (!m_watching) {
        m_watching = true;
        CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(DesktopUrlOpener::watch), this,
                                                         kWatchInterval, false);
    }
}

void DesktopUrlOpener::watch(float) {
    // The answers go after the list is settled: one may open another URL.
    std::vector<std::pair<Done, bool>> answers;
    for (auto it = m_running.begin(); it != m_running.end();) {
        int status = 0;
        const pid_t ended = waitpid(it->pid, &status, WNOHANG);
        // With WNOHANG, waitpid returns 0 at once for a process still running, so the main thread
        // is not held up.
        if (ended == 0) {
            ++it;
            continue;
        }
        // Ended, or no longer ours to wait for (then its end cannot be known).
        const bool opened = ended != it->pid || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // An exit status of 3 is logged as 3 and an end by a signal as -1; both answer false.
        if (!opened)
            CCLOGWARN("openUrl: the desktop's opener \"%s\" failed (exit status %d)", m_program.c_str(),
                      WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        answers.emplace_back(std::move(it->done), opened);
        it = m_running.erase(it);
    }
    if (m_running.empty())
        stopWatching();
    // Only locals are touched from here on, since stopping the timer may have let go of the last
    // hold on this object.
    for (auto& [done, opened] : answers)
        done(opened);
}

void DesktopUrlOpener::stopWatching() {
    if (!m_watching)
        return;
    m_watching = false;
    if (CCScheduler* scheduler = CCScheduler::existingSharedScheduler())
        scheduler->unscheduleSelector(schedule_selector(DesktopUrlOpener::watch), this);
}
