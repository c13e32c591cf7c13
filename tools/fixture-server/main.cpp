// fixture-server: the local game server for running the game and for manual
// tests. Prints the address it listens on, serves until SIGINT or SIGTERM.
//   fixture-server [--port N] [--content DIR] [--misbehave ACT=MODE[:MS]]...
// MODE is one of the names of fixtureMisbehaviourByName (none, http10, 503, delay,
// huge, bomb, ...); MS is the mode's amount (the hold time of "delay"). With
// --game it runs the persistent game world instead (see
// tools/game-server/GameServerMain.h).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tools/fixture-server/FixtureServer.h"
#include "tools/fixture-server/ServerProgram.h"
#include "tools/game-server/GameServerMain.h"

namespace {
int usage() {
    std::fprintf(stderr, "usage: fixture-server [--port N] [--content DIR] [--misbehave ACT=MODE[:MS]]...\n");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    serverprogram::returnLargeBlocksAtOnce();
    if (wantsGameMode(argc, argv))
        return runGameMode(argc, argv);
    int port = 0;
    std::string content = FixtureServer::defaultContentDir();
    struct Rule {
        std::string act;
        FixtureMisbehaviour how;
        int delayMs;
    };
    std::vector<Rule> rules;
    const bool understood =
        serverprogram::readOptions(argc, argv, {}, [&](const std::string& name, const std::string& value) {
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
            int delayMs = 0;
            if (size_t colon = mode.find(':'); colon != std::string::npos) {
                delayMs = std::atoi(mode.c_str() + colon + 1);
                mode.resize(colon);
            }
            std::optional<FixtureMisbehaviour> how = fixtureMisbehaviourByName(mode);
            if (!how)
                return false;
            rules.push_back(Rule{value.substr(0, eq), *how, delayMs});
            return true;
        });
    if (!understood)
        return usage();

    // Wait for the stop signal on this thread; the server's threads never see it.
    serverprogram::StopSignals stop;
    FixtureServer server(content);
    for (const Rule& rule : rules)
        server.misbehave(rule.act, rule.how, rule.delayMs);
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
