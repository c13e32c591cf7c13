#pragma once
// The card and summon screens as the player meets them: the screen harness
// (headless, manual clock) with the local game server running in-process on a
// fresh database, so every act the screens send is answered by the game's real
// rules. A test makes its player through the server (in-process, the way the
// login would have made it), changes what it needs in the database, then
// takes the login reply into the session and builds the menus on a tab.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/wiring/GameLayerHooksInstall.h"
#include "cards/LotteryManager.h"
#include "common/Cardmanager.h"
#include "common/pages/Navigator.h"
#include "common/scene/GameScene.h"
#include "common/pages/NavigatorView.h"
#include "common/pages/NavigatorViewGroup.h"
#include "engine/nodes/CCScene.h"
#include "engine/support/CCArray.h"
#include "net/com/DeviceInfo.h"
#include "net/config/GameConfig.h"
#include "net/session/TelCom.h"
#include "tests/game-server/GameServerTestSupport.h"
#include "tests/support/ScreenTest.h"
#include "tools/game-server/GameHttpServer.h"

namespace cardscreen {

inline constexpr const char* kAccount = "4242-quilmora";

class CardsScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        setPlatformAccountSource([] { return std::string(kAccount); });
        resetDeviceInfo();
        std::filesystem::remove(folder.path + "/game.db"); // a fresh world each time
        db = std::make_unique<GameDatabase>(folder.path + "/game.db");
        world =
            std::make_unique<GameWorld>(gametest::shippedContent(), *db, 16, [this] { return serverNow; });
        service = std::make_unique<GameService>(*world);
        http = std::make_unique<GameHttpServer>(*service, gametest::shippedContent());
        ASSERT_TRUE(http->start());
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, http->host());
        installGameLayerHooks();
    }
    void TearDown() override {
        ScreenTest::TearDown();
        http.reset();
        service.reset();
        world.reset();
        db.reset();
        setPlatformAccountSource(nullptr);
        resetDeviceInfo();
    }

    // ---- the player, on the server ----
    ActReply act(const std::string& name, const std::string& params = "null") {
        std::optional<JSONNode> node = JSONNode::parse(params);
        EXPECT_TRUE(node.has_value()) << params;
        return world->answer(kAccount, name, node.value_or(JSONNode()));
    }
    // A player past creation and (by default) past the tutorial.
    void makePlayer(int missionIdx = 8) {
        ASSERT_EQ(act("user/login").retCode, 0);
        ASSERT_EQ(act("user/setNick", R"({"nick":"测试者"})").retData.find("status").asInt(), 0);
        ASSERT_EQ(act("user/setClass", R"({"class":1})").retData.find("status").asInt(), 0);
        sql("UPDATE players SET mission_idx = " + std::to_string(missionIdx));
    }
    void sql(const std::string& statement) { db->exec(statement.c_str()); }
    long long playerValue(const std::string& column) {
        GameStatement query(*db, ("SELECT " + column + " FROM players").c_str());
        return query.step() ? query.integer(0) : -1;
    }
    long long count(const std::string& sqlText) {
        GameStatement query(*db, sqlText.c_str());
        return query.step() ? query.integer(0) : -1;
    }
    // A card straight into the player's bag; its card_index.
    long long addCard(int cardId, int level, int teamIdx = -1) {
        const long long index = playerValue("next_card");
        sql("UPDATE players SET next_card = next_card + 1");
        sql("INSERT INTO cards (player_id, card_index, card_id, level, exp, team_idx, got_time) VALUES "
            "((SELECT id "
            "FROM players), " +
            std::to_string(index) + ", " + std::to_string(cardId) + ", " + std::to_string(level) + ", 0, " +
            (teamIdx >= 0 ? std::to_string(teamIdx) : std::string("NULL")) + ", " +
            std::to_string(serverNow) + ")");
        markGot(cardId, 1);
        return index;
    }
    // 0 met, 1 owned.
    void markGot(int cardId, int state) {
        sql("INSERT INTO got_cards (player_id, card_id, state) VALUES ((SELECT id FROM players), " +
            std::to_string(cardId) + ", " + std::to_string(state) +
            ") ON CONFLICT (player_id, card_id) DO UPDATE SET state = excluded.state");
    }
    long long cardsOwned() { return count("SELECT COUNT(*) FROM cards"); }

    // The login reply into the session, as the start screen stores it.
    JSONNode takeLogin() {
        ActReply login = act("user/login");
        EXPECT_EQ(login.retCode, 0);
        const JSONNode data = login.retData;
        TelCom::shared()->parseConfig(data.find("config"));
        TelCom::shared()->setUserInfo(data.find("userData"));
        Cardmanager::sharedCardmanager()->setCards(data.find("userCards"));
        LotteryManager::sharedManager()->setGachaConfig(data.find("userGacha"));
        const std::time_t now = static_cast<std::time_t>(serverNow);
        LotteryManager::sharedManager()->setClock([now] { return now; });
        return data;
    }

    // ---- the menus ----
    // The root menu scene, opened on the tab.
    NavigatorView* showMenus(int tab) {
        CCScene* scene = GameScene::scene();
        EXPECT_NE(scene, nullptr);
        show(scene);
        EXPECT_TRUE(settleMenus());
        menus = dynamic_cast<GameScene*>(scene->getChildren()->objectAtIndex(0));
        root = menus ? menus->getRootNode() : nullptr;
        Navigator* navigator = Navigator::shared();
        if (navigator->currentTabIndex() != tab) {
            navigator->switchTo(tab);
            EXPECT_TRUE(settleMenus());
        }
        return topPage();
    }

    // A local time today at hh:00, as the server's and the client's clock.
    void atLocalHour(int hour) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        local.tm_hour = hour;
        local.tm_min = 30;
        local.tm_sec = 0;
        local.tm_isdst = -1;
        serverNow = std::mktime(&local);
    }

    gametest::TempFolder folder;
    long long serverNow = 1700000000;
    std::unique_ptr<GameDatabase> db;
    std::unique_ptr<GameWorld> world;
    std::unique_ptr<GameService> service;
    std::unique_ptr<GameHttpServer> http;
    GameScene* menus = nullptr;
    CCNode* root = nullptr;
};

} // namespace cardscreen
