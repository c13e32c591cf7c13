#include "tools/game-server/GameServerMain.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <pthread.h>
#include <signal.h>

#include "tools/game-server/GameHttpServer.h"

namespace fs = std::filesystem;

namespace {
int usage() {
    std::fprintf(stderr, "usage: fixture-server --game [--port N] [--db FILE] [--content DIR] [--res DIR] "
                         "[--seed N] [--reset]\n");
    return 2;
}
} // namespace

bool wantsGameMode(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--game") == 0)
            return true;
    return false;
}

std::string defaultGameDatabasePath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : ".") + "/.local/share";
    }
    return base + "/quilmora/game-server.db";
}

int runGameMode(int argc, char** argv) {
    int port = 0;
    std::string db = defaultGameDatabasePath();
    std::string contentDir = GameContent::defaultDir();
    std::string resourceDir; // default: <content>/res
    unsigned long long seed = 16;
    bool reset = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--game") {
            continue;
        } else if (arg == "--reset") {
            reset = true;
            continue;
        }
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        char* end = nullptr;
        if (arg == "--port") {
            port = static_cast<int>(std::strtol(value.c_str(), &end, 10));
            if (*end || port < 0 || port > 65535)
                return usage();
        } else if (arg == "--db") {
            db = value;
        } else if (arg == "--content") {
            contentDir = value;
        } else if (arg == "--res") {
            resourceDir = value;
        } else if (arg == "--seed") {
            seed = std::strtoull(value.c_str(), &end, 10);
            if (*end)
                return usage();
        } else {
            return usage();
        }
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<GameContent> content;
    try {
        content = std::make_unique<GameContent>(GameContent::load(contentDir));
    } catch (const ContentError& error) {
        std::fprintf(stderr, "game-server: broken content: %s\n", error.what());
        return 1;
    }
    std::error_code error;
    if (fs::path(db).has_parent_path())
        fs::create_directories(fs::path(db).parent_path(), error);
    if (reset)
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(db + suffix, error);
    std::unique_ptr<GameDatabase> database;
    try {
        database = std::make_unique<GameDatabase>(db);
    } catch (const GameDbError& failure) {
        std::fprintf(stderr, "game-server: %s\n", failure.what());
        return 1;
    }
    GameWorld world(*content, *database, seed);
    GameService service(world);
    GameHttpServer server(service, *content, resourceDir);
    if (!server.start(port)) {
        std::fprintf(stderr, "game-server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("game-server listening on %s\n", server.host().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
