// A headless game ended by SIGTERM or SIGINT goes the way of a closed window:
// it ends by itself with status 0, its settings whole on disk, and the local
// server's world as it was. The game runs as its own process, on the wall
// clock as a player's headless run does, against the game server in-process.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "engine/support/CCSettingsFile.h"
#include "tests/support/GameProcess.h"
#include "tests/support/LocalWorld.h"

namespace {

// Through the login, which keeps the player's id in the settings, to player
// creation; the game then waits there.
constexpr const char* kScript = R"(at 1 wait shown UpdateSourceLayer 60
at 1.05 wait idle 60
at 2 tap 160 240
at 2.5 wait idle 60
at 3 tap 160 312
at 3.5 wait shown CreatePlayerInfoScene 60
at 3.55 wait idle 60
)";

class StopSignalTest : public ::testing::TestWithParam<int>, protected LocalWorld {
protected:
    StopSignalTest() : LocalWorld({.hostKey = nullptr}) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startWorld()); }
    void TearDown() override { stopWorld(); }
};

TEST_P(StopSignalTest, EndsAHeadlessRunThroughTheNormalExit) {
    const std::string dir = folder.path + "/run";
    std::filesystem::create_directories(dir);
    gameprocess::writeFile(dir + "/script.txt", kScript);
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

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

} // namespace
