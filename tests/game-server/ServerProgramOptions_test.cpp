// The server program's options as a player or a tester types them: --help on
// either mode prints its options on stdout and exits 0; an option it does not
// take exits 2 with nothing on stdout; a misbehaviour's amount is the one
// number its mode takes (a status, a size in bytes); the world is kept in the
// documents folder the game would choose, and never in the caches' folders the
// game refuses for its documents.
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <httplib.h>

#include "tests/game-server/GameServerTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ServerProcess.h"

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
// replaces, or the notice drawing process's, emptied as it starts), by the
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

} // namespace
