#pragma once
// The friend screens as the player meets them: the screen harness (headless,
// manual clock) with the local game server in-process on a fresh database,
// the player past the tutorial, the menus on the home tab and the social hub
// pushed on it. Tests change the world through the server (acts or SQL),
// then open the pages through the hub's rows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/wiring/GameLayerHooksInstall.h"
#include "common/Cardmanager.h"
#include "common/header/Userinfo.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorView.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/popups/HLModelView.h"
#include "common/popups/HLModelViewDisplayManager.h"
#include "common/scene/GameScene.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/QMSprite.h"
#include "common/widgets/panels/HLTextField.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/support/CCArray.h"
#include "net/records/SocialDataItem.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"
#include "common/cards/Cardsprite.h"
#include "social/FriendListItemView.h"
#include "social/SocialMainView.h"
#include "tests/support/LocalWorld.h"
#include "tests/support/ScreenTest.h"

namespace friendscreens {

inline constexpr const char* kAccount = "4848-quilmora";

class FriendsScreenTest : public ScreenTest, protected LocalWorld {
protected:
    FriendsScreenTest() : LocalWorld({.account = kAccount, .clock = [this] { return serverNow; }}) {}
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(startWorld());
        installGameLayerHooks();
        ASSERT_NO_FATAL_FAILURE(createPlayer());
        sql("UPDATE players SET mission_idx = 8");
    }
    void TearDown() override {
        ScreenTest::TearDown();
        stopWorld();
    }

    // ---- the world ----
    void befriend(const std::string& uid) {
        sql("INSERT INTO friends (player_id, friend_uid, since) SELECT id, '" + uid + "', " +
            std::to_string(serverNow) + " FROM players");
    }
    void invitedBy(const std::string& uid) {
        sql("INSERT INTO friend_requests (player_id, other_uid, outgoing, time) SELECT id, '" + uid +
            "', 0, " + std::to_string(serverNow) + " FROM players");
    }

    // ---- the session and the menus ----
    // The login reply into the session, as the start screen stores it
    // (counters as every reply's "notice" sets them).
    void takeLogin() {
        ActReply login = act("user/login");
        ASSERT_EQ(login.retCode, 0);
        TelCom::shared()->parseConfig(login.retData.find("config"));
        TelCom::shared()->setUserInfo(login.retData.find("userData"));
        Cardmanager::sharedCardmanager()->setCards(login.retData.find("userCards"));
        const JSONNode notice = login.retData.find("notice");
        TelCom::shared()->setFriendInviterCount(
            static_cast<int>(notice.find("userFriendInviterCount").asInt()));
        TelCom::shared()->setGiftCount(static_cast<int>(notice.find("userGiftCount").asInt()));
        TelCom::shared()->setNoteCount(static_cast<int>(notice.find("userNoteCount").asInt()));
        if (giftsWaiting >= 0)
            TelCom::shared()->setGiftCount(giftsWaiting);
        if (notesUnread >= 0)
            TelCom::shared()->setNoteCount(notesUnread);
    }
    // The menus on the home tab with the hub pushed on it.
    SocialMainView* openHub() {
        takeLogin();
        show(GameScene::scene());
        EXPECT_TRUE(settleMenus());
        SocialMainView* hub = SocialMainView::create(Navigator::shared()->currentGroup());
        EXPECT_NE(hub, nullptr);
        if (!hub)
            return nullptr;
        hub->push();
        EXPECT_TRUE(settleMenus());
        return hub;
    }
    // Taps the hub's row (0 to 5) and waits for the page's reply.
    NavigatorView* openFromHub(size_t row) {
        std::vector<NavigatorItem*> rows = rowsOf(topPage());
        EXPECT_LT(row, rows.size());
        if (row >= rows.size())
            return nullptr;
        tap(rows[row]);
        EXPECT_TRUE(settleMenus());
        return topPage();
    }

    // The header's tip shown again from its start, a fixed time ago: its
    // marquee's place in a frame does not depend on how long a reply took.
    void replayTip(const char* key) {
        showHeaderTip(getLocalizedString(key).c_str(), 0);
        advance(1.0);
    }

    // ---- rows ----
    static std::vector<NavigatorItem*> rowsOf(NavigatorView* page) {
        std::vector<NavigatorItem*> rows;
        if (page && page->getItems())
            for (CCObject* object : *page->getItems())
                if (auto* row = dynamic_cast<NavigatorItem*>(object);
                    row && row->getType() == kNavigatorItemNormal)
                    rows.push_back(row);
        return rows;
    }
    static std::vector<FriendListItemView*> friendRowsOf(NavigatorView* page) {
        std::vector<FriendListItemView*> rows;
        for (NavigatorItem* item : rowsOf(page))
            if (auto* row = dynamic_cast<FriendListItemView*>(item))
                rows.push_back(row);
        return rows;
    }
    static std::vector<std::string> nicknamesOf(NavigatorView* page);
    static FriendListItemView* rowOf(NavigatorView* page, const std::string& uid);
    // The row's action button; null for a row without one.
    static CCMenuItemBT* buttonOf(FriendListItemView* row) { return findNodeOfType<CCMenuItemBT>(row); }
    std::vector<std::string> textsOf(CCNode* node) const {
        std::vector<std::string> texts;
        for (const std::string& text : labelTexts(node))
            if (!text.empty())
                texts.push_back(text);
        return texts;
    }

    // ---- queued boxes ----
    HLModelView* box() {
        return dynamic_cast<HLModelView*>(HLModelViewDisplayManager::sharedManager()->getCurrentModelView());
    }
    std::vector<std::string> boxTexts() {
        HLModelView* view = box();
        return view ? textsOf(view) : std::vector<std::string>();
    }
    // Presses the box's button (0 the first) and waits for what it sends.
    void pressBox(unsigned int button = 0) {
        HLModelView* view = box();
        ASSERT_NE(view, nullptr) << "no box on screen";
        ASSERT_GT(view->getItems()->count(), button);
        static_cast<CCMenuItem*>(view->getItems()->objectAtIndex(button))->activate();
        EXPECT_TRUE(settleMenus());
    }

    // Counters the session takes instead of the server's, when set.
    int giftsWaiting = -1;
    int notesUnread = -1;
    long long serverNow = 1700000000;
};

inline std::vector<std::string> FriendsScreenTest::nicknamesOf(NavigatorView* page) {
    std::vector<std::string> names;
    for (FriendListItemView* row : friendRowsOf(page))
        names.push_back(row->getRecord()->record.find("userInfo_Nick").asString());
    return names;
}

inline FriendListItemView* FriendsScreenTest::rowOf(NavigatorView* page, const std::string& uid) {
    for (FriendListItemView* row : friendRowsOf(page))
        if (row->getRecord()->record.find("UID").asString() == uid)
            return row;
    return nullptr;
}

} // namespace friendscreens
