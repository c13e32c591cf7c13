// The battle end to end, headless, against the local game server: from the
// missions tab through the helper choice into the battle, won by injected
// drags (a mission made to be won: every enemy keeps 1 HP), the tip and state
// 1 back to the menus; a lost run's revive offer with the gems the server
// holds, refused, failed and declined.
#include <gtest/gtest.h>

#include <mutex>

#include "common/PaidAct.h"

#include "game/battle/SavedBattle.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCUserSettings.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/ResourceUpdate.h"
#include "net/records/PlayerRecord.h"
#include "tests/battle/road/BattleRoadFixture.h"
#include "tests/support/LostReplies.h"

namespace {

using battleroad::BattleRoadTest;
using battleroad::TurnCounter;

class BattleRoadGLTest : public BattleRoadTest {
protected:
    int clientGems() { return getUserGems(TelCom::shared()->getUserInfo()); }
    int serverGems() { return getUserGems(serverUser()); }
    void setServerGems(int gems) {
        sql("UPDATE players SET gems = " + std::to_string(gems));
        openWorld();
    }
};

TEST_F(BattleRoadGLTest, AMissionWonByDragsEndsWithTheTipStateOneAndTheMenus) {
    Dragon* dragon = enterBattle();
    ASSERT_NE(dragon, nullptr);
    // The attack effects' sheet comes once the menus have gone with their art,
    // never while both still stand during the fade.
    const std::string menusBackground = getResourcePath("public_main_bg_big.jpg");
    auto attackSheetIn = [] {
        return CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("AttackEffect_0_0.png") !=
               nullptr;
    };
    EXPECT_FALSE(attackSheetIn());
    EXPECT_NE(CCTextureCache::sharedTextureCache()->textureForKey(menusBackground.c_str()), nullptr);
    ASSERT_TRUE(runUntil(attackSheetIn, 3));
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(menusBackground.c_str()), nullptr);
    MissionInfo* mission = dragon->getMission();
    const int codenum = mission->getCodenum();
    for (CCObject* round : *mission->getRounds())
        for (CCObject* soldier : *static_cast<RoundInfo*>(round)->getSoldiers())
            static_cast<SoldierInfo*>(soldier)->curHP = 1;
    TurnCounter turns;
    int seen = 0;
    int moves = 0;
    while (SavedBattle::getSavedState() != SavedBattle::kStateCleared && moves < 40) {
        ASSERT_TRUE(nextTurn(turns, seen)) << "move " << moves;
        if (SavedBattle::getSavedState() == SavedBattle::kStateCleared)
            break;
        ASSERT_TRUE(playMatchingMove()) << DItemLogicManager::sharedManager()->layoutText();
        ++moves;
    }
    ASSERT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateCleared);
    EXPECT_GE(moves, mission->ports);
    EXPECT_EQ(mission->roundIndex, mission->ports);

    // The tip, then its OK (twice): one leave, back to the menus.
    ASSERT_TRUE(runUntil([&] { return openBox() != nullptr; }, 3));
    advance(0.3);
    EXPECT_FALSE(boxTexts().empty());
    DAlert* tip = openBox();
    tap(tip->getOkButton());
    tap(tip->getOkButton());
    EXPECT_TRUE(Dragon::noInstance());
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateCleared);
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey(SavedBattle::kLayoutKey, "x"), "");
    ASSERT_TRUE(runUntil([&] { return findNodeOfType<GameScene>(runningScene()) != nullptr; }, 3));

    // The server saw the begin with the helper.
    GameStatement run(*db, "SELECT codenum, helper_uid FROM runs");
    ASSERT_TRUE(run.step());
    EXPECT_EQ(run.integer(0), codenum);
    EXPECT_FALSE(run.text(1).empty());
}

TEST_F(BattleRoadGLTest, ALostRunReachesTheReviveAndLeavesWithStateTwo) {
    ASSERT_NE(enterBattle(), nullptr);
    ASSERT_TRUE(reachTheReviveOffer());
    EXPECT_NE(boxTexts().find("当前Gems:10"), std::string::npos) << boxTexts();
    tapCancel();
    ASSERT_NE(boxTexts().find("确定退出任务吗？"), std::string::npos) << boxTexts();
    // A tap in the middle of the screen falls between OK and Cancel: the
    // battle stays, and so does the question.
    ASSERT_TRUE(boxTakesTouches());
    tap(CCPoint(160, 180));
    advance(0.3);
    EXPECT_FALSE(Dragon::noInstance());
    ASSERT_NE(boxTexts().find("确定退出任务吗？"), std::string::npos) << boxTexts();
    // Cancel offers again; decline once more and confirm.
    tapCancel();
    ASSERT_NE(boxTexts().find("是否恢复血量？"), std::string::npos) << boxTexts();
    tapCancel();
    tapOk();
    EXPECT_TRUE(Dragon::noInstance());
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateLeft);
    EXPECT_EQ(MissionManager::loadCurrentMission(), nullptr);
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey(SavedBattle::kLayoutKey, "x"), "");
    EXPECT_EQ(serverGems(), 10);
}

TEST_F(BattleRoadGLTest, EnoughGemsPayTheReviveOnceAndTheTeamFightsOn) {
    Dragon* dragon = enterBattle();
    ASSERT_NE(dragon, nullptr);
    ASSERT_TRUE(reachTheReviveOffer());
    DAlert* offer = openBox();
    tap(offer->getOkButton());
    tap(offer->getOkButton());
    // The box closes before the request goes: wait for its outcome.
    ASSERT_TRUE(runUntil([&] { return clientGems() == 4 && openBox() == nullptr; }, 5));
    ASSERT_TRUE(awaitServer());
    advance(0.5); // the revive's own effects
    EXPECT_EQ(serverGems(), 4) << "one request";
    EXPECT_EQ(clientGems(), 4);
    EXPECT_EQ(openBox(), nullptr);
    EXPECT_FLOAT_EQ(dragon->getTeam()->hp, dragon->getTeam()->maxHP);
    EXPECT_EQ(dragon->getEffectLayer()->getChildByTag(DSceneInfoManager::kTagGameOver), nullptr);
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateFighting);
}

TEST_F(BattleRoadGLTest, TooFewGemsShowTheNoticeAndTheOfferComesBack) {
    setServerGems(5);
    ASSERT_NE(enterBattle(), nullptr);
    ASSERT_TRUE(reachTheReviveOffer());
    tapOk();
    EXPECT_NE(boxTexts().find("GEMS不足！"), std::string::npos) << boxTexts();
    EXPECT_NE(boxTexts().find("当前gems:5, 马上去购买！"), std::string::npos) << boxTexts();
    tapOk();
    EXPECT_NE(boxTexts().find("是否恢复血量？"), std::string::npos) << boxTexts();
    EXPECT_EQ(serverGems(), 5);
    EXPECT_EQ(clientGems(), 5);
}

TEST_F(BattleRoadGLTest, ARefusalOrATransportFailureGivesTheGemsBackAndOffersAgain) {
    ASSERT_NE(enterBattle(), nullptr);
    ASSERT_TRUE(reachTheReviveOffer());
    // The server spent gems elsewhere meanwhile: it refuses.
    setServerGems(3);
    tapOk();
    ASSERT_TRUE(
        runUntil([&] { return join(queuedAlertTexts()).find("Gems 使用失败") != std::string::npos; }, 5))
        << join(queuedAlertTexts());
    EXPECT_EQ(clientGems(), 10) << "given back";
    pressQueuedAlertButton();
    ASSERT_NE(boxTexts().find("当前Gems:10"), std::string::npos) << boxTexts();

    // The server is gone: the network error offers the revive again; its
    // Cancel brings the offer back, with the gems the record had.
    http->stop();
    tapOk();
    ASSERT_TRUE(runUntil([&] { return join(queuedAlertTexts()).find("网络错误") != std::string::npos; }, 5))
        << join(queuedAlertTexts());
    EXPECT_NE(join(queuedAlertTexts()).find("重新连接"), std::string::npos);
    EXPECT_EQ(clientGems(), 10);
    static_cast<CCMenuItem*>(queuedAlert()->getItems()->objectAtIndex(1))->activate();
    pass(0.5);
    EXPECT_NE(boxTexts().find("是否恢复血量？"), std::string::npos) << boxTexts();
    EXPECT_GT(Dragon::sharedDragon()->getTeam()->maxHP, Dragon::sharedDragon()->getTeam()->hp);
}

// Whatever status the server refuses a revive with (its own, or a code of a
// server's own), the revive failed: "Gems 使用失败", the gems the header took
// given back, the world's untouched, and the box's OK (where it is drawn)
// brings the offer back. A retry refused so, its first send taken by the
// world with its reply lost, shows the gems the world holds.
TEST_F(BattleRoadGLTest, AnyRefusalSaysTheGemsWereNotUsedAndOffersAgain) {
    setServerGems(100);
    Dragon* dragon = enterBattle();
    ASSERT_NE(dragon, nullptr);
    ASSERT_TRUE(reachTheReviveOffer());
    for (const long long status : lostreplies::refusalStatuses()) {
        SCOPED_TRACE(status);
        http->misbehave("user/useGems", FixtureMisbehaviour::Refusal, status, 1);
        tapOk();
        ASSERT_TRUE(
            runUntil([&] { return join(queuedAlertTexts()).find("Gems 使用失败") != std::string::npos; }, 5))
            << join(queuedAlertTexts());
        EXPECT_EQ(queuedAlertTexts(), (std::vector<std::string>{"Gems 使用失败", "OK"}));
        EXPECT_EQ(serverGems(), 100) << "nothing taken";
        EXPECT_EQ(clientGems(), 100) << "given back";
        ASSERT_TRUE(boxTakesTouches());
        tap(queuedAlertButton("OK"));
        advance(0.5);
        ASSERT_NE(boxTexts().find("当前Gems:100"), std::string::npos) << boxTexts();
        EXPECT_GT(dragon->getTeam()->maxHP, dragon->getTeam()->hp) << "no revive";
    }

    http->misbehave("user/useGems", FixtureMisbehaviour::CutBody, 0, 1);
    tapOk();
    ASSERT_TRUE(runUntil([&] { return queuedAlertButton("重新连接") != nullptr; }, 5))
        << join(queuedAlertTexts());
    ASSERT_TRUE(awaitServer());
    const int paid = 100 - DSceneInfoManager::kReviveGems;
    ASSERT_EQ(serverGems(), paid) << "the world took them";
    http->misbehave("user/useGems", FixtureMisbehaviour::Refusal, 1, 1);
    ASSERT_TRUE(boxTakesTouches());
    tap(queuedAlertButton("重新连接"));
    ASSERT_TRUE(
        runUntil([&] { return join(queuedAlertTexts()).find("Gems 使用失败") != std::string::npos; }, 5))
        << join(queuedAlertTexts());
    ASSERT_TRUE(awaitServer()); // the figures read again
    EXPECT_EQ(serverGems(), paid) << "once";
    EXPECT_EQ(clientGems(), paid) << "the header shows the world's";
    ASSERT_TRUE(boxTakesTouches());
    tap(queuedAlertButton("OK"));
    advance(0.5);
    EXPECT_NE(boxTexts().find("当前Gems:" + std::to_string(paid)), std::string::npos) << boxTexts();
}

// The revive's reply lost after the world took the gems, in each shape the
// tester met: the box offers "重新连接" and the header shows the gems the
// world holds; the retry, under the same id, is answered with the revive
// given, so the team fights on and the gems are taken once.
TEST_F(BattleRoadGLTest, ARevivePaidWithItsReplyLostIsGivenOnTheRetryAndPaidOnce) {
    setServerGems(100);
    Dragon* dragon = enterBattle();
    ASSERT_NE(dragon, nullptr);
    int gems = 100;
    std::vector<lostreplies::Shape> shapes = lostreplies::spoiledShapes();
    shapes.push_back(lostreplies::withoutUserData());
    bool first = true;
    for (const lostreplies::Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        if (first) {
            ASSERT_TRUE(reachTheReviveOffer());
            first = false;
        } else {
            // Revived, the player's turn has begun: the team down again.
            TurnCounter turns;
            int seen = 0;
            dragon->getTeam()->hp = 1;
            for (int move = 0; move < 12 && !openBox(); ++move) {
                playAnyMove();
                nextTurn(turns, seen);
            }
            ASSERT_TRUE(runUntil([&] { return boxTexts().find("是否恢复血量？") != std::string::npos; }, 3));
            advance(0.3);
        }
        http->misbehave("user/useGems", shape.how, shape.amount, 1);
        tapOk();
        ASSERT_TRUE(
            runUntil([&] { return join(queuedAlertTexts()).find("重新连接") != std::string::npos; }, 5))
            << join(queuedAlertTexts());
        ASSERT_TRUE(awaitServer()); // the figures read again
        gems -= DSceneInfoManager::kReviveGems;
        EXPECT_EQ(count("SELECT gems FROM players"), gems) << "the world took them";
        EXPECT_EQ(clientGems(), gems) << "the header shows the world's";
        EXPECT_GT(dragon->getTeam()->maxHP, dragon->getTeam()->hp) << "no revive yet";

        pressQueuedAlertButton();
        ASSERT_TRUE(runUntil([&] { return dragon->getTeam()->hp == dragon->getTeam()->maxHP; }, 5))
            << "revived";
        ASSERT_TRUE(awaitServer());
        advance(0.5);
        EXPECT_EQ(count("SELECT gems FROM players"), gems) << "once";
        EXPECT_EQ(clientGems(), gems);
        EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateFighting);
    }
}

// The revive's reply lost after the world took the gems, and the box's
// Cancel: the offer comes back with the gems the world holds, and its OK is
// that revive's retry, given what was paid without a second charge.
TEST_F(BattleRoadGLTest, ARevivePaidThenCancelledIsGivenOnTheNextOkAndPaidOnce) {
    setServerGems(100);
    Dragon* dragon = enterBattle();
    ASSERT_NE(dragon, nullptr);
    ASSERT_TRUE(reachTheReviveOffer());
    http->misbehave("user/useGems", FixtureMisbehaviour::CutBody, 0, 1);
    tapOk();
    ASSERT_TRUE(runUntil([&] { return join(queuedAlertTexts()).find("重新连接") != std::string::npos; }, 5))
        << join(queuedAlertTexts());
    ASSERT_TRUE(awaitServer()); // the figures read again
    const int paid = 100 - DSceneInfoManager::kReviveGems;
    ASSERT_EQ(count("SELECT gems FROM players"), paid) << "the world took them";

    static_cast<CCMenuItem*>(queuedAlert()->getItems()->objectAtIndex(1))->activate(); // Cancel
    pass(0.5);
    ASSERT_NE(boxTexts().find("当前Gems:" + std::to_string(paid)), std::string::npos) << boxTexts();
    tapOk();
    ASSERT_TRUE(runUntil([&] { return dragon->getTeam()->hp == dragon->getTeam()->maxHP; }, 5)) << "revived";
    ASSERT_TRUE(awaitServer());
    advance(0.5);
    EXPECT_EQ(count("SELECT gems FROM players"), paid) << "once";
    EXPECT_EQ(clientGems(), paid);
}

// The revive's reply lost after the world took the gems, the box's Cancel,
// and then many other paid acts of the player come to the world (forty gold
// summons from another device) before the OK: the OK is still that revive's
// retry, under its id, given what was paid without a second charge.
TEST_F(BattleRoadGLTest, ARevivePaidThenCancelledIsGivenAfterManyOtherActsAndPaidOnce) {
    sql("UPDATE players SET gems = 1000, bag_max = 200");
    openWorld();
    std::mutex idsLock;
    std::vector<std::string> reviveIds;
    service->setActObserver([&](const std::string& act, const JSONNode& params) {
        std::lock_guard<std::mutex> lock(idsLock);
        if (act == "user/useGems")
            reviveIds.push_back(params.find(PaidAct::kIdMember).asString());
    });
    Dragon* dragon = enterBattle();
    ASSERT_NE(dragon, nullptr);
    ASSERT_TRUE(reachTheReviveOffer());
    http->misbehave("user/useGems", FixtureMisbehaviour::CutBody, 0, 1);
    tapOk();
    ASSERT_TRUE(runUntil([&] { return join(queuedAlertTexts()).find("重新连接") != std::string::npos; }, 5))
        << join(queuedAlertTexts());
    ASSERT_TRUE(awaitServer()); // the figures read again
    static_cast<CCMenuItem*>(queuedAlert()->getItems()->objectAtIndex(1))->activate(); // Cancel
    pass(0.5);

    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(act("gacha/get", R"({"type":0,"reqId":"elsewhere-)" + std::to_string(i) + R"("})").retCode,
                  0);
    const long long paid = count("SELECT gems FROM players");
    ASSERT_NE(boxTexts().find("是否恢复血量？"), std::string::npos) << boxTexts();
    tapOk();
    ASSERT_TRUE(runUntil([&] { return dragon->getTeam()->hp == dragon->getTeam()->maxHP; }, 5)) << "revived";
    ASSERT_TRUE(awaitServer());
    advance(0.5);
    service->setActObserver(nullptr);
    EXPECT_EQ(count("SELECT gems FROM players"), paid) << "paid once";
    EXPECT_EQ(clientGems(), paid) << "the header shows the world's gems";
    std::lock_guard<std::mutex> lock(idsLock);
    ASSERT_EQ(reviveIds.size(), 2u);
    EXPECT_NE(reviveIds[0], "");
    EXPECT_EQ(reviveIds[1], reviveIds[0]) << "one revive, one id";
}

} // namespace
