// The server program's options as a player or a tester types them: --help on
// either mode prints its options on stdout and exits 0; an option it does not
// take exits 2 with nothing on stdout; a misbehaviour's amount is the one
// number its mode takes (a status, a size in bytes).
#include <csignal>
#include <string>
#include <vector>

#include <httplib.h>

#include "tests/game-server/GameServerTestSupport.h"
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
         {"usage: fixture-server [--port N] [--content DIR] [--misbehave ACT=MODE[:AMOUNT]]",
          "delay: the reply held AMOUNT ms", "status: the normal body with status AMOUNT",
          "fixture-server --game --help"}},
        {{"--game", "--help"},
         0,
         {"usage: fixture-server --game [--port N] [--db FILE]", "--reset", "--past-tutorial ELEMENT",
          "--clock-offset SECONDS", "--res DIR"}},
        {{"--help", "--game"}, 0, {"usage: fixture-server --game"}},
        {{"--no-such-option", "1"}, 2, {}},
        {{"--game", "--no-such-option", "1"}, 2, {}},
        {{"--misbehave", "user/login=delay:soon"}, 2, {}},
        {{"--misbehave", "user/login=sometimes"}, 2, {}},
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

} // namespace
