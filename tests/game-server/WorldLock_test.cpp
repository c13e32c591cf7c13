// One game server per world database, by the file and not by its name: a
// second one started on a database another server is running on exits 1
// naming it, before it resets, opens or serves anything, whatever path it is
// given (a link, a hard link, a relative path, one through ".."); the first
// goes on and frees the database when it stops.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game-server/GameServerTestSupport.h"
#include "tools/game-server/GameDatabase.h"
#include "tools/game-server/WorldLock.h"

extern char** environ;

using namespace gametest;
namespace fs = std::filesystem;

namespace {

// The server program as a process of its own, started in `folder`, its stdout
// and stderr read through one pipe.
struct ServerProcess {
    pid_t pid = -1;
    int output = -1;
    std::string said;

    ServerProcess(const std::string& folder, std::vector<std::string> args) {
        args.insert(args.begin(), {QM_SERVER_PROGRAM, "--game"});
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        output = ends[0];
    }
    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            ::close(output);
    }

    // Reads what the program says until `text` appears or its output ends
    // (60 s at most, a bound no run should meet).
    bool waitFor(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (said.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd entry{output, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            char buffer[512];
            const ssize_t got = ::read(output, buffer, sizeof buffer);
            if (got <= 0)
                break;
            said.append(buffer, static_cast<size_t>(got));
        }
        return said.find(text) != std::string::npos;
    }
    // The exit status once the program has ended, read after its output
    // ends; -1 when it did not exit normally.
    int exitStatus() {
        waitFor("\x01"); // all it says, up to its end
        int status = 0;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid)
            return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

struct FileState {
    ino_t inode = 0;
    off_t size = -1;
};

FileState stateOf(const std::string& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return {};
    return {file.st_ino, file.st_size};
}

TEST(WorldLockTest, ASecondServerOnTheSameFileByAnyPathExitsNamingItAndLeavesTheWorld) {
    TempFolder folder;
    const std::string db = folder.path + "/world.db";
    fs::create_directory(folder.path + "/sub");
    fs::create_symlink(db, folder.path + "/link.db");
    ServerProcess first(folder.path, {"--db", db, "--port", "0"});
    ASSERT_TRUE(first.waitFor("listening")) << first.said;
    // Made once the world exists.
    fs::create_hard_link(db, folder.path + "/hard.db");
    const FileState before = stateOf(db), walBefore = stateOf(db + "-wal");

    // Each is started in the folder, so a relative path names the world too.
    const char* paths[] = {"world.db", "./world.db", "sub/../world.db",      "link.db",
                           "hard.db",  db.c_str(),   "sub/../sub/../link.db"};
    for (const char* path : paths)
        for (const bool reset : {false, true}) {
            std::vector<std::string> args = {"--db", path, "--port", "0"};
            if (reset)
                args.push_back("--reset");
            ServerProcess second(folder.path, args);
            const std::string what = std::string(path) + (reset ? " --reset" : "");
            EXPECT_EQ(second.exitStatus(), 1) << what << ": " << second.said;
            EXPECT_NE(
                second.said.find(std::string("the database ") + path + " is in use by another game server"),
                std::string::npos)
                << what << ": " << second.said;
            EXPECT_EQ(second.said.find("listening"), std::string::npos) << what << ": " << second.said;
            const FileState after = stateOf(db), walAfter = stateOf(db + "-wal");
            EXPECT_EQ(after.inode, before.inode)
                << what << ": the world was made anew under the first server";
            EXPECT_EQ(after.size, before.size) << what << ": the world was changed under the first server";
            EXPECT_EQ(walAfter.size, walBefore.size) << what << ": its journal was changed";
        }

    ::kill(first.pid, SIGTERM);
    EXPECT_EQ(first.exitStatus(), 0) << first.said;
    // Let go: the database is locked again, by any of its names.
    EXPECT_NO_THROW(WorldLock again(folder.path + "/hard.db"));
}

// What is no plain file at the database's name is never waited on nor read.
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
    }
}

// A reset empties the one file locked, and the lock still holds it.
TEST(WorldLockTest, AResetEmptiesTheLockedFileAndKeepsItLocked) {
    TempFolder folder;
    const std::string db = folder.path + "/world.db";
    fs::create_symlink(db, folder.path + "/link.db");
    { GameDatabase world(db); }
    ASSERT_GT(stateOf(db).size, 0);
    const FileState before = stateOf(db);
    WorldLock lock(folder.path + "/link.db");
    lock.resetWorld();
    EXPECT_EQ(stateOf(db).inode, before.inode);
    EXPECT_EQ(stateOf(db).size, 0);
    EXPECT_FALSE(fs::exists(db + "-wal"));
    EXPECT_THROW(WorldLock second(db), GameDbError) << "the lock let go by the reset";
    EXPECT_NO_THROW(GameDatabase again(db)) << "an emptied world is a new one";
}

} // namespace
