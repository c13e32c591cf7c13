// The examples of the README and of the documents it links (docs/*.md), run
// as a reader copies them: every code block marked "quilmora-script" plays with
// the documents' own "--script" command (headless, --fast), every "quilmora
// ..." line of an "sh" block that needs no display (--help, --version,
// --headless with --seconds) runs, and every command that watches a journey
// ("QM_GAME_SERVER_ARGS=... bash tools/run.sh ... --script FILE") plays
// headless and --fast on a fresh world made as its server options say, with
// the world's clock days off the system's, as long and with as many
// screenshots as the documents say; the local game server's line started as
// a reader starts it by hand, where the game looks for its server; each in a
// temporary folder with its own documents and caches, against the local game
// server. An example that stops working fails here, and so does a link
// between the documents that leads nowhere.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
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
    std::string file; // the document, from the checkout: "README.md", "docs/running.md"
    int line = 0;     // where it starts in it
    std::string text; // the command (its comment dropped) or the script

    std::string where() const { return file + " line " + std::to_string(line); }
    // A name of its own among every document's examples, for its folder.
    std::string name() const {
        std::string stem = fs::path(file).replace_extension().string();
        std::replace(stem.begin(), stem.end(), '/', '-');
        return stem + "-line-" + std::to_string(line);
    }
};

struct ReadmeExamples {
    std::vector<Example> scripts;  // ```quilmora-script blocks
    std::vector<Example> commands; // ".../app/quilmora ..." lines of ```sh blocks
    std::vector<Example> watches;  // "... tools/run.sh ... --script FILE" lines of ```sh blocks
    std::vector<Example> servers;  // ".../fixture-server ..." lines of ```sh blocks
    std::string text;              // every document, one after the other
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

// The README and the documents it links, as paths from the checkout.
std::vector<std::string> documents() {
    std::vector<std::string> out;
    for (const fs::directory_entry& entry : fs::directory_iterator(std::string(QM_SOURCE_DIR) + "/docs"))
        if (entry.path().extension() == ".md")
            out.push_back("docs/" + entry.path().filename().string());
    std::sort(out.begin(), out.end());
    out.insert(out.begin(), "README.md");
    return out;
}

void readDocument(const std::string& file, ReadmeExamples* out) {
    std::ifstream in(std::string(QM_SOURCE_DIR) + "/" + file);
    std::string line, info;
    bool inBlock = false;
    Example block;
    for (int number = 1; std::getline(in, line); ++number) {
        out->text += line + "\n";
        if (line.rfind("```", 0) == 0) {
            if (!inBlock) {
                inBlock = true;
                info = words(line.substr(3)).empty() ? "" : words(line.substr(3)).front();
                block = Example{file, number + 1, ""};
            } else {
                inBlock = false;
                if (info == "quilmora-script")
                    out->scripts.push_back(block);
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
                out->commands.push_back({file, number, command});
            else if (!args.empty() && args.front().ends_with("/fixture-server"))
                out->servers.push_back({file, number, command});
            else if (has(args, "tools/run.sh") && has(args, "--script"))
                out->watches.push_back({file, number, command});
        }
    }
}

ReadmeExamples readDocuments() {
    ReadmeExamples out;
    for (const std::string& file : documents())
        readDocument(file, &out);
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
        readme = readDocuments();
        ASSERT_NO_FATAL_FAILURE(startWorld());
    }
    void TearDown() override { stopWorld(); }
    // A folder of its own for the example.
    std::string exampleDir(const Example& example) {
        const std::string dir = folder.path + "/" + example.name();
        fs::create_directories(dir);
        return dir;
    }

    ReadmeExamples readme;
};

TEST_F(ReadmeExamplesTest, EveryScriptPlaysWithTheReadmesCommandAndWritesItsScreenshots) {
    ASSERT_FALSE(readme.scripts.empty()) << "no ```quilmora-script block in the documents";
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
        SCOPED_TRACE("the script at " + script.where());
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parseScript(script.text, &steps, &error)) << error;
        const std::string dir = exampleDir(script);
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
        SCOPED_TRACE(command.where() + ": " + command.text);
        ranAny = true;
        if (ends && !has(args, "--fast"))
            args.push_back("--fast");
        const std::string dir = exampleDir(command);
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
    EXPECT_TRUE(ranAny) << "no runnable \"quilmora\" line in the documents' ```sh blocks";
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

// A port of 127.0.0.1 where nobody answers for as long as it is held: bound,
// never listening, so a connection is refused and no other server (another
// test's, in parallel) can take it, as one could take a port just let go.
class RefusingPort {
public:
    RefusingPort() : m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_host = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~RefusingPort() {
        if (m_fd >= 0)
            close(m_fd);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    // "127.0.0.1:PORT", or "" when no port could be held.
    const std::string& host() const { return m_host; }

private:
    int m_fd;
    std::string m_host;
};

// Run by hand, the game looks for its server where its bundled settings say:
// the README's line starts the local one on that port (checked against the
// settings), keeping its world in the game's documents folder. Here it listens
// on a free port all the same (another run may hold the README's), named to
// the game as it would find it there. With nobody there, the game starts on
// its own and says so, and no login gets through.
TEST_F(ReadmeExamplesTest, TheLocalServersLineServesTheGameRunByHand) {
    ASSERT_FALSE(readme.servers.empty()) << "no \".../fixture-server ...\" line in an ```sh block";
    for (const Example& line : readme.servers) {
        SCOPED_TRACE(line.where() + ": " + line.text);
        std::vector<std::string> args = words(line.text);
        const std::string port = valueOf(args, "--port");
        EXPECT_FALSE(port.empty());
        EXPECT_EQ(port, configuredPort("game_server_host"));
        EXPECT_EQ(port, configuredPort("notice_server_host"));
        args.erase(args.begin());
        std::replace(args.begin(), args.end(), port, std::string("0"));

        // Started as a README line has it, with the game's documents folder
        // named by the variable the game reads.
        const std::string dir = exampleDir(line);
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
        const RefusingPort nobody;
        ASSERT_FALSE(nobody.host().empty());
        const GameRun lonely = gameprocess::runGame(
            QM_GAME_EXECUTABLE, {"--headless", "--fast", "--script", "login.txt"}, alone, nobody.host());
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
        << "the documents do not say how long `" << name << "` plays and what it writes, as \"`" << name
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
    const ReadmeExamples readme = readDocuments();
    ASSERT_FALSE(readme.watches.empty())
        << "no \"... tools/run.sh ... --script FILE\" line in an ```sh block";
    for (const Example& watch : readme.watches) {
        SCOPED_TRACE(watch.where() + ": " + watch.text);
        WatchCommand command;
        ASSERT_TRUE(readWatch(watch.text, &command));
        command.world.clockOffset += days * 86400LL;
        const std::string name = watch.name() + "-" + std::to_string(days) + "-days-on";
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

// The anchor a heading line ("## Its folder") is linked by, as the forges make
// it: lower case, blanks as hyphens, nothing else but letters, digits, "-" and
// "_" (and every byte of a character past ASCII).
std::string anchorOf(const std::string& heading) {
    std::string text = heading.substr(heading.find_first_not_of('#'));
    text.erase(0, text.find_first_not_of(' '));
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || std::isalnum(byte) || c == '-' || c == '_')
            out += static_cast<char>(std::tolower(byte));
        else if (c == ' ')
            out += '-';
    }
    return out;
}

// The anchors of a document's headings, code blocks left out.
std::set<std::string> anchorsOf(const std::string& text) {
    std::set<std::string> out;
    std::istringstream in(text);
    bool inBlock = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("```", 0) == 0)
            inBlock = !inBlock;
        else if (!inBlock && line.rfind("#", 0) == 0)
            out.insert(anchorOf(line));
    }
    return out;
}

// A link between the documents, or to a file of the checkout, that leads
// nowhere (a document renamed, a heading reworded) fails here, and so does a
// document the README does not link: nobody would find it.
TEST(ReadmeLinksTest, EveryLinkLeadsToItsFileAndHeadingAndTheReadmeLinksEveryDocument) {
    const fs::path source(QM_SOURCE_DIR);
    const std::regex link("\\]\\(([^)\\s]+)\\)");
    std::set<std::string> linkedFromTheReadme;
    for (const std::string& file : documents()) {
        const std::string text = gameprocess::readFile((source / file).string());
        for (auto found = std::sregex_iterator(text.begin(), text.end(), link);
             found != std::sregex_iterator(); ++found) {
            const std::string target = (*found)[1].str();
            if (target.starts_with("http:") || target.starts_with("https:") || target.starts_with("mailto:"))
                continue;
            SCOPED_TRACE(file + " links " + target);
            const size_t hash = target.find('#');
            const std::string path = target.substr(0, hash);
            const fs::path linked =
                path.empty() ? fs::path(file) : (fs::path(file).parent_path() / path).lexically_normal();
            ASSERT_TRUE(fs::exists(source / linked));
            if (hash != std::string::npos) {
                const std::set<std::string> anchors =
                    anchorsOf(gameprocess::readFile((source / linked).string()));
                EXPECT_TRUE(anchors.count(target.substr(hash + 1)))
                    << "no such heading in " << linked.string();
            }
            if (file == "README.md")
                linkedFromTheReadme.insert(linked.string());
        }
    }
    for (const std::string& file : documents())
        if (file != "README.md") {
            EXPECT_TRUE(linkedFromTheReadme.count(file)) << "the README does not link " << file;
        }
}

} // namespace
