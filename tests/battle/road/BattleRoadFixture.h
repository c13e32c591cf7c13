#pragma once
// The battle as a player reaches it: the mission pages' harness (headless, the
// game's size, manual clock, generated art, the local game server in-process
// on a fresh database) with the real battle scene behind the team page's
// start. Drags are injected as fingers; the board's own scan picks a swap
// that makes a line, so every move of a won run clears gems.
#include <vector>
#include <string>

#include "battle/DSceneInfoManager.h"
#include "battle/Dragon.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonItem.h"
#include "battle/enemies/DNPCTroopManager.h"
#include "battle/team/DPlayerTroopManager.h"
#include "common/popups/DAlert.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "common/widgets/CCButton.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/support/CCNotificationCenter.h"
#include "missions/pages/FriendsHelpItemView.h"
#include "missions/pages/FriendsHelpSelectView.h"
#include "missions/pages/FriendsHelpTeamView.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "missions/pages/Tasklist.h"
#include "battle/board/LinePath.h"
#include "tests/battle/support/BoardMoves.h"
#include "tests/missions/pages/MissionPagesFixture.h"

namespace battleroad {

using boardmoves::TurnCounter;

class BattleRoadTest : public missionpages::MissionPagesTest {
protected:
    void SetUp() override {
        MissionPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        // The real battle behind the start button.
        gameLayerHooks().battleScene = [](MissionInfo* mission) { return Dragon::scene(mission); };
    }
    void TearDown() override {
        Dragon::purgeAll();
        MissionPagesTest::TearDown();
    }

    // Missions tab -> the bottom series -> its first task -> the first helper
    // -> its team page -> start: the battle scene, built, before its first
    // wave's enemies came in.
    Dragon* enterBattle() {
        FriendsHelpSelectView* choice = openHelperChoice();
        if (!choice || rowsOf(choice).empty())
            return nullptr;
        tap(rowsOf(choice).front());
        pass(0.6);
        CCNode* select = findLabel("选择");
        if (!select)
            return nullptr;
        tap(select);
        pass(0.6);
        auto* team = topPageAs<FriendsHelpTeamView>();
        if (!team)
            return nullptr;
        for (CCObject* child : *team->getPanel()->getChildren())
            if (auto* menu = dynamic_cast<CCMenu*>(child))
                tap(static_cast<CCNode*>(menu->getChildren()->objectAtIndex(0)));
        EXPECT_TRUE(awaitServer());
        // The fade into the battle, then its first frame builds it.
        for (int i = 0; i < 60 && (Dragon::noInstance() || !Dragon::sharedDragon()->isBuilt()); ++i)
            advance(kFrameSeconds);
        if (Dragon::noInstance() || !Dragon::sharedDragon()->isBuilt())
            return nullptr;
        return Dragon::sharedDragon();
    }

    // Game time in frames until pred holds; false after limit seconds.
    template <class Pred> bool runUntil(Pred pred, double limit = 30) {
        for (double t = 0; t < limit; t += kFrameSeconds) {
            if (pred())
                return true;
            advance(kFrameSeconds);
        }
        return pred();
    }

    // A gem's centre / the finger holding the dragged gem over a cell, in scene points.
    static CCPoint onGem(int x, int y) {
        const CCPoint c = DragonItem::cellToPosition(x, y);
        return CCPoint((c.x + 3) / 2, (c.y - 2) / 2);
    }
    static CCPoint holding(int x, int y) {
        const CCPoint c = DragonItem::cellToPosition(x, y);
        return CCPoint(c.x / 2, (c.y - 20) / 2);
    }
    // One finger along the path, a frame per half cell.
    void dragAlong(const std::vector<board::Cell>& path) {
        CCDirector* director = CCDirector::sharedDirector();
        auto ui = [&](const CCPoint& p) { return director->convertToUI(p); };
        CCPoint at = ui(onGem(path[0].x, path[0].y));
        loop().injectTouchesBegan({{kFinger, at.x, at.y}});
        advance(kFrameSeconds);
        for (size_t k = 1; k < path.size(); ++k) {
            const CCPoint from = holding(path[k - 1].x, path[k - 1].y);
            const CCPoint to = holding(path[k].x, path[k].y);
            at = ui(CCPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
            loop().injectTouchesMoved({{kFinger, at.x, at.y}});
            advance(kFrameSeconds);
            at = ui(to);
            loop().injectTouchesMoved({{kFinger, at.x, at.y}});
            advance(kFrameSeconds);
        }
        loop().injectTouchesEnded({{kFinger, at.x, at.y}});
        advance(kFrameSeconds);
    }
    // One drag that makes a line.
    bool playMatchingMove() {
        std::vector<board::Cell> path;
        if (!board::findLinePath(DItemLogicManager::sharedManager()->readBoard(), &path))
            return false;
        dragAlong(path);
        return true;
    }
    static constexpr int kFinger = 41;
    // A drag of the bottom-left gem one cell up and back: no line (or one,
    // which is fine for a losing run too).
    void playAnyMove() { drag(onGem(0, 0), holding(0, 1), 4); }

    // The battle box (DAlert) on the running scene, or null.
    DAlert* openBox() { return findNodeOfType<DAlert>(runningScene()); }
    static std::string join(const std::vector<std::string>& texts) {
        std::string out;
        for (const std::string& text : texts)
            out += text + "|";
        return out;
    }
    std::string boxTexts() {
        std::string out;
        for (const std::string& text : textsOf(openBox()))
            out += text + "|";
        return out;
    }
    // Taps count once the box has popped in.
    // The box popped in, and the waiting indicator of an earlier request
    // gone: it stays up to a second after its reply and takes every touch
    // meanwhile, and a player waits for it to go.
    ::testing::AssertionResult boxTakesTouches() {
        advance(0.3);
        if (!runUntil([] { return CCTouchDispatcher::sharedDispatcher()->isDispatchEvents(); }, 2))
            return ::testing::AssertionFailure() << "the waiting indicator stayed up";
        return ::testing::AssertionSuccess();
    }
    void tapOk() {
        ASSERT_TRUE(boxTakesTouches());
        DAlert* box = openBox();
        ASSERT_NE(box, nullptr);
        tap(box->getOkButton());
        advance(0.3);
    }
    void tapCancel() {
        ASSERT_TRUE(boxTakesTouches());
        DAlert* box = openBox();
        ASSERT_NE(box, nullptr);
        tap(box->getCancelButton());
        advance(0.3);
    }
    // Until the player's next turn (or a box, or the battle's end); false
    // when none came.
    bool nextTurn(TurnCounter& turns, int& seen, double limit = 30) {
        const bool came =
            runUntil([&] { return turns.count > seen || openBox() || Dragon::noInstance(); }, limit);
        seen = turns.count;
        return came && !openBox() && !Dragon::noInstance();
    }
    // The team's HP down to 1, then moves until the revive offer shows.
    bool reachTheReviveOffer() {
        TurnCounter turns;
        int seen = 0;
        if (!nextTurn(turns, seen))
            return false;
        Dragon::sharedDragon()->getTeam()->hp = 1;
        for (int move = 0; move < 12; ++move) {
            playAnyMove();
            if (!nextTurn(turns, seen))
                break;
        }
        const bool offered =
            runUntil([&] { return boxTexts().find("是否恢复血量？") != std::string::npos; }, 3);
        advance(0.3); // popped in
        return offered;
    }
};

} // namespace battleroad
