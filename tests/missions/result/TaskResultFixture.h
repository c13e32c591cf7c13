#pragma once
// The task result screen as a player meets it after a won battle: the mission
// pages' harness (headless, manual clock, generated art, the game server
// in-process on a fresh database), a task begun with the server and won (every
// enemy down), the mission and the cleared battle state saved, then the menus
// started so that their start check opens the result screen.
//
// Failures are made with the fixture server (server()): pointing the game's
// server host at it lets a test choose task/portend's reply or misbehaviour
// and read the requests it got.
#include <string>
#include <vector>

#include "game/battle/SavedBattle.h"
#include "battle/Dragon.h"
#include "cards/Carddetialinfo.h"
#include "common/header/Userinfo.h"
#include "common/popups/CCPopBox.h"
#include "common/pages/NavigatorView.h"
#include "engine/labels/CCLabelAtlas.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCUserSettings.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionResultInfo.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "missions/result/TaskCompletedSubViewState.h"
#include "missions/result/TaskCompletedView.h"
#include "net/records/PlayerRecord.h"
#include "game/missions/PlayerMaster.h"
#include "tests/missions/pages/MissionPagesFixture.h"

namespace taskresult {

using missionpages::MissionPagesTest;

class TaskResultTest : public MissionPagesTest {
protected:
    // Logs in, begins the task with the server and wins it: every enemy of
    // every round down when defeatAll, none otherwise. The mission is current
    // and saved, the battle state "cleared".
    MissionInfo* winTask(int codenum, bool defeatAll = true, bool begin = true) {
        logInClient();
        MissionInfo* mission = nullptr;
        for (size_t g = 0; g < 2 && !mission; ++g) {
            JSONNode groups = MissionManager::sharedManager()->getTaskList().at(g);
            for (size_t s = 0; s < groups.size() && !mission; ++s) {
                JSONNode tasks = groups.at(s).find("tsks");
                for (size_t t = 0; t < tasks.size(); ++t)
                    if (tasks.at(t).find("codenum").asInt() == codenum) {
                        mission = MissionInfo::createWithJson(tasks.at(t));
                        break;
                    }
            }
        }
        EXPECT_NE(mission, nullptr) << "task " << codenum << " is not in the list";
        if (!mission)
            return nullptr;
        mission->createPlayerSoldiers();
        MissionManager* manager = MissionManager::sharedManager();
        manager->setCurrentMission(mission);
        if (begin) {
            manager->beginTask(mission, nullptr);
            EXPECT_TRUE(awaitServer());
            EXPECT_NE(mission->getRounds(), nullptr) << "task/begin gave no rounds";
        }
        if (defeatAll && mission->getRounds())
            for (CCObject* round : *mission->getRounds())
                for (CCObject* soldier : *static_cast<RoundInfo*>(round)->getSoldiers())
                    static_cast<SoldierInfo*>(soldier)->curHP = 0;
        mission->roundIndex = mission->getRounds() ? static_cast<int>(mission->getRounds()->count()) : 0;
        // The player's side, as the task page gives the begun battle.
        mission->setPlayerMaster(PlayerMaster::createWithTeam(mission->getPlayerSoldiers()));
        // Kept as the battle keeps its begun mission, which lets the begin's
        // record go: the next begin of this task is a new act.
        MissionManager::keepBegunMission(mission);
        SavedBattle::setSavedState(1);
        // As the won battle leaves them for the menus' start check.
        Novice::sharedNovice()->saveLocal();
        return mission;
    }
    // The menus start; their start check opens the result screen.
    TaskCompletedView* openResultScreen() {
        show(GameScene::scene());
        advance(0.5);
        return resultView();
    }
    // Past the request's 1.1 s delay, the reply handled, then the 0.25 s
    // before the coin line: the coin line has just appeared.
    void awaitResult() {
        advance(0.7);
        EXPECT_TRUE(awaitServer());
        advance(0.3);
    }
    TaskCompletedView* resultView() { return findNodeOfType<TaskCompletedView>(runningScene()); }
    // The game's server host pointed at the fixture server / back at the game server.
    void useFixtureServer() {
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, server().host());
    }
    void useGameServer() { GameConfig::shared().setOverride(GameConfig::kGameServerHost, http->host()); }
    std::vector<FixtureRecord> portEndRequests() {
        std::vector<FixtureRecord> found;
        for (const FixtureRecord& record : server().records())
            if (record.act == "task/portend")
                found.push_back(record);
        return found;
    }
    // The count-up labels' texts.
    std::vector<std::string> countTexts(TaskCompletedView* view) {
        std::vector<std::string> texts;
        for (CCObject* label : *view->getCountLabels())
            texts.push_back(static_cast<CCLabelAtlas*>(label)->getString());
        return texts;
    }
    // A tap on the middle of the screen, where no state button lies.
    void tapScreen() { tap(CCPoint(kWidthPoints / 2.f, 60)); }
    // Taps every half second until the result screen has gone (at most taps).
    // A new card's detail on the way is closed by its back button, as the
    // player closes it.
    bool tapUntilClosed(int taps = 60) {
        for (int i = 0; i < taps && resultView(); ++i) {
            const int state = resultView()->getState();
            if (statesSeen.empty() || statesSeen.back() != state)
                statesSeen.push_back(state);
            if (auto* detail = findNodeOfType<Carddetialinfo>(runningScene()))
                tapBackOf(detail);
            else if (CCNode* notNow =
                         findNodeOfType<CCPopBox>(runningScene()) ? findLabel("Cancel") : nullptr)
                tap(notNow); // the level-up share's prompt
            else
                tapScreen();
            pass(0.5);
        }
        return resultView() == nullptr;
    }
    // The back button: the left of a detail view's title bar.
    void tapBackOf(NavigatorDetailView* detail) {
        const CCRect bar = screenRect(detail->getTitleItem());
        tap(CCPoint(bar.origin.x + bar.size.width * 0.1f, bar.origin.y + bar.size.height / 2));
    }
    // The states tapUntilClosed met, in order.
    std::vector<int> statesSeen;
    bool settingExists(const char* key) {
        return !CCUserSettings::sharedUserSettings()->getStringForKey(key, "").empty();
    }
    int settingInt(const char* key) {
        return CCUserSettings::sharedUserSettings()->getIntegerForKey(key, -100);
    }
};

} // namespace taskresult
