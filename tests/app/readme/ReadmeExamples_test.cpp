// The README's examples, run as a reader copies them: every code block marked
// "quilmora-script" plays with the README's own "--script" command (headless,
// --fast), and every "quilmora ..." line of an "sh" block that needs no display
// (--help, --version, --headless with --seconds) runs; each in a temporary
// folder with its own documents and caches, against the local game server.
// An example that stops working fails here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/ScriptedRun.h"
#include "tests/game-server/GameServerTestSupport.h"
#include "tests/support/GoldenImage.h"
#include "tools/game-server/GameHttpServer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Example {
    int line = 0;     // where it starts in README.md
    std::string text; // the command (its comment dropped) or the script
};

struct ReadmeExamples {
    std::vector<Example> scripts;  // ```quilmora-script blocks
    std::vector<Example> commands; // "quilmora ..." lines of ```sh blocks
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
            if (!args.empty() && args.front() == "quilmora")
                out.commands.push_back({number, command});
        }
    }
    return out;
}

// What one run of the game executable left.
struct GameRun {
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string output;
    std::string log;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the game in `dir` with the README's arguments (the first word,
// "quilmora", is the built executable), headless on the given server, with its
// own documents and caches in `dir`.
GameRun runGame(const std::vector<std::string>& readmeArgs, const std::string& dir,
                const std::string& serverHost) {
    std::vector<std::string> args = readmeArgs;
    args.front() = QM_GAME_EXECUTABLE;
    args.insert(args.end(), {"--documents-dir", dir + "/documents", "--caches-dir", dir + "/caches"});
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string name = std::string(*entry).substr(0, std::string(*entry).find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name.rfind("QM_", 0) != 0)
            env.push_back(*entry);
    }
    env.push_back("QM_CONFIG_GAME_SERVER_HOST=" + serverHost);
    env.push_back("QM_CONFIG_NOTICE_SERVER_HOST=" + serverHost);
    std::vector<char*> argv, envp;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string outputFile = dir + "/stdout.txt", logFile = dir + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    GameRun run;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.log = std::string("could not start ") + argv[0] + ": " + std::strerror(spawned);
        return run;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.output = readFile(outputFile);
    run.log = readFile(logFile);
    return run;
}

// A picture a player would see something in: a PNG whose most common colour
// covers less than nine tenths of it. A copy stays in the test output.
::testing::AssertionResult isARealPicture(const fs::path& file) {
    const std::string path = file.string();
    golden::Picture picture;
    if (!golden::readPNG(path, &picture))
        return ::testing::AssertionFailure() << path << " is missing or not a PNG";
    std::map<uint32_t, size_t> colours;
    size_t most = 0;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        const uint32_t colour = picture.rgba[i] | picture.rgba[i + 1] << 8 | picture.rgba[i + 2] << 16;
        most = std::max(most, ++colours[colour]);
    }
    // Kept where the test output goes, to be looked at.
    std::error_code ignored;
    const fs::path kept = fs::path(QM_TEST_OUTPUT_DIR) / "readme" /
                          (file.parent_path().filename().string() + "-" + file.filename().string());
    fs::create_directories(kept.parent_path(), ignored);
    fs::copy_file(file, kept, fs::copy_options::overwrite_existing, ignored);
    const size_t pixels = picture.rgba.size() / 4;
    if (pixels == 0 || most * 10 >= pixels * 9)
        return ::testing::AssertionFailure()
               << path << " (" << picture.width << " x " << picture.height << ") is blank: one colour covers "
               << most << " of " << pixels << " pixels";
    return ::testing::AssertionSuccess();
}

class ReadmeExamplesTest : public ::testing::Test {
protected:
    void SetUp() override {
        readme = readReadme(std::string(QM_SOURCE_DIR) + "/README.md");
        db = std::make_unique<GameDatabase>(folder.path + "/game-server.db");
        world = std::make_unique<GameWorld>(gametest::shippedContent(), *db, 16);
        service = std::make_unique<GameService>(*world);
        http = std::make_unique<GameHttpServer>(*service, gametest::shippedContent());
        ASSERT_TRUE(http->start());
    }
    void TearDown() override {
        http.reset();
        service.reset();
        world.reset();
        db.reset();
    }
    // A folder of its own for the example at `line`.
    std::string exampleDir(int line) {
        const std::string dir = folder.path + "/line-" + std::to_string(line);
        fs::create_directories(dir);
        return dir;
    }

    ReadmeExamples readme;
    gametest::TempFolder folder;
    std::unique_ptr<GameDatabase> db;
    std::unique_ptr<GameWorld> world;
    std::unique_ptr<GameService> service;
    std::unique_ptr<GameHttpServer> http;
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

} // namespace
