#include "engine/platform/CCHtmlPainter.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/platform/CCFileRoots.h"
#include "engine/platform/CCHtmlPainterFolder.h"
#include "engine/support/CCCacheFolder.h"
#include "engine/support/CCLog.h"

extern char** environ;

namespace {

constexpr const char* kProgramName = "notice-painter";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitized = true;
#else
constexpr bool kAddressSanitized = false;
#endif
#else
constexpr bool kAddressSanitized = false;
#endif

std::string programPath() {
    const std::string& set = CCHtmlPainter::settings().program;
    if (!set.empty())
        return set;
    char self[4096];
    const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
    if (size <= 0)
        return kProgramName;
    std::string path(self, static_cast<size_t>(size));
    return path.substr(0, path.rfind('/') + 1) + kProgramName;
}

// The folder the process's own folder is made in.
std::string parentFolderPath() {
    const std::string& set = CCHtmlPainter::settings().folder;
    return set.empty() ? CCFileRoots::cachesDir() + CCCacheFolder::kNoticePainter : set;
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A value naming a folder, or a list of them (`separators` between its
// entries), as the process is given it. It runs in the game's working folder
// with the game's libraries, so the value as the game has it is read there as
// the game reads it, whatever rule a library keeps for an empty value, an
// empty entry or a relative folder: fontconfig reads a relative XDG_DATA_HOME
// from the working folder but a relative XDG_CONFIG_HOME in its own
// configuration folder, never from the working folder; the loader ignores an
// empty LD_LIBRARY_PATH and reads an empty entry in a longer one as the
// working folder. Made absolute, or dropped, a value would be read otherwise.
// Where the process runs in its own folder instead, what would be read from
// there is left out: a relative value, a list's relative and empty entries
// (one starting with "$", $ORIGIN, names the program's folder, beside the
// game's).
std::string asTheGameReadsIt(const std::string& value, const char* separators, bool sharesWorkingFolder) {
    if (sharesWorkingFolder)
        return value;
    if (!separators)
        return value.empty() || value[0] == '/' ? value : "";
    std::string out;
    for (size_t at = 0; at <= value.size();) {
        const size_t end = std::min(value.find_first_of(separators, at), value.size());
        const std::string entry = value.substr(at, end - at);
        at = end + 1;
        if (!entry.empty() && (entry[0] == '/' || entry[0] == '$'))
            out += (out.empty() ? "" : ":") + entry;
    }
    return out;
}

// What the process is started with: of the game's environment what finds
// its fonts as the game's labels find them (HOME and the XDG folders, where
// the player's font folders and fonts.conf are, and FONTCONFIG_*), its
// libraries (LD_LIBRARY_PATH), PATH, the locale and a sanitizer's options
// (AddressSanitizer's with the process's own small quarantine); and its own
// folder for TMPDIR. Nothing else: FC_DEBUG, for one, would have
// fontconfig write into the answer's pipe.
std::vector<std::string> processEnvironment(const std::string& folder, bool sharesWorkingFolder) {
    std::vector<std::string> env = {"TMPDIR=" + folder};
    bool path = false;
    std::optional<std::string> asanOptions;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* e = *entry;
        const char* equals = std::strchr(e, '=');
        if (!equals)
            continue;
        const std::string name(e, equals), value(equals + 1);
        const char* separators =
            name == "LD_LIBRARY_PATH" ? ":;" // the loader takes either
            : name == "XDG_CONFIG_DIRS" || name == "XDG_DATA_DIRS" || name == "FONTCONFIG_PATH" ? ":"
                                                                                                : nullptr;
        if (separators || name == "HOME" || name == "XDG_CONFIG_HOME" || name == "XDG_DATA_HOME" ||
            name == "XDG_CACHE_HOME" || name == "FONTCONFIG_SYSROOT") {
            const std::string given = asTheGameReadsIt(value, separators, sharesWorkingFolder);
            if (!given.empty() || value.empty())
                env.push_back(name + "=" + given);
        } else if (name == "ASAN_OPTIONS") {
            asanOptions = value;
        } else if (startsWith(e, "PATH=") || startsWith(e, "FONTCONFIG_") || startsWith(e, "LANG=") ||
                   startsWith(e, "LANGUAGE=") || startsWith(e, "LC_") || startsWith(e, "UBSAN_OPTIONS=") ||
                   startsWith(e, "LSAN_OPTIONS=") || startsWith(e, "TSAN_OPTIONS=")) {
            env.emplace_back(e);
        }
        path = path || startsWith(e, "PATH=");
    }
    if (!path)
        env.emplace_back("PATH=/usr/bin:/bin");
    if (kAddressSanitized) {
        // The last of an option's settings wins.
        asanOptions = asanOptions.value_or("") + (asanOptions && !asanOptions->empty() ? ":" : "") +
                      "quarantine_size_mb=" + std::to_string(CCHtmlPainter::kSanitizerQuarantineMB);
    }
    if (asanOptions)
        env.push_back("ASAN_OPTIONS=" + *asanOptions);
    return env;
}

// Killed processes are reaped here, off the main thread: a process killed
// while it is stopped or deep in the kernel ends a little later.
void reapOffTheMainThread(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
        return;
    try {
        std::thread([pid] {
            int ended = 0;
            while (waitpid(pid, &ended, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: it stays a zombie, one process's entry, until the game ends.
        CCLOGWARN("html painter: the ended drawing process %d is left unreaped", static_cast<int>(pid));
    }
}

// The state letter of /proc/PID/stat ('R', 'S', 'T' stopped, 't' stopped by a
// tracer, 'Z' ended...), 0 when it cannot be read.
char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The name in parentheses may hold anything: the state follows the last ')'.
    const size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

} // namespace

CCHtmlPainter::Settings& CCHtmlPainter::settings() {
    static Settings settings;
    return settings;
}

CCHtmlPainter::~CCHtmlPainter() {
    stop();
}

void CCHtmlPainter::stop() {
    if (m_toChild >= 0)
        close(m_toChild);
    m_toChild = m_fromChild = -1;
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        reapOffTheMainThread(m_pid);
    }
    m_pid = -1;
    if (m_state == State::Drawing)
        setState(State::Idle);
}

namespace {
int s_drawingCount = 0;
} // namespace

int CCHtmlPainter::drawingCount() {
    return s_drawingCount;
}

void CCHtmlPainter::setState(State state) {
    s_drawingCount += (state == State::Drawing ? 1 : 0) - (m_state == State::Drawing ? 1 : 0);
    m_state = state;
}

bool CCHtmlPainter::idleProcessAlive() {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1; // reaped: stop() only closes its pipe
        return false;
    }
    const char state = processState(m_pid);
    return state != 0 && state != 'T' && state != 't' && state != 'Z' && state != 'X';
}

bool CCHtmlPainter::spawn() {
    std::string folderPath;
    const int folder = CCHtmlPainterFolder::open(parentFolderPath(), &folderPath);
    if (folder < 0) {
        m_noFolder = true;
        return false;
    }
    // One socket pair for both ways: the game's end never raises SIGPIPE
    // (MSG_NOSIGNAL), and the program sees its end of input when the game's
    // end closes, however the game ends.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        close(folder);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // It runs where the game runs, so a folder the player's fonts.conf names
    // relative to the working folder is the one the game's labels read; its
    // own folder is then only for the files it makes. Its own when the
    // game's cannot be had.
    const int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    posix_spawn_file_actions_addfchdir_np(&actions, here >= 0 ? here : folder);
    // Nothing else of the game's: no file, socket or window it holds open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // SIGPIPE and the rest as a program starts with them, whatever the game set.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string program = programPath();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    std::vector<std::string> env = processEnvironment(folderPath, here >= 0);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    close(folder);
    if (here >= 0)
        close(here);
    if (error != 0) {
        close(ends[0]);
        return false;
    }
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    m_pid = pid;
    m_toChild = m_fromChild = ends[0];
    if (!kSanitized) {
        const rlimit limit{settings().maxAddressSpace, settings().maxAddressSpace};
        prlimit(pid, RLIMIT_AS, &limit, nullptr);
    }
    return true;
}

void CCHtmlPainter::start(const CCHtmlPaintRequest& request) {
    if (m_state == State::Drawing)
        stop();
    m_answer = CCHtmlPaintAnswer();
    m_failure.clear();
    m_noFolder = false;
    m_in.clear();
    m_written = 0;
    m_elapsed = 0;
    m_closed = false;
    setState(State::Drawing);
    const std::string body = ccEncodeHtmlRequest(request);
    if (body.size() > kCCHtmlMaxRequestBytes) {
        setState(State::Failed);
        m_failure = "the page is too long to draw";
        return;
    }
    m_out = ccFrameHtmlMessage(body);
    m_maxPixels = ccHtmlAnswerMaxPixels(request);
    if (m_pid > 0 && !idleProcessAlive()) {
        CCLOGINFO(
            "html painter: the kept drawing process ended or stopped while idle; a fresh one draws the page");
        stop();
        setState(State::Drawing); // stop() leaves a page being drawn Idle
    }
    if (m_pid < 0 && !spawn())
        fail(m_noFolder ? "the drawing process has no folder of its own in " + parentFolderPath()
                        : "the drawing program " + programPath() + " cannot be started");
}

void CCHtmlPainter::fail(const std::string& why) {
    stop();
    setState(State::Failed);
    m_failure = why;
    m_out.clear();
    m_in.clear();
}

bool CCHtmlPainter::residentTooLarge() const {
    std::ifstream statm("/proc/" + std::to_string(m_pid) + "/statm");
    unsigned long long size = 0, resident = 0;
    if (!(statm >> size >> resident))
        return false;
    return resident * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) > settings().maxResident;
}

size_t CCHtmlPainter::mostAnswerBytes() const {
    return 64 + m_maxPixels * 4 + kCCHtmlMaxLinks * (kCCHtmlMaxLinkBytes + 20);
}

size_t CCHtmlPainter::answerLength() const {
    size_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= static_cast<size_t>(static_cast<unsigned char>(m_in[i])) << (8 * i);
    return size;
}

bool CCHtmlPainter::pump() {
    while (!m_closed && m_written < m_out.size()) {
        const ssize_t sent =
            send(m_toChild, m_out.data() + m_written, m_out.size() - m_written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            m_written += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            break;
        m_closed = true; // it is ending: told once it is reaped
    }
    char buffer[65536];
    while (!m_closed) {
        const ssize_t got = recv(m_fromChild, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            // The page is drawn once its answer begins: the deadline starts
            // again for the answer's bytes, which come as fast as the frames
            // read them (a pipe's buffer a frame).
            if (m_in.empty())
                m_elapsed = 0;
            m_in.append(buffer, static_cast<size_t>(got));
            // Bounded before it is held: never more than the answer may be.
            if (m_in.size() > 4 + mostAnswerBytes() ||
                (m_in.size() >= 4 && answerLength() > mostAnswerBytes())) {
                fail("the drawing process answered too much");
                return false;
            }
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        // Its end closed: it is ending; how it ended is told once it is reaped.
        m_closed = true;
    }
    return true;
}

CCHtmlPainter::State CCHtmlPainter::poll(float dt) {
    if (m_state != State::Drawing)
        return m_state;
    m_elapsed += dt;
    if (!pump())
        return m_state;
    if (m_in.size() >= 4) {
        const size_t size = answerLength();
        if (m_in.size() > 4 + size) {
            fail("the drawing process answered too much");
            return m_state;
        }
        if (m_in.size() == 4 + size) {
            std::string why;
            if (!ccDecodeHtmlAnswer(m_in.substr(4), m_maxPixels, m_answer, &why)) {
                fail(why);
                return m_state;
            }
            m_in.clear();
            m_out.clear();
            setState(State::Done);
            return m_state;
        }
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        fail(WIFSIGNALED(status)
                 ? "the drawing process died of signal " + std::to_string(WTERMSIG(status))
                 : "the drawing process ended (status " + std::to_string(WEXITSTATUS(status)) + ")");
    } else if (residentTooLarge()) {
        fail("the drawing process took more than " + std::to_string(settings().maxResident >> 20) + " MB");
    } else if (m_elapsed > settings().deadline) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(settings().deadline));
        fail(std::string("the drawing process took more than ") + seconds + " s");
    }
    return m_state;
}
