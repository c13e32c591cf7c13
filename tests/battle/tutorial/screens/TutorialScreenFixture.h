#pragma once
// The tutorial as a new player meets it outside the battle: the card screens'
// fixture (headless menus on a manual clock, the local game server on a fresh
// database) with a player at a chosen tutorial step and a plain scene in place
// of the battle, the missions it was asked for kept.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/battle/SavedBattle.h"
#include "battle/Dragon.h"
#include "common/GameRandom.h"
#include "battle/board/BoardGrid.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonItem.h"
#include "battle/team/DPlayerTroopManager.h"
#include "battle/tutorial/DNoviceItemConfig.h"
#include "battle/tutorial/DragonNovice.h"
#include "game/tutorial/Novice.h"
#include "game/tutorial/NoviceScript.h"
#include "cards/Carddetialinfo.h"
#include "common/pages/NavigatorItem.h"
#include "common/popups/DAlert.h"
#include "common/widgets/CCButton.h"
#include "engine/director/CCDirector.h"
#include "missions/result/TaskCompletedView.h"
#include "net/resources/LocalizedStrings.h"
#include "battle/board/LinePath.h"
#include "tests/battle/support/BoardMoves.h"
#include "app/wiring/TutorialScreensInstall.h"
#include "common/GameLayerHooks.h"
#include "common/popups/HLModelView.h"
#include "engine/menus/CCMenuItem.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "tests/cards/CardsFixture.h"

namespace tutorialscreen {

class TutorialScreenTest : public cardscreen::CardsScreenTest {
protected:
    void SetUp() override {
        CardsScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        installTutorialScreens();
        recordBattlesInsteadOfPlaying();
    }
    // A battle asked for is kept in `battles` and stands in as an empty scene.
    void recordBattlesInsteadOfPlaying() {
        gameLayerHooks().battleScene = [this](MissionInfo* mission) -> CCScene* {
            mission->retain();
            battles.push_back(mission);
            return CCScene::node();
        };
    }
    void TearDown() override {
        CardsScreenTest::TearDown();
        uninstallTutorialScreens();
        gameLayerHooks().battleScene = nullptr;
        for (MissionInfo* mission : battles)
            mission->release();
        battles.clear();
    }
    // A player on the server at the tutorial's main step, logged in on the
    // client with the task list; the step machine read from the record.
    void logInAt(int mainStep) {
        makePlayer(mainStep);
        takeLogin();
        Novice::purge();
        sendTaskAll(MissionManager::sharedManager());
        ASSERT_TRUE(waitForReplies());
    }

    // ---- the step machine ----
    static bool at(int main, int single) { return Novice::sharedNovice()->isStep(main, single); }
    static std::string step() {
        return "(" + std::to_string(Novice::sharedNovice()->getMainStep()) + "," +
               std::to_string(Novice::sharedNovice()->getSingleStep()) + ")";
    }

    // ---- time ----
    // Frames until pred holds (replies are waited for on the wall clock);
    // false after limit seconds of game time.
    template <class Pred> bool runUntil(Pred pred, double limit = 20) {
        for (double t = 0; t < limit; t += kFrameSeconds) {
            if (pred())
                return true;
            if (TelCom::shared()->getRequestCount() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            advance(kFrameSeconds);
        }
        return pred();
    }

    // ---- boxes ----
    // The battle box or tutorial speech box up now, or null.
    DAlert* openBox() const { return findNodeOfType<DAlert>(runningScene()); }
    std::string boxTexts() const {
        std::string out;
        for (const std::string& text : labelTexts(openBox()))
            out += text + "|";
        return out;
    }
    // The box comes (within limit seconds), pops in, and its OK is tapped as
    // the player taps it; the box is gone afterwards.
    ::testing::AssertionResult confirmBox(double limit = 10) {
        if (!runUntil([&] { return openBox() != nullptr; }, limit))
            return ::testing::AssertionFailure() << "no box came at " << step();
        advance(0.4); // popped in
        DAlert* box = openBox();
        boxesSeen.push_back(boxTexts());
        box->retain();
        tap(box->getOkButton());
        const bool gone = runUntil([&] { return openBox() != box; }, 2);
        box->release();
        if (!gone)
            return ::testing::AssertionFailure() << "the box stayed at " << step();
        return ::testing::AssertionSuccess();
    }
    // The box up now shows the guide text of the step.
    ::testing::AssertionResult boxOfStep() {
        if (!runUntil([&] { return openBox() != nullptr; }, 5))
            return ::testing::AssertionFailure() << "no box at " << step();
        const std::string text = getLocalizedString(
            noviceGuideText(Novice::sharedNovice()->getMainStep(), Novice::sharedNovice()->getSingleStep()));
        if (boxTexts().find(text) == std::string::npos)
            return ::testing::AssertionFailure() << step() << ": " << boxTexts();
        return ::testing::AssertionSuccess();
    }

    // ---- the result screen ----
    TaskCompletedView* resultView() const { return findNodeOfType<TaskCompletedView>(runningScene()); }
    // The player taps through the result screen until it has gone: a speech
    // box is confirmed, the helper's friend offer and the level-up share
    // declined, a new card's
    // detail closed by its back button, else a tap on the screen every half
    // second.
    ::testing::AssertionResult tapThroughResult(int taps = 40) {
        for (int i = 0; i < taps && resultView(); ++i) {
            if (openBox()) {
                if (!confirmBox())
                    return ::testing::AssertionFailure() << "a box would not close at " << step();
            } else if (findLabel(getLocalizedString("马上将他加为好友？")) && findLabel("Cancel")) {
                tap(findLabel("Cancel")); // no friend request to the helper
            } else if (findLabel(getLocalizedString("升级啦")) && findLabel("Cancel")) {
                tap(findLabel("Cancel")); // no level-up share
            } else if (auto* detail = findNodeOfType<Carddetialinfo>(runningScene())) {
                const CCRect bar = screenRect(detail->getTitleItem());
                tap(CCPoint(bar.origin.x + bar.size.width * 0.1f, bar.origin.y + bar.size.height / 2));
            } else {
                tap(CCPoint(kWidthPoints / 2.f, 60));
            }
            runUntil([] { return TelCom::shared()->getRequestCount() == 0; }, 0.5);
            advance(0.5);
        }
        if (TaskCompletedView* view = resultView()) {
            std::string texts;
            for (const std::string& text : labelTexts(view))
                texts += text + "|";
            return ::testing::AssertionFailure() << "the result screen stayed in state " << view->getState()
                                                 << " at " << step() << ": " << texts;
        }
        return ::testing::AssertionSuccess();
    }

    std::vector<MissionInfo*> battles;
    // The texts of every box confirmed, in order.
    std::vector<std::string> boxesSeen;
};

} // namespace tutorialscreen

namespace tutorialscreen {

// One act the game server saw: its path and its params.
struct SeenAct {
    std::string act;
    JSONNode params;
};

// The whole tutorial as a player plays it: the tutorial's screens with the
// real battle scene behind every task start, and a journal of the acts the
// game server saw. The helpers act as the player does: taps on boxes, tabs,
// rows and buttons, drags on the board; the clock runs only through them.
class TutorialJourneyTest : public TutorialScreenTest {
protected:
    void SetUp() override {
        TutorialScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        gameLayerHooks().battleScene = [](MissionInfo* mission) { return Dragon::scene(mission); };
        // One board sequence run after run, so a failure plays again.
        GameRandom::shared()->seed(kBoardSeed);
        service->setActObserver([this](const std::string& act, const JSONNode& params) {
            std::lock_guard<std::mutex> lock(actsLock);
            acts.push_back({act, params});
        });
    }
    void TearDown() override {
        service->setActObserver(nullptr);
        Dragon::purgeAll();
        TutorialScreenTest::TearDown();
    }

    static constexpr uint64_t kBoardSeed = 1;
    // The longest a turn may take before the battle counts as stalled, in game
    // seconds. While the tutorial runs new gems are only of the team's
    // elements and hearts, so the refills after a revive make line after
    // line: such a cascade, its combos and the attacks run well past 20 s.
    static constexpr double kLongestTurnSeconds = 120;

    // ---- the menus ----
    // A tap on the tab bar's button of that tab.
    void tapTab(int tab) { tap(CCPoint((tab * 106.6667f + 53) / 2, 25)); }
    NavigatorView* topPage() {
        NavigatorViewGroup* group = Navigator::exists() ? Navigator::shared()->currentGroup() : nullptr;
        return group ? group->topView() : nullptr;
    }
    template <class Page> Page* topPageAs() { return dynamic_cast<Page*>(topPage()); }
    static bool hasBackButton(NavigatorView* page) {
        return page && page->getTitleItem() && page->getTitleItem()->getRestPosition().x != 0;
    }

    // ---- the battle ----
    static Dragon* battle() { return Dragon::noInstance() ? nullptr : Dragon::sharedDragon(); }
    bool battleBuilt() { return battle() && battle()->isBuilt(); }
    // A gem's centre / the finger holding the dragged gem over a cell, in scene points.
    static CCPoint onGem(const board::Cell& cell) {
        const CCPoint c = boardmoves::gemCentre(cell);
        return CCPoint(c.x / kContentScale, c.y / kContentScale);
    }
    static CCPoint holding(const board::Cell& cell) {
        const CCPoint c = boardmoves::holdingOver(cell);
        return CCPoint(c.x / kContentScale, c.y / kContentScale);
    }
    // One finger along the path, a frame per half cell.
    void dragPath(const std::vector<board::Cell>& path) {
        CCDirector* director = CCDirector::sharedDirector();
        auto ui = [&](const CCPoint& p) { return director->convertToUI(p); };
        CCPoint finger = ui(onGem(path[0]));
        loop().injectTouchesBegan({{kFinger, finger.x, finger.y}});
        advance(kFrameSeconds);
        for (size_t k = 1; k < path.size(); ++k) {
            const CCPoint from = holding(path[k - 1]);
            const CCPoint to = holding(path[k]);
            finger = ui(CCPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
            loop().injectTouchesMoved({{kFinger, finger.x, finger.y}});
            advance(kFrameSeconds);
            finger = ui(to);
            loop().injectTouchesMoved({{kFinger, finger.x, finger.y}});
            advance(kFrameSeconds);
        }
        loop().injectTouchesEnded({{kFinger, finger.x, finger.y}});
        advance(kFrameSeconds);
    }
    // A drag of one gem along its row, from one gem tag to another.
    void dragMove(int fromTag, int toTag) {
        const board::Cell from = board::cellOfTag(fromTag);
        const board::Cell to = board::cellOfTag(toTag);
        std::vector<board::Cell> path{from};
        for (int x = from.x; x != to.x;)
            path.push_back(board::Cell{x += to.x > from.x ? 1 : -1, from.y});
        dragPath(path);
    }
    // The scripted move the board shows now, or (missed) one cell short of
    // its target; false when the board has none.
    bool dragScriptedMove(bool miss = false) {
        DNoviceItemConfig* scripted = DragonNovice::shared()->getBoardConfig();
        if (!scripted)
            return false;
        const int from = scripted->getInitialItemTag();
        const int to = scripted->getTargetItemTag();
        dragMove(from, miss ? to + (from < to ? -1 : 1) : to);
        return true;
    }
    static bool battleCleared() { return SavedBattle::getSavedState() == SavedBattle::kStateCleared; }
    // Lines made on the board, turn after turn, until the battle is cleared;
    // a box on the way (the free revive) is confirmed. False when it stalls.
    ::testing::AssertionResult playBattleUntilCleared(int maxMoves = 60) {
        for (int move = 0; move < maxMoves && !battleCleared(); ++move) {
            if (!runUntil([&] { return battleCleared() || openBox() || playerMayMove(); },
                          kLongestTurnSeconds))
                return ::testing::AssertionFailure() << "the battle stalled at " << step() << battleState();
            if (battleCleared())
                break;
            if (openBox()) {
                if (!confirmBox())
                    return ::testing::AssertionFailure() << "a box would not close at " << step();
                continue;
            }
            std::vector<board::Cell> path;
            if (!board::findLinePath(DItemLogicManager::sharedManager()->readBoard(), &path))
                return ::testing::AssertionFailure() << "no line to make on the board";
            dragPath(path);
        }
        if (!battleCleared())
            return ::testing::AssertionFailure() << "not cleared at " << step();
        return ::testing::AssertionSuccess();
    }
    // What the battle shows, for a failure's message.
    static std::string battleState() {
        Dragon* layer = battle();
        if (!layer)
            return ": no battle";
        DragonItem* gem = DItemLogicManager::sharedManager()->gemAt(0, 0);
        std::string out = ": team HP " + std::to_string(layer->getTeam()->hp) + "/" +
                          std::to_string(layer->getTeam()->maxHP) + ", enemies down " +
                          std::to_string(layer->allEnemiesDead()) + ", round " +
                          std::to_string(layer->getMission()->roundIndex) + ", saved state " +
                          std::to_string(SavedBattle::getSavedState()) + ", running " +
                          std::to_string(layer->getIsRunning()) + " with " +
                          std::to_string(layer->numberOfRunningActions()) + " actions waiting";
        if (gem)
            out += ", gem touch " + std::to_string(gem->touchFlag()) + " enabled " +
                   std::to_string(gem->isEnabled());
        return out;
    }
    // The gems take a drag now.
    // (On a scripted board: its gem to move.)
    static bool playerMayMove() {
        if (!battle())
            return false;
        DNoviceItemConfig* scripted = DragonNovice::shared()->getBoardConfig();
        const board::Cell cell =
            scripted ? board::cellOfTag(scripted->getInitialItemTag()) : board::Cell{0, 0};
        DragonItem* gem = DItemLogicManager::sharedManager()->gemAt(cell.x, cell.y);
        return gem && gem->touchFlag() && gem->isEnabled();
    }
    // The clear's tip box, its OK, and the menus back; their start check
    // opens the result screen.
    ::testing::AssertionResult leaveClearedBattle() {
        if (!confirmBox())
            return ::testing::AssertionFailure() << "no tip after the clear";
        if (!runUntil([&] { return Dragon::noInstance() && resultView() != nullptr; }, 5))
            return ::testing::AssertionFailure() << "no result screen after the battle";
        return ::testing::AssertionSuccess();
    }

    // ---- the server's journal ----
    std::vector<SeenAct> seenActs() {
        std::lock_guard<std::mutex> lock(actsLock);
        return acts;
    }

    static constexpr int kFinger = 43;
    // The texts of every box confirmed, in order.
    std::mutex actsLock;
    std::vector<SeenAct> acts;
};

} // namespace tutorialscreen
