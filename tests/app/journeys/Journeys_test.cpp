// The game played as a player meets it, by the journey scripts under
// tools/journeys/: the built game, headless and --fast, on a fresh world of the
// local game server, seeded so its boards, drops and draws are the same every
// run. A journey fails on a wait that gives up, an error logged, a screenshot
// that shows nothing, or an act the server never saw. The screenshots stay under
// the build's test output (journeys/) to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shell/ScriptedRun.h"
#include "tests/game-server/GameServerTestSupport.h"
#include "tests/support/GameProcess.h"
#include "tools/game-server/GameHttpServer.h"

namespace fs = std::filesystem;

namespace {

class JourneyTest : public ::testing::Test {
protected:
    void startServer(uint64_t worldSeed) {
        db = std::make_unique<GameDatabase>(folder.path + "/game-server.db");
        world = std::make_unique<GameWorld>(gametest::shippedContent(), *db, worldSeed);
        service = std::make_unique<GameService>(*world);
        service->setActObserver([this](const std::string& act, const JSONNode&) {
            std::lock_guard<std::mutex> lock(journalLock);
            journal.push_back(act);
        });
        http = std::make_unique<GameHttpServer>(*service, gametest::shippedContent());
        ASSERT_TRUE(http->start());
    }
    void TearDown() override {
        if (http)
            http->stop();
        http.reset();
        service.reset();
        world.reset();
        db.reset();
    }
    std::string runDir(const std::string& name) {
        const std::string dir = folder.path + "/" + name;
        fs::create_directories(dir);
        return dir;
    }
    // The script in `dir`, headless and --fast, against `host`.
    gameprocess::GameRun play(const std::string& dir, const std::string& scriptFile, const std::string& host,
                              std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--headless", "--fast", "--script", scriptFile};
        args.insert(args.end(), extra.begin(), extra.end());
        return gameprocess::runGame(QM_GAME_EXECUTABLE, args, dir, host);
    }
    std::vector<std::string> acts() {
        std::lock_guard<std::mutex> lock(journalLock);
        return journal;
    }

    // Nothing listens there: every request fails at once.
    const std::string deadHost = "127.0.0.1:9";
    gametest::TempFolder folder;
    std::unique_ptr<GameDatabase> db;
    std::unique_ptr<GameWorld> world;
    std::unique_ptr<GameService> service;
    std::unique_ptr<GameHttpServer> http;
    std::mutex journalLock;
    std::vector<std::string> journal;
};

// A line that cannot be carried out ends the run with status 3, the line's
// number in the log and the screen it stopped on.
TEST_F(JourneyTest, ALineThatCannotBeCarriedOutFailsTheRunWithItsNumberAndTheScreen) {
    struct Case {
        const char* name;
        const char* script;
        bool serverUp;
        int line;
        const char* why;
    };
    const Case cases[] = {
        {"no-such-screen", "at 1 tap 160 240\nat 2 wait shown NoSuchScreen 5\nat 30 quit\n", true, 2,
         "NoSuchScreen was not shown within 5 s"},
        {"error-logged", "at 1 tap 160 240\nat 2 tap 160 312\nat 8 no-errors\nat 30 quit\n", false, 3,
         "1 error line(s) logged since the last check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.serverUp && !http)
            startServer(16);
        const std::string dir = runDir(c.name);
        gameprocess::writeFile(dir + "/run.txt", c.script);
        const gameprocess::GameRun run = play(dir, "run.txt", c.serverUp ? http->host() : deadHost);
        EXPECT_EQ(run.status, 3) << run.log;
        EXPECT_NE(run.log.find("script: line " + std::to_string(c.line) + ": " + c.why), std::string::npos)
            << run.log;
        const std::string shot = "script-failure-line-" + std::to_string(c.line) + ".png";
        EXPECT_TRUE(gameprocess::isARealPicture(
            fs::path(dir) / shot, fs::path(QM_TEST_OUTPUT_DIR) / "journeys" / (std::string(c.name) + ".png")))
            << run.log;
    }
}

// Each journey from a fresh world: it ends well, logs no error, its
// screenshots show something, and the server saw the acts its steps send.
TEST_F(JourneyTest, EveryJourneyPlaysToItsEnd) {
    struct Journey {
        const char* file;
        uint64_t seed;                        // the game's and the world's
        std::vector<std::string> actsInOrder; // a subsequence of what the server saw
    };
    const Journey journeys[] = {
        {"new-player.txt", 7, {"user/login", "user/setNick", "user/setClass"}},
    };
    for (const Journey& journey : journeys) {
        SCOPED_TRACE(journey.file);
        journal.clear();
        startServer(journey.seed);
        const std::string dir = runDir(fs::path(journey.file).stem());
        const std::string script = std::string(QM_SOURCE_DIR) + "/tools/journeys/" + journey.file;
        const gameprocess::GameRun run =
            play(dir, script, http->host(), {"--seed", std::to_string(journey.seed)});
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_FALSE(run.log.rfind("error ", 0) == 0 || run.log.find("\nerror ") != std::string::npos)
            << "an error was logged:\n"
            << run.log;

        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parseScript(gameprocess::readFile(script), &steps, &error)) << error;
        for (const ScriptStep& step : steps)
            if (step.kind == ScriptStep::Kind::Screenshot) {
                EXPECT_TRUE(gameprocess::isARealPicture(fs::path(dir) / step.text,
                                                        fs::path(QM_TEST_OUTPUT_DIR) / "journeys" /
                                                            fs::path(journey.file).stem() / step.text));
            }
        const std::vector<std::string> seen = acts();
        auto from = seen.begin();
        for (const std::string& act : journey.actsInOrder) {
            from = std::find(from, seen.end(), act);
            ASSERT_NE(from, seen.end()) << act << " was not sent (in this order)";
        }
        TearDown();
    }
}

} // namespace
