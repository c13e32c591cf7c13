// The game's folders as a start finds them, through the built game run as its
// own process against the local game server in-process: a documents folder
// kept where downloads go, by its name or through a bind mount, is refused
// with one line, one that is no folder is named in the box; whatever is no
// file at a name the settings or a download are written under is set aside
// once, so the save and the download go through; and the three download
// folders are checked alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/TestFiles.h"
#include "tests/support/BindMount.h"
#include "tests/support/FolderTree.h"
#include "tests/support/GameProcess.h"
#include "tests/support/LocalWorld.h"

namespace {

namespace fs = std::filesystem;
using gameprocess::GameRun;
using testfiles::Intruder;

// Through the login to player creation, then out.
const std::string kLoginScript = std::string(gameprocess::kToPlayerCreation) + "at 4 quit\n";

// The start screen's resource update, then out.
const std::vector<std::string> kAFewSeconds = {"--headless", "--fast", "--seconds", "4"};

size_t linesWith(const std::string& log, const std::string& text) {
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

size_t errorLines(const std::string& log) {
    return (log.rfind("error ", 0) == 0 ? 1 : 0) + linesWith(log, "\nerror ");
}

class StartFoldersTest : public ::testing::Test, protected LocalWorld {
protected:
    StartFoldersTest() : LocalWorld({.hostKey = nullptr, .servesResources = true}) {}
    void SetUp() override {
        fs::create_directories(resourceFolder());
        ASSERT_NO_FATAL_FAILURE(startWorld());
    }
    void TearDown() override { stopWorld(); }

    // A folder of its own for each run of the game in a test.
    std::string runDir(const std::string& name) {
        const std::string dir = folder.path + "/" + name;
        fs::create_directories(dir);
        return dir;
    }
    GameRun run(const std::vector<std::string>& args, const std::string& dir,
                const std::vector<std::string>& environment = {}) {
        return gameprocess::runGame(QM_GAME_EXECUTABLE, args, dir, http->host(), environment);
    }
};

// Documents in or at a download folder would have their settings replaced by
// a download, and those in the notice drawing process's folder would share
// it with the process's own folders: whichever way they are named (the option, the
// variable, a link to one), the game stops before anything is read or
// written, with one line naming the folder and exit status 2.
TEST_F(StartFoldersTest, ADocumentsFolderInTheDownloadsIsRefusedWithOneLine) {
    struct Case {
        const char* how;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        const char* folder; // the folder named
    };
    const std::string dir = runDir("refused");
    const std::string caches = dir + "/caches";
    fs::create_directories(caches + "/ResourceIncoming");
    fs::create_directories(caches + "/notice-painter"); // as the first notice left it
    fs::create_symlink(caches + "/ResourceIncoming", dir + "/linked");
    fs::create_symlink(caches + "/notice-painter", dir + "/painters");
    const Case cases[] = {
        {"the option", {"--documents-dir", caches + "/Resource"}, {}, "download folder Resource/"},
        {"the variable",
         {},
         {"QM_DOCUMENTS_DIR=" + caches + "/ResourceDamaged/mine"},
         "download folder ResourceDamaged/"},
        {"a link", {"--documents-dir", dir + "/linked/deeper"}, {}, "download folder ResourceIncoming/"},
        {"the drawing process's folder",
         {"--documents-dir", caches + "/notice-painter"},
         {},
         "folder notice-painter/, where the notice drawing process keeps its files"},
        {"a link to the drawing process's folder, relative",
         {"--documents-dir", "painters/saves"},
         {},
         "folder notice-painter/, where the notice drawing process keeps its files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<std::string> args = kAFewSeconds;
        args.insert(args.end(), c.args.begin(), c.args.end());
        const GameRun refused = run(args, dir, c.environment);
        EXPECT_EQ(refused.status, 2) << refused.log;
        EXPECT_EQ(errorLines(refused.log), 1u) << refused.log;
        EXPECT_EQ(linesWith(refused.log, std::string("the caches' ") + c.folder), 1u) << refused.log;
        EXPECT_EQ(refused.log.find("UserDefault"), std::string::npos) << refused.log;
    }
    EXPECT_FALSE(fs::exists(caches + "/Resource/UserDefault.xml"));
    EXPECT_FALSE(fs::exists(caches + "/ResourceDamaged/mine"));
    EXPECT_TRUE(fs::is_empty(caches + "/ResourceIncoming"));
    EXPECT_TRUE(fs::is_empty(caches + "/notice-painter"));
}

// The same folders under another name, through a bind mount (a player's own
// FUSE or sandbox mount, or root's): a documents folder that is a download
// folder or the drawing process's, or a folder bound from inside one however
// deep, or lies in one, is refused as by its own name, folders being compared
// by what they are and where they lie in their file system rather than by
// their names; the player's files there are all kept as they were.
TEST_F(StartFoldersTest, ADocumentsFolderMountedFromTheCachesIsRefused) {
    if (const std::string why = bindmount::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    const struct {
        const char* folder;    // of the caches, mounted
        const char* documents; // in the mount
        const char* named;
    } cases[] = {{"Resource", "", "download folder Resource/"},
                 {"Resource/sub", "", "download folder Resource/"},
                 {"ResourceIncoming/sub", "", "download folder ResourceIncoming/"},
                 {"notice-painter", "/saves",
                  "folder notice-painter/, where the notice drawing process keeps its files"},
                 {"notice-painter/sub", "",
                  "folder notice-painter/, where the notice drawing process keeps its files"},
                 {"notice-painter/a/b", "",
                  "folder notice-painter/, where the notice drawing process keeps its files"}};
    const std::string dir = runDir("mounted");
    const std::string caches = dir + "/caches";
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = caches + "/" + c.folder;
        const std::string mountPoint = dir + "/mounted-" + std::to_string(index++);
        // The player's settings and world, there already.
        fs::create_directories(folder);
        for (const char* name :
             {"UserDefault.xml", "UserDefault.xml.bak", "game-server.db", "game-server.db-wal"})
            gameprocess::writeFile(folder + "/" + name, name);
        fs::create_directories(mountPoint);
        const std::string before = foldertree::of(caches);
        const std::string game = bindmount::wrapper(dir + "/programs/" + std::to_string(index),
                                                    QM_GAME_EXECUTABLE, folder, mountPoint);
        std::vector<std::string> args = kAFewSeconds;
        args.insert(args.end(), {"--documents-dir", mountPoint + c.documents});
        const GameRun refused = gameprocess::runGame(game, args, dir, http->host());
        EXPECT_EQ(refused.status, 2) << refused.log;
        EXPECT_EQ(errorLines(refused.log), 1u) << refused.log;
        EXPECT_EQ(linesWith(refused.log, std::string("the caches' ") + c.named), 1u) << refused.log;
        EXPECT_EQ(foldertree::of(caches), before);
    }
}

// A documents path that is a file or a FIFO holds no settings: the game runs,
// and the box that says it cannot save names the folder for what it is, never
// a damaged settings file.
TEST_F(StartFoldersTest, ADocumentsPathThatIsNoFolderIsNamedInTheBox) {
    const std::pair<Intruder, const char*> cases[] = {{Intruder::PlainFile, "a file"},
                                                      {Intruder::Fifo, "a FIFO"}};
    for (const auto& [intruder, kind] : cases) {
        SCOPED_TRACE(kind);
        const std::string dir =
            runDir(std::string("documents-") + (intruder == Intruder::Fifo ? "fifo" : "file"));
        ASSERT_TRUE(testfiles::plantIntruder(intruder, dir + "/documents"));
        const GameRun played = run(kAFewSeconds, dir);
        EXPECT_EQ(played.status, 0) << played.log;
        const std::string box =
            std::string("message box [无法保存]: 游戏进度无法保存\\n(the documents folder ") + dir +
            "/documents is " + kind + ", not a folder)";
        EXPECT_EQ(linesWith(played.log, box), 1u) << played.log;
        EXPECT_EQ(played.log.find("damaged"), std::string::npos) << played.log;
        EXPECT_EQ(fs::symlink_status(dir + "/documents").type(), testfiles::intruderType(intruder));
    }
}

// A folder (full or empty) at the names the settings are written under for a
// moment is moved aside once, with one line each: the login's save reaches
// the file and its backup, and no box says the game cannot be saved.
TEST_F(StartFoldersTest, AFolderAtASettingsTemporaryNameBlocksNoSave) {
    const std::string dir = runDir("temporary-names");
    const std::string documents = dir + "/documents/";
    fs::create_directories(documents);
    ASSERT_TRUE(testfiles::plantIntruder(Intruder::FullFolder, documents + "UserDefault.xml.tmp"));
    ASSERT_TRUE(testfiles::plantIntruder(Intruder::EmptyFolder, documents + "UserDefault.xml.bak.tmp"));
    gameprocess::writeFile(dir + "/login.txt", kLoginScript);
    const GameRun played = run({"--headless", "--fast", "--script", "login.txt"}, dir);
    EXPECT_EQ(played.status, 0) << played.log;
    EXPECT_EQ(played.log.find("无法保存"), std::string::npos) << played.log;
    EXPECT_EQ(played.log.find("not saved"), std::string::npos) << played.log;
    EXPECT_EQ(linesWith(played.log, "was a folder at the name a file is written under for a moment"), 2u)
        << played.log;
    for (const char* file : {"UserDefault.xml", "UserDefault.xml.bak"}) {
        EXPECT_NE(gameprocess::readFile(documents + file).find("<uid>"), std::string::npos) << file;
    }
    EXPECT_EQ(testfiles::readFile(documents + "UserDefault.xml.tmp.bad/kept.txt"),
              "a file of someone else's");
    EXPECT_TRUE(fs::is_directory(documents + "UserDefault.xml.bak.tmp.bad"));
}

// A folder at a download's name, in the downloads or on their way, is set
// aside once with one line, and the download takes the name; the next start
// finds every copy current and says nothing.
TEST_F(StartFoldersTest, AFolderAtADownloadsNameBlocksNoDownload) {
    gameprocess::writeFile(resourceFolder() + "/first.txt", "the first file");
    gameprocess::writeFile(resourceFolder() + "/second.txt", "the second file");
    const std::string dir = runDir("download-names");
    const std::string caches = dir + "/caches/";
    ASSERT_TRUE(testfiles::plantIntruder(Intruder::FullFolder, caches + "Resource/first.txt"));
    fs::create_directories(caches + "ResourceIncoming/second.txt");

    const GameRun first = run(kAFewSeconds, dir);
    EXPECT_EQ(first.status, 0) << first.log;
    EXPECT_EQ(linesWith(first.log, "Resource/first.txt, a download's name, was a folder"), 1u) << first.log;
    EXPECT_EQ(linesWith(first.log, "ResourceIncoming/second.txt, a download's name, was a folder"), 1u)
        << first.log;
    EXPECT_EQ(errorLines(first.log), 2u) << first.log;
    EXPECT_EQ(testfiles::readFile(caches + "Resource/first.txt"), "the first file");
    EXPECT_EQ(testfiles::readFile(caches + "Resource/second.txt"), "the second file");
    EXPECT_EQ(testfiles::readFile(caches + "ResourceDamaged/first.txt/kept.txt"), "a file of someone else's");

    const GameRun second = run(kAFewSeconds, dir);
    EXPECT_EQ(second.status, 0) << second.log;
    EXPECT_EQ(errorLines(second.log), 0u) << second.log;
}

// At start the three download folders are checked alike: a file, a FIFO and a
// link at their names are each moved aside as NAME.bad with one line, the
// link's folder outside untouched, and a folder is made in each one's place.
TEST_F(StartFoldersTest, TheThreeDownloadFoldersAreCheckedAlikeAtStart) {
    const std::string dir = runDir("download-folders");
    const std::string caches = dir + "/caches/";
    const std::string outside = dir + "/outside";
    fs::create_directories(caches);
    fs::create_directories(outside);
    const std::pair<const char*, Intruder> planted[] = {{"Resource", Intruder::PlainFile},
                                                        {"ResourceIncoming", Intruder::Fifo},
                                                        {"ResourceDamaged", Intruder::LinkOutside}};
    for (const auto& [name, intruder] : planted)
        ASSERT_TRUE(testfiles::plantIntruder(intruder, caches + name, outside));

    const GameRun played = run(kAFewSeconds, dir);
    EXPECT_EQ(played.status, 0) << played.log;
    for (const auto& [name, intruder] : planted) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::symlink_status(caches + name + ".bad").type(), testfiles::intruderType(intruder));
        EXPECT_EQ(linesWith(played.log, "caches folder " + caches + name + " "), 1u) << played.log;
        EXPECT_EQ(fs::symlink_status(caches + name).type(), fs::file_type::directory)
            << "a folder made there";
    }
    EXPECT_TRUE(fs::is_empty(outside));
}

} // namespace
