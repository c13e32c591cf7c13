// One game server per world database: a second one started on a database
// another server is running on exits 1 naming the file, before it resets,
// opens or serves anything; the first goes on and frees the database when it
// stops.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game-server/GameServerTestSupport.h"
#include "tools/game-server/GameServerMain.h"
#include "tools/game-server/WorldLock.h"

using namespace gametest;

namespace {

// The server program in a child process, its stdout and stderr read through
// one pipe.
struct ServerProcess {
    pid_t pid = -1;
    int output = -1;
    std::string said;

    explicit ServerProcess(std::vector<std::string> args) {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(ends[1], 1);
            ::dup2(ends[1], 2);
            ::close(ends[0]);
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::_exit(runGameMode(static_cast<int>(args.size()), argv.data()));
        }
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
    // (30 s at most).
    bool waitFor(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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
    // The exit status once the program has ended (asked to with SIGTERM when
    // it is still running after 30 s); -1 when it did not exit normally.
    int exitStatus() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, &status, 0);
                break;
            }
            waitFor("\x01"); // what it says meanwhile, for the failure message
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST(WorldLockTest, ASecondServerOnOneDatabaseExitsNamingItAndLeavesTheWorld) {
    TempFolder folder;
    const std::string db = folder.path + "/world.db";
    ServerProcess first({"fixture-server", "--game", "--db", db, "--port", "0"});
    ASSERT_TRUE(first.waitFor("listening")) << first.said;

    for (const char* reset : {"", "--reset"}) {
        std::vector<std::string> args = {"fixture-server", "--game", "--db", db, "--port", "0"};
        if (*reset)
            args.push_back(reset);
        ServerProcess second(args);
        EXPECT_EQ(second.exitStatus(), 1) << reset << ": " << second.said;
        EXPECT_NE(second.said.find(db + " is in use by another game server"), std::string::npos)
            << reset << ": " << second.said;
        EXPECT_EQ(second.said.find("listening"), std::string::npos) << reset << ": " << second.said;
        EXPECT_TRUE(std::filesystem::exists(db)) << reset << ": the world was reset under the first server";
    }

    ::kill(first.pid, SIGTERM);
    EXPECT_EQ(first.exitStatus(), 0) << first.said;
    // Let go: the database opens again, with nothing left beside it.
    EXPECT_FALSE(std::filesystem::exists(db + ".lock"));
    EXPECT_NO_THROW(WorldLock again(db));
}

} // namespace
