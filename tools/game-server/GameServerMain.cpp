/*
 * Runs the local game server as a command-line program, from its options to a clean stop. The
 * options are read whole into locals first, and only then are the game's folders chosen, the
 * content loaded, the world's lock taken, the world reset if asked and its database opened. World,
 * service and HTTP server are then stacked on one another, each handed the one before, and the
 * calling thread waits for a stop signal while requests are served elsewhere. Each step relies on
 * the earlier ones, so a failure prints one message to stderr and returns a nonzero code before
 * the port is announced.
 */
#include "tools/game-server/GameServerMain.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCCacheFolder.h"
#include "tools/fixture-server/Misbehaviours.h"
#include "tools/fixture-server/ServerProgram.h"
#include "tools/game-server/GameHttpServer.h"
#include "tools/game-server/NewDevice.h"
#include "tools/game-server/WorldLock.h"

namespace fs = std::filesystem;

namespace {
const char* const kUsage =
    "usage: fixture-server --game [--port N] [--db FILE] [--documents-dir DIR] [--caches-dir DIR]\n"
    "                             [--content DIR] [--res DIR] [--seed N] [--clock-offset SECONDS]\n"
    "                             [--past-tutorial ELEMENT] [--reset]\n"
    "                             [--misbehave ACT=MODE[:AMOUNT][@TIMES]]...\n";

// The database default it prints depends on the folder options, so runGameMode applies those to
// CCFileRoots before calling this; the content default does not change with --content.
int help() {
    std::printf("%s\n"
                "The local game server: a persistent world in SQLite, on 127.0.0.1.\n"
                "  --port N                 the port (default 0: any free one)\n"
                "  --db FILE                the world (default %s)\n"
                "  --documents-dir DIR      the game's documents folder, where the world is\n"
                "                           kept unless --db names it (default\n"
                "                           QM_DOCUMENTS_DIR, else the game's data folder)\n"
                "  --caches-dir DIR         the game's caches folder, whose download folders\n"
                "                           never hold the documents (default QM_CACHES_DIR,\n"
                "                           else the game's cache folder)\n"
                "  --content DIR            the game's content (default %s)\n"
                "  --res DIR                the folder the resource update offers\n"
                "                           (default the content's res/ when it has one;\n"
                "                           the shipped content has none: nothing offered)\n"
                "  --seed N                 the world's random draws (default 16)\n"
                "  --clock-offset SECONDS   the world's clock that far from the system's\n"
                "  --past-tutorial ELEMENT  new players start past the tutorial with that\n"
                "                           element's cards (1 fire, 2 water, 3 thunder)\n"
                "  --reset                  start the world afresh; a world in the documents\n"
                "                           folder starts the device's player afresh too:\n"
                "                           the game's settings there are removed\n"
                "  --help                   this text\n"
                "For trying the game against lost replies: the world acts on the request,\n"
                "then its reply goes as the mode says.\n"
                "%s",
                kUsage, defaultGameDatabasePath().c_str(), GameContent::defaultDir().c_str(),
                kMisbehaviourHelp);
    return 0;
}
} // namespace

// Looks for the exact word at any position after the program's name and checks nothing else;
// runGameMode reads the same arguments again in full.
bool wantsGameMode(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--game") == 0)
            return true;
    return false;
}

// Asks for the chosen folder, where runGameMode asks for documentsDir(), which makes it: printing
// the help must leave the disk as it was. The name is appended with no separator, so the folder
// has to end in one.
std::string defaultGameDatabasePath() {
    return CCFileRoots::chosenDocumentsDir() + "game-server.db";
}

// Returns 0 after --help or a served run, 2 for a refused documents folder, and 1 when the
// content, the database or the port cannot be used.
int runGameMode(int argc, char** argv) {
    int port = 0;
    std::string db;           // default: in the documents folder
    bool inDocuments = false; // the world is the documents folder's own
    std::string documentsDir; // default: QM_DOCUMENTS_DIR, else the game's data folder
    std::string cachesDir;    // default: QM_CACHES_DIR, else the game's cache folder
    std::string contentDir = GameContent::defaultDir();
    std::string resourceDir; // default: <content>/res
    unsigned long long seed = 16;
    long long clockOffset = 0;
    long long pastTutorial = 0;
    bool reset = false;
    bool wantsHelp = false;
    std::vector<MisbehaviourRule> misbehaviours;
    // The handler returns "" to accept an option and a message to refuse it; the names in the list
    // are the options that take no value. A later --db or --port replaces an earlier one, while
    // --misbehave adds up.
    const std::string wrong = serverprogram::readOptions(
        argc, argv, {"--game", "--reset", "--help"},
        [&](const std::string& name, const std::string& value) -> std::string {
            using serverprogram::wrongValue;
            if (name == "--game")
                return "";
            if (name == "--help")
                wantsHelp = true;
            else if (name == "--reset")
                reset = true;
            else if (name == "--port") {
                if (!serverprogram::parsePort(value, &port))
                    return wrongValue(name, "a port number from 0 to 65535", value);
            } else if (name == "--db")
                db = value;
            else if (name == "--documents-dir")
                documentsDir = value;
            else if (name == "--caches-dir")
                cachesDir = value;
            else if (name == "--content")
                contentDir = value;
            else if (name == "--res")
                resourceDir = value;
            else if (name == "--misbehave") {
                std::string why;
                std::optional<MisbehaviourRule> rule = parseMisbehaviourRule(value, &why);
                if (!rule)
                    return why;
                misbehaviours.push_back(*rule);
            } else if (name == "--seed") {
                if (!serverprogram::parseWholeNumber(value, &seed))
                    return wrongValue(name, "a whole number", value);
            } else if (name == "--clock-offset") {
                // strtoll sets errno on overflow but never clears it, so a stale ERANGE would
                // refuse a good value. An empty text leaves `end` on its terminator and needs its
                // own test; "86400x" stops at the x and is refused, "-3600" is taken.
                char* end = nullptr;
                errno = 0;
                clockOffset = std::strtoll(value.c_str(), &end, 10);
                if (value.empty() || *end || errno == ERANGE)
                    return wrongValue(name, "a whole number of seconds", value);
            } else if (name == "--past-tutorial") {
                // No errno test is needed here: an overflowing number comes back as the largest or
                // smallest long long, which the range 1 to 3 refuses.
                char* end = nullptr;
                pastTutorial = std::strtoll(value.c_str(), &end, 10);
                if (value.empty() || *end || pastTutorial < 1 || pastTutorial > 3)
                    return wrongValue(name, "an element: 1 fire, 2 water or 3 thunder", value);
            } else
                return serverprogram::unknownOption(name);
            return "";
        });
    if (!wrong.empty())
        return serverprogram::refuseOptions("game-server", wrong, kUsage);
    // The game's folders, chosen as the game chooses them.
    CCFileRoots::setDocumentsDir(documentsDir);
    CCFileRoots::setCachesDir(cachesDir);
    // Comes after the options' check, so --help beside a wrong option is answered with the
    // refusal.
    if (wantsHelp)
        return help();
    // A world named by --db skips this block: its folder is not held to the documents' rules, and
    // inDocuments stays false, so a reset leaves the game's settings alone.
    if (db.empty()) {
        // Refused as the game refuses such documents, before anything is made.
        const std::string documents = CCFileRoots::chosenDocumentsDir();
        if (const char* folder = CCCacheFolder::holding(documents)) {
            std::fprintf(
                stderr,
                "game-server: the documents folder %s lies in %s; choose another (--documents-dir DIR "
                "or QM_DOCUMENTS_DIR)\n",
                documents.c_str(), CCCacheFolder::described(folder).c_str());
            return 2;
        }
        // Made as the game makes it, for its owner only.
        db = CCFileRoots::documentsDir() + "game-server.db";
        inDocuments = true;
    }

    serverprogram::StopSignals stop;

    // Held by pointer because it is filled inside the try but must outlive the world and the
    // server, which keeps a reference to it.
    std::unique_ptr<GameContent> content;
    try {
        content = std::make_unique<GameContent>(GameContent::load(contentDir));
    } catch (const ContentError& error) {
        std::fprintf(stderr, "game-server: broken content: %s\n", error.what());
        return 1;
    }
    std::error_code error;
    // A bare name such as "world.db" has no parent to make. With the error_code a file system
    // failure does not throw here.
    if (fs::path(db).has_parent_path())
        fs::create_directories(fs::path(db).parent_path(), error);
    // Held before the world is reset or opened: a second server on one
    // database would serve its players from a world another one changes.
    std::unique_ptr<WorldLock> lock;
    // Declared after the lock and so destroyed before it: the database is closed while the world
    // is still locked, on the early returns too.
    std::unique_ptr<GameDatabase> database;
    try {
        lock = std::make_unique<WorldLock>(db, reset);
        if (reset) {
            // The settings go first: a world that cannot be reset then is
            // met by a new device, never old settings by a new world.
            bool settingsGone = false;
            // Returns "" on success, else the reason, and notes whether the settings really went,
            // which decides the message if the reset fails afterwards.
            const auto startAfresh = [&]() -> std::string {
                std::string why = startTheDeviceAfresh(CCFileRoots::documentsDir());
                settingsGone = why.empty();
                return why;
            };
            try {
                // Without a world in the documents folder the function is empty, and no settings
                // are touched.
                lock->resetWorld(inDocuments ? std::function<std::string()>(startAfresh) : nullptr);
            } catch (const GameDbError& failure) {
                // With the settings still in place the failure goes on unchanged to the outer
                // catch; otherwise its message is extended first, so the user learns what has
                // already changed.
                if (!settingsGone)
                    throw;
                throw GameDbError(std::string(failure.what()) +
                                  "; the game's settings went already, so the game starts as a new "
                                  "player in the world as it was");
            }
        }
        database = std::make_unique<GameDatabase>(db);
    } catch (const GameDbError& failure) {
        std::fprintf(stderr, "game-server: %s\n", failure.what());
        return 1;
    }
    GameWorld::Clock clock;
    if (clockOffset != 0)
        clock = [clockOffset] { return static_cast<long long>(std::time(nullptr)) + clockOffset; };
    GameWorld world(*content, *database, seed, clock);
    // 0 means the option was not given, as the parser takes only 1 to 3.
    if (pastTutorial)
        world.startNewPlayersPastTutorial(static_cast<int>(pastTutorial));
    GameService service(world);
    GameHttpServer server(service, *content, resourceDir);
    // Set before start(), so that the very first request already meets the rules.
    for (const MisbehaviourRule& rule : misbehaviours)
        server.misbehave(rule.key, rule.how, rule.amount, rule.times);
    if (!server.start(port)) {
        std::fprintf(stderr, "game-server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // Printed only once the port is bound, so with --port 0 it names the port really taken. The
    // flush matters when stdout is a pipe or a file: the buffered line would otherwise not reach a
    // waiting reader while the server runs.
    std::printf("game-server listening on %s\n", server.host().c_str());
    std::fflush(stdout);
    stop.waitForStop();
    // Stopped before the locals go, so no request is still using the world or the database as they
    // are destroyed; the server's destructor then finds nothing left to stop.
    server.stop();
    return 0;
}
