// The game's side of the page-drawing process: pages drawn apart and the
// process kept for the next one; and every way the process can fail (silent
// past the deadline, too large, crashed or killed, a broken answer, gone or
// never started) ends it, reaps it, fails that page with its reason, and
// leaves a fresh process for the next page. A crash under the sanitizers is
// their abort; the player's kill stands for both. A kept process that died or
// was stopped while idle is found before the next page, which a fresh one
// draws. The process holds nothing of the game's but its pipes; it finds its
// fonts as the game does, the player's own included, runs where the game
// runs, and makes its files in a folder of its own, made for the run, where
// nothing planted is ever opened (CCHtmlPainterFolder_test.cpp: how that
// folder is had).
#include "engine/platform/CCHtmlPainter.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "tests/engine/PlayerFonts.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

const bool kPainterTestFonts = (testfiles::useTestFonts(), true);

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

// The process's environment, by name.
std::map<std::string, std::string> environmentOf(pid_t pid) {
    const std::string environment = procFile(pid, "environ");
    std::map<std::string, std::string> values;
    for (size_t at = 0; at < environment.size(); at = environment.find('\0', at) + 1) {
        const std::string entry = environment.substr(at, environment.find('\0', at) - at);
        values[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
    }
    return values;
}

// The program the process runs now ("" once it is gone).
std::string programOf(pid_t pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename().string();
}

// A page in the game's text face, and the same set in monospace.
const std::string kText = "<p style='font-size:24px'>Quilmora 公告 iiiWWW</p>";
const std::string kMonospace = "<p style='font-size:24px; font-family:monospace'>Quilmora 公告 iiiWWW</p>";

// The process's working folder moved for as long as it lives, then put back.
class WorkingFolderMoved {
public:
    explicit WorkingFolderMoved(const fs::path& folder) : m_before(fs::current_path()) {
        fs::current_path(folder);
    }
    ~WorkingFolderMoved() { fs::current_path(m_before); }
    WorkingFolderMoved(const WorkingFolderMoved&) = delete;
    WorkingFolderMoved& operator=(const WorkingFolderMoved&) = delete;

private:
    fs::path m_before;
};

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

    // The pixels of `page` as a painter of its own draws it.
    std::vector<unsigned char> pixelsOf(const std::string& page) {
        request.page = page;
        CCHtmlPainter painter;
        painter.start(request);
        EXPECT_EQ(drawn(painter), CCHtmlPainter::State::Done) << painter.failure();
        EXPECT_TRUE(painter.answer().drawn) << painter.answer().why;
        return painter.answer().pixels;
    }
    // A stand-in that runs the real program under strace, which writes the
    // calls naming a file to `trace`.
    std::string traced(const std::string& trace) {
        return script("traced",
                      "exec strace -f -qq -o '" + trace + "' -e trace=%file '" + QM_NOTICE_PAINTER + "'");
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
    ScopedEnv home("HOME", "/home/a player"), config("XDG_CONFIG_HOME", "config"),
        data("XDG_DATA_HOME", "/data/xdg"), cache("XDG_CACHE_HOME", "/cache/xdg"),
        dataDirs("XDG_DATA_DIRS", "/usr/local/share::share"), configDirs("XDG_CONFIG_DIRS", nullptr),
        file("FONTCONFIG_FILE", "fonts-of-mine.conf"), path("FONTCONFIG_PATH", "/etc/fonts:conf"),
        libraries("LD_LIBRARY_PATH", "/opt/quilmora/lib::lib;$ORIGIN/lib"), lang("LANG", "zh_CN.UTF-8"),
        debug("FC_DEBUG", "1"), preload("LD_PRELOAD", "/tmp/not-for-the-painter.so"),
        display("DISPLAY", ":7"), mine("QM_ACCOUNT", "secret");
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

        // The game's working folder, its own folder for what it makes; of
        // the game's environment only what finds fonts and libraries as the
        // game finds them, PATH, the locale and a sanitizer's options, each as
        // the game has it: read in the game's working folder, a relative
        // folder or an empty entry is read there as the game reads it.
        const std::string folder = folders.root + "/caches/notice-painter";
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"), fs::current_path());
        std::map<std::string, std::string> values = environmentOf(pid);
        // A folder of its own, made for the run in the caches' notice-painter.
        const std::string own = values["TMPDIR"];
        EXPECT_EQ(fs::path(own).parent_path(), folder) << own;
        EXPECT_EQ(fs::path(own).filename().string().rfind("run-" + std::to_string(getpid()) + "-", 0), 0u)
            << own;
        EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all) << own;
        values.erase("TMPDIR");
        const std::map<std::string, std::string> expected = {
            {"HOME", "/home/a player"},
            {"XDG_CONFIG_HOME", "config"},
            {"XDG_DATA_HOME", "/data/xdg"},
            {"XDG_CACHE_HOME", "/cache/xdg"},
            {"XDG_DATA_DIRS", "/usr/local/share::share"},
            {"FONTCONFIG_FILE", "fonts-of-mine.conf"},
            {"FONTCONFIG_PATH", "/etc/fonts:conf"},
            {"LD_LIBRARY_PATH", "/opt/quilmora/lib::lib;$ORIGIN/lib"},
            {"LANG", "zh_CN.UTF-8"},
        };
        for (const auto& [name, value] : expected) {
            EXPECT_EQ(values.count(name) ? values[name] : "(unset)", value) << name;
        }
        for (const auto& [name, value] : values) {
            // PWD is the stand-in shell's own.
            const bool own = expected.count(name) || name == "PWD" || name == "PATH" ||
                             name.rfind("LC_", 0) == 0 || name == "LANGUAGE" ||
                             name.find("SAN_OPTIONS") != std::string::npos;
            EXPECT_TRUE(own) << name << "=" << value;
        }
        EXPECT_EQ(values.count("PATH"), 1u);
    }
    // Killed with the painter, and reaped without the game waiting for it.
    EXPECT_TRUE(waitFor([pid] { return gone(pid); })) << "ended and reaped";
    close(leaky);
}

// Under AddressSanitizer the process holds back little of what it frees,
// whatever the game's own options say, so that its resident size is what it
// holds and the memory bound means what it means in the release build.
TEST_F(CCHtmlPainterTest, UnderTheSanitizerItsResidentSizeIsWhatItHolds) {
    const char* own = std::getenv("ASAN_OPTIONS");
    const std::string game =
        std::string(own ? own : "") + (own && *own ? ":" : "") + "quarantine_size_mb=256";
    ScopedEnv options("ASAN_OPTIONS", game.c_str());
    CCHtmlPainter::settings().program = script("idle", "exec sleep 60");
    CCHtmlPainter painter;
    painter.start(request);
    const pid_t pid = painter.pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitFor([pid] { return programOf(pid) == "sleep" && stateOf(pid) == 'S'; }));
    const std::string environment = procFile(pid, "environ");
    const size_t at = environment.find("ASAN_OPTIONS=");
    const std::string given = at == std::string::npos
                                  ? "(unset)"
                                  : environment.substr(at + 13, environment.find('\0', at) - at - 13);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(given, game + ":quarantine_size_mb=16");
#else
    EXPECT_EQ(given, game);
#endif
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

// Whatever stands at the folder's name, the next page is drawn in an empty
// folder of the game's user at mode 0700, with one line saying what was
// wrong; nothing outside is touched, and a folder kept right is not spoken of.
// The player's own fonts draw in a page as in the game's labels, wherever
// the player keeps them (a font folder the player's fonts.conf names relative
// to the game's working folder too): the game's text face, which that
// fonts.conf has drawn in the player's copy of DejaVu Sans Mono, looks as
// monospace does.
TEST_F(CCHtmlPainterTest, APageIsDrawnInThePlayersOwnFont) {
    const std::vector<unsigned char> gameFont = pixelsOf(kText);
    ASSERT_NE(gameFont, pixelsOf(kMonospace)) << "the game's text face is not monospace";
    using Where = testfiles::PlayerFonts::Where;
    const std::pair<Where, const char*> places[] = {
        {Where::Xdg, "/xdg"}, {Where::Home, "/home"}, {Where::WorkingFolder, "/working"}};
    for (const auto& [where, name] : places) {
        const std::string root = folders.root + name;
        fs::create_directories(root);
        // The game run from the folder that holds the player's fonts.
        std::optional<WorkingFolderMoved> moved;
        if (where == Where::WorkingFolder)
            moved.emplace(root);
        testfiles::PlayerFonts fonts(root, where);
        const std::vector<unsigned char> playersFont = pixelsOf(kText);
        EXPECT_NE(playersFont, gameFont) << root;
        EXPECT_EQ(playersFont, pixelsOf(kMonospace)) << root;
    }
}

// True when strace can trace a process here.
bool canTrace() {
    return std::system("strace -qq -o /dev/null -e trace=none true >/dev/null 2>&1") == 0;
}

// What a hostile caches folder plants in the painter's folder, as a player's
// own files would stand in a HOME or the XDG folders there: fonts.conf files
// whose lines lead to a font, a configuration and a cache folder outside,
// fonts, and a .fonts.conf that is a link to /dev/zero.
void plantConfiguration(const std::string& folder, const std::string& outside) {
    const std::string conf = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>)" + outside + R"(/fonts</dir>
  <cachedir>)" + outside + R"(/cache</cachedir>
  <include ignore_missing="yes">)" +
                             outside + R"(/include.conf</include>
  <match target="pattern">
    <test name="family"><string>DejaVu Sans</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
</fontconfig>
)";
    for (const char* name : {"/fonts.conf", "/config/fontconfig/fonts.conf", "/fontconfig/fonts.conf"})
        testfiles::writeFile(folder + name, conf);
    for (const char* name : {"/data/fonts/planted.ttf", "/.fonts/planted.ttf", "/fonts/planted.ttf"}) {
        fs::create_directories(fs::path(folder + name).parent_path());
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", folder + name);
    }
    testfiles::plantIntruder(testfiles::Intruder::LinkToDevZero, folder + "/.fonts.conf");
}

// With a folder planted as a hostile caches folder would, around its own
// folder before the process starts and in it while it runs, the page is
// drawn in the player's font, and the process never opens nor looks at
// anything in its folder nor outside where the planted files lead: strace
// watches every call that names a file.
TEST_F(CCHtmlPainterTest, NothingPlantedInItsFolderIsOpenedOrConfiguresIt) {
    if (!canTrace())
        GTEST_SKIP() << "strace cannot trace a process here (tools/setup-deps.sh installs it)";
    const std::string folder = folders.root + "/caches/notice-painter";
    const std::string outside = folders.root + "/outside";
    fs::create_directories(outside + "/fonts");
    fs::create_directories(outside + "/cache");
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", outside + "/fonts/outside.ttf");
    testfiles::writeFile(outside + "/include.conf", "<fontconfig/>");
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);
    plantConfiguration(folder, outside);
    testfiles::PlayerFonts fonts(folders.root + "/player", testfiles::PlayerFonts::Where::Xdg);

    const std::string trace = folders.root + "/trace.txt";
    CCHtmlPainter::settings().program = traced(trace);
    request.page = "<p style='font-size:24px'>Quilmora 公告 iiiWWW</p>";
    LogCapture log;
    CCHtmlPainter painter;
    painter.start(request);
    ASSERT_GT(painter.pid(), 0) << painter.failure();
    // It runs in a folder of its own in there, made for it: what was planted
    // around it is left as it is, one line for it all, and the folder it is
    // made in is set to 0700.
    std::string own;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("run-" + std::to_string(getpid()) + "-", 0) == 0)
            own = entry.path().string();
    ASSERT_NE(own, "") << "no folder of its own in " << folder;
    EXPECT_EQ(std::distance(fs::directory_iterator(own), {}), 1) << "its mark only";
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    EXPECT_EQ(log.count(CCLogLevel::Warning, "was at mode 0777; set to 0700"), 1u) << log.text();
    EXPECT_EQ(
        log.count(CCLogLevel::Error, "names are left as they are in the drawing process's folder " + folder),
        1u)
        << log.text();
    EXPECT_TRUE(fs::is_regular_file(folder + "/fonts.conf"));
    // Planted in its own folder while it runs, before it reads a font.
    plantConfiguration(own, outside);
    EXPECT_EQ(drawn(painter), CCHtmlPainter::State::Done) << painter.failure();
    EXPECT_TRUE(painter.answer().drawn) << painter.answer().why;
    const std::vector<unsigned char> drawnPixels = painter.answer().pixels;
    painter.stop();

    std::ifstream lines(trace);
    std::string line, named;
    bool playersFont = false;
    size_t count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // A relative name would be looked for in its folder, where it runs.
        const size_t relative = line.find("AT_FDCWD, \"");
        const bool here =
            relative != std::string::npos && line[relative + 11] != '/' && line[relative + 11] != '"';
        if (line.find(folder) != std::string::npos || line.find(outside) != std::string::npos || here)
            named += line + "\n";
        playersFont = playersFont || (line.find("openat(") != std::string::npos &&
                                      line.find(fonts.fontFile) != std::string::npos);
    }
    EXPECT_GT(count, 0u) << "the trace is empty";
    EXPECT_EQ(named, "") << "its folder or what was planted there named";
    EXPECT_TRUE(playersFont) << "the player's font file was opened";
    EXPECT_TRUE(fs::is_empty(outside + "/cache")) << "no cache written outside";

    // Drawn in the player's font, as the same page set in monospace.
    CCHtmlPainter::settings().program = QM_NOTICE_PAINTER;
    request.page = "<p style='font-size:24px; font-family:monospace'>Quilmora 公告 iiiWWW</p>";
    CCHtmlPainter plain;
    plain.start(request);
    ASSERT_EQ(drawn(plain), CCHtmlPainter::State::Done) << plain.failure();
    EXPECT_EQ(drawnPixels, plain.answer().pixels);
}

// The lines of a trace naming `name` (the end of a path) that the process
// looked for in the folder `folder` or, by a relative path, in its working
// folder; *opened when it opened one of them.
std::string lookedForIn(const std::string& trace, const std::string& folder, const std::string& name,
                        bool* opened) {
    std::ifstream lines(trace);
    std::string looked;
    *opened = false;
    for (std::string line; std::getline(lines, line);) {
        const size_t relative = line.find("AT_FDCWD, \"");
        const bool here = (relative != std::string::npos && line[relative + 11] != '/') ||
                          line.find(folder + "/") != std::string::npos;
        if (here && line.find(name + "\"") != std::string::npos) {
            looked += line + "\n";
            *opened = *opened ||
                      (line.find("openat(") != std::string::npos && line.find(" = -1 ") == std::string::npos);
        }
    }
    return looked;
}

// The file this process loaded as the library `name` (the file its name
// leads to, "name.N.N"); "" when it loaded none.
std::string loadedLibrary(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t path = line.find('/'), file = line.rfind('/');
        if (path != std::string::npos && line.compare(file + 1, name.size(), name) == 0)
            return line.substr(path);
    }
    return "";
}

// The library path is given as the game has it, and read in the game's
// working folder as the game's loader reads it: set and empty, it is
// ignored, so a library planted in the working folder is never loaded; in a
// longer path an empty entry (around ":" or ";") is the working folder, for
// the game's loader and the process's alike. Strace watches where the
// process's loader looks for the library.
TEST_F(CCHtmlPainterTest, TheLibraryPathIsReadAsTheGamesLoaderReadsIt) {
    if (!canTrace())
        GTEST_SKIP() << "strace cannot trace a process here (tools/setup-deps.sh installs it)";
    const std::string library = "libfontconfig.so.1";
    const std::string systems = loadedLibrary(library);
    ASSERT_NE(systems, "") << "this program loads no " << library;
    const std::string working = folders.root + "/working";
    fs::create_directories(working);
    fs::copy_file(systems, working + "/" + library);
    WorkingFolderMoved moved(working);
    const struct {
        const char* path;
        bool fromWorkingFolder;
    } cases[] = {{"", false}, {"/nowhere", false}, {"/nowhere::/also-nowhere", true}, {"/nowhere;", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("LD_LIBRARY_PATH=") + c.path);
        ScopedEnv path("LD_LIBRARY_PATH", c.path);
        const std::string trace = folders.root + "/trace.txt";
        CCHtmlPainter::settings().program = traced(trace);
        pixelsOf(kText);
        bool loaded = false;
        const std::string looked = lookedForIn(trace, working, library, &loaded);
        EXPECT_EQ(loaded, c.fromWorkingFolder) << looked;
        if (!c.fromWorkingFolder) {
            EXPECT_EQ(looked, "") << "looked for in the working folder";
        }
    }
}

// The family the game's own fontconfig draws its text face in with the
// environment as it is now: its configuration loaded afresh, as at a start,
// with a font cache of its own in `cache` (fontconfig caches a font's family
// as the configuration that scanned it named it).
std::string gameTextFamily(const std::string& cache) {
    ScopedEnv own("XDG_CACHE_HOME", cache.c_str());
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* family = nullptr;
    std::string found;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        found = reinterpret_cast<const char*>(family);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

// The XDG folders are given as the game has them, and read in the game's
// working folder as the game's fontconfig reads them, whatever it makes of a
// relative one: the player's fonts.conf in a relative XDG_CONFIG_HOME, which
// fontconfig looks for in its own configuration folder and never in the
// working folder, changes nothing the process reads, as it changes nothing
// for the game's labels; the player's font in a relative XDG_DATA_HOME, which
// fontconfig reads from the working folder, draws the page as it draws the
// labels.
TEST_F(CCHtmlPainterTest, RelativeXdgFoldersAreReadAsTheGamesFontconfigReadsThem) {
    if (!canTrace())
        GTEST_SKIP() << "strace cannot trace a process here (tools/setup-deps.sh installs it)";
    const std::vector<unsigned char> gameFont = pixelsOf(kText), monospace = pixelsOf(kMonospace);
    const struct {
        const char* name;
        bool relativeConfig; // else a relative data folder
    } cases[] = {{"/relative-config", true}, {"/relative-data", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = folders.root + c.name;
        fs::create_directories(root);
        WorkingFolderMoved moved(root);
        // In xdg-config/fontconfig/fonts.conf and xdg-data/fonts/ of the working folder.
        testfiles::PlayerFonts fonts(root, testfiles::PlayerFonts::Where::Xdg);
        ScopedEnv relative(c.relativeConfig ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME",
                           c.relativeConfig ? "xdg-config" : "xdg-data");
        const std::string trace = folders.root + "/trace.txt";
        CCHtmlPainter::settings().program = traced(trace);
        const std::vector<unsigned char> drawnPixels = pixelsOf(kText);
        const bool labelsInPlayersFont =
            gameTextFamily(root + "/game-cache") == testfiles::PlayerFonts::kFamily;
        EXPECT_NE(labelsInPlayersFont, c.relativeConfig);
        EXPECT_TRUE(drawnPixels == (labelsInPlayersFont ? monospace : gameFont))
            << "the labels drawn in the player's font: " << labelsInPlayersFont << "; the page not";
        bool opened = false;
        const std::string looked = lookedForIn(trace, root, "fontconfig/fonts.conf", &opened);
        EXPECT_NE(opened, c.relativeConfig) << looked;
    }
}

TEST_F(CCHtmlPainterTest, APageTooLongForARequestFailsWithoutAProcess) {
    request.page.assign(kCCHtmlMaxRequestBytes, 'x');
    CCHtmlPainter painter;
    painter.start(request);
    EXPECT_EQ(painter.state(), CCHtmlPainter::State::Failed);
    EXPECT_EQ(painter.pid(), -1);
}

} // namespace
