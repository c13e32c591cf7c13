#pragma once
// The local game server in-process, for fixtures that play against the game's
// real rules: the shipped content on a fresh database in a temporary folder of
// the fixture's own (removed with it), the world on the fixture's seed and
// clock, its service, and its HTTP server on a free port.
//
// A fixture inherits it beside its test base and says whom it plays and when:
//
//   class CardsScreenTest : public ScreenTest, protected LocalWorld {
//   protected:
//       CardsScreenTest() : LocalWorld({.account = kAccount, .clock = [this] { return serverNow; }}) {}
//       void SetUp() override {
//           ScreenTest::SetUp();
//           ASSERT_NO_FATAL_FAILURE(startWorld());
//       }
//       void TearDown() override {
//           ScreenTest::TearDown(); // fails a test that left a request running
//           stopWorld();
//       }
//   };
//
// startWorld() puts the player's account on the device and points the client's
// host at the world; stopWorld() takes both back. A game restarted by the test
// (the world reset drops them) gets them again from reconnect().
//
// The world keeps what it read: a test that writes the database behind its
// back (sql) opens it again (openWorld), on the same file under a new port.
//
// Threads: the server answers on its own threads from the same world and
// database; act(), sql() and count() run on the test's thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "net/com/DeviceInfo.h"
#include "net/config/GameConfig.h"
#include "tests/game-server/GameServerTestSupport.h"
#include "tools/game-server/GameHttpServer.h"

class LocalWorld {
public:
    struct Setup {
        // The player act() plays, and the device's store account while the
        // world runs ("": the device is left alone).
        std::string account{};
        uint64_t seed = 16;
        // The world's time; empty: the wall clock.
        GameWorld::Clock clock{};
        // The client's host pointed at the world (null: none).
        const char* hostKey = GameConfig::kGameServerHost;
        // The server offers the files of resourceFolder() for the resource
        // update (false: none).
        bool servesResources = false;
    };

    explicit LocalWorld(Setup setup) : m_setup(std::move(setup)) {}
    LocalWorld(const LocalWorld&) = delete;
    LocalWorld& operator=(const LocalWorld&) = delete;

protected:
    ~LocalWorld() { closeWorld(); }

    // A fresh world (the database of an earlier start is gone), served, with
    // the device and the client's host pointed at it.
    void startWorld() {
        if (!m_setup.account.empty()) {
            const std::string account = m_setup.account;
            setPlatformAccountSource([account] { return account; });
            resetDeviceInfo();
        }
        std::error_code ignored;
        std::filesystem::remove(databasePath(), ignored);
        openWorld();
    }
    // (Re)opens the world on the database and serves it; the client's host
    // follows it to its new port.
    void openWorld() {
        closeWorld();
        db = std::make_unique<GameDatabase>(databasePath());
        world = std::make_unique<GameWorld>(gametest::shippedContent(), *db, m_setup.seed, m_setup.clock);
        service = std::make_unique<GameService>(*world);
        http = std::make_unique<GameHttpServer>(*service, gametest::shippedContent(),
                                                m_setup.servesResources ? resourceFolder() : std::string());
        ASSERT_TRUE(http->start());
        if (m_setup.hostKey)
            GameConfig::shared().setOverride(m_setup.hostKey, http->host());
    }
    // The server stopped, the world closed (its database stays), the device's
    // account and the client's host taken back.
    void stopWorld() {
        closeWorld();
        if (m_setup.hostKey)
            GameConfig::shared().clearOverride(m_setup.hostKey);
        if (!m_setup.account.empty()) {
            setPlatformAccountSource(nullptr);
            resetDeviceInfo();
        }
    }
    // After the game restarted on this device: its account and the client's
    // host point at the running world again.
    void reconnect() {
        if (!m_setup.account.empty()) {
            const std::string account = m_setup.account;
            setPlatformAccountSource([account] { return account; });
            resetDeviceInfo();
        }
        if (m_setup.hostKey && http)
            GameConfig::shared().setOverride(m_setup.hostKey, http->host());
    }

    // ---- the player, on the server ----
    // One act as the player, in-process (params: JSON text).
    ActReply act(const std::string& name, const std::string& params = "null") {
        std::optional<JSONNode> node = JSONNode::parse(params);
        EXPECT_TRUE(node.has_value()) << params;
        return world->answer(m_setup.account, name, node.value_or(JSONNode()));
    }
    // The player past creation: logged in, named "测试者", of the fire element,
    // and logged in once more, which took the day's login reward.
    void createPlayer() {
        ASSERT_EQ(act("user/login").retCode, 0);
        ASSERT_EQ(act("user/setNick", R"({"nick":"测试者"})").retData.find("status").asInt(), 0);
        ASSERT_EQ(act("user/setClass", R"({"class":1})").retData.find("status").asInt(), 0);
        ASSERT_EQ(act("user/login").retCode, 0);
    }
    void sql(const std::string& statement) { db->exec(statement.c_str()); }
    // The first column of the first row; -1 when there is none.
    long long count(const std::string& sqlText) {
        GameStatement query(*db, sqlText.c_str());
        return query.step() ? query.integer(0) : -1;
    }

    gametest::TempFolder folder;
    std::unique_ptr<GameDatabase> db;
    std::unique_ptr<GameWorld> world;
    std::unique_ptr<GameService> service;
    std::unique_ptr<GameHttpServer> http;

    // The folder whose files the server offers when it serves resources.
    std::string resourceFolder() const { return folder.path + "/res"; }

private:
    std::string databasePath() const { return folder.path + "/game.db"; }
    void closeWorld() {
        if (http)
            http->stop();
        http.reset();
        service.reset();
        world.reset();
        db.reset();
    }

    Setup m_setup;
};
