// The tutorial's start: a new player's welcome box on the home tab, its OK
// beginning the tutorial task straight into the battle, the stamina it costs,
// and a refused start asking again until it succeeds.
#include <algorithm>

#include "game/tutorial/NoviceGameScene.h"
#include "game/tutorial/NoviceScript.h"
#include "common/SettingsSettings.h"
#include "common/popups/DAlert.h"
#include "common/widgets/CCButton.h"
#include "game/missions/PlayerMaster.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "tests/battle/tutorial/screens/TutorialScreenFixture.h"

namespace {

using tutorialscreen::TutorialScreenTest;

class TutorialStartTest : public TutorialScreenTest {
protected:
    // The speech box on the scene, or null.
    DAlert* speechBox() {
        CCScene* scene = runningScene();
        CCArray* children = scene ? scene->getChildren() : nullptr;
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (auto* box = dynamic_cast<DAlert*>(children->objectAtIndex(i)))
                return box;
        return nullptr;
    }
    // A tap on the OK of the game's box on screen, where it is drawn.
    void tapAlertOk() {
        HLModelView* alert = queuedAlert();
        ASSERT_NE(alert, nullptr) << "no box on screen";
        ASSERT_GT(alert->getItems()->count(), 0u);
        tap(static_cast<CCNode*>(alert->getItems()->objectAtIndex(0)));
    }
    std::string runHelper() {
        GameStatement query(*db, "SELECT helper_uid FROM runs");
        return query.step() ? query.text(0) : "<no run>";
    }
};

TEST_F(TutorialStartTest, ANewPlayerIsWelcomedAndItsOkBeginsTheFirstBattleWithoutATaskPage) {
    logInAt(0);
    show(GameScene::scene());
    ASSERT_TRUE(waitForReplies());
    advance(1.0);
    EXPECT_EQ(speechBox(), nullptr) << "the welcome comes 1.6 s after the home page was built";
    advance(0.8);
    DAlert* box = speechBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getPlacement(), DAlert::kMiddle);
    EXPECT_NE(findLabel(getLocalizedString(noviceGuideText(0, 0))), nullptr);
    EXPECT_TRUE(SettingsSettings::isAttributeRelationshipOn());
    advance(0.5);
    EXPECT_TRUE(expectFrame("tutorial/welcome_box"));

    // OK, twice in a row: one step, one task start.
    tap(box->getOkButton());
    tap(box->getOkButton());
    EXPECT_TRUE(Novice::sharedNovice()->isStep(0, 1));
    ASSERT_TRUE(waitForReplies());
    advance(1.2);
    ASSERT_EQ(battles.size(), 1u);
    EXPECT_EQ(battles[0]->getCodenum(), MissionManager::kTutorialTaskCodenum);
    EXPECT_NE(battles[0]->getPlayerMaster(), nullptr);
    EXPECT_EQ(runHelper(), "") << "the tutorial task is begun without a helper";
    EXPECT_TRUE(Novice::sharedNovice()->isStep(0, 1));
}

TEST_F(TutorialStartTest, ARefusedStartAsksAgainSpendsNothingAndItsOkTriesUntilItBegins) {
    logInAt(0);
    Novice::sharedNovice()->setSingleStep(1); // past the welcome
    show(GameScene::scene());
    ASSERT_TRUE(waitForReplies());
    const int power = getUserPower(TelCom::shared()->getUserInfo());
    sql("UPDATE players SET bag_max = 0"); // the server refuses: the bag is full

    // Each wait lets the waiting indicator go (up to 1.3 s after the reply),
    // so the OK that follows is the player's tap on the box, never on it.
    Novice::sharedNovice()->postStepNotification();
    ASSERT_TRUE(waitForReplies());
    advance(1.5);
    EXPECT_TRUE(battles.empty());
    ASSERT_NE(findLabel(getLocalizedString("网络断开")), nullptr);
    EXPECT_EQ(getUserPower(TelCom::shared()->getUserInfo()), power);

    // Refused again: the same alert comes back.
    tap(findLabel("OK"));
    ASSERT_TRUE(waitForReplies());
    advance(1.5);
    EXPECT_TRUE(battles.empty());
    ASSERT_NE(findLabel(getLocalizedString("网络断开")), nullptr);

    sql("UPDATE players SET bag_max = 100");
    tap(findLabel("OK"));
    ASSERT_TRUE(waitForReplies());
    advance(1.2);
    EXPECT_EQ(battles.size(), 1u);
    EXPECT_EQ(findLabel(getLocalizedString("网络断开")), nullptr);
}

// The first battle's begin answered, over a network that works, with a reply
// no battle can be made of (the server's own, its first enemy changed): the
// failed-reply box, never "网络断开", and its OK asks again until a battle
// comes.
TEST_F(TutorialStartTest, ABeginNoBattleCanBeMadeOfIsToldAsSuchAndItsOkAsksAgain) {
    logInAt(0);
    Novice::sharedNovice()->setSingleStep(1); // past the welcome
    show(GameScene::scene());
    ASSERT_TRUE(waitForReplies());
    const struct {
        const char* name;
        const char* field;
        const char* value; // null: the field is gone
    } cases[] = {
        {"an enemy without its hit points", "HP", nullptr},
        {"an enemy without its attack", "ATK", nullptr},
        {"an enemy of element 99", "attrNo", "99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ActReply real = act("task/begin", R"({"type":0,"codenum":100})");
        ASSERT_EQ(real.retCode, 0);
        JSONNode data = real.retData.duplicate();
        JSONNode enemy = data.find("lst").at(0).find("card").at(0).find("cardData");
        enemy.erase(c.field);
        if (c.value)
            enemy.push_back(c.field, *JSONNode::parse(c.value));
        JSONNode reply = JSONNode::object();
        reply.push_back("retCode", JSONNode(0));
        reply.push_back("retData", data);
        server().setReply("task/begin", reply);
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, server().host());

        if (!queuedAlert())
            Novice::sharedNovice()->postStepNotification();
        else
            tapAlertOk(); // the box of the case before asks again
        ASSERT_TRUE(waitForReplies());
        advance(1.5); // the waiting indicator gone too
        EXPECT_TRUE(battles.empty());
        EXPECT_EQ(findLabel(getLocalizedString("网络断开")), nullptr);
        const std::vector<std::string> texts = queuedAlertTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), getLocalizedString(" 数据返回失败")), texts.end())
            << testing::PrintToString(texts);
        EXPECT_EQ(log().count(CCLogLevel::Error, std::string("task/begin enemy ") + c.field), 1u);
    }
    // The server answers as it should again: OK brings the battle.
    GameConfig::shared().setOverride(GameConfig::kGameServerHost, http->host());
    tapAlertOk();
    ASSERT_TRUE(waitForReplies());
    advance(1.2);
    ASSERT_EQ(battles.size(), 1u);
    EXPECT_EQ(battles[0]->getCodenum(), MissionManager::kTutorialTaskCodenum);
}

TEST_F(TutorialStartTest, TheBegunTaskCostsItsBraveTimesTheSeriesMultiplierRoundedUp) {
    logInAt(0);
    Novice::sharedNovice()->setSingleStep(1);
    show(GameScene::scene());
    ASSERT_TRUE(waitForReplies());
    JSONNode user = TelCom::shared()->getUserInfo();
    const int power = getUserPower(user);

    MissionInfo* mission = new MissionInfo();
    mission->brave = 3;
    mission->braveMul = 1.5f; // 4.5 -> 5
    mission->setCodenum(MissionManager::kTutorialTaskCodenum);
    Novice::sharedNovice()->getGameScene()->onTaskBegun(mission);
    advance(1.2);
    EXPECT_EQ(getUserPower(TelCom::shared()->getUserInfo()), power - 5);
    ASSERT_EQ(battles.size(), 1u);
    EXPECT_EQ(battles[0], mission);
    mission->release();
}

TEST_F(TutorialStartTest, EachLessonsEndReachesThePlayersRecordOnTheServer) {
    logInAt(0);
    const long long expected[] = {1, 2, 3, 4, 5, 6, 7, 99};
    for (int main = 0; main < Novice::kFinishedMainStep; ++main) {
        JSONNode record = TelCom::shared()->getUserInfo();
        record.erase("userInfo_missionIdx");
        record.push_back("userInfo_missionIdx", JSONNode(main));
        Novice::purge();
        Novice::sharedNovice()->reportProgress();
        EXPECT_EQ(playerValue("mission_idx"), expected[main]) << "main step " << main;
    }
    // The next login starts the machine where the server stands: finished.
    takeLogin();
    Novice::purge();
    EXPECT_FALSE(Novice::sharedNovice()->isActive());
}

} // namespace
