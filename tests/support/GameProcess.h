#pragma once
// The built game run as its own process, the way a player or CI starts it:
// headless arguments, its own documents and caches in a folder, pointed at a
// game server by the environment (the caller's display and QM_ settings left
// out). What it printed and logged is kept in the folder and returned.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProgram.h"
#include "tests/support/GoldenImage.h"

namespace gameprocess {

struct GameRun {
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string output;
    std::string log;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A script through the login, which keeps the player's id in the settings, to
// player creation; the game then waits there.
constexpr const char* kToPlayerCreation = R"(at 1 wait shown UpdateSourceLayer 60
at 1.05 wait idle 60
at 2 tap 160 240
at 2.5 wait idle 60
at 3 tap 160 312
at 3.5 wait shown CreatePlayerInfoScene 60
at 3.55 wait idle 60
)";

// The game started and not yet ended: its process and where its output goes.
struct StartedGame {
    pid_t pid = 0; // 0 when it could not start
    std::string dir;
    std::string failure; // why it could not start
};

// Starts `executable` with `args` (its own arguments, without the program
// name) in `dir`, with "--documents-dir" and "--caches-dir" inside it, against
// the game and notice server at serverHost, with a notice page deadline of
// ten minutes. `environment` ("NAME=value" each) comes on top; a documents
// folder the caller names itself, by the option or QM_DOCUMENTS_DIR there,
// is the one the game gets.
inline StartedGame startGame(const std::string& executable, const std::vector<std::string>& args,
                             const std::string& dir, const std::string& serverHost,
                             const std::vector<std::string>& environment = {}) {
    std::vector<std::string> argvText = {executable};
    argvText.insert(argvText.end(), args.begin(), args.end());
    const bool documentsNamed =
        std::find(args.begin(), args.end(), "--documents-dir") != args.end() ||
        std::any_of(environment.begin(), environment.end(),
                    [](const std::string& entry) { return entry.rfind("QM_DOCUMENTS_DIR=", 0) == 0; });
    if (!documentsNamed)
        argvText.insert(argvText.end(), {"--documents-dir", dir + "/documents"});
    argvText.insert(argvText.end(), {"--caches-dir", dir + "/caches"});
    std::vector<std::string> extra = {"QM_CONFIG_GAME_SERVER_HOST=" + serverHost,
                                      "QM_CONFIG_NOTICE_SERVER_HOST=" + serverHost,
                                      // A notice page's deadline no machine's load reaches: what a
                                      // run shows never depends on how busy the machine is.
                                      "QM_CONFIG_NOTICE_PAGE_DEADLINE_MS=600000"};
    extra.insert(extra.end(), environment.begin(), environment.end());
    const std::vector<std::string> env = childprogram::ownEnvironment(extra);

    const std::string outputFile = dir + "/stdout.txt", logFile = dir + "/stderr.txt";
    StartedGame game;
    game.dir = dir;
    const int spawned = childprogram::spawn(
        dir, argvText, &env,
        [&](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
            posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        },
        &game.pid);
    if (spawned != 0) {
        game.pid = 0;
        game.failure = "could not start " + executable + ": " + std::strerror(spawned);
    }
    return game;
}

// Waits for the game to end by itself; what it printed and logged.
inline GameRun finishGame(const StartedGame& game) {
    GameRun run;
    if (game.pid == 0) {
        run.log = game.failure;
        return run;
    }
    int status = 0;
    while (waitpid(game.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.output = readFile(game.dir + "/stdout.txt");
    run.log = readFile(game.dir + "/stderr.txt");
    return run;
}

// How waiting for a line of the game's log ended.
enum class LogWait { Logged, Ended, TimedOut };

// Waits until the game's log holds `line`, it ended by itself (then reaped,
// its wait status in *status) or `bound` passed.
inline LogWait awaitLogLine(const StartedGame& game, const std::string& line, std::chrono::seconds bound,
                            int* status) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        if (readFile(game.dir + "/stderr.txt").find(line) != std::string::npos)
            return LogWait::Logged;
        if (waitpid(game.pid, status, WNOHANG) == game.pid)
            return LogWait::Ended;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return LogWait::TimedOut;
}

// Ends the game at once (SIGKILL, as a phone ends an app), once its log
// holds `line` or it has ended by itself; false (and the game still killed)
// when it ended first or the line did not come within `bound`.
inline ::testing::AssertionResult killGameOnceLogged(const StartedGame& game, const std::string& line,
                                                     std::chrono::seconds bound) {
    if (game.pid == 0)
        return ::testing::AssertionFailure() << game.failure;
    int status = 0;
    const LogWait waited = awaitLogLine(game, line, bound, &status);
    if (waited == LogWait::Ended)
        return ::testing::AssertionFailure() << "the game ended before \"" << line << "\":\n"
                                             << readFile(game.dir + "/stderr.txt");
    kill(game.pid, SIGKILL);
    while (waitpid(game.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (waited == LogWait::TimedOut)
        return ::testing::AssertionFailure()
               << "\"" << line << "\" was not logged within " << bound.count() << " s:\n"
               << readFile(game.dir + "/stderr.txt");
    return ::testing::AssertionSuccess();
}

// Sends `signal` to the game once its log holds `line`, then waits up to
// `bound` for it to end by itself: what it printed and logged, and its exit
// status (-1 when it did not exit normally). A game still running after the
// bound is killed (SIGKILL) and the run fails, as does one that ended before
// the line or never logged it.
inline ::testing::AssertionResult signalGameOnceLogged(const StartedGame& game, const std::string& line,
                                                       int signal, std::chrono::seconds bound, GameRun* run) {
    if (game.pid == 0)
        return ::testing::AssertionFailure() << game.failure;
    int status = 0;
    const LogWait waited = awaitLogLine(game, line, std::chrono::seconds(120), &status);
    if (waited == LogWait::Logged) {
        kill(game.pid, signal);
        const auto until = std::chrono::steady_clock::now() + bound;
        pid_t ended = 0;
        while ((ended = waitpid(game.pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended != game.pid) {
            kill(game.pid, SIGKILL);
            while (waitpid(game.pid, &status, 0) < 0 && errno == EINTR) {
            }
            return ::testing::AssertionFailure()
                   << "the game did not end within " << bound.count() << " s of the signal:\n"
                   << readFile(game.dir + "/stderr.txt");
        }
    } else if (waited == LogWait::TimedOut) {
        kill(game.pid, SIGKILL);
        while (waitpid(game.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    run->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run->output = readFile(game.dir + "/stdout.txt");
    run->log = readFile(game.dir + "/stderr.txt");
    if (waited != LogWait::Logged)
        return ::testing::AssertionFailure() << "\"" << line << "\" was not logged before the game "
                                             << (waited == LogWait::Ended ? "ended" : "was killed") << ":\n"
                                             << run->log;
    return ::testing::AssertionSuccess();
}

// Runs the game to its end (startGame, then finishGame).
inline GameRun runGame(const std::string& executable, const std::vector<std::string>& args,
                       const std::string& dir, const std::string& serverHost,
                       const std::vector<std::string>& environment = {}) {
    return finishGame(startGame(executable, args, dir, serverHost, environment));
}

// A picture a player would see something in: a PNG whose most common colour
// covers less than nine tenths of it. A copy is kept as `kept` to be looked at.
inline ::testing::AssertionResult isARealPicture(const std::filesystem::path& file,
                                                 const std::filesystem::path& kept) {
    const std::string path = file.string();
    golden::Picture picture;
    if (!golden::readPNG(path, &picture))
        return ::testing::AssertionFailure() << path << " is missing or not a PNG";
    // A colour over nine tenths of the picture is its majority: one pass finds
    // the only colour that can be (majority vote), a second counts it.
    const auto colourAt = [&picture](size_t i) {
        return uint32_t(picture.rgba[i]) | uint32_t(picture.rgba[i + 1]) << 8 |
               uint32_t(picture.rgba[i + 2]) << 16;
    };
    uint32_t candidate = 0;
    size_t lead = 0;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        const uint32_t colour = colourAt(i);
        if (lead == 0) {
            candidate = colour;
            lead = 1;
        } else if (colour == candidate) {
            ++lead;
        } else {
            --lead;
        }
    }
    size_t most = 0;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
        most += colourAt(i) == candidate;
    std::error_code ignored;
    std::filesystem::create_directories(kept.parent_path(), ignored);
    std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing, ignored);
    const size_t pixels = picture.rgba.size() / 4;
    if (pixels == 0 || most * 10 >= pixels * 9)
        return ::testing::AssertionFailure()
               << path << " (" << picture.width << " x " << picture.height << ") is blank: one colour covers "
               << most << " of " << pixels << " pixels";
    return ::testing::AssertionSuccess();
}

} // namespace gameprocess
