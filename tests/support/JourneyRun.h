#pragma once
// A journey played as the tests play it: the local game server's world as
// `fixture-server --game` makes it from its options (the world's seed, a world
// past the tutorial, the world's clock moved), in process on a fresh database
// and recording the acts it answers; the built game on the journey's script,
// headless and --fast, played to its end; and what a launch that went well
// shows. The journeys' test and the README's watch commands launch through it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shell/ScriptedRun.h"
#include "tests/game-server/GameServerTestSupport.h"
#include "tests/support/GameProcess.h"
#include "tools/game-server/GameHttpServer.h"

namespace journey {

// The local game server's options that make a journey's world.
struct WorldOptions {
    uint64_t seed = 16;        // --seed
    int pastTutorial = 0;      // --past-tutorial ELEMENT; 0: new players start the tutorial
    long long clockOffset = 0; // --clock-offset SECONDS: the world's clock that far from the system's
};

class JourneyWorld {
public:
    JourneyWorld() = default;
    JourneyWorld(const JourneyWorld&) = delete;
    JourneyWorld& operator=(const JourneyWorld&) = delete;
    ~JourneyWorld() { stop(); }

    // A fresh world in databasePath (a file left there goes), served on a
    // free port of 127.0.0.1.
    void start(const std::string& databasePath, const WorldOptions& options) {
        stop();
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(databasePath + suffix, ignored);
        m_db = std::make_unique<GameDatabase>(databasePath);
        GameWorld::Clock clock;
        if (const long long offset = options.clockOffset)
            clock = [offset] { return static_cast<long long>(std::time(nullptr)) + offset; };
        m_world = std::make_unique<GameWorld>(gametest::shippedContent(), *m_db, options.seed, clock);
        if (options.pastTutorial)
            m_world->startNewPlayersPastTutorial(options.pastTutorial);
        m_service = std::make_unique<GameService>(*m_world);
        m_service->setActObserver([this](const std::string& act, const JSONNode&) {
            std::lock_guard<std::mutex> lock(m_actsLock);
            m_acts.push_back(act);
        });
        m_http = std::make_unique<GameHttpServer>(*m_service, gametest::shippedContent());
        ASSERT_TRUE(m_http->start());
    }
    void stop() {
        if (m_http)
            m_http->stop();
        m_http.reset();
        m_service.reset();
        m_world.reset();
        m_db.reset();
    }
    bool running() const { return m_http != nullptr; }
    std::string host() const { return m_http->host(); }
    GameDatabase& database() { return *m_db; }

    // The acts answered since the start or the last clearActs, in order.
    std::vector<std::string> acts() {
        std::lock_guard<std::mutex> lock(m_actsLock);
        return m_acts;
    }
    void clearActs() {
        std::lock_guard<std::mutex> lock(m_actsLock);
        m_acts.clear();
    }

private:
    std::unique_ptr<GameDatabase> m_db;
    std::unique_ptr<GameWorld> m_world;
    std::unique_ptr<GameService> m_service;
    std::unique_ptr<GameHttpServer> m_http;
    std::mutex m_actsLock;
    std::vector<std::string> m_acts;
};

// The script's steps; none (a failure) when it does not parse.
inline std::vector<ScriptStep> scriptSteps(const std::string& scriptPath) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(parseScript(gameprocess::readFile(scriptPath), &steps, &error))
        << scriptPath << ": " << error;
    return steps;
}

inline bool quits(const std::vector<ScriptStep>& steps) {
    for (const ScriptStep& step : steps)
        if (step.kind == ScriptStep::Kind::Quit)
            return true;
    return false;
}

// The game in dir with gameArgs (the script, its seed, ...), headless and
// --fast, against host, played to its end: a script that quits ends the game
// itself; one that does not leaves it running, and it is killed (SIGKILL, as
// a phone ends an app) once its last line ran.
inline gameprocess::GameRun play(const std::string& executable, std::vector<std::string> gameArgs,
                                 const std::string& scriptPath, const std::string& dir,
                                 const std::string& host) {
    gameArgs.insert(gameArgs.begin(), {"--headless", "--fast"});
    const gameprocess::StartedGame game = gameprocess::startGame(executable, gameArgs, dir, host);
    if (quits(scriptSteps(scriptPath)))
        return gameprocess::finishGame(game);
    gameprocess::GameRun run;
    const ::testing::AssertionResult killed =
        gameprocess::killGameOnceLogged(game, "script: the last line ran", std::chrono::seconds(600));
    EXPECT_TRUE(killed);
    run.status = killed ? 0 : -1;
    run.log = gameprocess::readFile(dir + "/stderr.txt");
    return run;
}

// A launch that went well: it ended with status 0 (or ran its last line),
// logged nothing at error level, drew every page it opened (none fell back to
// its text at the drawing's deadline or memory bound), and every screenshot of
// its script shows something. The screenshots are kept in kept/ to be looked at, and so is the
// picture of a line that failed, for the one who reads the failure.
inline void expectPlayedWell(const gameprocess::GameRun& run, const std::string& scriptPath,
                             const std::string& dir, const std::filesystem::path& kept) {
    namespace fs = std::filesystem;
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_FALSE(run.log.rfind("error ", 0) == 0 || run.log.find("\nerror ") != std::string::npos)
        << "an error was logged:\n"
        << run.log;
    EXPECT_EQ(run.log.find("the drawing process took more than"), std::string::npos)
        << "a page was not drawn:\n"
        << run.log;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("script-failure-line-", 0) == 0) {
            fs::create_directories(kept);
            fs::copy_file(entry.path(), kept / entry.path().filename(), fs::copy_options::overwrite_existing);
            fs::remove(entry.path());
        }
    for (const ScriptStep& step : scriptSteps(scriptPath))
        if (step.kind == ScriptStep::Kind::Screenshot) {
            EXPECT_TRUE(gameprocess::isARealPicture(fs::path(dir) / step.text, kept / step.text));
        }
}

} // namespace journey
