// The whole tutorial as a new player plays it, headless on the manual clock
// against the local game server: from a fresh world's start screen, player
// creation and the element choice (the server's step 0), through the three
// scripted battles, the helper choice, the element and skill
// battles, every result screen and its tab hooks, the team lesson on the card
// menu, the warehouse and the team editor, the combine lesson on the card
// menu, the warehouse and the combine screen, and the first summon, to the
// end of the tutorial; then what the server saw, in order.
#include <algorithm>

#include "app/shell/UpdateSourceLayer.h"
#include "common/widgets/panels/HLTextField.h"
#include "battle/board/LinePath.h"
#include "battle/team/DPlayerTroop.h"
#include "battle/team/DPlayerTroopManager.h"
#include "battle/tutorial/NoviceAlertNavigateView.h"
#include "cards/CardMenu.h"
#include "cards/CardUpgradeAnimation.h"
#include "cards/Cardbrowse.h"
#include "cards/Cardqueueview.h"
#include "cards/Cardupgrade.h"
#include "cards/LotteryAnimationBase.h"
#include "common/widgets/CCMenuItemBT.h"
#include "cards/LotteryView.h"
#include "common/cards/Cardsprite.h"
#include "missions/pages/FriendsHelpSelectView.h"
#include "missions/pages/Tasklist.h"
#include "screens/CreatePlayerInfoScene.h"
#include "screens/RaceDetailLayer.h"
#include "screens/RaceSelecterLayer.h"
#include "tests/battle/tutorial/screens/TutorialScreenFixture.h"

namespace {

using tutorialscreen::SeenAct;
using tutorialscreen::TutorialJourneyTest;

class WholeTutorialTest : public TutorialJourneyTest {
protected:
    // The starting element chosen on the way in (fire).
    static constexpr int kElement = 1;

    // ---- the way in ----

    // A fresh world: the start screen, its login, the nickname typed and
    // sent, the element picked and confirmed, the task list, the fade into
    // the game.
    void comeInAsANewPlayer(const std::string& nickname, int element) {
        show(UpdateSourceLayer::scene(0));
        auto* start = findNodeOfType<UpdateSourceLayer>(runningScene());
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(runUntil([&] { return start->getStartItem() != nullptr; }, 60))
            << "no tap-to-start button";
        ASSERT_TRUE(waitForReplies());
        advance(0.5);
        tap(start->getStartItem());
        ASSERT_TRUE(waitForReplies());
        advance(1.5); // the waiting indicator's second and its close

        auto* creation = findNodeOfType<CreatePlayerInfoScene>(runningScene());
        ASSERT_NE(creation, nullptr) << "a player without a nickname is asked for one";
        tap(creation->getNicknameField());
        type(nickname);
        tap(creation->getOkButton());
        ASSERT_TRUE(waitForReplies());
        advance(1.5);

        auto* choice = findNodeOfType<RaceSelecterLayer>(runningScene());
        ASSERT_NE(choice, nullptr) << "the accepted nickname leads to the element choice";
        auto* pictures = choice->getChildByTag(RaceSelecterLayer::kTagMenu);
        ASSERT_NE(pictures, nullptr);
        tap(pictures->getChildByTag(element));
        advance(0.3);
        auto* confirmation = findNodeOfType<RaceDetailLayer>(runningScene());
        ASSERT_NE(confirmation, nullptr);
        tap(confirmation->getOkItem());
        ASSERT_TRUE(waitForReplies());
        advance(1.5); // the fade into the game
        // The summons read the server's clock, as after any login in these tests.
        const std::time_t now = static_cast<std::time_t>(serverNow);
        LotteryManager::sharedManager()->setClock([now] { return now; });
        ASSERT_NE(findNodeOfType<GameScene>(runningScene()), nullptr) << "the game was not entered";
        EXPECT_EQ(CCDirector::sharedDirector()->getSceneCount(), 1u) << "nothing of the way in stays beneath";
        ASSERT_TRUE(waitForReplies());
        advance(1.0);
    }

    // The card ids the player's side fields in the battle now.
    static std::vector<long long> fieldedCards() {
        std::vector<long long> ids;
        if (CCArray* troops = battle()->getTeam()->getTroops())
            for (CCObject* object : *troops)
                if (auto* troop = dynamic_cast<DPlayerTroop*>(object))
                    ids.push_back(troop->attributeInt("card_id"));
        return ids;
    }

    // ---- lessons ----

    // (0,0) to (0,22): the welcome, the first battle and its result.
    void playFirstLesson() {
        ASSERT_TRUE(boxOfStep()) << "the welcome";
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(runUntil([&] { return battleBuilt(); }, 10)) << "the tutorial task opens the battle";
        // The chosen element's starting team takes the field, its leader first.
        const std::vector<int>& starters = gametest::shippedContent().login.starterCards.at(kElement);
        const std::vector<long long> fielded = fieldedCards();
        ASSERT_GE(fielded.size(), starters.size());
        for (size_t i = 0; i < starters.size(); ++i)
            EXPECT_EQ(fielded[i], starters[i]) << "slot " << i;

        // The held start: the first box before any wave.
        ASSERT_TRUE(runUntil([] { return at(0, 2); }, 3)) << step();
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        // The wave enters; the battle's parts are shown one by one.
        ASSERT_TRUE(runUntil([] { return at(0, 4); }, 10)) << step();
        for (int single = 4; single <= 9; ++single) {
            ASSERT_TRUE(at(0, single)) << step();
            ASSERT_TRUE(boxOfStep());
            ASSERT_TRUE(confirmBox());
        }
        // (0,10): config 0's move, missed once on purpose: the board and the
        // box of (0,10) come back.
        ASSERT_TRUE(at(0, 10)) << step();
        ASSERT_TRUE(boxOfStep());
        const std::string config0 = DragonNovice::shared()->getBoardConfig()->getInitialLayout();
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(runUntil(playerMayMove, 10));
        ASSERT_TRUE(dragScriptedMove(/*miss=*/true));
        ASSERT_TRUE(at(0, 10)) << step();
        EXPECT_TRUE(boxOfStep());
        EXPECT_EQ(DItemLogicManager::sharedManager()->layoutText(), config0);
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(runUntil(playerMayMove, 10));
        ASSERT_TRUE(dragScriptedMove());
        ASSERT_TRUE(runUntil([] { return at(0, 12); }, 3)) << step() << ": the move that makes no line";
        ASSERT_TRUE(confirmBox());
        // (0,13): config 1, a line of three; its attack held while (0,15) is read.
        ASSERT_TRUE(at(0, 13)) << step();
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(runUntil(playerMayMove, 10));
        ASSERT_TRUE(dragScriptedMove());
        ASSERT_TRUE(runUntil([] { return at(0, 15); }, 10)) << step();
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        // (0,16): the attack runs; its last hit brings (0,17); the next wave (0,18).
        ASSERT_TRUE(runUntil([] { return at(0, 17); }, 10)) << step();
        ASSERT_TRUE(playMovesUntil([] { return at(0, 18); }));
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(at(0, 19)) << step();

        ASSERT_TRUE(playBattleUntilCleared());
        ASSERT_TRUE(leaveClearedBattle());
        ASSERT_TRUE(tapThroughResult());
        EXPECT_TRUE(sawBox(0, 20)) << "the level-up box on the result screen";
        EXPECT_TRUE(at(1, 0)) << step();
    }

    // Missions tab -> the tutorial series -> its next task -> the helper
    // choice, which shows no back button and starts the task at the choice.
    // `speaks`: the choice page's box of (1,1).
    void chooseNextTutorialTask(bool speaks) {
        ASSERT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabTasks);
        std::vector<NavigatorItem*> series = rowsOf(topPage());
        ASSERT_FALSE(series.empty());
        tap(series.back()); // the tutorial series, at the bottom
        ASSERT_TRUE(settleMenus());
        auto* tasks = topPageAs<Tasklist>();
        ASSERT_NE(tasks, nullptr);
        EXPECT_FALSE(hasBackButton(tasks));
        ASSERT_FALSE(rowsOf(tasks).empty());
        tap(rowsOf(tasks).front()); // the next one, at the top
        ASSERT_TRUE(settleMenus());
        auto* choice = topPageAs<FriendsHelpSelectView>();
        ASSERT_NE(choice, nullptr);
        EXPECT_FALSE(hasBackButton(choice));
        if (speaks) {
            ASSERT_TRUE(at(1, 1)) << step() << ": the helpers listed";
            ASSERT_TRUE(boxOfStep());
            ASSERT_TRUE(confirmBox());
        }
        ASSERT_FALSE(rowsOf(choice).empty());
        tap(rowsOf(choice).front());
        advance(0.6);
        ASSERT_NE(findLabel("选择"), nullptr);
        tap(findLabel("选择"));
        ASSERT_TRUE(runUntil([&] { return battleBuilt(); }, 10)) << "the choice starts the task at once";
    }

    // (1,0) to (1,14): the helper choice and the battle of turns and hearts.
    void playHelperLesson() {
        ASSERT_NO_FATAL_FAILURE(chooseNextTutorialTask(/*speaks=*/true));
        ASSERT_TRUE(runUntil([] { return at(1, 3); }, 10)) << step() << ": the first wave";
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        // (1,4): a move lowers the enemies' turn counters.
        ASSERT_TRUE(at(1, 4)) << step();
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(scriptedMoveTo(1, 6));
        // (1,6): the next move lets the enemies strike; (1,8) after the strike.
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        const float hpBefore = battle()->getTeam()->hp;
        ASSERT_TRUE(scriptedMoveTo(1, 8));
        EXPECT_LT(battle()->getTeam()->hp, hpBefore);
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        // (1,9): the hearts heal; (1,12) reads about it.
        ASSERT_TRUE(at(1, 9)) << step();
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(scriptedMoveTo(1, 12));
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(at(1, 13)) << step();
        ASSERT_TRUE(playBattleUntilCleared());
        ASSERT_TRUE(leaveClearedBattle());
        ASSERT_TRUE(tapThroughResult());
        // The result screen's hook: on to the cards tab, the only one open.
        ASSERT_TRUE(settleMenus());
        EXPECT_TRUE(at(2, 0)) << step();
        EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabCards);
        EXPECT_FALSE(Navigator::shared()->isTabDisabled(kNavigatorTabCards));
    }

    // (2,0) to (3,0): the card menu's lesson page, the team row, the team
    // editor's boxes, slot 3 (the only one that answers), the card the
    // warehouse points at and its confirmation, the editor's closing box,
    // which sends the team and leaves only the missions tab open.
    void playTeamLesson() {
        ASSERT_TRUE(at(2, 0)) << step();
        ASSERT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabCards);
        auto* lessonPage = dynamic_cast<NoviceAlertNavigateView*>(topPage());
        ASSERT_NE(lessonPage, nullptr) << "the card menu's first appearance: the lesson's page";
        EXPECT_EQ(lessonPage->getType(), 1);
        tapTab(kNavigatorTabCards); // the only tab open
        ASSERT_TRUE(settleMenus());
        auto* menu = topPageAs<CardMenu>();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->getTutorialTarget(), menu->getTeamItem());
        tap(menu->getItemAt(1)); // the combine row: not now
        ASSERT_TRUE(settleMenus());
        ASSERT_EQ(topPage(), menu);
        tap(menu->getTeamItem());
        ASSERT_TRUE(settleMenus());
        auto* editor = topPageAs<Cardqueueview>();
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(hasBackButton(editor));
        ASSERT_TRUE(confirmBox()) << "what a team is";
        ASSERT_TRUE(confirmBox()) << "how a slot is filled";
        tap(editor->getSlotSprites()->getObjectAtIndex(1)); // not the lesson's slot
        ASSERT_TRUE(settleMenus());
        ASSERT_EQ(topPage(), editor);
        ASSERT_NE(editor->getTutorialTarget(), nullptr);
        EXPECT_EQ(editor->getTutorialTarget()->getTag(), 3);
        tap(editor->getTutorialTarget());
        ASSERT_TRUE(settleMenus());
        auto* chooser = topPageAs<Cardbrowse>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->getSlot(), 3);
        auto* guided = dynamic_cast<Cardsprite*>(chooser->getTutorialTarget());
        ASSERT_NE(guided, nullptr) << "the warehouse points at a card";
        const std::string card = guided->getCardIndex()->str();
        tap(guided);
        advance(0.6);
        ASSERT_NE(findLabel("选择"), nullptr) << "the card's confirmation";
        tap(findLabel("选择"));
        ASSERT_TRUE(settleMenus());
        ASSERT_EQ(topPage(), editor) << "back on the editor";
        EXPECT_EQ(Cardmanager::sharedCardmanager()->getTeam()->getObjectAtIndex(3)->str(), card);
        ASSERT_TRUE(confirmBox()) << "the new team is in force";
        ASSERT_TRUE(waitForReplies());
        EXPECT_TRUE(at(3, 0)) << step();
        EXPECT_EQ(Navigator::shared()->getDisabledTabs(), 61u) << "only the missions tab";
        EXPECT_EQ(count("SELECT card_index FROM cards WHERE team_idx = 3"), std::stoll(card))
            << "the server keeps the team";
        tapTab(kNavigatorTabTasks);
        ASSERT_TRUE(settleMenus());
        ASSERT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabTasks);
    }

    // (4,0) to (4,1) on the card screens: the card menu's combine row, the
    // leader picked as the master, the material the arrow shows put into the
    // first slot, start; the animation to its result page, closed; then only
    // the missions tab is open, the arrow at it.
    void playCombineLesson() {
        ASSERT_TRUE(at(4, 0)) << step();
        ASSERT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabCards);
        // The lesson's alert page points at the cards tab: it leads to the menu.
        for (int i = 0; i < 3 && !topPageAs<CardMenu>(); ++i) {
            ASSERT_NE(topPageAs<NoviceAlertNavigateView>(), nullptr) << "the cards tab shows neither page";
            tapTab(kNavigatorTabCards);
            ASSERT_TRUE(settleMenus());
        }
        auto* menu = topPageAs<CardMenu>();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->getTutorialTarget(), menu->getCombineItem());
        const long long coins = playerValue("coins");
        const long long cards = count("SELECT COUNT(*) FROM cards");
        const std::vector<std::string> team = teamIndexes();

        tap(menu->getCombineItem());
        ASSERT_TRUE(settleMenus());
        auto* masters = topPageAs<Cardbrowse>();
        ASSERT_NE(masters, nullptr);
        ASSERT_EQ(masters->getMode(), Cardbrowse::kCombineMaster);
        ASSERT_TRUE(confirmBox()) << "the master's first hint";
        ASSERT_TRUE(confirmBox()) << "the master's second hint";
        ASSERT_NE(masters->getTutorialTarget(), nullptr);
        tap(masters->getTutorialTarget());
        advance(0.6);
        tap(findLabel("选择"));
        ASSERT_TRUE(settleMenus());
        auto* combine = topPageAs<Cardupgrade>();
        ASSERT_NE(combine, nullptr) << "the master's pick opens the combine screen";
        EXPECT_EQ(combine->getSelection()->getObjectAtIndex(0)->str(), team.front()) << "the leader";
        ASSERT_EQ(combine->getArrowTarget(), combine->getSlot(1));
        EXPECT_FALSE(hasBackButton(combine));

        tap(combine->getSlot(1));
        ASSERT_TRUE(settleMenus());
        auto* materials = topPageAs<Cardbrowse>();
        ASSERT_NE(materials, nullptr);
        ASSERT_EQ(materials->getMode(), Cardbrowse::kMaterials);
        ASSERT_NE(materials->getTutorialTarget(), nullptr) << "no card for the arrow";
        tap(materials->getTutorialTarget());
        advance(0.6);
        tap(findLabel("选择"));
        ASSERT_TRUE(settleMenus());
        ASSERT_EQ(topPage(), combine);
        ASSERT_TRUE(confirmBox()) << "master and material chosen";
        ASSERT_EQ(combine->getArrowTarget(), combine->getStartButton());
        const std::string material = combine->getSelection()->getObjectAtIndex(1)->str();

        tap(combine->getStartButton());
        ASSERT_TRUE(at(5, 0)) << step() << ": start completes the lesson";
        auto animation = [&] { return findNodeOfType<CardUpgradeAnimation>(runningScene()); };
        ASSERT_TRUE(runUntil([&] { return animation() != nullptr; }, 10));
        ASSERT_TRUE(confirmBox(30)) << "the result page's hint";
        ASSERT_TRUE(animation()->isCloseEnabled());
        tap(CCPoint(160, 300));
        ASSERT_TRUE(confirmBox()) << "the batch selection's hint";
        EXPECT_EQ(animation(), nullptr);
        EXPECT_EQ(Navigator::shared()->getDisabledTabs(), 61u) << "only the missions tab";
        EXPECT_EQ(count("SELECT COUNT(*) FROM cards"), cards - 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM cards WHERE card_index = " + material), 0);
        EXPECT_LT(playerValue("coins"), coins);
        tapTab(kNavigatorTabTasks);
        ASSERT_TRUE(settleMenus());
        ASSERT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabTasks);
    }
    std::vector<std::string> teamIndexes() {
        std::vector<std::string> out;
        for (CCString* entry : *Cardmanager::sharedCardmanager()->getTeam())
            out.push_back(entry->str());
        return out;
    }

    // (3,0) to (3,7): the attack on all, its next round held while read.
    void playFullAttackLesson() {
        ASSERT_NO_FATAL_FAILURE(chooseNextTutorialTask(/*speaks=*/false));
        ASSERT_TRUE(runUntil([] { return at(3, 1); }, 10)) << step();
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(at(3, 2)) << step();
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(scriptedMoveTo(3, 4)) << "the line of five's last hit";
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(playMovesUntil([] { return at(3, 6); })) << step() << ": the next wave";
        ASSERT_TRUE(playBattleUntilCleared());
        ASSERT_TRUE(leaveClearedBattle());
        ASSERT_TRUE(tapThroughResult());
        ASSERT_TRUE(settleMenus());
        EXPECT_TRUE(at(4, 0)) << step();
        EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabCards);
    }

    // (5,0) to (5,4): the element relations; the battle lost once and
    // revived for free.
    void playElementLesson() {
        ASSERT_NO_FATAL_FAILURE(chooseNextTutorialTask(/*speaks=*/false));
        ASSERT_TRUE(runUntil([] { return at(5, 1); }, 10)) << step();
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(at(5, 3)) << step();

        // The team worn down to 1 HP, moves that make no line until the
        // enemies strike: the free revive box, no gems asked.
        ASSERT_TRUE(runUntil(playerMayMove, 20));
        battle()->getTeam()->hp = 1;
        for (int move = 0; move < 12 && !openBox(); ++move) {
            ASSERT_TRUE(runUntil([&] { return playerMayMove() || openBox(); }, kLongestTurnSeconds))
                << step();
            if (!openBox()) {
                ASSERT_TRUE(playMoveWithoutLine());
            }
        }
        ASSERT_TRUE(runUntil([&] { return openBox() != nullptr; }, 5));
        EXPECT_NE(boxTexts().find(getLocalizedString("继续游戏？")), std::string::npos) << boxTexts();
        const long long gems = playerValue("gems");
        ASSERT_TRUE(confirmBox());
        EXPECT_FLOAT_EQ(battle()->getTeam()->hp, battle()->getTeam()->maxHP);
        EXPECT_EQ(playerValue("gems"), gems);

        ASSERT_TRUE(playBattleUntilCleared());
        ASSERT_TRUE(leaveClearedBattle());
        ASSERT_TRUE(tapThroughResult());
        EXPECT_TRUE(at(6, 0)) << step();
    }

    // (6,0) to (6,11): the series page's box, the active skill, and the
    // result screen's box at (6,9), then on to the summons tab.
    void playSkillLesson() {
        ASSERT_TRUE(settleMenus());
        ASSERT_TRUE(runUntil([] { return at(6, 1); }, 3)) << step() << ": 0.8 s after the series page";
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_NO_FATAL_FAILURE(chooseNextTutorialTask(/*speaks=*/false));
        ASSERT_TRUE(runUntil([] { return at(6, 3); }, 10)) << step();
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(at(6, 4)) << step();
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(at(6, 5)) << step();
        EXPECT_FALSE(playerMayMove()) << "only the leader's skill now";

        // The leader's skill, ready at once: tapped and confirmed.
        auto* leader = dynamic_cast<DPlayerTroop*>(battle()->getTeam()->getTroops()->objectAtIndex(0));
        ASSERT_NE(leader, nullptr);
        ASSERT_TRUE(runUntil([&] { return leader->canActivateSkill(); }, 10));
        tap(leader);
        ASSERT_TRUE(confirmBox()) << "the skill's confirmation";
        ASSERT_TRUE(runUntil([] { return at(6, 7); }, 15)) << step() << ": the skill's last hit";
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(runUntil([] { return at(6, 9); }, 5)) << step();

        ASSERT_TRUE(playBattleUntilCleared());
        ASSERT_TRUE(leaveClearedBattle());
        ASSERT_TRUE(tapThroughResult());
        EXPECT_TRUE(sawText(getLocalizedString("第一次将任务系列里面的所有任务完成时，将会获得Gems哦！")));
        ASSERT_TRUE(settleMenus());
        EXPECT_TRUE(at(7, 0) || at(7, 1)) << step();
        EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabSummons);
    }

    // (7,0) to (8,0): the gems page, the tutorial's gold summon, the rare
    // card's box and the closing page.
    void playSummonLesson() {
        auto* gemsPage = dynamic_cast<NoviceAlertNavigateView*>(topPage());
        ASSERT_NE(gemsPage, nullptr);
        ASSERT_TRUE(at(7, 1)) << step();
        tap(okButton(gemsPage));
        ASSERT_TRUE(settleMenus());
        ASSERT_TRUE(at(7, 2)) << step();
        tapTab(kNavigatorTabSummons);
        ASSERT_TRUE(settleMenus());
        ASSERT_NE(dynamic_cast<LotteryView*>(topPage()), nullptr);
        ASSERT_TRUE(at(7, 3)) << step();
        tap(findLabel("黄金召唤"));
        ASSERT_TRUE(settleMenus());
        tap(CCPoint(160, 279)); // the animation's start
        ASSERT_TRUE(runUntil([&] { return at(7, 4) && openBox(); }, 30)) << step();
        ASSERT_TRUE(boxOfStep());
        ASSERT_TRUE(confirmBox());
        ASSERT_TRUE(at(7, 5)) << step();
        tap(CCPoint(160, 350)); // the finished animation: back to the menus
        advance(1.5);
        ASSERT_TRUE(settleMenus());
        auto* last = dynamic_cast<NoviceAlertNavigateView*>(topPage());
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->getType(), 5);
        EXPECT_FALSE(Novice::sharedNovice()->isActive()) << step();
        tap(okButton(last));
        ASSERT_TRUE(settleMenus());
        EXPECT_EQ(Navigator::shared()->getDisabledTabs(), 0u);
        EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabTasks);
    }

    // ---- the player's hands ----

    // The scripted move on the board, once the gems take it, and the step it
    // leads to.
    ::testing::AssertionResult scriptedMoveTo(int main, int single) {
        if (!runUntil(playerMayMove, 20))
            return ::testing::AssertionFailure() << "the gems take no move at " << step();
        if (!dragScriptedMove())
            return ::testing::AssertionFailure() << "no scripted board at " << step();
        if (!runUntil([&] { return at(main, single); }, 20))
            return ::testing::AssertionFailure() << "the move led to " << step();
        return ::testing::AssertionSuccess();
    }
    // Moves that make lines until pred holds; false when the battle stalls
    // or ends first. A box on the way ends it too (the caller reads it).
    template <class Pred>::testing::AssertionResult playMovesUntil(Pred pred, int maxMoves = 30) {
        for (int move = 0; move < maxMoves; ++move) {
            if (!runUntil([&] { return pred() || openBox() || playerMayMove() || battleCleared(); },
                          kLongestTurnSeconds))
                return ::testing::AssertionFailure() << "stalled at " << step();
            if (pred())
                return ::testing::AssertionSuccess();
            if (openBox() || battleCleared())
                return ::testing::AssertionFailure()
                       << "a box or the clear came first at " << step() << ": " << boxTexts();
            std::vector<board::Cell> path;
            if (!board::findLinePath(DItemLogicManager::sharedManager()->readBoard(), &path))
                return ::testing::AssertionFailure() << "no line to make";
            dragPath(path);
        }
        return ::testing::AssertionFailure() << "not reached at " << step();
    }
    // One swap of neighbours that makes no line: a turn passes, nothing is hit.
    ::testing::AssertionResult playMoveWithoutLine() {
        const board::BoardView view = DItemLogicManager::sharedManager()->readBoard();
        for (int x = 0; x + 1 < board::kColumns; ++x)
            for (int y = 0; y < board::kRows; ++y) {
                const std::vector<board::Cell> path{{x, y}, {x + 1, y}};
                if (!board::pathMakesLine(view, path)) {
                    dragPath(path);
                    return ::testing::AssertionSuccess();
                }
            }
        return ::testing::AssertionFailure() << "every swap makes a line";
    }
    static CCNode* okButton(NavigatorView* page) {
        CCNode* menu = page ? page->getChildByTag(NoviceAlertNavigateView::kOkMenuTag) : nullptr;
        CCArray* items = menu ? menu->getChildren() : nullptr;
        return items && items->count() == 1 ? static_cast<CCNode*>(items->objectAtIndex(0)) : nullptr;
    }
    bool sawBox(int main, int single) { return sawText(getLocalizedString(noviceGuideText(main, single))); }
    bool sawText(const std::string& text) {
        return std::any_of(boxesSeen.begin(), boxesSeen.end(),
                           [&](const std::string& seen) { return seen.find(text) != std::string::npos; });
    }

    // ---- the server's journal ----
    // The tutorial's reports, repeats of one id folded.
    std::vector<long long> reportedIds() {
        std::vector<long long> ids;
        for (const SeenAct& seen : seenActs())
            if (seen.act == "user/setMissionIdx") {
                const long long id = seen.params.find("id").asInt();
                if (ids.empty() || ids.back() != id)
                    ids.push_back(id);
            }
        return ids;
    }
    // The task and summon acts, each as "act codenum/type [helper]".
    std::vector<std::string> taskActs() {
        std::vector<std::string> lines;
        for (const SeenAct& seen : seenActs()) {
            if (seen.act == "task/begin")
                lines.push_back("task/begin " + std::to_string(seen.params.find("codenum").asInt()) +
                                (seen.params.has("helperid") ? " helper" : ""));
            else if (seen.act == "task/helpers" || seen.act == "task/portend")
                lines.push_back(seen.act);
            else if (seen.act == "gacha/get")
                lines.push_back("gacha/get " + std::to_string(seen.params.find("type").asInt()));
        }
        return lines;
    }
};

TEST_F(WholeTutorialTest, ANewPlayerPlaysEveryLessonToTheEndAndTheServerFollows) {
    ASSERT_NO_FATAL_FAILURE(comeInAsANewPlayer("新玩家", kElement));
    sql("UPDATE players SET bag_max = 200");
    ASSERT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabHome);
    EXPECT_EQ(playerValue("class"), kElement);

    ASSERT_NO_FATAL_FAILURE(playFirstLesson());
    ASSERT_NO_FATAL_FAILURE(playHelperLesson());
    ASSERT_NO_FATAL_FAILURE(playTeamLesson());
    ASSERT_NO_FATAL_FAILURE(playFullAttackLesson());
    ASSERT_NO_FATAL_FAILURE(playCombineLesson());
    ASSERT_NO_FATAL_FAILURE(playElementLesson());
    ASSERT_NO_FATAL_FAILURE(playSkillLesson());
    ASSERT_NO_FATAL_FAILURE(playSummonLesson());

    EXPECT_TRUE(at(Novice::kFinishedMainStep, 0)) << step();
    EXPECT_EQ(playerValue("mission_idx"), 99);
    EXPECT_EQ(reportedIds(), (std::vector<long long>{1, 2, 3, 4, 5, 6, 7, 99}));
    EXPECT_EQ(taskActs(), (std::vector<std::string>{
                              "task/begin 100", "task/portend",                        // first battle
                              "task/helpers", "task/begin 101 helper", "task/portend", // helpers
                              "task/helpers", "task/begin 102 helper", "task/portend", // attack on all
                              "task/helpers", "task/begin 103 helper", "task/portend", // elements
                              "task/helpers", "task/begin 104 helper", "task/portend", // skills
                              "gacha/get 6",                                           // the summon
                          }));
}

} // namespace
