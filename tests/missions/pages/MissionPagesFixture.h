#pragma once
// The mission pages as a player meets them: the screen harness (headless, the
// game's size, manual clock, generated art) with the missions tab's page stack
// under the tab bar, and the local game server running in-process on a fresh
// database, so every act the pages send is answered with the real rules.
//
// The player is made through the server's own acts (login, nickname,
// element), then logged in on the client side the way the start screen does:
// the player record, the login configuration, the cards and the task list.
// A test that needs a state the acts reach only slowly (stamina, done tasks,
// a full warehouse) writes the database and opens the world again.
//
// Clocks: the world, the session's device clock and so the server time stand
// at kNow, a Tuesday evening, so time texts are the same on every run.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/wiring/GameLayerHooksInstall.h"
#include "game/tutorial/Novice.h"
#include "common/Cardmanager.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorItem.h"
#include "common/GameLayerHooks.h"
#include "common/popups/HLModelView.h"
#include "common/popups/HLModelViewDisplayManager.h"
#include "common/scene/GameScene.h"
#include "engine/menus/CCMenuItem.h"
#include "common/pages/NavigatorViewGroup.h"
#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCMainThreadQueue.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "missions/pages/FriendsHelpSelectView.h"
#include "missions/pages/Tasklist.h"
#include "net/session/TelCom.h"
#include "tests/support/LocalWorld.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScreenTest.h"

namespace missionpages {

// 2023-11-14 22:13:20 UTC, a Tuesday: the limited-time series ends at the
// coming Monday's midnight.
inline constexpr long long kNow = 1700000000;
inline constexpr const char* kPlayerAccount = "mission-pages-player";

using gametest::shippedContent;

class MissionPagesTest : public ScreenTest, protected LocalWorld {
protected:
    MissionPagesTest() : LocalWorld({.account = kPlayerAccount, .seed = 7, .clock = [] { return kNow; }}) {}
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        TelCom::shared()->setDeviceClock([] { return kNow; });
        ASSERT_NO_FATAL_FAILURE(startWorld());
        ASSERT_NO_FATAL_FAILURE(createPlayer());
        finishTutorial();
        installGameLayerHooks();
        // The battle is another issue's: a plain scene stands in and the
        // missions it was asked for are kept.
        gameLayerHooks().battleScene = [this](MissionInfo* mission) -> CCScene* {
            mission->retain();
            m_battleMissions.push_back(mission);
            return CCScene::node();
        };
    }

    void TearDown() override {
        ScreenTest::TearDown();
        gameLayerHooks().battleScene = nullptr;
        for (MissionInfo* mission : m_battleMissions)
            mission->release();
        m_battleMissions.clear();
        stopWorld();
    }

    // ---- the server's world ----
    // (sql() writes behind the world's back: openWorld() afterwards.)
    void finishTutorial() { ASSERT_EQ(act("user/setMissionIdx", R"({"id":99})").retCode, 0); }
    void setTaskDone(int codenum, int done) {
        sql("INSERT INTO task_progress (player_id, codenum, done) SELECT id, " + std::to_string(codenum) +
            ", " + std::to_string(done) +
            " FROM players WHERE true ON CONFLICT (player_id, codenum) DO UPDATE SET done = " +
            std::to_string(done));
    }
    void setStamina(int power) { sql("UPDATE players SET power = " + std::to_string(power)); }
    // The player at the start of a level, so a fuller team fits its COST limit
    // (an over-limit team sends the menus to the team editor instead).
    void setLevel(int level) {
        sql("UPDATE players SET level = " + std::to_string(level) +
            ", exp = " + std::to_string(shippedContent().login.levels.expAt(level)));
    }
    // A card of that kind standing in the team slot (-1: outside the team).
    void addCard(int cardId, int teamSlot) {
        sql("INSERT INTO cards (player_id, card_index, card_id, level, exp, team_idx, got_time) SELECT id, "
            "next_card, " +
            std::to_string(cardId) + ", 1, 0, " +
            (teamSlot < 0 ? std::string("NULL") : std::to_string(teamSlot)) + ", " + std::to_string(kNow) +
            " FROM players WHERE true");
        sql("UPDATE players SET next_card = next_card + 1");
    }
    JSONNode serverUser() { return act("user/login").retData.find("userData"); }

    // ---- the client ----
    // What the start screen's login leaves: record, configuration, cards,
    // task list, and the tutorial machine read from the record.
    void logInClient() {
        ActReply login = act("user/login");
        ASSERT_EQ(login.retCode, 0);
        TelCom::shared()->setUserInfo(login.retData.find("userData"));
        TelCom::shared()->parseConfig(login.retData.find("config"));
        Cardmanager::sharedCardmanager()->setCards(login.retData.find("userCards"));
        Novice::purge();
        // The task list comes as the start screen asks for it, which also
        // sets the session's server clock.
        sendTaskAll(MissionManager::sharedManager());
        ASSERT_TRUE(awaitServer());
    }
    // The menu scene with the missions tab shown.
    void showMissionsTab() {
        logInClient();
        show(GameScene::scene());
        advance(0.5); // the first tab's switch
        // (The tutorial may open on the missions tab itself.)
        Navigator* navigator = Navigator::shared();
        if (navigator->currentTabIndex() != 1) {
            EXPECT_TRUE(navigator->switchTo(1));
        }
        pass(1.0);
    }

    // ---- time ----
    // The pages blink and bob for ever, so they never settle: these wait for
    // the server's replies and let game time pass instead.
    // Until no request runs and no reply waits for the main thread (replies
    // come on the wall clock); frames run while replies are handled.
    ::testing::AssertionResult awaitServer(double maxWallSeconds = kHangGuardSeconds) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(maxWallSeconds);
        for (;;) {
            const bool requests = TelCom::shared()->getRequestCount() > 0;
            const bool work = !CCMainThreadQueue::sharedQueue()->empty();
            if (!requests && !work)
                return ::testing::AssertionSuccess();
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure()
                       << "the server did not answer in " << maxWallSeconds << " s";
            if (work)
                advance(kFrameSeconds);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The replies, then `seconds` of game time (slides, the waiting indicator).
    void pass(double seconds = 1.5) {
        EXPECT_TRUE(awaitServer());
        advance(seconds);
    }
    // The queued alert's first button pressed.
    void pressQueuedAlertButton() {
        HLModelView* view = queuedAlert();
        ASSERT_NE(view, nullptr) << "no alert on screen";
        ASSERT_GT(view->getItems()->count(), 0u);
        static_cast<CCMenuItem*>(view->getItems()->objectAtIndex(0))->activate();
        pass(0.5);
    }
    NavigatorViewGroup* missionsGroup() { return Navigator::shared()->groupAt(1); }
    NavigatorView* topPage() { return missionsGroup()->topView(); }
    template <class Page> Page* topPageAs() { return dynamic_cast<Page*>(topPage()); }
    // Series 炎之荒原 (the bottom row), then its first task: the helper choice;
    // the task list it came through in *tasksShown when asked.
    FriendsHelpSelectView* openHelperChoice(Tasklist** tasksShown = nullptr) {
        showMissionsTab();
        std::vector<NavigatorItem*> series = rowsOf(topPage());
        if (series.empty())
            return nullptr;
        tap(series.back());
        pass(0.6);
        auto* tasks = topPageAs<Tasklist>();
        if (!tasks || rowsOf(tasks).empty())
            return nullptr;
        if (tasksShown)
            *tasksShown = tasks;
        tap(rowsOf(tasks).back());
        pass();
        return topPageAs<FriendsHelpSelectView>();
    }

    // The missions the battle was entered with, in order.
    std::vector<MissionInfo*> m_battleMissions;
    // The limited-time series ends at a local midnight: one zone for all.
    ScopedEnv m_zone{"TZ", "UTC"};
};

} // namespace missionpages
