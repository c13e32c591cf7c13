// What the battle keeps for a restarted game: the board layout in its x-major
// digits, the state while fighting, and the resume of a saved mission (board,
// HP, round; a round already won is skipped).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/battle/SavedBattle.h"
#include "battle/board/DBoardBattle.h"
#include "battle/board/DragonItem.h"
#include "battle/combat/DCombatManager.h"
#include "battle/combat/NodeChildren.h"
#include "battle/enemies/DNPCTroop.h"
#include "battle/team/DPlayerTroop.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "battle/topmenu/DCardBox.h"
#include "battle/topmenu/DragonTopMenu.h"
#include "common/SettingsSettings.h"
#include "common/pages/NavigatorViewGroup.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/support/CCUserSettings.h"
#include "game/missions/PlayerMaster.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "tests/battle/flow/FlowFixture.h"
#include "tests/support/KilledChild.h"
#include "tests/support/LogCapture.h"

namespace {

using flowtest::DragonFlowGLTest;
using flowtest::PostCounter;

class DragonSavedStateGLTest : public DragonFlowGLTest {};

// Column 0 from the bottom 1 2 3 4 5, then columns of hearts and water in
// turns: a board without lines.
constexpr const char* kLayout = "123455050505050050505050505050";

TEST_F(DragonSavedStateGLTest, ARestartWithStateThreeResumesBoardHPAndRoundSkippingAWonRound) {
    MissionInfo* mission = makeMission();
    // Round 1 was won before the game was killed, round index still 0.
    CCArray* first = mission->getCurrentRound()->getSoldiers();
    for (unsigned i = 0; i < first->count(); ++i)
        static_cast<SoldierInfo*>(first->objectAtIndex(i))->curHP = 0;
    mission->getPlayerMaster()->HP = 1234;
    MissionManager::saveCurrentMission(mission);
    CCUserSettings::sharedUserSettings()->setStringForKey(SavedBattle::kLayoutKey, kLayout);
    SavedBattle::setSavedState(SavedBattle::kStateFighting);
    CCUserSettings::purgeSharedUserSettings();

    MissionInfo* resumed = MissionManager::sharedManager()->resumeSavedMission();
    ASSERT_NE(resumed, nullptr);
    ASSERT_NE(resumed, mission);
    enter(resumed);
    EXPECT_EQ(DItemLogicManager::sharedManager()->layoutText(), kLayout);
    EXPECT_FLOAT_EQ(dragon->getTeam()->hp, 1234.f);
    EXPECT_EQ(resumed->roundIndex, 1) << "the won round is skipped";
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateFighting);
    // The second round's banner (later rounds wait 2.8 s) and its enemies.
    EXPECT_NEAR(stepUntil([&] { return enemyCount() > 0; }), 4.4, 0.05);
    EXPECT_EQ(enemyCount(), static_cast<int>(resumed->getCurrentRound()->getSoldiers()->count()));
    // The first round's dropped box shows on the bar, jiggling from the start.
    EXPECT_STREQ(dragon->getTopMenu()->getBoxLabel()->getString(), "1");
    EXPECT_NE(dragon->getTopMenu()->getCardBox()->getActionByTag(DCardBox::kJiggleTag), nullptr);
}

// What a restart must find of a battle: the team's HP, the board, and each
// enemy of the current round with its HP and the rounds it lived.
std::string battleAsLeft(float teamHP, const std::string& board, RoundInfo* round) {
    std::string text = std::to_string(static_cast<int>(teamHP)) + " " + board;
    CCArray* enemies = round ? round->getSoldiers() : nullptr;
    for (unsigned i = 0; enemies && i < enemies->count(); ++i) {
        auto* enemy = static_cast<SoldierInfo*>(enemies->objectAtIndex(i));
        text += " " + std::to_string(enemy->getCurHP()) + "/" + std::to_string(enemy->getTotalRound());
    }
    return text;
}

// A turn in which every enemy strikes, the game killed once the player's
// next turn has come and its saves are on disk: the restart comes back with
// the HP the strikes left, on the same board, before the same enemies.
TEST_F(DragonSavedStateGLTest, AGameKilledAfterTheEnemiesStruckResumesWithTheHPTheyLeft) {
    enter(makeMission());
    PostCounter turns("PlayerControll");
    ASSERT_LT(stepUntil([&] { return turns.count > 0; }), 30);
    const float fullHP = dragon->getTeam()->hp;
    // The round this turn passes makes every enemy due; the first card hits
    // for 1, so the enemies' HP changes too and nobody falls.
    forEachChildOf(dragon->getEnemyRow(), [](CCNode* node) {
        auto* enemy = static_cast<DNPCTroop*>(node);
        enemy->turnCounter = enemy->turnPeriod - 1;
    });
    DPlayerTroop* first = nullptr;
    forEachChildOf(dragon->getTeam()->getTroopRow(), [&](CCNode* node) {
        if (!first)
            first = dynamic_cast<DPlayerTroop*>(node);
    });
    ASSERT_NE(first, nullptr);
    first->attackValue = 1;

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    EXPECT_TRUE(killedchild::runKilled([&] {
        DCombatManager::sharedManager()->resolveTurn();
        const int before = turns.count;
        stepUntil([&] { return turns.count > before; });
        CCUserSettings::waitForWrites();
        const std::string left = battleAsLeft(
            dragon->getTeam()->hp, DItemLogicManager::sharedManager()->layoutText(), dragon->currentRound());
        if (write(report[1], left.data(), left.size()) != static_cast<ssize_t>(left.size()))
            _exit(1);
        kill(getpid(), SIGKILL); // the player closes the game
    }));
    close(report[1]);
    std::string left;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        left.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    ASSERT_FALSE(left.empty()) << "the turn was played";
    EXPECT_LT(std::stoi(left), static_cast<int>(fullHP)) << "the enemies struck: " << left;

    Dragon::purgeAll();
    ASSERT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateFighting);
    MissionManager::sharedManager()->setCurrentMission(nullptr);
    MissionInfo* resumed = MissionManager::sharedManager()->resumeSavedMission();
    ASSERT_NE(resumed, nullptr);
    enter(resumed);
    EXPECT_EQ(battleAsLeft(dragon->getTeam()->hp, DItemLogicManager::sharedManager()->layoutText(),
                           dragon->currentRound()),
              left);
    EXPECT_LT(stepUntil([&] { return enemyCount() > 0; }), 30);
    EXPECT_EQ(enemyCount(), static_cast<int>(resumed->getCurrentRound()->getSoldiers()->count()));
}

// The battle's state says a battle runs only beside what resumes it: the
// game killed at any step of the battle's first save finds state 3 with its
// mission and board, or no battle at all; a mission the store cannot take
// claims no battle.
TEST_F(DragonSavedStateGLTest, AStateOfARunningBattleIsNeverOnDiskWithoutItsMissionAndBoard) {
    enter(makeMission());
    auto restartFinds = [] {
        CCUserSettings::purgeSharedUserSettings();
        const bool claimed = SavedBattle::getSavedState() == SavedBattle::kStateFighting;
        const bool whole = MissionManager::loadCurrentMission() && !SavedBattle::getSavedLayout().empty();
        return !claimed ? "no battle" : whole ? "the battle" : "a battle without its data";
    };
    auto forgetTheBattle = [] {
        SavedBattle::setSavedState(SavedBattle::kStateLeft);
        MissionManager::clearCurrentMission();
        SavedBattle::clearBoardLayout();
    };
    std::vector<std::string> found;
    bool killed = true;
    for (int step = 0; killed; ++step) {
        forgetTheBattle();
        killed = killedchild::killedAtFileStep(step, [&] { dragon->start(); });
        found.push_back(restartFinds());
    }
    EXPECT_EQ(std::count(found.begin(), found.end(), "a battle without its data"), 0)
        << ::testing::PrintToString(found);
    EXPECT_EQ(found.back(), "the battle");

    // A mission past what the store keeps of one value.
    Dragon::purgeAll();
    forgetTheBattle();
    MissionInfo* mission = makeMission();
    mission->record.push_back("notes", JSONNode(std::string(CCUserSettings::kMaxValueBytes, 'x')));
    LogCapture log;
    enter(mission);
    CCUserSettings::waitForWrites();
    EXPECT_EQ(restartFinds(), std::string("no battle"));
    EXPECT_TRUE(log.contains(CCLogLevel::Error, "a restart will not come back into it")) << log.text();
}

TEST_F(DragonSavedStateGLTest, TheLayoutIsWrittenColumnByColumnFromTheBottom) {
    CCUserSettings::sharedUserSettings()->setStringForKey(SavedBattle::kLayoutKey, kLayout);
    enter(makeMission());
    EXPECT_EQ(DItemLogicManager::sharedManager()->gemAt(0, 0)->type(), 1);
    EXPECT_EQ(DItemLogicManager::sharedManager()->gemAt(0, 4)->type(), 5);
    EXPECT_EQ(DItemLogicManager::sharedManager()->gemAt(1, 0)->type(), 5);
    // Saved again at the wave start: the same digits.
    EXPECT_EQ(SavedBattle::getSavedLayout(), kLayout);
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateFighting);
    // The mission's progress is saved with it.
    EXPECT_NE(MissionManager::loadCurrentMission(), nullptr);
}

TEST_F(DragonSavedStateGLTest, TheStopButtonPausesOnlyInThePlayersTurn) {
    enter(makeMission());
    DragonTopMenu* bar = dragon->getTopMenu();
    ASSERT_NE(bar, nullptr);
    bar->onStop(nullptr); // the banner runs
    EXPECT_TRUE(dragon->isPauseMenuClosed());
    PostCounter turns("PlayerControll");
    ASSERT_LT(stepUntil([&] { return turns.count > 0; }), 30);
    bar->onStop(nullptr);
    EXPECT_FALSE(dragon->isPauseMenuClosed());
    EXPECT_NE(dragon->getPauseContainer()->getChildByTag(Dragon::kTagPauseShade), nullptr);
    // A second tap while it is open changes nothing.
    bar->onStop(nullptr);
    EXPECT_EQ(dragon->getPauseGroup()->viewCount(), 1);
}

TEST_F(DragonSavedStateGLTest, ClosingThePauseMenuFollowsTheElementSwitch) {
    enter(makeMission());
    ASSERT_NE(dragon->getElementChart(), nullptr);
    const bool on = SettingsSettings::isAttributeRelationshipOn();
    EXPECT_EQ(dragon->getElementChart()->getIsVisible(), on);
    dragon->openPauseMenu();
    CCNode* shade = dragon->getPauseContainer()->getChildByTag(Dragon::kTagPauseShade);
    ASSERT_NE(shade, nullptr);
    advance(0.2);
    EXPECT_EQ(static_cast<CCLayerColor*>(shade)->getOpacity(), 150);
    // The settings page flips the switch in the store.
    CCUserSettings::sharedUserSettings()->setBoolForKey("kkUDSettingsAttributeRelationship", !on);
    SettingsSettings::resetLoadedSettings();
    dragon->closePauseMenu();
    EXPECT_EQ(dragon->getElementChart()->getIsVisible(), !on);
    advance(0.2);
    EXPECT_EQ(dragon->getPauseContainer()->getChildByTag(Dragon::kTagPauseShade), nullptr);
}

// A turn of its own: the team's HP and the board tell which.
constexpr const char* kLayoutOfTurn[] = {"", kLayout, "543215050505050050505050505050"};

class DragonTurnSaveGLTest : public DragonSavedStateGLTest {
protected:
    // The battle at its player's turn.
    void enterAtTurn() {
        enter(makeMission());
        ASSERT_LT(stepUntil([&] { return turns.count > 0; }), 30);
        CCUserSettings::waitForWrites();
    }
    // The team's attack ends with the team at 1000 + turn HP on the turn's
    // board, as far as the next player's turn.
    void playTurn(int turn) {
        dragon->getTeam()->setHP(1000 + turn);
        DItemLogicManager* board = DItemLogicManager::sharedManager();
        board->getBattle()->gemLayer()->removeAllChildrenWithCleanup(true);
        board->fillBoard(kLayoutOfTurn[turn]);
        const int before = turns.count;
        dragon->afterAttack(DCombatInfo::create(0, false, 0));
        stepUntil([&] { return turns.count > before; });
    }
    // The turn a restarted game resumes: its saved HP and board must be of
    // one turn (-1 when they are not, or nothing resumes).
    static int resumedTurn() {
        CCUserSettings::purgeSharedUserSettings();
        if (SavedBattle::getSavedState() != SavedBattle::kStateFighting)
            return -1;
        MissionInfo* mission = MissionManager::loadCurrentMission();
        const int turn = mission ? mission->getPlayerMaster()->HP - 1000 : -1;
        const bool whole = (turn == 1 || turn == 2) && SavedBattle::getSavedLayout() == kLayoutOfTurn[turn];
        return whole ? turn : -1;
    }

    PostCounter turns{"PlayerControll"};
};

// A turn's save syncs and renames nothing on the main thread. The game
// killed at every step of a turn's save, and at random steps of turns saved
// faster than the disk takes them, resumes a whole turn: the last saved or
// the one before, never one turn's HP on another's board.
TEST_F(DragonTurnSaveGLTest, ATurnsSaveLeavesTheMainThreadAndAKillAtAnyStepResumesAWholeTurn) {
    enterAtTurn();
    std::vector<std::thread::id> threads; // of this process's file steps
    std::mutex lock;
    CCDurableFile::setStepObserver([&](CCDurableFile::Step, const std::string&) {
        std::lock_guard<std::mutex> guard(lock);
        threads.push_back(std::this_thread::get_id());
    });
    std::vector<int> resumed;
    bool killed = true;
    for (int step = 0; killed; ++step) {
        playTurn(1);
        killed = killedchild::killedAtFileStep(step, [&] { playTurn(2); });
        resumed.push_back(resumedTurn());
    }
    CCDurableFile::setStepObserver(nullptr);
    EXPECT_FALSE(threads.empty()) << "the turns were saved";
    EXPECT_EQ(std::count(threads.begin(), threads.end(), std::this_thread::get_id()), 0);
    EXPECT_EQ(resumed.front(), 1);
    EXPECT_EQ(resumed.back(), 2);
    EXPECT_TRUE(std::is_sorted(resumed.begin(), resumed.end())) << ::testing::PrintToString(resumed);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random steps drawn with seed " + std::to_string(seed));
    std::mt19937 draw(seed);
    for (int kill = 0; kill < 2; ++kill) {
        // A save is ten file steps (the file, then its backup). Saves that wait
        // are written as one, so on a busy machine all eight turns may be a
        // single save: only its steps are sure to come.
        const int step = std::uniform_int_distribution<int>(0, 9)(draw);
        SCOPED_TRACE("killed before file step " + std::to_string(step));
        EXPECT_TRUE(killedchild::killedAtFileStep(step, [&] {
            for (int turn = 0; turn < 8; ++turn)
                playTurn(1 + turn % 2);
        }));
        EXPECT_NE(resumedTurn(), -1);
    }
}

} // namespace
