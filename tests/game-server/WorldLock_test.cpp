// One game server per world, by its file and by its name: a second one
// started on a database another server is running on exits 1 naming it,
// before it resets, opens, makes or serves anything, whatever path it is given
// (a link, a hard link, a relative path, one through ".."), and also when the
// world was renamed, deleted or replaced under the running server, whose
// journals still go by the old name. The first goes on, keeps every write and
// frees the world when it stops. A reset removes the journals first.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game-server/GameServerTestSupport.h"
#include "tests/support/RawHttp.h"
#include "tests/support/ServerProcess.h"
#include "tools/game-server/GameDatabase.h"
#include "tools/game-server/WorldLock.h"

using namespace gametest;
using rawhttp::loginThrough;
namespace fs = std::filesystem;

namespace {

struct FileState {
    ino_t inode = 0;
    off_t size = -1;
    bool operator==(const FileState& other) const { return inode == other.inode && size == other.size; }
};

FileState stateOf(const std::string& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return {};
    return {file.st_ino, file.st_size};
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

long long playersIn(const std::string& path) {
    GameDatabase db(path);
    GameStatement players(db, "SELECT COUNT(*) FROM players");
    return players.step() ? players.integer(0) : -1;
}

// Logs in devices `first` to `last` (each a new player) through the server.
void addPlayers(int port, int first, int last) {
    for (int device = first; device <= last; ++device)
        ASSERT_EQ(loginThrough(port, "device-" + std::to_string(device)), 0) << "device " << device;
}

// The server program on "w.db" in `folder`, listening, with devices 1 to 3
// logged in as new players; null (the failure recorded) when it did not start.
std::unique_ptr<ServerProcess> serverWithThreePlayers(const std::string& folder) {
    auto server = std::make_unique<ServerProcess>(
        QM_SERVER_PROGRAM, folder, std::vector<std::string>{"--game", "--db", "w.db", "--port", "0"});
    if (!server->waitFor("listening")) {
        ADD_FAILURE() << server->said;
        return nullptr;
    }
    addPlayers(server->port(), 1, 3);
    return server;
}

void renameWorld(const std::string& folder) {
    fs::rename(folder + "/w.db", folder + "/w.moved.db");
}

// The journals left at "w.db" moved beside the world now called `world`,
// where they are looked for.
void moveJournalsTo(const std::string& folder, const std::string& world) {
    for (const char* suffix : {"-wal", "-shm"})
        fs::rename(folder + "/w.db" + suffix, folder + "/" + world + suffix);
}

// A second server on `path`, started in `folder`, is refused naming it, and
// serves nothing.
void expectRefusedAsInUse(const std::string& folder, const std::string& path, bool reset,
                          const std::string& what) {
    std::vector<std::string> args = {"--game", "--db", path, "--port", "0"};
    if (reset)
        args.push_back("--reset");
    ServerProcess second(QM_SERVER_PROGRAM, folder, args);
    EXPECT_EQ(second.exitStatus(), 1) << what << ": " << second.said;
    EXPECT_NE(second.said.find("the database " + path + " is in use by another game server"),
              std::string::npos)
        << what << ": " << second.said;
    EXPECT_EQ(second.said.find("listening"), std::string::npos) << what << ": " << second.said;
}

TEST(WorldLockTest, ASecondServerOnTheSameFileByAnyPathExitsNamingItAndLeavesTheWorld) {
    TempFolder folder;
    const std::string db = folder.path + "/world.db";
    fs::create_directory(folder.path + "/sub");
    fs::create_symlink(db, folder.path + "/link.db");
    ServerProcess first(QM_SERVER_PROGRAM, folder.path, {"--game", "--db", db, "--port", "0"});
    ASSERT_TRUE(first.waitFor("listening")) << first.said;
    // Made once the world exists.
    fs::create_hard_link(db, folder.path + "/hard.db");
    const FileState before = stateOf(db), walBefore = stateOf(db + "-wal");

    // Each is started in the folder, so a relative path names the world too.
    const char* paths[] = {"world.db", "./world.db", "sub/../world.db",      "link.db",
                           "hard.db",  db.c_str(),   "sub/../sub/../link.db"};
    for (const char* path : paths)
        for (const bool reset : {false, true}) {
            const std::string what = std::string(path) + (reset ? " --reset" : "");
            expectRefusedAsInUse(folder.path, path, reset, what);
            EXPECT_EQ(stateOf(db).inode, before.inode)
                << what << ": the world was made anew under the first server";
            EXPECT_EQ(stateOf(db).size, before.size)
                << what << ": the world was changed under the first server";
            EXPECT_EQ(stateOf(db + "-wal").size, walBefore.size) << what << ": its journal was changed";
        }
    // A refused server leaves no lock of its own behind: only the world's.
    EXPECT_FALSE(fs::exists(folder.path + "/hard.db-lock"));

    EXPECT_TRUE(first.stopWith(SIGTERM)) << first.said;
    EXPECT_FALSE(fs::exists(db + "-lock")) << "the lock file outlived its server";
    // Let go: the database is locked again, by any of its names.
    EXPECT_NO_THROW(WorldLock again(folder.path + "/hard.db"));
}

// The world's file renamed, deleted or replaced while its server runs: the
// server's journals stay at the old name, where SQLite would take them for the
// journals of any database opened by that name. A second server there, or on
// the moved file, is refused before it makes or opens anything, and the first
// server keeps every write it acknowledged, before and after; stopped, it
// leaves no journal at the old name.
TEST(WorldLockTest, AWorldMovedUnderItsServerIsServedByNoOtherAndKeepsEveryWrite) {
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> change; // what happens to w.db
        const char* secondPath;                                // from the folder
        bool nothingAtTheName;                                 // w.db is gone for good
        int stop;                                              // how the first server ends
        const char* worldAfter;                                // where its world is then, "": nowhere
    };
    const Case cases[] = {
        {"renamed, the name asked for", renameWorld, "w.db", true, SIGTERM, "w.moved.db"},
        {"renamed, the new name asked for", renameWorld, "w.moved.db", true, SIGTERM, "w.moved.db"},
        {"renamed, through a link to the old name",
         [](const std::string& f) {
             renameWorld(f);
             fs::create_symlink("w.db", f + "/link.db");
         },
         "link.db", true, SIGTERM, "w.moved.db"},
        {"renamed, through a linked folder",
         [](const std::string& f) {
             renameWorld(f);
             fs::create_directory_symlink(".", f + "/alias");
         },
         "alias/w.db", true, SIGTERM, "w.moved.db"},
        {"renamed, another world put at the name",
         [](const std::string& f) {
             renameWorld(f);
             std::ofstream(f + "/w.db") << "";
         },
         "w.db", false, SIGTERM, "w.moved.db"},
        {"deleted", [](const std::string& f) { fs::remove(f + "/w.db"); }, "./w.db", true, SIGTERM, ""},
        {"deleted, a hard link left",
         [](const std::string& f) {
             fs::create_hard_link(f + "/w.db", f + "/hard.db");
             fs::remove(f + "/w.db");
         },
         "hard.db", true, SIGTERM, "hard.db"},
        // Killed, its journals are found once they follow the world's new name.
        {"renamed, the server killed", renameWorld, "w.db", true, SIGKILL, "w.moved.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string& f = folder.path;
        const std::unique_ptr<ServerProcess> first = serverWithThreePlayers(f);
        ASSERT_TRUE(first);
        const FileState wal = stateOf(f + "/w.db-wal"), index = stateOf(f + "/w.db-shm");
        ASSERT_GT(wal.size, 0) << "the writes are in the journal";

        c.change(f);
        for (const bool reset : {false, true})
            expectRefusedAsInUse(f, c.secondPath, reset, c.secondPath);
        if (c.nothingAtTheName) {
            EXPECT_FALSE(fs::exists(f + "/w.db")) << "a second world was made at the old name";
        }
        EXPECT_EQ(stateOf(f + "/w.db-wal"), wal) << "the first server's journal was changed";
        EXPECT_EQ(stateOf(f + "/w.db-shm"), index) << "the first server's journal index was changed";

        addPlayers(first->port(), 4, 6);
        ASSERT_TRUE(first->stopWith(c.stop)) << first->said;
        if (c.stop == SIGTERM) {
            // Everything went into the file: nothing of it is left at the old name.
            for (const char* journal : {"/w.db-wal", "/w.db-shm"})
                EXPECT_FALSE(fs::exists(f + journal)) << journal << " was left at the old name";
        }
        if (c.stop == SIGKILL)
            moveJournalsTo(f, c.worldAfter);
        if (*c.worldAfter) {
            EXPECT_EQ(playersIn(f + "/" + c.worldAfter), 6);
        }
    }
}

// A world moved or deleted while its server ran, and the server then killed:
// its last acts are in the journal left at the old name. A server started on
// that name is refused naming the journal, makes nothing and leaves it as it
// was (a new world made there took it in and lost it), so moved beside the
// world the journals still bring every act back; a reset does start afresh.
TEST(WorldLockTest, AJournalLeftAtANameWithoutItsWorldIsNamedAndKept) {
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> change; // what happens to w.db
        const char* worldAfter;                                // where its world is then, "": nowhere
    };
    const Case cases[] = {
        {"renamed", renameWorld, "w.moved.db"},
        {"deleted", [](const std::string& f) { fs::remove(f + "/w.db"); }, ""},
        {"renamed, an empty file put at the name",
         [](const std::string& f) {
             renameWorld(f);
             std::ofstream(f + "/w.db") << "";
         },
         "w.moved.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string& f = folder.path;
        {
            const std::unique_ptr<ServerProcess> first = serverWithThreePlayers(f);
            ASSERT_TRUE(first);
            c.change(f);
            addPlayers(first->port(), 4, 6);
            ASSERT_TRUE(first->stopWith(SIGKILL)) << first->said;
        }
        const FileState world = stateOf(f + "/w.db"), journal = stateOf(f + "/w.db-wal");
        ASSERT_GT(journal.size, 0) << "the acts are in the journal";

        ServerProcess second(QM_SERVER_PROGRAM, f, {"--game", "--db", "w.db", "--port", "0"});
        EXPECT_EQ(second.exitStatus(), 1) << second.said;
        EXPECT_NE(second.said.find(f + "/w.db-wal holds the last acts of a world"), std::string::npos)
            << second.said;
        EXPECT_EQ(stateOf(f + "/w.db"), world) << "a world was made at the name";
        EXPECT_EQ(stateOf(f + "/w.db-wal"), journal) << "the journal was changed";
        EXPECT_FALSE(fs::exists(f + "/w.db-lock"));

        if (*c.worldAfter) {
            moveJournalsTo(f, c.worldAfter);
            EXPECT_EQ(playersIn(f + "/" + c.worldAfter), 6);
        } else {
            ServerProcess afresh(QM_SERVER_PROGRAM, f, {"--game", "--db", "w.db", "--port", "0", "--reset"});
            EXPECT_TRUE(afresh.waitFor("listening")) << afresh.said;
            EXPECT_TRUE(afresh.stopWith(SIGTERM)) << afresh.said;
            EXPECT_EQ(playersIn(f + "/w.db"), 0) << "the reset's world is a new one";
        }
    }
}

// What is no plain file at the database's name is never waited on nor read,
// and nothing is made beside it.
TEST(WorldLockTest, NoPlainFileAtTheNameIsRefusedNamingIt) {
    TempFolder folder;
    const std::string fifo = folder.path + "/fifo.db";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder.path + "/folder.db");
    for (const std::string& path : {fifo, folder.path + "/folder.db", std::string("/dev/zero")}) {
        try {
            WorldLock lock(path);
            ADD_FAILURE() << path << " was locked";
        } catch (const GameDbError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
        EXPECT_FALSE(fs::exists(path + "-lock")) << path;
    }
}

// A reset takes the journals out first, those beside the file a link leads
// to included (where SQLite looks for them), then empties the one file
// locked, and the lock still holds it.
TEST(WorldLockTest, AResetRemovesTheJournalsThenEmptiesTheLockedFileAndKeepsItLocked) {
    TempFolder folder;
    const std::string db = folder.path + "/world.db";
    fs::create_symlink(db, folder.path + "/link.db");
    { GameDatabase world(db); }
    ASSERT_GT(stateOf(db).size, 0);
    // Left by a server that was killed: these would be replayed into the new world.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        std::ofstream(db + suffix) << "an old world's journal";
    const FileState before = stateOf(db);
    WorldLock lock(folder.path + "/link.db");
    lock.resetWorld();
    EXPECT_EQ(stateOf(db).inode, before.inode);
    EXPECT_EQ(stateOf(db).size, 0);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(db + suffix)) << suffix;
    EXPECT_THROW(WorldLock second(db), GameDbError) << "the lock let go by the reset";
    EXPECT_EQ(playersIn(db), 0) << "an emptied world is a new one";
}

// A journal the reset cannot remove (here a folder stands at its name) stops
// the server naming it, before the world is emptied: a world is left as it
// was, and where there was none (at the name, or at the end of a link to
// it), none is left.
TEST(WorldLockTest, AResetThatCannotRemoveAJournalExitsNamingItAndLeavesTheWorld) {
    const struct {
        const char* what;
        bool world;
        bool linked; // w.db is a link to world.db
    } cases[] = {{"a world", true, false}, {"no world", false, false}, {"a link to no world", false, true}};
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string db = folder.path + "/w.db";
        const std::string file = c.linked ? folder.path + "/world.db" : db;
        if (c.linked)
            fs::create_symlink("world.db", db);
        if (c.world) {
            GameDatabase world(db);
            world.exec("INSERT INTO players (uuid, uid, rng_state, created) VALUES ('a', '1', 1, 0)");
        }
        const std::string journal = file + "-wal";
        fs::create_directories(journal + "/kept");
        const std::string before = c.world ? bytesOf(file) : std::string();

        ServerProcess server(QM_SERVER_PROGRAM, folder.path,
                             {"--game", "--db", db, "--port", "0", "--reset"});
        EXPECT_EQ(server.exitStatus(), 1) << c.what << ": " << server.said;
        EXPECT_NE(server.said.find("cannot reset the database " + db + ": its journal " + journal),
                  std::string::npos)
            << c.what << ": " << server.said;
        EXPECT_EQ(server.said.find("listening"), std::string::npos) << c.what << ": " << server.said;
        if (c.world)
            EXPECT_EQ(bytesOf(file), before) << c.what;
        else
            EXPECT_FALSE(fs::exists(file)) << c.what << ": a new world was left where there was none";
        EXPECT_EQ(fs::is_symlink(db), c.linked) << c.what;
        EXPECT_FALSE(fs::exists(file + "-lock")) << c.what;
    }
}

// A world nobody may write is refused whoever runs the server, root included
// (as the tests run here), with nothing made beside it.
TEST(WorldLockTest, AReadOnlyWorldIsRefusedNamingItWithNothingMadeBesideIt) {
    struct Case {
        const char* what;
        bool worldExists;
        mode_t fileMode, folderMode;
        const char* found;
    };
    const Case cases[] = {
        {"a read-only file", true, 0444, 0755, "cannot be written (the file is read-only)"},
        {"a read-only folder", true, 0644, 0555, "cannot be written (its folder is read-only)"},
        {"a new world in a read-only folder", false, 0644, 0555,
         "cannot be written (its folder is read-only)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string world = folder.path + "/world";
        fs::create_directory(world);
        const std::string db = world + "/w.db";
        if (c.worldExists) {
            GameDatabase made(db);
        }
        const std::string before = bytesOf(db);
        ::chmod(db.c_str(), c.fileMode);
        ::chmod(world.c_str(), c.folderMode);
        ServerProcess server(QM_SERVER_PROGRAM, folder.path, {"--game", "--db", db, "--port", "0"});
        const int status = server.exitStatus();
        ::chmod(world.c_str(), 0755);
        EXPECT_EQ(status, 1) << server.said;
        EXPECT_NE(server.said.find("the database " + db + " " + c.found), std::string::npos) << server.said;
        EXPECT_EQ(bytesOf(db), before);
        std::vector<std::string> beside;
        for (const fs::directory_entry& entry : fs::directory_iterator(world))
            beside.push_back(entry.path().filename().string());
        EXPECT_EQ(beside, c.worldExists ? std::vector<std::string>{"w.db"} : std::vector<std::string>{});
    }
}

} // namespace
