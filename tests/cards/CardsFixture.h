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
#include <initializer_list>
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
#include "net/session/TelCom.h"
#include "tests/support/LocalWorld.h"
#include "tests/support/ScreenTest.h"

namespace cardscreen {

inline constexpr const char* kAccount = "4242-quilmora";

class CardsScreenTest : public ScreenTest, protected LocalWorld {
protected:
    CardsScreenTest() : LocalWorld({.account = kAccount, .clock = [this] { return serverNow; }}) {}
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(startWorld()); // a fresh world each time
        installGameLayerHooks();
    }
    void TearDown() override {
        ScreenTest::TearDown();
        stopWorld();
    }
    // The game ends and starts again on this device, against the same world.
    void relaunch() {
        restartGame();
        reconnect();
        installGameLayerHooks();
    }

    // ---- the player, on the server ----
    // A player past creation and (by default) past the tutorial.
    void makePlayer(int missionIdx = 8) {
        ASSERT_NO_FATAL_FAILURE(createPlayer());
        sql("UPDATE players SET mission_idx = " + std::to_string(missionIdx));
    }
    long long playerValue(const std::string& column) { return count("SELECT " + column + " FROM players"); }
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

    // The collection as a reply could bring it: every team card's HP, ATK and
    // RESTORE (or the figures named) at `value` (each within an int), the rest
    // of the bag as it is.
    void setTeamValues(long long value,
                       std::initializer_list<const char*> figures = {"HP", "ATK", "RESTORE"}) {
        Cardmanager* cards = Cardmanager::sharedCardmanager();
        JSONNode bag = JSONNode::array();
        for (unsigned int i = 0; cards->getCardJson(i).exists(); ++i) {
            JSONNode card = cards->getCardJson(i).duplicate();
            if (card.find("teamIdx").exists() && card.find("teamIdx").asInt() >= 0)
                for (const char* key : figures) {
                    JSONNode data = card.find("cardData");
                    if (!data.replace(key, JSONNode(value)))
                        data.push_back(key, JSONNode(value));
                }
            bag.push_back(card);
        }
        cards->setCards(bag);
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

    long long serverNow = 1700000000;
    GameScene* menus = nullptr;
    CCNode* root = nullptr;
};

} // namespace cardscreen
