// What the battle keeps for a restarted game: the board layout in its x-major
// digits, the state while fighting, and the resume of a saved mission (board,
// HP, round; a round already won is skipped).
#include <gtest/gtest.h>

#include "game/battle/SavedBattle.h"
#include "battle/board/DragonItem.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "battle/topmenu/DCardBox.h"
#include "battle/topmenu/DragonTopMenu.h"
#include "common/SettingsSettings.h"
#include "common/pages/NavigatorViewGroup.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/support/CCUserSettings.h"
#include "game/missions/PlayerMaster.h"
#include "tests/battle/flow/FlowFixture.h"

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

} // namespace
