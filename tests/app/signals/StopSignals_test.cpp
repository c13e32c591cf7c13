// A headless game ended by SIGTERM, SIGINT or SIGHUP goes the way of a closed
// window: it ends by itself with status 0, its settings whole on disk, and the
// local server's world as it was; from its first code on, in its set-up too.
// The game runs as its own process, on the wall clock as a player's headless
// run does, against the game server in-process.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "engine/support/CCSettingsFile.h"
#include "tests/support/GameProcess.h"
#include "tests/support/LocalWorld.h"

namespace {

class StopSignalTest : public ::testing::TestWithParam<int>, protected LocalWorld {
protected:
    StopSignalTest() : LocalWorld({.hostKey = nullptr}) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startWorld()); }
    void TearDown() override { stopWorld(); }
};

TEST_P(StopSignalTest, EndsAHeadlessRunThroughTheNormalExit) {
    const std::string dir = folder.path + "/run";
    std::filesystem::create_directories(dir);
    gameprocess::writeFile(dir + "/script.txt", gameprocess::kToPlayerCreation);
    const gameprocess::StartedGame game = gameprocess::startGame(
        QM_GAME_EXECUTABLE, {"--headless", "--script", dir + "/script.txt"}, dir, http->host());
    gameprocess::GameRun run;
    // A generous bound on a busy machine: the test is that it ends, not how fast.
    ASSERT_TRUE(gameprocess::signalGameOnceLogged(game, "script: the last line ran", GetParam(),
                                                  std::chrono::seconds(20), &run));
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("a stop signal came"), std::string::npos) << run.log;

    const std::string settings = dir + "/documents/UserDefault.xml";
    CCSettingsFile::Read read = CCSettingsFile::readFile(settings);
    EXPECT_EQ(read.verdict, CCSettingsFile::Verdict::Good) << read.why;
    if (read.document)
        xmlFreeDoc(read.document);
    const std::string bytes = gameprocess::readFile(settings);
    EXPECT_NE(bytes.find("<uid>"), std::string::npos) << "the login's player id is kept:\n" << bytes;

    // The world holds the player the login made, whole.
    EXPECT_EQ(db->integrityCheck(), "ok");
    EXPECT_EQ(count("SELECT COUNT(*) FROM players"), 1);
}

// Whether the process catches `signal` now (its handler is installed).
bool catches(pid_t pid, int signal) {
    std::istringstream status(gameprocess::readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// The signal comes as soon as the game can take it, in the first moments of
// its set-up, long before its first frame: the run still ends by itself
// through the normal exit, and nothing is left half made.
TEST_P(StopSignalTest, ComingDuringTheSetUpEndsTheRunThroughTheNormalExit) {
    const std::string dir = folder.path + "/run";
    std::filesystem::create_directories(dir);
    gameprocess::writeFile(dir + "/script.txt", gameprocess::kToPlayerCreation);
    const gameprocess::StartedGame game = gameprocess::startGame(
        QM_GAME_EXECUTABLE, {"--headless", "--script", dir + "/script.txt"}, dir, http->host());
    ASSERT_NE(game.pid, 0) << game.failure;
    // Generous bounds on a busy machine: the test is that it ends, not how fast.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    pid_t ended = 0;
    while (!catches(game.pid, GetParam()) && (ended = waitpid(game.pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_EQ(ended, 0) << "the game ended before it took the signal";
    kill(game.pid, GetParam());
    const auto endBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((ended = waitpid(game.pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < endBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended != game.pid) {
        kill(game.pid, SIGKILL);
        waitpid(game.pid, &status, 0);
    }
    const std::string log = gameprocess::readFile(dir + "/stderr.txt");
    ASSERT_EQ(ended, game.pid) << "the game did not end within 60 s of the signal:\n" << log;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << ":\n"
                                   << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_NE(log.find("a stop signal came"), std::string::npos) << log;
    EXPECT_EQ(log.find("script: the last line ran"), std::string::npos) << "the run went on:\n" << log;
    // Whatever the settings hold, they are whole.
    const std::string settings = dir + "/documents/UserDefault.xml";
    if (std::filesystem::exists(settings)) {
        CCSettingsFile::Read read = CCSettingsFile::readFile(settings);
        EXPECT_EQ(read.verdict, CCSettingsFile::Verdict::Good) << read.why;
        if (read.document)
            xmlFreeDoc(read.document);
    }
    EXPECT_EQ(db->integrityCheck(), "ok");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

} // namespace
