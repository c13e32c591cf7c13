// The game's side of the page-drawing process: pages drawn apart and the
// process kept for the next one; and every way the process can fail (silent
// past the deadline, too large, crashed or killed, a broken answer, gone or
// never started) ends it, reaps it, fails that page with its reason, and
// leaves a fresh process for the next page. A crash under the sanitizers is
// their abort; the player's kill stands for both. A kept process that died or
// was stopped while idle is found before the next page, which a fresh one
// draws. The process holds nothing of the game's but its pipes, and starts in
// a folder and an environment of its own.
#include "engine/platform/CCHtmlPainter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "tests/engine/TestFiles.h"

namespace {

namespace fs = std::filesystem;

const bool kTestFonts = (testfiles::useTestFonts(), true);

bool gone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// Waits until `done` holds, checking every millisecond; false after a minute
// of the wall clock, a guard against a hang only.
template <class Done> bool waitFor(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string procFile(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The state letter of the process ('S', 'T' stopped, 'Z' ended, not reaped).
char stateOf(pid_t pid) {
    const std::string stat = procFile(pid, "stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// The program the process runs now ("" once it is gone).
std::string programOf(pid_t pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename().string();
}

class CCHtmlPainterTest : public ::testing::Test {
protected:
    CCHtmlPainterTest() : m_saved(CCHtmlPainter::settings()) {
        request.page =
            "<p style='color:#ff0000'>公告</p><p><a href='https://quilmora.example/n'>链接</a></p>";
        request.width = 200;
        request.viewHeight = 100;
        request.scale = 2;
    }
    ~CCHtmlPainterTest() override {
        CCHtmlPainter::settings() = m_saved;
        std::error_code ignored;
        fs::remove_all(folders.root + "/programs", ignored);
    }
    // A stand-in program: a shell script.
    std::string script(const std::string& name, const std::string& body) {
        const std::string path = folders.root + "/programs/" + name;
        testfiles::writeFile(path, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    // Polls as the main loop does (dt scheduler seconds a poll) until the page
    // is no longer being drawn; at most 30 s of the wall clock.
    CCHtmlPainter::State drawn(CCHtmlPainter& painter, float dt = 0.05f) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (painter.poll(dt) == CCHtmlPainter::State::Drawing && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return painter.state();
    }

    testfiles::GameFolders folders;
    CCHtmlPaintRequest request;

private:
    CCHtmlPainter::Settings m_saved;
};

TEST_F(CCHtmlPainterTest, PagesAreDrawnByOneProcessKeptForTheNextPage) {
    CCHtmlPainter painter;
    painter.start(request);
    const pid_t pid = painter.pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(drawn(painter), CCHtmlPainter::State::Done) << painter.failure();
    const CCHtmlPaintAnswer& answer = painter.answer();
    ASSERT_TRUE(answer.drawn) << answer.why;
    EXPECT_EQ(answer.width, 400u);
    EXPECT_EQ(answer.pixels.size(), static_cast<size_t>(answer.width) * answer.height * 4);
    ASSERT_EQ(answer.links.size(), 1u);
    EXPECT_EQ(answer.links[0].href, "https://quilmora.example/n");
    size_t red = 0;
    for (size_t i = 0; i < answer.pixels.size(); i += 4)
        red += answer.pixels[i] > 200 && answer.pixels[i + 1] < 60 && answer.pixels[i + 3] > 200 ? 1 : 0;
    EXPECT_GT(red, 20u);

    // A page the checks refuse is an answer too, from the same process.
    request.page = "<style> /*</style><p>hello</p>";
    painter.start(request);
    ASSERT_EQ(drawn(painter), CCHtmlPainter::State::Done) << painter.failure();
    EXPECT_FALSE(painter.answer().drawn);
    EXPECT_NE(painter.answer().why.find("comment"), std::string::npos) << painter.answer().why;
    EXPECT_EQ(painter.pid(), pid);
}

TEST_F(CCHtmlPainterTest, AFailingProcessIsEndedReapedAndReplacedForTheNextPage) {
    const struct {
        const char* name;
        std::string program; // "" for the real one, killed once it runs
        const char* failure;
    } cases[] = {
        {"silent", script("silent", "exec sleep 60"), "more than 1 s"},
        {"large",
         script("large", "exec awk 'BEGIN { s = \"a\"; while (length(s) < 64000000) s = s s; "
                         "while (1) {} }'"),
         "more than 16 MB"},
        {"garbage", script("garbage", "printf 'ABCD'; exec sleep 60"), "too much"},
        {"short", script("short", "printf '\\010\\0\\0\\0QHA1'; exit 0"), "ended"},
        {"broken", script("broken", "printf '\\010\\0\\0\\0QHA1\\007\\0\\0\\0'; exec sleep 60"), "broken"},
        {"exits", script("exits", "exit 3"), "ended"},
        {"missing", folders.root + "/programs/none", "cannot be started"},
        {"killed", "", "signal 9"},
    };
    for (const auto& c : cases) {
        CCHtmlPainter::settings().program = c.program.empty() ? std::string(QM_NOTICE_PAINTER) : c.program;
        // Only the silent one may reach the deadline.
        CCHtmlPainter::settings().deadline = std::string(c.name) == "silent" ? 1 : 600;
        CCHtmlPainter::settings().maxResident = 16u << 20;
        CCHtmlPainter painter;
        painter.start(request);
        const pid_t pid = painter.pid();
        if (c.program.empty())
            kill(pid, SIGKILL);
        EXPECT_EQ(drawn(painter, c.program.empty() ? 0 : 0.05f), CCHtmlPainter::State::Failed) << c.name;
        EXPECT_NE(painter.failure().find(c.failure), std::string::npos)
            << c.name << ": " << painter.failure();
        EXPECT_EQ(painter.pid(), -1) << c.name;
        if (pid > 0) {
            EXPECT_TRUE(waitFor([pid] { return gone(pid); })) << c.name << ": reaped, no zombie";
        }

        // The next page: a fresh process, the real one.
        CCHtmlPainter::settings().program = QM_NOTICE_PAINTER;
        CCHtmlPainter::settings().maxResident = 256u << 20;
        CCHtmlPainter::settings().deadline = 600;
        painter.start(request);
        EXPECT_NE(painter.pid(), pid) << c.name;
        EXPECT_EQ(drawn(painter), CCHtmlPainter::State::Done) << c.name << ": " << painter.failure();
    }
}

TEST_F(CCHtmlPainterTest, TheProcessHoldsOnlyItsPipesAndEndsWithThePainter) {
    // A descriptor of the game's that a careless start would hand on.
    std::ofstream kept(folders.root + "/kept.txt");
    const int leaky = dup(STDERR_FILENO);
    CCHtmlPainter::settings().program = script("idle", "exec sleep 60");
    pid_t pid = -1;
    {
        CCHtmlPainter painter;
        painter.start(request);
        pid = painter.pid();
        ASSERT_GT(pid, 0);
        // While the shell still reads the script it holds the script open:
        // looked at once the script has become sleep, asleep (its exec done).
        ASSERT_TRUE(waitFor([pid] { return programOf(pid) == "sleep" && stateOf(pid) == 'S'; }))
            << programOf(pid);
        std::set<std::string> held;
        for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
            held.insert(entry.path().filename().string() + " " + fs::read_symlink(entry.path()).string());
        ASSERT_EQ(held.size(), 3u);
        const auto it = held.begin();
        EXPECT_EQ(it->rfind("0 socket:", 0), 0u) << *it;
        EXPECT_EQ(std::next(it)->rfind("1 socket:", 0), 0u) << *std::next(it);
        EXPECT_EQ(*std::next(it, 2), "2 /dev/null");

        // Its own folder, and of the game's environment only what fonts, the
        // locale and a sanitizer read.
        const std::string folder = folders.root + "/caches/notice-painter";
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"), fs::path(folder));
        const std::string environment = procFile(pid, "environ");
        std::set<std::string> names;
        for (size_t at = 0; at < environment.size(); at = environment.find('\0', at) + 1) {
            const std::string entry = environment.substr(at, environment.find('\0', at) - at);
            const std::string name = entry.substr(0, entry.find('='));
            names.insert(name);
            // PWD is the stand-in shell's own.
            const bool own = name == "PWD" || name == "PATH" || name == "HOME" || name == "TMPDIR" ||
                             name.rfind("XDG_", 0) == 0 || name.rfind("FONTCONFIG_", 0) == 0 ||
                             name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0 ||
                             name.find("SAN_OPTIONS") != std::string::npos;
            EXPECT_TRUE(own) << entry;
            if (name == "HOME" || name == "TMPDIR") {
                EXPECT_EQ(entry, name + "=" + folder);
            } else if (name.rfind("XDG_", 0) == 0) {
                EXPECT_EQ(entry.rfind(name + "=" + folder + "/", 0), 0u) << entry;
            }
        }
        EXPECT_EQ(names.count("HOME"), 1u);
        EXPECT_EQ(names.count("PATH"), 1u);
    }
    // Killed with the painter, and reaped without the game waiting for it.
    EXPECT_TRUE(waitFor([pid] { return gone(pid); })) << "ended and reaped";
    close(leaky);
}

TEST_F(CCHtmlPainterTest, AKeptProcessThatDiedOrStoppedWhileIdleIsReplacedBeforeTheNextPage) {
    const struct {
        const char* name;
        int signal;
        char state; // what it shows once the signal took
    } cases[] = {{"died", SIGKILL, 'Z'}, {"stopped", SIGSTOP, 'T'}};
    for (const auto& c : cases) {
        CCHtmlPainter painter;
        painter.start(request);
        ASSERT_EQ(drawn(painter), CCHtmlPainter::State::Done) << c.name << ": " << painter.failure();
        const pid_t idle = painter.pid();
        ASSERT_EQ(kill(idle, c.signal), 0);
        ASSERT_TRUE(waitFor([&] { return stateOf(idle) == c.state; })) << c.name;

        painter.start(request);
        EXPECT_NE(painter.pid(), idle) << c.name;
        ASSERT_EQ(drawn(painter), CCHtmlPainter::State::Done) << c.name << ": " << painter.failure();
        EXPECT_TRUE(painter.answer().drawn) << c.name << ": drawn as HTML, " << painter.answer().why;
        EXPECT_TRUE(waitFor([&] { return gone(idle); })) << c.name << ": reaped, no zombie";
    }
}

TEST_F(CCHtmlPainterTest, AFolderThatIsNotAFolderOfItsOwnFailsThePageAndIsNotUsed) {
    const std::string outside = folders.root + "/outside";
    fs::create_directories(outside);
    CCHtmlPainter::settings().folder = folders.root + "/link";
    fs::create_directory_symlink(outside, CCHtmlPainter::settings().folder);
    CCHtmlPainter painter;
    painter.start(request);
    EXPECT_EQ(painter.state(), CCHtmlPainter::State::Failed);
    EXPECT_NE(painter.failure().find("cannot be started in " + folders.root + "/link"), std::string::npos)
        << painter.failure();
    EXPECT_EQ(painter.pid(), -1);
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(CCHtmlPainterTest, APageTooLongForARequestFailsWithoutAProcess) {
    request.page.assign(kCCHtmlMaxRequestBytes, 'x');
    CCHtmlPainter painter;
    painter.start(request);
    EXPECT_EQ(painter.state(), CCHtmlPainter::State::Failed);
    EXPECT_EQ(painter.pid(), -1);
}

} // namespace
