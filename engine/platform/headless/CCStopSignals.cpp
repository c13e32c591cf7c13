#include "engine/platform/headless/CCStopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <thread>

#include "engine/support/CCLog.h"

namespace {

// SIGHUP is a closed terminal: the player is gone, and the run ends as for
// SIGTERM.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

std::atomic<bool> s_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read and written in a signal handler");
// Wakes a sleep: the handler writes a byte, the sleep polls the other end.
int s_wake[2] = {-1, -1};
bool s_installed = false;
struct sigaction s_previous[kSignalCount];

void onStopSignal(int signal) {
    const int savedErrno = errno;
    if (s_requested.exchange(true)) {
        // Asked twice: the game is stuck on its way out, or the player means it.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        raise(signal);
    }
    if (s_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(s_wake[1], &byte, 1);
    }
    errno = savedErrno;
}

void closeWake() {
    for (int& end : s_wake) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}

} // namespace

void CCStopSignals::install() {
    if (s_installed)
        return;
    if (pipe2(s_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        CCLOGWARN("stop signals: no wake-up pipe (%s); a sleep ends at its time", std::strerror(errno));
        s_wake[0] = s_wake[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: only the run loop reacts to the signal.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], nullptr, &s_previous[i]);
        // Started ignoring it (a shell's background job ignores SIGINT): it
        // stays ignored.
        if (s_previous[i].sa_handler != SIG_IGN)
            sigaction(kSignals[i], &action, nullptr);
    }
    s_installed = true;
}

void CCStopSignals::uninstall() {
    if (!s_installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &s_previous[i], nullptr);
    s_installed = false;
    closeWake();
}

bool CCStopSignals::isInstalled() {
    return s_installed;
}

bool CCStopSignals::requested() {
    return s_requested.load();
}

void CCStopSignals::clear() {
    s_requested.store(false);
    if (s_wake[0] >= 0) {
        char bytes[16];
        while (read(s_wake[0], bytes, sizeof bytes) > 0) {
        }
    }
}

void CCStopSignals::sleep(double seconds) {
    if (seconds <= 0 || requested())
        return;
    if (s_wake[0] < 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pollfd wake{s_wake[0], POLLIN, 0};
    while (!requested()) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero())
            return;
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000),
                               static_cast<long>(nanoseconds % 1000000000)};
        // A signal's byte or the interruption itself ends the wait; the byte
        // stays until clear, which is only right as the flag stays too.
        if (ppoll(&wake, 1, &timeout, nullptr) != 0)
            return;
    }
}
