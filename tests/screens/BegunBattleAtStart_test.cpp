// A task the server charged for while the game never saw the reply (the game
// was killed in between): the next start goes the whole way in, the start
// screen's login, the task list and the fade into the game, asks the server
// for that battle again and shows it on that same start.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/GameEntry.h"
#include "app/shell/UpdateSourceLayer.h"
#include "common/GameLayerHooks.h"
#include "engine/director/CCDirector.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCScene.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCUserSettings.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "game/missions/PlayerMaster.h"
#include "game/battle/SavedBattle.h"
#include "common/scene/GameScene.h"
#include "tests/screens/StartupScreenTest.h"

namespace {

using startupscreen::StartupScreenTest;

constexpr int kTask = 10001;

// Stands in for the battle (another screen's tests show it): the missions it
// was asked for, and its one scene.
class BegunBattleAtStartTest : public StartupScreenTest {
protected:
    void TearDown() override {
        gameLayerHooks().battleScene = nullptr;
        CC_SAFE_RELEASE_NULL(m_battle);
        StartupScreenTest::TearDown();
    }
    void standInForTheBattle() {
        gameLayerHooks().battleScene = [this](MissionInfo* mission) -> CCScene* {
            m_codenums.push_back(mission->getCodenum());
            m_roundIndexes.push_back(mission->roundIndex);
            CC_SAFE_RELEASE_NULL(m_battle);
            m_battle = CCScene::node();
            m_battle->retain();
            return m_battle;
        };
    }
    // Task 10001 begun as its start button begins it, no helper.
    void beginTheTask() {
        takeLogin();
        MissionManager* missions = MissionManager::sharedManager();
        sendTaskAll(missions);
        ASSERT_TRUE(waitForReplies());
        MissionInfo* task = nullptr;
        for (CCObject* header : *missions->getTaskSeries(0))
            for (CCObject* entry : *missions->getTasksOfSeries(static_cast<MissionInfo*>(header)))
                if (static_cast<MissionInfo*>(entry)->getCodenum() == kTask)
                    task = static_cast<MissionInfo*>(entry);
        ASSERT_NE(task, nullptr) << "task " << kTask << " is not in the list";
        task->createPlayerSoldiers();
        missions->beginTask(task, nullptr);
    }
    // Frames with every reply handled as it comes, for `seconds` of game time.
    void play(double seconds) {
        for (double t = 0; t < seconds; t += kFrameSeconds) {
            ASSERT_TRUE(waitForReplies());
            advance(kFrameSeconds);
        }
    }

    // Task 10001 begun and charged while the game, killed before its reply,
    // kept the begin; then the next launch, up to its start button.
    void killedAfterTheBegin(long long* charged) {
        ASSERT_NO_FATAL_FAILURE(makePlayer());
        const long long full = playerValue("power");
        const std::string settingsFile = CCFileSystem::getWritablePath() + "UserDefault.xml";
        const std::string atSend = settingsFile + ".at-send";
        standInForTheBattle();
        ASSERT_NO_FATAL_FAILURE(beginTheTask());
        // The file as the game left it when killed: the begin kept, no reply yet.
        std::filesystem::copy_file(settingsFile, atSend, std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(waitForReplies());
        *charged = playerValue("power");
        ASSERT_LT(*charged, full) << "the server charged for the begin";

        relaunch();
        std::filesystem::copy_file(atSend, settingsFile, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(settingsFile + ".bak");
        CCUserSettings::purgeSharedUserSettings();
        ASSERT_TRUE(MissionManager::hasBeginSent());
        ASSERT_NO_FATAL_FAILURE(toTheStartButton());
    }
    // Task 10001 begun and its battle kept as the task page keeps it (on
    // disk as fighting), then one of its saved texts, `key`, changed to
    // `text` while the game was down; the next launch, up to its start button.
    void keptBattleChangedAtRelaunch(const char* key, const char* text, long long* charged) {
        ASSERT_NO_FATAL_FAILURE(makePlayer());
        standInForTheBattle();
        ASSERT_NO_FATAL_FAILURE(beginTheTask());
        ASSERT_TRUE(waitForReplies());
        MissionInfo* battle = MissionManager::sharedManager()->getCurrentMission();
        ASSERT_NE(battle, nullptr);
        ASSERT_NE(battle->getRounds(), nullptr) << "the task was not begun";
        battle->setPlayerMaster(PlayerMaster::createWithTeam(battle->getPlayerSoldiers()));
        ASSERT_TRUE(MissionManager::keepBegunMission(battle));
        *charged = playerValue("power");

        relaunch();
        CCUserSettings* store = CCUserSettings::sharedUserSettings();
        ASSERT_EQ(store->getIntegerForKey(SavedBattle::kStateKey, 0), SavedBattle::kStateFighting);
        store->setStringForKey(key, text);
        store->flush();
        CCUserSettings::waitForWrites();
        ASSERT_NO_FATAL_FAILURE(toTheStartButton());
    }
    // The game's entry and the stand-in battle installed, and the start
    // screen shown up to its tap-to-start button.
    void toTheStartButton() {
        installGameEntry();
        standInForTheBattle();
        m_codenums.clear();
        m_roundIndexes.clear();

        show(UpdateSourceLayer::scene(0));
        auto* start = dynamic_cast<UpdateSourceLayer*>(
            static_cast<CCNode*>(runningScene()->getChildren()->objectAtIndex(0)));
        ASSERT_NE(start, nullptr);
        for (int i = 0; i < 600 && !start->getStartItem(); ++i)
            ASSERT_NO_FATAL_FAILURE(play(kFrameSeconds));
        ASSERT_NE(start->getStartItem(), nullptr) << "no tap-to-start button";
        ASSERT_NO_FATAL_FAILURE(play(0.5));
        m_start = start;
    }
    // The start button tapped: the login, the task list, the fade into the
    // game and, within it, the battle asked for again; then time for any
    // fade to end.
    void tapStart() {
        tap(m_start->getStartItem());
        ASSERT_NO_FATAL_FAILURE(play(6.0));
    }

    std::vector<int> m_codenums;
    std::vector<int> m_roundIndexes;
    CCScene* m_battle = nullptr;
    UpdateSourceLayer* m_start = nullptr; // the running scene's
};

TEST_F(BegunBattleAtStartTest, TheBattleComesOnTheStartThatAsksForIt) {
    long long charged = 0;
    ASSERT_NO_FATAL_FAILURE(killedAfterTheBegin(&charged));
    ASSERT_NO_FATAL_FAILURE(tapStart());
    ASSERT_EQ(m_codenums, std::vector<int>{kTask}) << "the battle was asked for once";
    EXPECT_EQ(runningScene(), m_battle) << "the battle is on the screen, not the menus";
    EXPECT_EQ(CCDirector::sharedDirector()->getSceneCount(), 1u);
    EXPECT_FALSE(MissionManager::hasBeginSent()) << "asked once, then settled";
    EXPECT_EQ(playerValue("power"), charged) << "charged once";
}

// The begin asked for again refused with a status of the server's own: the
// server's answer that it holds no battle for it. No battle, no failure box,
// the record gone (the next start asks nothing), charged once.
TEST_F(BegunBattleAtStartTest, ARefusalOfTheBeginAskedAgainEndsItsRecord) {
    long long charged = 0;
    ASSERT_NO_FATAL_FAILURE(killedAfterTheBegin(&charged));
    http->misbehave("task/begin", FixtureMisbehaviour::Refusal, 77, 1);
    ASSERT_NO_FATAL_FAILURE(tapStart());
    EXPECT_TRUE(m_codenums.empty());
    const std::vector<std::string> texts = modalTexts();
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.find("数据返回失败") != std::string::npos;
    })) << testing::PrintToString(texts);
    EXPECT_FALSE(MissionManager::hasBeginSent()) << "the server's answer settles it";
    EXPECT_EQ(playerValue("power"), charged) << "charged once";
}

} // namespace

namespace {

// A saved battle that lacks what a battle needs is never played (it would be
// won at once, and its result refused): it is dropped with one error line and
// the start shows the menus. When it names no task, nothing is asked of the
// server and nothing more is charged.
TEST_F(BegunBattleAtStartTest, ASavedBattleThatNamesNoTaskIsDroppedAndTheMenusCome) {
    long long charged = 0;
    ASSERT_NO_FATAL_FAILURE(
        keptBattleChangedAtRelaunch("kDefaultCurMissionJsonInfo", R"({"zz":0})", &charged));
    log().clear();
    ASSERT_NO_FATAL_FAILURE(tapStart());
    EXPECT_TRUE(m_codenums.empty()) << "a battle was made of it";
    EXPECT_TRUE(
        runningScene() && runningScene()->getChildren() &&
        dynamic_cast<GameScene*>(static_cast<CCNode*>(runningScene()->getChildren()->objectAtIndex(0))))
        << "the menus are not on the screen";
    EXPECT_EQ(log().count(CCLogLevel::Error), 1u) << log().text();
    EXPECT_EQ(log().count(CCLogLevel::Error, "the saved battle cannot be played (it names no task)"), 1u);
    EXPECT_TRUE(modalTexts().empty()) << testing::PrintToString(modalTexts());
    const std::vector<std::string> sent = seenActs();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "task/portend"), 0) << "a result was reported";
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateNone);
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("kDefaultCurMissionJsonInfo", "unset"),
              "");
    EXPECT_FALSE(MissionManager::hasBeginSent());
    EXPECT_EQ(playerValue("power"), charged);
}

// One that still names its task stood for a run the server holds, paid: it is
// asked for again on that same start and comes back at its start, charged
// once, with the player's team.
TEST_F(BegunBattleAtStartTest, ASavedBattleThatLostItsTeamIsAskedForAgainAndComesAtItsStart) {
    long long charged = 0;
    ASSERT_NO_FATAL_FAILURE(keptBattleChangedAtRelaunch("kDefaultCurMissionPlayerSoldier", "[]", &charged));
    log().clear();
    ASSERT_NO_FATAL_FAILURE(tapStart());
    ASSERT_EQ(m_codenums, std::vector<int>{kTask}) << "the battle was asked for once";
    EXPECT_EQ(m_roundIndexes, std::vector<int>{0});
    EXPECT_EQ(runningScene(), m_battle) << "the battle is on the screen, not the menus";
    EXPECT_EQ(log().count(CCLogLevel::Error), 1u) << log().text();
    EXPECT_EQ(
        log().count(CCLogLevel::Error, "(it holds no team); it is cleared, and its task 10001 is asked"), 1u);
    MissionInfo* battle = MissionManager::sharedManager()->getCurrentMission();
    ASSERT_NE(battle, nullptr);
    EXPECT_GT(battle->getPlayerSoldiers()->count(), 0u);
    EXPECT_FALSE(MissionManager::hasBeginSent()) << "asked once, then settled";
    EXPECT_EQ(playerValue("power"), charged) << "charged once";
}

} // namespace
