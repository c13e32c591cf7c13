// fixture-server: the local game server for running the game and for manual
// tests. Prints the address it listens on, serves until SIGINT or SIGTERM.
//   fixture-server [--port N] [--content DIR] [--misbehave ACT=MODE[:AMOUNT]]... [--help]
// MODE is one of the names of fixtureMisbehaviourByName (none, http10, 503, delay,
// huge, bomb, ...); AMOUNT is the mode's one number (see FixtureMisbehaviour:
// the hold time of "delay" in ms, the bytes of "huge", the status of "status").
// With --game it runs the persistent game world instead (see
// tools/game-server/GameServerMain.h).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/CCLargeBuffers.h"
#include "tools/fixture-server/DescriptorBudget.h"
#include "tools/fixture-server/FixtureServer.h"
#include "tools/fixture-server/ServerProgram.h"
#include "tools/game-server/GameServerMain.h"

namespace {
const char* const kUsage =
    "usage: fixture-server [--port N] [--content DIR] [--misbehave ACT=MODE[:AMOUNT]]...\n"
    "       fixture-server --game [OPTION]...  (the game world: fixture-server --game --help)\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int help() {
    std::printf("%s\n"
                "The fixed-reply server the tests use, on 127.0.0.1: each act answered from\n"
                "acts/<act>.json of its content folder.\n"
                "  --port N          the port (default 0: any free one)\n"
                "  --content DIR     the folder of acts/, res/ and notice.json\n"
                "                    (default %s)\n"
                "  --misbehave ACT=MODE[:AMOUNT]\n"
                "                    ACT (or a GET path such as /notice.php) answered so:\n"
                "                    http10, 503, empty, undecodable, drop, trickle,\n"
                "                    lying-length: the amount is not used;\n"
                "                    delay: the reply held AMOUNT ms;\n"
                "                    huge: a body of AMOUNT bytes with its length (200 MB);\n"
                "                    huge-unsized: AMOUNT bytes without a length (1 GB);\n"
                "                    bomb: a reply inflating to AMOUNT bytes (256 MB);\n"
                "                    status: the normal body with status AMOUNT (500);\n"
                "                    none: answered normally\n"
                "  --help            this text\n",
                kUsage, FixtureServer::defaultContentDir().c_str());
    return 0;
}

// A mode's amount: digits only.
bool parseAmount(const std::string& text, long long* amount) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *amount = std::stoll(text);
    return true;
}
} // namespace

int main(int argc, char** argv) {
    // A freed reply or body goes back to the system: with many worker threads
    // the C library otherwise keeps each in its thread's arena for good.
    ccKeepLargeBuffersOutOfHeap();
    // Every client holds a descriptor, and every download one more: the
    // usual soft limit of 1,024 is reached by a few hundred downloads.
    DescriptorBudget::raiseProcessLimit();
    if (wantsGameMode(argc, argv))
        return runGameMode(argc, argv);
    int port = 0;
    std::string content = FixtureServer::defaultContentDir();
    struct Rule {
        std::string act;
        FixtureMisbehaviour how;
        long long amount;
    };
    std::vector<Rule> rules;
    bool wantsHelp = false;
    const bool understood = serverprogram::readOptions(
        argc, argv, {"--help"}, [&](const std::string& name, const std::string& value) {
            if (name == "--help")
                return wantsHelp = true;
            if (name == "--port")
                return serverprogram::parsePort(value, &port);
            if (name == "--content") {
                content = value;
                return true;
            }
            if (name != "--misbehave")
                return false;
            const size_t eq = value.find('=');
            if (eq == std::string::npos)
                return false;
            std::string mode = value.substr(eq + 1);
            long long amount = 0;
            if (size_t colon = mode.find(':'); colon != std::string::npos) {
                if (!parseAmount(mode.substr(colon + 1), &amount))
                    return false;
                mode.resize(colon);
            }
            std::optional<FixtureMisbehaviour> how = fixtureMisbehaviourByName(mode);
            if (!how)
                return false;
            rules.push_back(Rule{value.substr(0, eq), *how, amount});
            return true;
        });
    if (!understood)
        return usage();
    if (wantsHelp)
        return help();

    // Wait for the stop signal on this thread; the server's threads never see it.
    serverprogram::StopSignals stop;
    FixtureServer server(content);
    for (const Rule& rule : rules)
        server.misbehave(rule.act, rule.how, rule.amount);
    if (!server.start(port)) {
        std::fprintf(stderr, "fixture-server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("fixture-server listening on %s\n", server.host().c_str());
    std::fflush(stdout);

    stop.waitForStop();
    server.stop();
    return 0;
}
