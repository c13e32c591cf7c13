#pragma once
// The local game server on 127.0.0.1 over a world of its own in a temporary
// folder, for the benches that measure it over HTTP. The folder goes with it.
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tools/game-server/GameHttpServer.h"
#include "tools/game-server/GameService.h"

struct BenchGameServer {
    // NAME names the temporary folder; ADJUST may change the content before
    // the world opens; with RESOURCES the folder's "res" holds the files the
    // server hands out, made by the caller before the first request.
    BenchGameServer(const std::string& name, const std::string& key,
                    const std::function<void(GameContent&)>& adjust = {}, bool resources = false) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("qm-" + name + "-XXXXXX")).string();
        dir = mkdtemp(pattern.data());
        if (resources)
            std::filesystem::create_directory(dir + "/res");
        content = std::make_unique<GameContent>(GameContent::load(GameContent::defaultDir()));
        if (adjust)
            adjust(*content);
        db = std::make_unique<GameDatabase>(dir + "/game.db");
        world = std::make_unique<GameWorld>(*content, *db, 16);
        service = std::make_unique<GameService>(*world, key);
        http = std::make_unique<GameHttpServer>(*service, *content, resources ? dir + "/res" : std::string());
        started = http->start();
    }
    ~BenchGameServer() {
        http.reset();
        service.reset();
        world.reset();
        db.reset();
        std::filesystem::remove_all(dir);
    }
    BenchGameServer(const BenchGameServer&) = delete;
    BenchGameServer& operator=(const BenchGameServer&) = delete;

    std::string dir;
    std::unique_ptr<GameContent> content;
    std::unique_ptr<GameDatabase> db;
    std::unique_ptr<GameWorld> world;
    std::unique_ptr<GameService> service;
    std::unique_ptr<GameHttpServer> http;
    bool started = false;
};
