// fixture-server: the local game server for running the game and for manual
// tests. Prints the address it listens on, serves until SIGINT or SIGTERM.
//   fixture-server [--port N] [--content DIR] [--misbehave ACT=MODE[:AMOUNT][@TIMES]]... [--help]
// MODE is one of the names of fixtureMisbehaviourByName (none, http10, 503, delay,
// huge, bomb, cut, ...); AMOUNT is the mode's one number (see FixtureMisbehaviour:
// the hold time of "delay" in ms, the bytes of "huge", the status of "status");
// TIMES the replies it takes, the first ones (every one without it).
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
    "usage: fixture-server [--port N] [--content DIR] [--misbehave ACT=MODE[:AMOUNT][@TIMES]]...\n"
    "       fixture-server --game [OPTION]...  (the game world: fixture-server --game --help)\n";

int help() {
    std::printf("%s\n"
                "The fixed-reply server the tests use, on 127.0.0.1: each act answered from\n"
                "acts/<act>.json of its content folder.\n"
                "  --port N          the port (default 0: any free one)\n"
                "  --content DIR     the folder of acts/, res/ and notice.json\n"
                "                    (default %s)\n"
                "%s"
                "  --help            this text\n",
                kUsage, FixtureServer::defaultContentDir().c_str(), kMisbehaviourHelp);
    return 0;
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
    std::vector<MisbehaviourRule> rules;
    bool wantsHelp = false;
    const std::string wrong = serverprogram::readOptions(
        argc, argv, {"--help"}, [&](const std::string& name, const std::string& value) -> std::string {
            if (name == "--help") {
                wantsHelp = true;
                return "";
            }
            if (name == "--port")
                return serverprogram::parsePort(value, &port)
                           ? ""
                           : serverprogram::wrongValue(name, "a port number from 0 to 65535", value);
            if (name == "--content") {
                content = value;
                return "";
            }
            if (name != "--misbehave")
                return serverprogram::unknownOption(name);
            std::string why;
            std::optional<MisbehaviourRule> rule = parseMisbehaviourRule(value, &why);
            if (!rule)
                return why;
            rules.push_back(*rule);
            return "";
        });
    if (!wrong.empty())
        return serverprogram::refuseOptions("fixture-server", wrong, kUsage);
    if (wantsHelp)
        return help();

    // Wait for the stop signal on this thread; the server's threads never see it.
    serverprogram::StopSignals stop;
    FixtureServer server(content);
    for (const MisbehaviourRule& rule : rules)
        server.misbehave(rule.key, rule.how, rule.amount, rule.times);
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
