// The battle layer's loop on the manual clock: the wave start's banner wait,
// the enemies' entry and the first turn; the wait after an attack; the clear;
// game over; and the delayed steps of a battle that was left.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/battle/SavedBattle.h"
#include "battle/effects/CCSprite_Spark.h"
#include "common/widgets/CCButton.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/battle/flow/FlowFixture.h"

namespace {

using flowtest::DragonFlowGLTest;
using flowtest::PostCounter;

class DragonTurnFlowGLTest : public DragonFlowGLTest {
protected:
    // The downloaded tips file the clear's box draws its tip from.
    static bool writeTips(const std::string& json) {
        const std::string tips = getResourceCacheDir() + "TipText.json";
        FILE* file = std::fopen(tips.c_str(), "wb");
        if (!file)
            return false;
        const bool written = std::fwrite(json.data(), 1, json.size(), file) == json.size();
        return std::fclose(file) == 0 && written;
    }
    // A battle resumed with its last round won: the start moves on to the clear.
    MissionInfo* missionWithTheLastRoundWon() {
        MissionInfo* mission = makeMission();
        mission->roundIndex = mission->ports - 1;
        CCArray* soldiers = mission->getCurrentRound()->getSoldiers();
        for (unsigned i = 0; i < soldiers->count(); ++i)
            static_cast<SoldierInfo*>(soldiers->objectAtIndex(i))->curHP = 0;
        return mission;
    }
};

TEST_F(DragonTurnFlowGLTest, AWaveBringsItsEnemiesAfterTheBannerAndThenTheTurn) {
    struct Case {
        int roundIndex;
        double enemiesAt; // seconds after the wave start
        double turnAt;
        bool zoom;
    };
    const Case cases[] = {{0, 2.4, 2.5, false}, {1, 4.4, 4.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roundIndex);
        MissionInfo* mission = makeMission();
        mission->roundIndex = c.roundIndex;
        PostCounter turns("PlayerControll");
        enter(mission);
        const double enemies = stepUntil([&] { return enemyCount() > 0; });
        EXPECT_NEAR(enemies, c.enemiesAt, 0.05);
        EXPECT_EQ(turns.count, 0);
        const double turn = enemies + stepUntil([&] { return turns.count > 0; });
        EXPECT_NEAR(turn, c.turnAt, 0.05);
        // The later round's scene zoom runs on the background until 0.8 + 3 + 3 s.
        EXPECT_EQ(dragon->getBackground()->getChildrenCount() > 0, c.zoom);
        EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateFighting);
        Dragon::purgeAll();
    }
}

TEST_F(DragonTurnFlowGLTest, TheNextTurnWaitsForTheTurnsAnimations) {
    struct Case {
        int attacks;
        bool healing;
        int enemyAttacks;
        double wait;
    };
    const Case cases[] = {
        {3, false, 2, 2.133201}, {0, true, 0, 0.63327}, {0, false, 0, 0.0},
        {1, true, 0, 0.866601},  {0, false, 1, 0.8},
    };
    enter(makeMission());
    PostCounter turns("PlayerControll");
    ASSERT_LT(stepUntil([&] { return turns.count > 0; }), 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        DCombatInfo* info = DCombatInfo::create(c.attacks, c.healing, c.enemyAttacks);
        EXPECT_NEAR(Dragon::attackWait(info), c.wait, 1e-5);
        const int before = turns.count;
        dragon->afterAttack(info);
        const double next = stepUntil([&] { return turns.count > before; });
        EXPECT_NEAR(next, c.wait, 0.04);
    }
}

TEST_F(DragonTurnFlowGLTest, DowningTheLastRoundClearsWithLettersTipAndStateOne) {
    MissionInfo* mission = makeMission();
    mission->roundIndex = mission->ports - 1;
    enter(mission);
    PostCounter turns("PlayerControll");
    ASSERT_LT(stepUntil([&] { return turns.count > 0; }), 30);
    downTheRound();
    // A memory warning dropped the frames nothing showed: the letters read
    // their sheet again.
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeUnusedSpriteFrames();
    dragon->afterAttack(DCombatInfo::create(1, false, 0));
    CCNode* effects = dragon->getEffectLayer();
    const double clearAt =
        stepUntil([&] { return effects->getChildByTag(DSceneInfoManager::kTagClearRow) != nullptr; });
    EXPECT_NEAR(clearAt, 0.866601 + 0.9999, 0.05);
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateCleared);
    EXPECT_EQ(sound.count("37.mp3"), 1);

    // "CLEAR!": six letters, each shown 0.1 s after the one before, its
    // sparkle starting 0.08 s after the one before.
    CCNode* row = effects->getChildByTag(DSceneInfoManager::kTagClearRow);
    ASSERT_EQ(row->getChildrenCount(), 6u);
    auto letter = [&](int i) { return static_cast<CCSprite*>(row->getChildByTag(i)); };
    for (double t = 0; t < 0.6; t += kStep) {
        for (int i = 0; i < 6; ++i) {
            if (t < i * 0.1 - 0.02) {
                EXPECT_EQ(letter(i)->getOpacity(), 0) << i << " at " << t;
            }
            if (t > i * 0.1 + 0.04) {
                EXPECT_EQ(letter(i)->getOpacity(), 255) << i << " at " << t;
            }
        }
        advance(kStep);
    }
    EXPECT_NE(
        letter(5)->getChildByTag(DSceneInfoManager::kTagSpark)->getActionByTag(CCSprite_Spark::kPulseTag),
        nullptr);

    // The tip after 2.5 s; its OK leaves once, with state 1 and no board kept.
    EXPECT_EQ(openBox(), nullptr);
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }), 2.5);
    DAlert* tip = openBox();
    tip->onOk();
    tip->onOk();
    EXPECT_TRUE(Dragon::noInstance());
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateCleared);
    EXPECT_EQ(SavedBattle::getSavedLayout(), "");
    EXPECT_NE(MissionManager::loadCurrentMission(), nullptr) << "the result screen reads the cleared mission";
}

TEST_F(DragonTurnFlowGLTest, WithoutATipTheClearLeavesAtOnce) {
    // An empty tips file in the downloaded resources wins over the bundle's.
    ASSERT_TRUE(writeTips("{}"));
    enter(missionWithTheLastRoundWon());
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateCleared);
    ASSERT_LT(stepUntil([&] { return Dragon::noInstance(); }), 2.6);
    EXPECT_EQ(openBox(), nullptr);
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateCleared);
}

// A downloaded tips file may hold a tip of millions of characters (under the
// data files' bound): the clear's box comes with what its labels can show,
// each cut with the mark, and its OK leaves.
TEST_F(DragonTurnFlowGLTest, AHugeTipComesCutAtTheClear) {
    std::string huge;
    huge.reserve(3000000 + 16);
    while (huge.size() < 3000000)
        huge += "a tip word ";
    huge.resize(3000000);
    const struct {
        const char* name;
        std::string title, text;
        bool titleCut, textCut;
    } cases[] = {
        {"a 3,000,000-character text", "长提示", huge, false, true},
        {"a 3,000,000-character title", huge, "短提示", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JSONNode tip = JSONNode::object();
        tip.push_back(c.title, JSONNode(c.text));
        ASSERT_TRUE(writeTips(tip.write()));
        enter(missionWithTheLastRoundWon());
        ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }), 2.6);
        DAlert* box = openBox();
        // The box's labels in tree order: the title, then the message.
        std::vector<std::string> shown;
        CCArray* children = box->getChildren();
        for (unsigned i = 0; i < children->count(); ++i)
            if (auto* label = dynamic_cast<CCLabelTTF*>(children->objectAtIndex(i)))
                shown.push_back(label->getString());
        ASSERT_EQ(shown.size(), 2u);
        const bool cut[] = {c.titleCut, c.textCut};
        const std::string* whole[] = {&c.title, &c.text};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "title" : "message");
            if (!cut[i]) {
                EXPECT_EQ(shown[i], *whole[i]);
                continue;
            }
            const std::string mark = "…";
            ASSERT_GT(shown[i].size(), mark.size());
            EXPECT_LT(shown[i].size(), 64 * 1024u);
            EXPECT_EQ(shown[i].substr(shown[i].size() - mark.size()), mark);
            EXPECT_EQ(whole[i]->compare(0, shown[i].size() - mark.size(), shown[i], 0,
                                        shown[i].size() - mark.size()),
                      0);
        }
        box->onOk();
        EXPECT_TRUE(Dragon::noInstance());
        EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateCleared);
    }
}

TEST_F(DragonTurnFlowGLTest, ATeamWithoutHPAtItsTurnIsGameOverWithTheReviveOffer) {
    enter(makeMission());
    PostCounter turns("PlayerControll");
    ASSERT_LT(stepUntil([&] { return turns.count > 0; }), 30);
    dragon->getTeam()->hp = 0;
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeUnusedSpriteFrames(); // as a memory warning does
    dragon->afterAttack(DCombatInfo::create(0, false, 1));
    CCNode* effects = dragon->getEffectLayer();
    const double overAt =
        stepUntil([&] { return effects->getChildByTag(DSceneInfoManager::kTagGameOver) != nullptr; });
    EXPECT_NEAR(overAt, 0.8, 0.04);
    EXPECT_EQ(effects->getChildByTag(DSceneInfoManager::kTagGameOver)->getChildrenCount(), 2u)
        << "the broken glass and the title";
    EXPECT_EQ(turns.count, 1) << "no player turn";
    EXPECT_EQ(sound.count("39.mp3"), 1);
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateFighting);
    EXPECT_EQ(SavedBattle::getSavedLayout().size(), 30u);
    // The offer a second later.
    EXPECT_NEAR(stepUntil([&] { return openBox() != nullptr; }), 1.0, 0.04);
}

TEST_F(DragonTurnFlowGLTest, InTheTutorialAGameOverRevivesForFree) {
    JSONNode player = TelCom::shared()->getUserInfo();
    player.erase("userInfo_missionIdx");
    player.push_back("userInfo_missionIdx", JSONNode(2));
    Novice::purge();
    ASSERT_TRUE(Novice::sharedNovice()->isActive());
    enter(makeMission());
    PostCounter turns("PlayerControll");
    ASSERT_LT(stepUntil([&] { return turns.count > 0; }), 30);
    dragon->getTeam()->hp = 0;
    dragon->afterAttack(DCombatInfo::create(0, false, 0));
    ASSERT_LT(stepUntil([&] { return openBox() != nullptr; }), 2);
    DAlert* box = openBox();
    EXPECT_NE(texts(box).find("继续游戏？"), std::string::npos) << texts(box);
    EXPECT_FALSE(box->getCancelButton()->getIsVisible());
    box->onOk();
    advance(0.5);
    EXPECT_FLOAT_EQ(dragon->getTeam()->hp, dragon->getTeam()->maxHP);
    EXPECT_EQ(turns.count, 2) << "the player's turn again";
    EXPECT_EQ(dragon->getEffectLayer()->getChildByTag(DSceneInfoManager::kTagGameOver), nullptr);
    EXPECT_EQ(sound.count("39.mp3"), 1);
}

TEST_F(DragonTurnFlowGLTest, LeavingEarlyWritesStateTwoAndLateStepsDoNothing) {
    enter(makeMission());
    ASSERT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateFighting);
    advance(1.0);
    dragon->leaveAfterExit();
    EXPECT_TRUE(Dragon::noInstance());
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateLeft);
    EXPECT_EQ(SavedBattle::getSavedLayout(), "");
    EXPECT_EQ(MissionManager::loadCurrentMission(), nullptr) << "the saved mission ended";
    EXPECT_EQ(MissionManager::sharedManager()->getCurrentMission(), nullptr);
    // The wave's enemies, turn and tutorial hook were due later: nothing comes
    // and no battle singleton is made again.
    PostCounter turns("PlayerControll");
    advance(5.0);
    EXPECT_TRUE(Dragon::noInstance());
    EXPECT_EQ(turns.count, 0);
    EXPECT_EQ(enemyCount(), 0);
}

TEST_F(DragonTurnFlowGLTest, FewerRoundsThanPortsEndsTheBattleCleanly) {
    MissionInfo* mission = makeMission();
    mission->ports = mission->getRounds()->count() + 2;
    mission->roundIndex = mission->getRounds()->count();
    enter(mission);
    EXPECT_TRUE(Dragon::noInstance());
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateLeft);
}

} // namespace
