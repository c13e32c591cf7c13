// The drawing process's own folder, as a page drawn through the painter has
// it: a folder made for the run, mode 0700, inside the caches'
// notice-painter, which is made or repaired and never emptied. The game
// removes only what a drawing process of an earlier run left there; the
// player's files there, a mount at or below it (a player's folder, a tmpfs,
// the caches or the documents folder) and a folder the documents folder or
// the caches are bound from are never removed nor changed, one error line
// saying so. Where no folder can be had, one error line a run says so and the
// pages fail at once.
#include "engine/platform/CCHtmlPainterFolder.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include "engine/platform/CCFileRoots.h"
#include "engine/platform/CCHtmlPainter.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/BindMount.h"
#include "tests/support/FolderTree.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// The TMPDIR the process `pid` was started with: its own folder.
std::string ownFolderOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string environment = '\0' + std::string(std::istreambuf_iterator<char>(in), {});
    const size_t at = environment.find(std::string("\0TMPDIR=", 8));
    return at == std::string::npos ? "" : environment.substr(at + 8, environment.find('\0', at + 1) - at - 8);
}

// What a run of the game left in `parent`: the folder its drawing process
// had, made by a child process of this one, which then ended as a run does.
// Made before this process draws a page with that folder. Its path.
std::string leftBehind(const std::string& parent) {
    int ends[2];
    if (pipe(ends) != 0)
        return "";
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        std::string path;
        const int fd = CCHtmlPainterFolder::open(parent, &path);
        const bool written = write(ends[1], path.data(), path.size()) == static_cast<ssize_t>(path.size());
        _exit(fd >= 0 && written ? 0 : 1);
    }
    close(ends[1]);
    std::string path;
    char buffer[512];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        path.append(buffer, static_cast<size_t>(got));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no folder was left in " << parent;
    return path;
}

// The files a drawing process killed mid-page could leave in its folder.
void leaveFiles(const std::string& folder, const std::string& outside) {
    testfiles::writeFile(folder + "/pango-1234.tmp", "half a page");
    testfiles::writeFile(folder + "/cache/fontconfig/f.cache-9", "a cache");
    testfiles::writeFile(folder + "/.hidden", "x");
    testfiles::plantIntruder(testfiles::Intruder::LinkOutside, folder + "/outside", outside);
    testfiles::plantIntruder(testfiles::Intruder::Fifo, folder + "/fifo");
}

class CCHtmlPainterFolderTest : public ::testing::Test {
protected:
    CCHtmlPainterFolderTest() : m_saved(CCHtmlPainter::settings()) {
        request.page = "<p>公告</p>";
        request.width = 200;
        request.viewHeight = 100;
        request.scale = 1;
        CCHtmlPainter::settings().program = QM_NOTICE_PAINTER;
        CCHtmlPainter::settings().deadline = 600;
        fs::create_directories(outside);
        testfiles::writeFile(outside + "/kept.txt", "someone else's");
    }
    ~CCHtmlPainterFolderTest() override { CCHtmlPainter::settings() = m_saved; }

    // A page as the painter draws it with the folders as they stand.
    struct Page {
        CCHtmlPainter::State state = CCHtmlPainter::State::Idle;
        bool told = false;
        std::string failure;
        std::string own; // the process's own folder
        std::string log;
        size_t lines = 0;
    };
    Page drawPage() {
        LogCapture log;
        CCHtmlPainter painter;
        painter.start(request);
        Page page;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (painter.poll(0.05f) == CCHtmlPainter::State::Drawing && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Kept for the next page, the program it runs by now.
        if (painter.pid() > 0)
            page.own = ownFolderOf(painter.pid());
        page.state = painter.state();
        page.told = painter.failureTold();
        page.failure = painter.failure();
        page.log = log.text();
        page.lines = log.records().size();
        return page;
    }

    testfiles::GameFolders folders;
    CCHtmlPaintRequest request;
    const std::string outside = folders.root + "/outside";

private:
    CCHtmlPainter::Settings m_saved;
};

// Whatever stands at the name of the folder it is made in, the page is drawn
// in a folder of the process's own, made for the run in that folder: mode
// 0700, the game's user's, holding only its mark, with one line saying what
// was wrong; nothing outside is touched, nothing the player keeps there is
// removed, and a folder kept right is not spoken of again in the run.
TEST_F(CCHtmlPainterFolderTest, ThePageIsDrawnInAFolderOfItsOwnWhateverStandsThere) {
    const struct {
        const char* name;
        std::function<bool(const std::string&)> plant; // false: not to be made here
        const char* line;                              // the one line
        CCLogLevel level;
        bool movedAside;
    } cases[] = {
        {"missing", [](const std::string&) { return true; }, nullptr, CCLogLevel::Error, false},
        {"a link outside",
         [&](const std::string& at) {
             return testfiles::plantIntruder(testfiles::Intruder::LinkOutside, at, outside);
         },
         "is a link, which is never followed; moved to", CCLogLevel::Error, true},
        {"a file",
         [](const std::string& at) { return testfiles::plantIntruder(testfiles::Intruder::PlainFile, at); },
         "is no folder; moved to", CCLogLevel::Error, true},
        {"open to others",
         [](const std::string& at) {
             fs::create_directory(at);
             return chmod(at.c_str(), 0777) == 0;
         },
         "was at mode 0777; set to 0700", CCLogLevel::Warning, false},
        {"holding the player's files",
         [](const std::string& at) {
             fs::create_directory(at, fs::path(at).parent_path());
             fs::permissions(at, fs::perms::owner_all);
             testfiles::writeFile(at + "/a.txt", "keep");
             testfiles::writeFile(at + "/sub/b.txt", "keep");
             testfiles::writeFile(at + "/.hidden", "keep");
             return true;
         },
         "3 names are left as they are in the drawing process's folder", CCLogLevel::Error, false},
        {"of another user",
         [](const std::string& at) {
             fs::create_directory(at);
             if (geteuid() == 0 && chown(at.c_str(), 65534, 65534) == 0)
                 return true;
             std::fprintf(stderr,
                          "note: only root can give a folder to another user; that case is not run\n");
             return false;
         },
         "belongs to another user; moved to", CCLogLevel::Error, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string at = folders.root + "/" + c.name + "/notice-painter";
        fs::create_directories(fs::path(at).parent_path());
        if (!c.plant(at))
            continue;
        const std::string before = fs::is_directory(fs::symlink_status(at)) ? foldertree::of(at) : "";
        CCHtmlPainter::settings().folder = at;
        const Page page = drawPage();
        EXPECT_EQ(page.state, CCHtmlPainter::State::Done) << page.failure;

        EXPECT_EQ(fs::path(page.own).parent_path(), at);
        EXPECT_EQ(fs::path(page.own).filename().string().rfind("run-" + std::to_string(getpid()) + "-", 0),
                  0u)
            << page.own;
        for (const std::string& folder : {at, page.own}) {
            struct stat info {};
            ASSERT_EQ(lstat(folder.c_str(), &info), 0) << folder;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
            EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
            EXPECT_EQ(info.st_uid, geteuid()) << folder;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(page.own), {}), 1) << "its mark only";
        if (c.line) {
            EXPECT_EQ(page.lines, 1u) << page.log;
            EXPECT_NE(page.log.find(c.line), std::string::npos) << page.log;
            EXPECT_EQ(page.log.rfind(c.level == CCLogLevel::Error ? "error " : "warning ", 0), 0u)
                << page.log;
        } else {
            EXPECT_EQ(page.lines, 0u) << page.log;
        }
        EXPECT_EQ(fs::exists(fs::symlink_status(at + ".bad")), c.movedAside);
        if (!c.movedAside && !before.empty()) {
            // Only its own folder added, and the mode set.
            std::string now = foldertree::of(at, page.own), then = before;
            now.replace(0, now.find('\n'), ". d 0700");
            then.replace(0, then.find('\n'), ". d 0700");
            EXPECT_EQ(now, then);
        }
        EXPECT_EQ(testfiles::readFile(outside + "/kept.txt"), "someone else's");
        EXPECT_EQ(std::distance(fs::directory_iterator(outside), {}), 1);

        // Kept right, its folder is the run's for the next page, and not
        // spoken of again.
        const Page next = drawPage();
        EXPECT_EQ(next.state, CCHtmlPainter::State::Done) << next.failure;
        EXPECT_EQ(next.own, page.own);
        EXPECT_EQ(next.lines, 0u) << next.log;
    }
}

// What the drawing process of an earlier run left (a folder of the game's
// name and mark that no running game holds) is removed as a run draws its
// first page, with everything a killed process left in it, links never
// followed; nothing else is: a folder a running game holds, one without the
// mark, of another user, the player's own files, a link at a run's name, and
// a run's folder holding more than a drawing process leaves, which is looked
// at whole before anything of it is removed. What is left is named in one
// error line.
TEST_F(CCHtmlPainterFolderTest, OnlyWhatADrawingProcessLeftIsRemoved) {
    // A run's folder the test holds locked, as a running game holds its own.
    int held = -1;
    const struct {
        const char* name;
        std::function<std::string(const std::string& parent)> plant; // the name planted, "" to skip
        const char* why;                                             // null: removed
    } cases[] = {
        {"left by a drawing process",
         [&](const std::string& parent) {
             const std::string left = leftBehind(parent);
             leaveFiles(left, outside);
             return fs::path(left).filename().string();
         },
         nullptr},
        {"held by a running game",
         [&](const std::string& parent) {
             const std::string left = leftBehind(parent);
             held = open((left + "/" + CCHtmlPainterFolder::kMark).c_str(), O_RDONLY | O_CLOEXEC);
             EXPECT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
             return fs::path(left).filename().string();
         },
         ""},
        {"without its mark",
         [&](const std::string& parent) {
             const std::string left = leftBehind(parent);
             fs::remove(left + "/" + CCHtmlPainterFolder::kMark);
             testfiles::writeFile(left + "/kept.txt", "keep");
             return fs::path(left).filename().string();
         },
         "is of no drawing process's making"},
        {"of another user",
         [&](const std::string& parent) -> std::string {
             const std::string left = leftBehind(parent);
             if (geteuid() == 0 && chown(left.c_str(), 65534, 65534) == 0)
                 return fs::path(left).filename().string();
             std::fprintf(stderr,
                          "note: only root can give a folder to another user; that case is not run\n");
             return "";
         },
         "is of no drawing process's making"},
        {"the player's folder",
         [](const std::string& parent) {
             testfiles::writeFile(parent + "/sub/b.txt", "keep");
             testfiles::writeFile(parent + "/sub/.hidden", "keep");
             return std::string("sub");
         },
         "is of no drawing process's making"},
        {"the player's file",
         [](const std::string& parent) {
             testfiles::writeFile(parent + "/run-1-0", "keep");
             return std::string("run-1-0");
         },
         "is of no drawing process's making"},
        {"a link at a run's name",
         [&](const std::string& parent) {
             const std::string elsewhere = folders.root + "/elsewhere/notice-painter";
             fs::create_directories(elsewhere);
             fs::permissions(elsewhere, fs::perms::owner_all);
             const std::string left = leftBehind(elsewhere);
             leaveFiles(left, outside);
             fs::create_symlink(left, parent + "/run-1-0");
             return std::string("run-1-0");
         },
         "is of no drawing process's making"},
        {"deeper than a drawing process goes",
         [&](const std::string& parent) {
             const std::string left = leftBehind(parent);
             std::string folder = left;
             for (int i = 0; i <= CCHtmlPainterFolder::kDeepest; ++i)
                 folder += "/d";
             testfiles::writeFile(folder + "/f", "x");
             testfiles::writeFile(left + "/first.txt", "x");
             return fs::path(left).filename().string();
         },
         "holds more than a drawing process leaves"},
        {"holding more than a drawing process leaves",
         [&](const std::string& parent) {
             const std::string left = leftBehind(parent);
             for (size_t i = 0; i <= CCHtmlPainterFolder::kMostRemoved; ++i)
                 std::ofstream(left + "/" + std::to_string(i));
             return fs::path(left).filename().string();
         },
         "holds more than a drawing process leaves"},
    };
    const std::string outsideBefore = foldertree::of(outside);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string parent = folders.root + "/" + c.name + "/notice-painter";
        fs::create_directories(parent);
        fs::permissions(parent, fs::perms::owner_all);
        const std::string name = c.plant(parent);
        if (name.empty())
            continue;
        const std::string before = foldertree::of(parent);
        CCHtmlPainter::settings().folder = parent;
        const Page page = drawPage();
        EXPECT_EQ(page.state, CCHtmlPainter::State::Done) << page.failure;
        if (!c.why) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(parent + "/" + name))) << foldertree::of(parent);
            EXPECT_EQ(page.lines, 0u) << page.log;
        } else {
            EXPECT_EQ(foldertree::of(parent, page.own), before);
            if (*c.why) {
                EXPECT_EQ(page.lines, 1u) << page.log;
                EXPECT_EQ(page.log.rfind("error ", 0), 0u) << page.log;
                EXPECT_NE(page.log.find("1 name is left as it is in the drawing process's folder " + parent +
                                        ", never removed: \"" + name + "\" " + c.why),
                          std::string::npos)
                    << page.log;
            } else {
                EXPECT_EQ(page.lines, 0u) << page.log;
            }
        }
        EXPECT_EQ(foldertree::of(outside), outsideBefore);
    }
    if (held >= 0)
        close(held);
}

// Where no folder of its own can be had, one error line says so once in the
// run, naming the folder; every page fails at once, told already, and the
// process is not started.
TEST_F(CCHtmlPainterFolderTest, NoFolderOfItsOwnIsToldOnceARun) {
    testfiles::writeFile(folders.root + "/plain.txt", "x");
    const std::string at = folders.root + "/plain.txt/notice-painter";
    CCHtmlPainter::settings().folder = at;
    LogCapture log;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        CCHtmlPainter painter;
        painter.start(request);
        EXPECT_EQ(painter.state(), CCHtmlPainter::State::Failed);
        EXPECT_TRUE(painter.failureTold());
        EXPECT_NE(painter.failure().find("no folder of its own in " + at), std::string::npos)
            << painter.failure();
        EXPECT_EQ(painter.pid(), -1);
    }
    EXPECT_EQ(log.records().size(), 1u) << log.text();
    EXPECT_EQ(log.count(CCLogLevel::Error, "the drawing process's folder " + at + " cannot be"), 1u)
        << log.text();
    EXPECT_EQ(log.count(CCLogLevel::Error, "; the notices are shown as text until the game starts again"), 1u)
        << log.text();
}

// The game's folders as one case lays them out, each the player's own.
struct GameFolderLayout {
    std::string root, player, documents, caches, painter;
    explicit GameFolderLayout(const std::string& at)
        : root(at), player(at + "/player"), documents(at + "/documents"), caches(at + "/caches"),
          painter(at + "/caches/notice-painter") {
        testfiles::writeFile(player + "/a.txt", "keep");
        testfiles::writeFile(player + "/sub/b.txt", "keep");
        testfiles::writeFile(player + "/.hidden", "keep");
        fs::permissions(player, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        for (const char* name : {"UserDefault.xml", "UserDefault.xml.bak", "game-server.db",
                                 "game-server.db-wal", "game-server.db-shm", "game-server.db-lock"})
            testfiles::writeFile(documents + "/" + name, name);
        for (int i = 0; i < 30; ++i)
            testfiles::writeFile(caches + "/Resource/file" + std::to_string(i), "a download");
        for (int i = 0; i < 10; ++i)
            testfiles::writeFile(caches + "/ResourceDamaged/set-aside" + std::to_string(i), "set aside");
        fs::create_directories(caches + "/ResourceIncoming");
        fs::create_directories(painter);
        fs::permissions(painter, fs::perms::owner_all);
        // The game's folders are these for the case.
        CCFileRoots::setDocumentsDir(documents);
        CCFileRoots::setCachesDir(caches);
    }
    // Moves the documents' files into `folder`, which the documents folder
    // is then bound from.
    void documentsIn(const std::string& folder) const {
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(documents))
            fs::rename(entry.path(), folder + "/" + entry.path().filename().string());
    }
};

// A mount at the folder the process's own is made in (a player's folder, a
// tmpfs, the caches themselves, the documents folder) is left as it is, one
// error line, and the pages fail at once; one below it, or in what a run
// left (a folder, a file, a tmpfs), and a run's folder the documents folder
// is bound from, however deep, keep what they hold whole, one error line,
// and the page is drawn. Every file and mode the player has anywhere in the
// game's folders is the same before and after, seen through the mounts and
// once they are gone.
TEST_F(CCHtmlPainterFolderTest, MountsAndTheGamesOwnFoldersThereAreNeverEmptied) {
    if (const std::string why = bindmount::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    using bindmount::bindAt;
    using bindmount::tmpfsAt;
    const struct {
        const char* name;
        // The mounts, with what the case plants before them.
        std::function<std::vector<bindmount::Mount>(const GameFolderLayout&)> mounts;
        const char* plantedInside; // a file written once the mounts stand, "" for none
        bool drawn;
        const char* line;
    } cases[] = {
        {"a player's folder mounted at it",
         [](const GameFolderLayout& at) { return std::vector{bindAt(at.player, at.painter)}; }, "", false,
         "is a mount point, whose files are never removed nor changed"},
        {"a tmpfs mounted at it", [](const GameFolderLayout& at) { return std::vector{tmpfsAt(at.painter)}; },
         "caches/notice-painter/kept.txt", false, "is a mount point"},
        {"the caches mounted at their own folder",
         [](const GameFolderLayout& at) { return std::vector{bindAt(at.caches, at.painter)}; }, "", false,
         "is a mount point"},
        {"the documents folder mounted at it",
         [](const GameFolderLayout& at) { return std::vector{bindAt(at.documents, at.painter)}; }, "", false,
         "is a mount point"},
        {"a player's folder mounted in it",
         [](const GameFolderLayout& at) {
             fs::create_directories(at.painter + "/mounted");
             return std::vector{bindAt(at.player, at.painter + "/mounted")};
         },
         "", true, "\"mounted\" is of no drawing process's making"},
        {"a player's folder mounted in what a run left",
         [](const GameFolderLayout& at) {
             const std::string left = leftBehind(at.painter);
             testfiles::writeFile(left + "/first.txt", "left");
             fs::create_directories(left + "/deeper/mounted");
             return std::vector{bindAt(at.player, left + "/deeper/mounted")};
         },
         "", true, "holds something mounted there"},
        {"a file mounted in what a run left",
         [](const GameFolderLayout& at) {
             const std::string left = leftBehind(at.painter);
             testfiles::writeFile(left + "/a.txt", "");
             return std::vector{bindAt(at.player + "/a.txt", left + "/a.txt")};
         },
         "", true, "holds something mounted there"},
        {"a tmpfs mounted in what a run left",
         [](const GameFolderLayout& at) {
             const std::string left = leftBehind(at.painter);
             fs::create_directories(left + "/tmp");
             fs::create_symlink(left + "/tmp", at.root + "/left-tmp");
             return std::vector{tmpfsAt(left + "/tmp")};
         },
         "left-tmp/kept.txt", true, "holds something mounted there"},
        {"the documents folder bound from what a run left",
         [](const GameFolderLayout& at) {
             const std::string left = leftBehind(at.painter);
             at.documentsIn(left + "/sub");
             return std::vector{bindAt(left + "/sub", at.documents)};
         },
         "", true, "holds the documents folder or a folder of the caches"},
        {"the documents folder bound from two levels down in what a run left",
         [](const GameFolderLayout& at) {
             const std::string left = leftBehind(at.painter);
             at.documentsIn(left + "/a/b");
             return std::vector{bindAt(left + "/a/b", at.documents)};
         },
         "", true, "holds the documents folder or a folder of the caches"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GameFolderLayout at(folders.root + "/case" + std::to_string(index++));
        CCHtmlPainter::settings().folder = "";
        const std::vector<bindmount::Mount> mounts = c.mounts(at);
        const std::string outsideBefore = foldertree::of(at.root);
        std::string why;
        const std::optional<std::string> said = bindmount::inChild(
            mounts,
            [&] {
                if (*c.plantedInside)
                    testfiles::writeFile(at.root + "/" + c.plantedInside, "keep");
                const std::string before = foldertree::of(at.root);
                const Page page = drawPage();
                const std::string after = foldertree::of(at.root, page.own);
                std::ostringstream report;
                report << (page.state == CCHtmlPainter::State::Done ? "drawn"
                           : page.state == CCHtmlPainter::State::Failed
                               ? (page.told ? "failed, told" : "failed")
                               : "still drawing")
                       << "\n"
                       << page.own << "\n"
                       << page.lines << "\n"
                       << (before == after ? "" : "before:\n" + before + "after:\n" + after) << "\x1e"
                       << page.log;
                return report.str();
            },
            &why);
        ASSERT_TRUE(said) << why;
        std::istringstream report(said->substr(0, said->find('\x1e')));
        std::string state, own, lines;
        std::getline(report, state);
        std::getline(report, own);
        std::getline(report, lines);
        const std::string changes(std::istreambuf_iterator<char>(report), {});
        const std::string log = said->substr(said->find('\x1e') + 1);
        EXPECT_EQ(changes, "") << "the player's files changed";
        EXPECT_EQ(state, c.drawn ? "drawn" : "failed, told") << log;
        EXPECT_EQ(own.empty(), !c.drawn) << own;
        EXPECT_EQ(lines, "1") << log;
        EXPECT_EQ(log.rfind("error ", 0), 0u) << log;
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(foldertree::of(at.root, own), outsideBefore) << "once the mounts are gone";
    }
}

} // namespace
