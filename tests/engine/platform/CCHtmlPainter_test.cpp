// The game's side of the page-drawing process: pages drawn apart and the
// process kept for the next one; and every way the process can fail (silent
// past the deadline, too large, crashed or killed, a broken answer, gone or
// never started) ends it, reaps it, fails that page with its reason, and
// leaves a fresh process for the next page. A crash under the sanitizers is
// their abort; the player's kill stands for both. The process holds nothing of the
// game's but its pipes.
#include "engine/platform/CCHtmlPainter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "tests/engine/TestFiles.h"

namespace {

namespace fs = std::filesystem;

const bool kTestFonts = (testfiles::useTestFonts(), true);

bool gone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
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
            EXPECT_TRUE(gone(pid)) << c.name << ": reaped, no zombie";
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
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the script has become sleep
        std::set<std::string> held;
        for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
            held.insert(entry.path().filename().string() + " " + fs::read_symlink(entry.path()).string());
        ASSERT_EQ(held.size(), 3u);
        const auto it = held.begin();
        EXPECT_EQ(it->rfind("0 socket:", 0), 0u) << *it;
        EXPECT_EQ(std::next(it)->rfind("1 socket:", 0), 0u) << *std::next(it);
        EXPECT_EQ(*std::next(it, 2), "2 /dev/null");
    }
    EXPECT_TRUE(gone(pid)) << "ended and reaped with the painter";
    close(leaky);
}

TEST_F(CCHtmlPainterTest, APageTooLongForARequestFailsWithoutAProcess) {
    request.page.assign(kCCHtmlMaxRequestBytes, 'x');
    CCHtmlPainter painter;
    painter.start(request);
    EXPECT_EQ(painter.state(), CCHtmlPainter::State::Failed);
    EXPECT_EQ(painter.pid(), -1);
}

} // namespace
