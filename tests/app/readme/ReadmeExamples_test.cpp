// The README's examples, run as a reader copies them: every code block marked
// "quilmora-script" plays with the README's own "--script" command (headless,
// --fast), every "quilmora ..." line of an "sh" block that needs no display
// (--help, --version, --headless with --seconds) runs, and every command that
// watches a journey ("QM_GAME_SERVER_ARGS=... bash tools/run.sh ... --script
// FILE") plays headless and --fast on a fresh world made as its server options
// say, with the world's clock days off the system's, as long and with as
// many screenshots as the README says; the local game server's line started
// as a reader starts it by hand, where the game looks for its server; each in
// a temporary folder with its own documents and caches, against the local game
// server. An example that stops working fails here.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/ScriptedRun.h"
#include "tests/support/GameProcess.h"
#include "tests/support/JourneyRun.h"
#include "tests/support/LocalWorld.h"
#include "tests/support/ServerProcess.h"

namespace fs = std::filesystem;

namespace {

struct Example {
    int line = 0;     // where it starts in README.md
    std::string text; // the command (its comment dropped) or the script
};

struct ReadmeExamples {
    std::vector<Example> scripts;  // ```quilmora-script blocks
    std::vector<Example> commands; // ".../app/quilmora ..." lines of ```sh blocks
    std::vector<Example> watches;  // "... tools/run.sh ... --script FILE" lines of ```sh blocks
    std::vector<Example> servers;  // ".../fixture-server ..." lines of ```sh blocks
    std::string text;              // the whole README
};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

bool has(const std::vector<std::string>& args, const std::string& option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

// The value after `option`, or "".
std::string valueOf(const std::vector<std::string>& args, const std::string& option) {
    auto it = std::find(args.begin(), args.end(), option);
    return it != args.end() && it + 1 != args.end() ? *(it + 1) : std::string();
}

// A shell line without its comment (a "#" that starts a word).
std::string dropComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

ReadmeExamples readReadme(const std::string& path) {
    ReadmeExamples out;
    std::ifstream in(path);
    std::string line, info;
    bool inBlock = false;
    Example block;
    for (int number = 1; std::getline(in, line); ++number) {
        out.text += line + "\n";
        if (line.rfind("```", 0) == 0) {
            if (!inBlock) {
                inBlock = true;
                info = words(line.substr(3)).empty() ? "" : words(line.substr(3)).front();
                block = Example{number + 1, ""};
            } else {
                inBlock = false;
                if (info == "quilmora-script")
                    out.scripts.push_back(block);
            }
            continue;
        }
        if (!inBlock)
            continue;
        block.text += line + "\n";
        if (info == "sh") {
            const std::string command = dropComment(line);
            const std::vector<std::string> args = words(command);
            if (!args.empty() && (args.front() == "quilmora" || args.front().ends_with("/app/quilmora")))
                out.commands.push_back({number, command});
            else if (!args.empty() && args.front().ends_with("/fixture-server"))
                out.servers.push_back({number, command});
            else if (has(args, "tools/run.sh") && has(args, "--script"))
                out.watches.push_back({number, command});
        }
    }
    return out;
}

using gameprocess::GameRun;

// Runs the game in `dir` with the README's arguments (the first word,
// the game's path, is this build's executable), headless on the given server.
GameRun runGame(const std::vector<std::string>& readmeArgs, const std::string& dir,
                const std::string& serverHost) {
    return gameprocess::runGame(QM_GAME_EXECUTABLE, {readmeArgs.begin() + 1, readmeArgs.end()}, dir,
                                serverHost);
}

// A copy of each screenshot stays in the test output, to be looked at.
::testing::AssertionResult isARealPicture(const fs::path& file) {
    return gameprocess::isARealPicture(
        file, fs::path(QM_TEST_OUTPUT_DIR) / "readme" /
                  (file.parent_path().filename().string() + "-" + file.filename().string()));
}

// The game runs in processes of its own, told the server's host on their command line.
class ReadmeExamplesTest : public ::testing::Test, protected LocalWorld {
protected:
    ReadmeExamplesTest() : LocalWorld({.hostKey = nullptr}) {}
    void SetUp() override {
        readme = readReadme(std::string(QM_SOURCE_DIR) + "/README.md");
        ASSERT_NO_FATAL_FAILURE(startWorld());
    }
    void TearDown() override { stopWorld(); }
    // A folder of its own for the example at `line`.
    std::string exampleDir(int line) {
        const std::string dir = folder.path + "/line-" + std::to_string(line);
        fs::create_directories(dir);
        return dir;
    }

    ReadmeExamples readme;
};

TEST_F(ReadmeExamplesTest, EveryScriptPlaysWithTheReadmesCommandAndWritesItsScreenshots) {
    ASSERT_FALSE(readme.scripts.empty()) << "no ```quilmora-script block in the README";
    const auto command = std::find_if(readme.commands.begin(), readme.commands.end(),
                                      [](const Example& c) { return has(words(c.text), "--script"); });
    ASSERT_NE(command, readme.commands.end()) << "no \"quilmora ... --script FILE\" line in an ```sh block";
    std::vector<std::string> args = words(command->text);
    const std::string scriptFile = valueOf(args, "--script");
    ASSERT_FALSE(scriptFile.empty()) << command->text;
    ASSERT_TRUE(has(args, "--headless")) << "the script command needs a display: " << command->text;
    if (!has(args, "--fast"))
        args.push_back("--fast");

    for (const Example& script : readme.scripts) {
        SCOPED_TRACE("the script at README.md line " + std::to_string(script.line));
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parseScript(script.text, &steps, &error)) << error;
        const std::string dir = exampleDir(script.line);
        std::ofstream(dir + "/" + scriptFile) << script.text;

        const GameRun run = runGame(args, dir, http->host());
        EXPECT_EQ(run.status, 0) << run.log;
        for (const ScriptStep& step : steps) {
            if (step.kind == ScriptStep::Kind::Screenshot) {
                EXPECT_TRUE(isARealPicture(fs::path(dir) / step.text)) << run.log;
            }
        }
    }
}

TEST_F(ReadmeExamplesTest, EveryCommandThatNeedsNoDisplayRuns) {
    bool ranAny = false;
    for (const Example& command : readme.commands) {
        std::vector<std::string> args = words(command.text);
        const bool prints = has(args, "--help") || has(args, "--version");
        const bool ends = has(args, "--headless") && has(args, "--seconds") && !has(args, "--script");
        if (!prints && !ends)
            continue; // a window, a script (above), or a run until closed
        SCOPED_TRACE("README.md line " + std::to_string(command.line) + ": " + command.text);
        ranAny = true;
        if (ends && !has(args, "--fast"))
            args.push_back("--fast");
        const std::string dir = exampleDir(command.line);
        const GameRun run = runGame(args, dir, http->host());
        EXPECT_EQ(run.status, 0) << run.log;
        if (prints) {
            EXPECT_NE(run.output.find("quilmora"), std::string::npos) << "it printed: " << run.output;
        }
        const std::string shot = valueOf(args, "--screenshot");
        if (!shot.empty()) {
            EXPECT_TRUE(isARealPicture(fs::path(dir) / shot)) << run.log;
        }
    }
    EXPECT_TRUE(ranAny) << "no runnable \"quilmora\" line in the README's ```sh blocks";
}

// The port of a "HOST:PORT" setting of the bundle's settings, or "".
std::string configuredPort(const std::string& key) {
    const std::string config =
        gameprocess::readFile(std::string(QM_SOURCE_DIR) + "/resources/config/game.json");
    std::smatch found;
    const std::regex setting("\"" + key + "\"\\s*:\\s*\"[^\":]*:([0-9]+)\"");
    return std::regex_search(config, found, setting) ? found[1].str() : "";
}

// Through the login, which needs the server: the player creation never shows
// without one.
const std::string kReadmeLoginScript = std::string(gameprocess::kToPlayerCreation) + "at 4 quit\n";

// Run by hand, the game looks for its server where its bundled settings say:
// the README's line starts the local one on that port (checked against the
// settings), keeping its world in the game's documents folder. Here it listens
// on a free port all the same (another run may hold the README's), named to
// the game as it would find it there. With nobody there, the game starts on
// its own and says so, and no login gets through.
TEST_F(ReadmeExamplesTest, TheLocalServersLineServesTheGameRunByHand) {
    ASSERT_FALSE(readme.servers.empty()) << "no \".../fixture-server ...\" line in an ```sh block";
    for (const Example& line : readme.servers) {
        SCOPED_TRACE("README.md line " + std::to_string(line.line) + ": " + line.text);
        std::vector<std::string> args = words(line.text);
        const std::string port = valueOf(args, "--port");
        EXPECT_FALSE(port.empty());
        EXPECT_EQ(port, configuredPort("game_server_host"));
        EXPECT_EQ(port, configuredPort("notice_server_host"));
        args.erase(args.begin());
        std::replace(args.begin(), args.end(), port, std::string("0"));

        // Started as a README line has it, with the game's documents folder
        // named by the variable the game reads.
        const std::string dir = exampleDir(line.line);
        ServerProcess server(QM_SERVER_PROGRAM, dir, args, true,
                             childprogram::ownEnvironment({"QM_DOCUMENTS_DIR=" + dir + "/documents"}));
        const std::string host = server.awaitHost();
        ASSERT_FALSE(host.empty()) << server.said;
        gameprocess::writeFile(dir + "/login.txt", kReadmeLoginScript);
        const GameRun run = gameprocess::runGame(
            QM_GAME_EXECUTABLE, {"--headless", "--fast", "--script", "login.txt"}, dir, host);
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(run.log.find("could not be had"), std::string::npos) << run.log;
        EXPECT_TRUE(fs::is_regular_file(dir + "/documents/game-server.db"))
            << "the world is not in the documents";
        server.stopWith(SIGTERM);

        const std::string alone = dir + "/without-a-server";
        fs::create_directories(alone);
        gameprocess::writeFile(alone + "/login.txt", kReadmeLoginScript);
        const GameRun lonely = gameprocess::runGame(
            QM_GAME_EXECUTABLE, {"--headless", "--fast", "--script", "login.txt"}, alone, host);
        EXPECT_EQ(lonely.status, 3) << lonely.log;
        EXPECT_NE(lonely.log.find("the resource index could not be had"), std::string::npos) << lonely.log;
        EXPECT_NE(lonely.log.find("CreatePlayerInfoScene was not shown"), std::string::npos) << lonely.log;
    }
}

// A watch command as the run command would carry it out: the local game
// server's options from QM_GAME_SERVER_ARGS, and the game's own arguments
// (the window left out: the test plays headless).
struct WatchCommand {
    journey::WorldOptions world;
    std::vector<std::string> gameArgs;
    std::string script; // the --script file, in the repository
};

::testing::AssertionResult readWatch(const std::string& text, WatchCommand* out) {
    const std::string key = "QM_GAME_SERVER_ARGS=\"";
    const size_t from = text.find(key);
    const size_t to = from == std::string::npos ? from : text.find('"', from + key.size());
    const std::vector<std::string> server =
        to == std::string::npos ? std::vector<std::string>()
                                : words(text.substr(from + key.size(), to - from - key.size()));
    for (size_t i = 0; i < server.size(); ++i) {
        const std::string& option = server[i];
        const std::string value = i + 1 < server.size() ? server[i + 1] : "";
        if (option == "--reset")
            continue; // every world here is fresh
        if (option == "--seed")
            out->world.seed = std::stoull(value);
        else if (option == "--past-tutorial")
            out->world.pastTutorial = std::stoi(value);
        else if (option == "--clock-offset")
            out->world.clockOffset += std::stoll(value);
        else
            return ::testing::AssertionFailure() << "the server option " << option << " is not known here";
        ++i;
    }
    const std::vector<std::string> all = words(text);
    auto run = std::find(all.begin(), all.end(), "tools/run.sh");
    for (auto arg = run + 1; arg != all.end(); ++arg)
        if (*arg != "--window")
            out->gameArgs.push_back(*arg);
    out->script = std::string(QM_SOURCE_DIR) + "/" + valueOf(out->gameArgs, "--script");
    std::replace(out->gameArgs.begin(), out->gameArgs.end(), valueOf(out->gameArgs, "--script"), out->script);
    return ::testing::AssertionSuccess();
}

// What the README says of a journey: "`NAME` plays for about N minutes of
// game time ... writes M screenshots, about K MB" (one sentence, over lines).
struct JourneyFigures {
    int minutes = -1;
    int screenshots = -1;
    int megabytes = -1;
};

JourneyFigures journeyFigures(const std::string& readmeText, const std::string& scriptName) {
    const std::string text = std::regex_replace(readmeText, std::regex("\\s+"), " ");
    const std::string name = std::regex_replace(scriptName, std::regex("[.\\-]"), "\\$&");
    const std::regex said(
        "`" + name +
        "` plays for about ([0-9]+) minutes? of game time[^.]*? writes ([0-9]+) screenshots, "
        "about ([0-9]+) MB");
    std::smatch found;
    JourneyFigures figures;
    if (std::regex_search(text, found, said)) {
        figures.minutes = std::stoi(found[1].str());
        figures.screenshots = std::stoi(found[2].str());
        figures.megabytes = std::stoi(found[3].str());
    }
    return figures;
}

// What a journey's run took: its game time up to its last line, as the game
// logged it, and the screenshots it wrote where it ran.
void expectTheFiguresTheReadmeSays(const gameprocess::GameRun& run, const std::string& script,
                                   const std::string& dir, const std::string& readmeText) {
    const std::string name = fs::path(script).filename().string();
    const JourneyFigures said = journeyFigures(readmeText, name);
    ASSERT_GE(said.minutes, 0)
        << "the README does not say how long `" << name << "` plays and what it writes, as \"`" << name
        << "` plays for about N minutes of game time ... writes M screenshots, about K MB\"";
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.log, found, std::regex("\\(([0-9.]+) s of game time\\)"))) << run.log;
    const double minutes = std::stod(found[1].str()) / 60;
    EXPECT_LE(std::abs(minutes - said.minutes), 1.0) << "it played " << minutes << " minutes";
    int screenshots = 0;
    uintmax_t bytes = 0;
    for (const ScriptStep& step : journey::scriptSteps(script))
        if (step.kind == ScriptStep::Kind::Screenshot && fs::is_regular_file(fs::path(dir) / step.text)) {
            ++screenshots;
            bytes += fs::file_size(fs::path(dir) / step.text);
        }
    EXPECT_EQ(screenshots, said.screenshots);
    const double megabytes = static_cast<double>(bytes) / 1e6;
    EXPECT_LE(std::abs(megabytes - said.megabytes), std::max(1.0, 0.2 * said.megabytes))
        << "its screenshots take " << megabytes << " MB";
}

// Days the world's clock runs off the system's (a journey's own day, 0, is
// the journeys' test's).
class ReadmeWatchTest : public ::testing::TestWithParam<int> {
protected:
    gametest::TempFolder folder;
    journey::JourneyWorld world;
};

TEST_P(ReadmeWatchTest, EveryWatchCommandPlaysItsJourneyOnAnyDay) {
    const int days = GetParam();
    const ReadmeExamples readme = readReadme(std::string(QM_SOURCE_DIR) + "/README.md");
    ASSERT_FALSE(readme.watches.empty())
        << "no \"... tools/run.sh ... --script FILE\" line in an ```sh block";
    for (const Example& watch : readme.watches) {
        SCOPED_TRACE("README.md line " + std::to_string(watch.line) + ": " + watch.text);
        WatchCommand command;
        ASSERT_TRUE(readWatch(watch.text, &command));
        command.world.clockOffset += days * 86400LL;
        const std::string name =
            "line-" + std::to_string(watch.line) + "-" + std::to_string(days) + "-days-on";
        ASSERT_NO_FATAL_FAILURE(world.start(folder.path + "/" + name + ".db", command.world));
        const std::string dir = folder.path + "/" + name;
        fs::create_directories(dir);
        const GameRun run =
            journey::play(QM_GAME_EXECUTABLE, command.gameArgs, command.script, dir, world.host());
        journey::expectPlayedWell(run, command.script, dir, fs::path(QM_TEST_OUTPUT_DIR) / "readme" / name);
        expectTheFiguresTheReadmeSays(run, command.script, dir, readme.text);
        world.stop();
    }
}

INSTANTIATE_TEST_SUITE_P(WorldClock, ReadmeWatchTest, ::testing::Values(5, 17),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "_days_on";
                         });

} // namespace
