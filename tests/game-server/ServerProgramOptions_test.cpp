// The server program's options as a player or a tester types them: --help on
// either mode prints its options on stdout and exits 0; an option it does not
// take exits 2 with nothing on stdout, naming what is wrong in one line before
// the usage; a reset that fails leaves the world and the game's settings
// consistent; a misbehaviour's amount is the one
// number its mode takes (a status, a size in bytes); the world is kept in the
// documents folder the game would choose, made for its owner only, and never
// in the caches' folders the game refuses for its documents.
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <httplib.h>

#include "tests/game-server/GameServerTestSupport.h"
#include "tests/support/BindMount.h"
#include "tests/support/FolderTree.h"
#include "tests/support/RawHttp.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ServerProcess.h"
#include "tools/game-server/GameDatabase.h"
#include "tools/fixture-server/Misbehaviours.h"

using namespace gametest;

namespace {

TEST(ServerProgramOptionsTest, HelpOnEitherModePrintsItsOptionsOnStdoutAndAnOptionItDoesNotTakeExits2) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> said; // on stdout; nothing at all when empty
    };
    const Case cases[] = {
        {{"--help"},
         0,
         {"usage: fixture-server [--port N] [--content DIR] [--misbehave ACT=MODE[:AMOUNT][@TIMES]]",
          "delay: the reply held AMOUNT ms", "status: the normal body with status AMOUNT",
          "fixture-server --game --help"}},
        {{"--game", "--help"},
         0,
         {"usage: fixture-server --game [--port N] [--db FILE]", "--reset", "--past-tutorial ELEMENT",
          "--clock-offset SECONDS", "--res DIR", "--misbehave ACT=MODE[:AMOUNT][@TIMES]",
          "cut (cut in half)"}},
        {{"--help", "--game"}, 0, {"usage: fixture-server --game"}},
        {{"--no-such-option", "1"}, 2, {}},
        {{"--game", "--no-such-option", "1"}, 2, {}},
        {{"--misbehave", "user/login=delay:soon"}, 2, {}},
        {{"--misbehave", "user/login=sometimes"}, 2, {}},
        {{"--misbehave", "user/login=cut@"}, 2, {}},
        {{"--misbehave", "user/login=cut@0"}, 2, {}},
        {{"--game", "--misbehave", "user/login=cut@once"}, 2, {}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& arg : c.args)
            what += arg + " ";
        ServerProcess program(QM_SERVER_PROGRAM, folder.path, c.args, false);
        EXPECT_EQ(program.exitStatus(), c.status) << what << program.said;
        for (const std::string& text : c.said)
            EXPECT_NE(program.said.find(text), std::string::npos) << what << "lacks " << text << ":\n"
                                                                  << program.said;
        if (c.said.empty()) {
            EXPECT_EQ(program.said, "") << what;
        }
    }
}

// What is wrong with the options is named in one line, as the game names its
// own ("PROGRAM: what is wrong"), before the usage, and nothing starts: exit
// status 2, nothing on stdout.
TEST(ServerProgramOptionsTest, AWrongOptionIsNamedInOneLineBeforeTheUsage) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const Case cases[] = {
        {{"--game", "--misbehave", "X=bogus"},
         "game-server: --misbehave 'X=bogus': no mode is called 'bogus' (--help lists them)"},
        {{"--game", "--misbehave", "task/begin=cut@0"},
         "game-server: --misbehave 'task/begin=cut@0': TIMES is a whole number above 0, not '0'"},
        {{"--game", "--misbehave", "cut"},
         "game-server: --misbehave wants ACT=MODE[:AMOUNT][@TIMES], not 'cut'"},
        {{"--game", "--seed", "abc"}, "game-server: --seed wants a whole number, not 'abc'"},
        {{"--game", "--seed", "-1"}, "game-server: --seed wants a whole number, not '-1'"},
        {{"--game", "--seed", ""}, "game-server: --seed wants a whole number, not ''"},
        {{"--game", "--past-tutorial", "9"},
         "game-server: --past-tutorial wants an element: 1 fire, 2 water or 3 thunder, not '9'"},
        {{"--game", "--past-tutorial", "fire"},
         "game-server: --past-tutorial wants an element: 1 fire, 2 water or 3 thunder, not 'fire'"},
        {{"--game", "--clock-offset", "1d"},
         "game-server: --clock-offset wants a whole number of seconds, not '1d'"},
        {{"--game", "--port", "65536"},
         "game-server: --port wants a port number from 0 to 65535, not '65536'"},
        {{"--game", "--no-such-option", "1"}, "game-server: unknown option '--no-such-option'"},
        {{"--game", "--no-such-option"}, "game-server: unknown option '--no-such-option'"},
        {{"--game", "--db"}, "game-server: --db wants a value"},
        {{"--misbehave", "user/login=delay:soon"},
         "fixture-server: --misbehave 'user/login=delay:soon': AMOUNT is a whole number, not 'soon'"},
        {{"--misbehave", "user/login=sometimes"},
         "fixture-server: --misbehave 'user/login=sometimes': no mode is called 'sometimes' (--help lists "
         "them)"},
        {{"--port", "x"}, "fixture-server: --port wants a port number from 0 to 65535, not 'x'"},
        {{"--no-such-option", "1"}, "fixture-server: unknown option '--no-such-option'"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ServerProcess program(QM_SERVER_PROGRAM, folder.path, c.args);
        EXPECT_EQ(program.exitStatus(), 2) << program.said;
        EXPECT_EQ(program.said.rfind(c.line + "\n\nusage: fixture-server", 0), 0u) << program.said;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path)) << "a refused server made something";
}

// A rule's parts: the act, the mode, its amount (a refusal's status below 0
// too) and the replies it takes; anything else is no rule.
TEST(ServerProgramOptionsTest, AMisbehaviourRuleReadsItsActModeAmountAndTimes) {
    struct Case {
        const char* option;
        bool read;
        const char* key;
        FixtureMisbehaviour how;
        long long amount, times;
    };
    const Case cases[] = {
        {"gacha/get=refuse", true, "gacha/get", FixtureMisbehaviour::Refusal, 0, 0},
        {"gacha/get=refuse:7@1", true, "gacha/get", FixtureMisbehaviour::Refusal, 7, 1},
        {"buy/item=refuse:-3@2", true, "buy/item", FixtureMisbehaviour::Refusal, -3, 2},
        {"task/portend=cut@1", true, "task/portend", FixtureMisbehaviour::CutBody, 0, 1},
        {"/notice.php=delay:250", true, "/notice.php", FixtureMisbehaviour::Delay, 250, 0},
        {"buy/item=refuse:-", false, "", FixtureMisbehaviour::None, 0, 0},
        {"buy/item=refuse:--3", false, "", FixtureMisbehaviour::None, 0, 0},
        {"buy/item=refuse:3-", false, "", FixtureMisbehaviour::None, 0, 0},
        {"buy/item=unknown-status", false, "", FixtureMisbehaviour::None, 0, 0},
        {"=refuse", false, "", FixtureMisbehaviour::None, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<MisbehaviourRule> rule = parseMisbehaviourRule(c.option);
        ASSERT_EQ(rule.has_value(), c.read) << c.option;
        if (!rule)
            continue;
        EXPECT_EQ(rule->key, c.key) << c.option;
        EXPECT_EQ(rule->how, c.how) << c.option;
        EXPECT_EQ(rule->amount, c.amount) << c.option;
        EXPECT_EQ(rule->times, c.times) << c.option;
    }
}

TEST(ServerProgramOptionsTest, AMisbehavioursAmountIsTheNumberItsModeTakes) {
    struct Case {
        const char* rule;
        int status;
        size_t bodyBytes; // 0: not looked at
    };
    const Case cases[] = {
        {"/notice.php=status:418", 418, 0},
        {"/notice.php=status", 500, 0},
        {"/notice.php=huge:3000", 200, 3000},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        ServerProcess program(QM_SERVER_PROGRAM, folder.path, {"--port", "0", "--misbehave", c.rule});
        ASSERT_TRUE(program.waitFor("listening on")) << c.rule << ": " << program.said;
        httplib::Client client("127.0.0.1", program.port());
        const httplib::Result reply = client.Get("/notice.php?page=0");
        ASSERT_TRUE(reply) << c.rule;
        EXPECT_EQ(reply->status, c.status) << c.rule;
        if (c.bodyBytes) {
            EXPECT_EQ(reply->body.size(), c.bodyBytes) << c.rule;
        }
        EXPECT_TRUE(program.stopWith(SIGTERM)) << c.rule << ": " << program.said;
    }
}

// With no --db the world is game-server.db in the game's documents folder,
// chosen as the game chooses it: a relative QM_DOCUMENTS_DIR from the working
// folder; without it the XDG data folder, where a HOME that is unset, empty or
// relative gives way to the user's own home, and a relative XDG_DATA_HOME is
// ignored.
TEST(ServerProgramOptionsTest, TheWorldsDefaultIsInTheDocumentsFolderTheGameChooses) {
    TempFolder folder;
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const std::string home = user->pw_dir;
    struct Case {
        const char* home;      // null: unset
        const char* dataHome;  // null: unset
        const char* documents; // QM_DOCUMENTS_DIR; null: unset
        std::string world;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, home + "/.local/share/quilmora/game-server.db"},
        {"", nullptr, nullptr, home + "/.local/share/quilmora/game-server.db"},
        {"somewhere", "data", nullptr, home + "/.local/share/quilmora/game-server.db"},
        {"/nowhere", "/data", nullptr, "/data/quilmora/game-server.db"},
        {"/nowhere", nullptr, "docs", folder.path + "/docs/game-server.db"},
    };
    for (const Case& c : cases) {
        ScopedEnv homeVariable("HOME", c.home);
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnv documents("QM_DOCUMENTS_DIR", c.documents);
        ServerProcess program(QM_SERVER_PROGRAM, folder.path, {"--game", "--help"}, false);
        EXPECT_EQ(program.exitStatus(), 0) << program.said;
        EXPECT_NE(program.said.find("the world (default " + c.world + ")"), std::string::npos)
            << "HOME " << (c.home ? c.home : "unset") << ":\n"
            << program.said;
    }
}

// The documents folder the server makes for its world is made as the game
// makes it, for its owner only; one in a folder of the caches that the game
// refuses for its documents (a download folder, whose files a resource update
// replaces, or the notice drawing process's, where it keeps its files), by the
// options or the variables, is refused with one line and exit status 2 before
// anything is made.
TEST(ServerProgramOptionsTest, TheDocumentsFolderIsMadeAsTheGameMakesItOrRefusedWhereTheGameRefusesIt) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string documents = folder.path + "/new/documents";
    {
        ServerProcess program(QM_SERVER_PROGRAM, folder.path,
                              {"--game", "--port", "0", "--documents-dir", documents});
        ASSERT_TRUE(program.waitFor("listening on")) << program.said;
        EXPECT_TRUE(program.stopWith(SIGTERM)) << program.said;
    }
    EXPECT_TRUE(fs::is_regular_file(documents + "/game-server.db"));
    EXPECT_EQ(fs::status(documents).permissions(), fs::perms::owner_all);
    // The world and its journals are the player's only, in a folder the
    // player opened to others too.
    const std::string opened = folder.path + "/opened";
    fs::create_directories(opened);
    fs::permissions(opened, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    {
        ServerProcess program(QM_SERVER_PROGRAM, folder.path,
                              {"--game", "--port", "0", "--documents-dir", opened});
        ASSERT_TRUE(program.waitFor("listening on")) << program.said;
        for (const char* name : {"/game-server.db", "/game-server.db-wal", "/game-server.db-shm"}) {
            EXPECT_EQ(fs::status(opened + name).permissions(), fs::perms::owner_read | fs::perms::owner_write)
                << name;
        }
        EXPECT_TRUE(program.stopWith(SIGTERM)) << program.said;
    }

    const std::string caches = folder.path + "/caches";
    struct Case {
        std::vector<std::string> args;
        const char* cachesVariable; // QM_CACHES_DIR; null: unset
        const char* documentsVariable;
        std::string said;
    };
    const std::string inDownloads = caches + "/Resource/documents";
    const std::string inPainters = caches + "/notice-painter";
    const Case cases[] = {
        {{"--documents-dir", inDownloads, "--caches-dir", caches},
         nullptr,
         nullptr,
         "the documents folder " + inDownloads + "/ lies in the caches' download folder Resource/"},
        {{"--caches-dir", caches},
         nullptr,
         inPainters.c_str(),
         "the documents folder " + inPainters + "/ lies in the caches' folder notice-painter/"},
        {{"--documents-dir", caches + "/ResourceIncoming"},
         caches.c_str(),
         nullptr,
         "the documents folder " + caches + "/ResourceIncoming/ lies in the caches' download folder"},
    };
    for (const Case& c : cases) {
        ScopedEnv cachesVariable("QM_CACHES_DIR", c.cachesVariable);
        ScopedEnv documentsVariable("QM_DOCUMENTS_DIR", c.documentsVariable);
        std::vector<std::string> args = {"--game", "--port", "0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ServerProcess program(QM_SERVER_PROGRAM, folder.path, args);
        EXPECT_EQ(program.exitStatus(), 2) << program.said;
        EXPECT_NE(program.said.find(c.said), std::string::npos) << program.said;
    }
    EXPECT_FALSE(fs::exists(caches)) << "something was made in the caches";
}

// A new world in the documents folder is a new start on the device: the
// game's settings there (its account, tutorial step and saved battle, of the
// world that was) go with it, a link at their name removed and never
// followed; the rest of the folder stays. A world kept elsewhere (--db)
// leaves the documents as they are.
TEST(ServerProgramOptionsTest, ANewWorldInTheDocumentsFolderStartsTheDeviceAfresh) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const auto writeFile = [](const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    const std::string outside = folder.path + "/outside.xml";
    writeFile(outside, "<userDefaultRoot/>");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool settingsGo;
    };
    const Case cases[] = {
        {"documents", {}, true},
        {"elsewhere", {"--db", folder.path + "/elsewhere.db"}, false},
    };
    for (const Case& c : cases) {
        const std::string documents = folder.path + "/" + c.name;
        fs::create_directories(documents);
        writeFile(documents + "/UserDefault.xml",
                  "<userDefaultRoot><kDragonState_US>3</kDragonState_US></userDefaultRoot>");
        fs::create_symlink(outside, documents + "/UserDefault.xml.bak");
        writeFile(documents + "/shares.txt", "kept");
        std::vector<std::string> args = {"--game", "--port", "0", "--reset", "--documents-dir", documents};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ServerProcess program(QM_SERVER_PROGRAM, folder.path, args);
        ASSERT_TRUE(program.waitFor("listening on")) << c.name << ": " << program.said;
        EXPECT_TRUE(program.stopWith(SIGTERM)) << program.said;
        EXPECT_EQ(fs::exists(documents + "/UserDefault.xml"), !c.settingsGo) << c.name;
        EXPECT_EQ(fs::is_symlink(documents + "/UserDefault.xml.bak"), !c.settingsGo) << c.name;
        EXPECT_TRUE(fs::exists(documents + "/shares.txt")) << c.name;
        EXPECT_TRUE(fs::is_regular_file(outside)) << c.name << ": the link was followed";
    }
}

// A reset that cannot remove what it must: the game's settings go before
// the world (their backup before the file, which the game would restore from
// it), so a failure leaves the world as it was, and beside it either the
// settings file as it was or no settings at all (the game then starts as a
// new device on it), never the old settings with a new world. Exit status 1,
// naming what stayed. A name is kept from removal by a file bind-mounted on it.
TEST(ServerProgramOptionsTest, AResetThatFailsLeavesTheWorldAsItWasAndTheSettingsWithIt) {
    namespace fs = std::filesystem;
    if (const std::string why = bindmount::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    const auto writeFile = [](const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto playersIn = [](const std::string& path) {
        GameDatabase db(path);
        GameStatement players(db, "SELECT COUNT(*) FROM players");
        return players.step() ? players.integer(0) : -1;
    };
    const struct {
        const char* kept; // the name a file is mounted on
        bool settings;    // the settings file is there after
        bool backup;      // and its backup
        const char* said;
    } cases[] = {
        {"UserDefault.xml.bak", true, true, "UserDefault.xml.bak cannot be removed"},
        {"UserDefault.xml", true, false, "UserDefault.xml cannot be removed"},
        {"game-server.db-wal", false, false, "the game starts as a new player in the world as it was"},
    };
    const std::string settingsText =
        "<userDefaultRoot><kDragonState_US>3</kDragonState_US></userDefaultRoot>";
    const std::string backupText = "<userDefaultRoot><kDragonState_US>0</kDragonState_US></userDefaultRoot>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        TempFolder folder;
        const std::string documents = folder.path + "/documents";
        {
            ServerProcess first(QM_SERVER_PROGRAM, folder.path,
                                {"--game", "--port", "0", "--documents-dir", documents});
            ASSERT_TRUE(first.waitFor("listening on")) << first.said;
            ASSERT_EQ(rawhttp::loginThrough(first.port(), "device-1"), 0);
            ASSERT_TRUE(first.stopWith(SIGTERM)) << first.said;
        }
        writeFile(documents + "/UserDefault.xml", settingsText);
        writeFile(documents + "/UserDefault.xml.bak", backupText);
        const std::string kept = documents + "/" + c.kept;
        if (!fs::exists(kept))
            writeFile(kept, "");
        writeFile(folder.path + "/stand-in", "");
        const std::string server = bindmount::wrapper(folder.path + "/programs/reset", QM_SERVER_PROGRAM,
                                                      folder.path + "/stand-in", kept);

        ServerProcess reset(server, folder.path,
                            {"--game", "--port", "0", "--reset", "--documents-dir", documents});
        EXPECT_EQ(reset.exitStatus(), 1) << reset.said;
        EXPECT_NE(reset.said.find(c.said), std::string::npos) << reset.said;
        EXPECT_EQ(reset.said.find("listening"), std::string::npos) << reset.said;

        EXPECT_EQ(playersIn(documents + "/game-server.db"), 1) << "the world was not left as it was";
        EXPECT_EQ(fs::exists(documents + "/UserDefault.xml"), c.settings);
        if (c.settings) {
            EXPECT_EQ(bytesOf(documents + "/UserDefault.xml"), settingsText);
        }
        EXPECT_EQ(fs::exists(documents + "/UserDefault.xml.bak"), c.backup);
    }
}

// The same folders under another name, through a bind mount: a documents
// folder that is a download folder or the drawing process's, or a folder
// bound from inside one however deep, or lies in one, is refused as the game
// refuses it, before anything is made there; the player's files there are
// all kept as they were.
TEST(ServerProgramOptionsTest, ADocumentsFolderMountedFromTheCachesIsRefusedAsTheGameRefusesIt) {
    namespace fs = std::filesystem;
    if (const std::string why = bindmount::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    TempFolder folder;
    const std::string caches = folder.path + "/caches";
    const struct {
        const char* folder;    // of the caches, mounted
        const char* documents; // in the mount
        const char* named;
    } cases[] = {{"ResourceDamaged", "", "lies in the caches' download folder ResourceDamaged/"},
                 {"Resource/sub", "", "lies in the caches' download folder Resource/"},
                 {"ResourceIncoming/sub", "", "lies in the caches' download folder ResourceIncoming/"},
                 {"notice-painter", "/saves", "lies in the caches' folder notice-painter/"},
                 {"notice-painter/sub", "", "lies in the caches' folder notice-painter/"},
                 {"notice-painter/a/b", "", "lies in the caches' folder notice-painter/"}};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string held = caches + "/" + c.folder;
        const std::string mountPoint = folder.path + "/mounted-" + std::to_string(index++);
        fs::create_directories(held);
        for (const char* name :
             {"UserDefault.xml", "game-server.db", "game-server.db-wal", "game-server.db-shm"})
            std::ofstream(held + "/" + name) << name;
        fs::create_directories(mountPoint);
        const std::string before = foldertree::of(caches);
        const std::string server = bindmount::wrapper(folder.path + "/programs/" + std::to_string(index),
                                                      QM_SERVER_PROGRAM, held, mountPoint);
        ServerProcess program(
            server, folder.path,
            {"--game", "--port", "0", "--caches-dir", caches, "--documents-dir", mountPoint + c.documents});
        EXPECT_EQ(program.exitStatus(), 2) << program.said;
        EXPECT_NE(program.said.find(c.named), std::string::npos) << program.said;
        EXPECT_EQ(foldertree::of(caches), before) << "something was changed there";
    }
}

} // namespace
