#pragma once
// The desktop's URL opener: "xdg-open" run with the URL as its one argument,
// never through a shell, and only while the game has a window (a headless run
// opens nothing). Its answer comes to `done` once, on the main thread: false
// at once when there is no window or no opener to run; when the opener ends,
// whether it exited well.
//
// Running openers are watched by a scheduler timer until they end, never
// waited for; the timer keeps the opener object alive until the last of them
// has answered, whoever let it go meanwhile. Purging the scheduler stops the
// watch: openers still running then finish on their own, unanswered and not
// reaped. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "engine/support/CCObject.h"

class DesktopUrlOpener : public CCObject {
public:
    using Done = std::function<void(bool opened)>;

    DesktopUrlOpener() = default;
    ~DesktopUrlOpener() override;

    void open(const std::string& url, Done done);
    // Runs `program` (looked up on PATH) in place of the desktop's opener,
    // with or without a window (tests).
    void useProgram(const std::string& program);
    // Openers still running.
    size_t runningCount() const { return m_running.size(); }

private:
    struct Running {
        pid_t pid;
        Done done;
    };
    void watch(float dt);
    void stopWatching();

    std::string m_program = "xdg-open";
    bool m_windowOnly = true;
    bool m_watching = false;
    std::vector<Running> m_running;
};
