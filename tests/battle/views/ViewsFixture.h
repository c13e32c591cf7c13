#pragma once
// The battle's views on the headless battle harness: a stand-in for what the
// battle layer does when a view asks (DragonViewHost), counting the asks, and
// a pause group on a container in the layer's root as the battle layer keeps
// it.
#include <algorithm>
#include <string>
#include <vector>

#include "battle/DragonViewHost.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorViewGroup.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "tests/battle/combat/CombatFixture.h"

namespace battletest {

class RecordingHost : public DragonViewHost {
public:
    bool isPauseMenuClosed() override { return !group || !group->hasViews(); }
    void openPauseMenu() override { ++opened; }
    void closePauseMenu() override { ++closed; }
    void leaveAfterExit() override { ++left; }
    void playStartSound() override { ++startSounds; }
    void playBossMusicAfter(float delay) override { bossMusicDelays.push_back(delay); }

    NavigatorViewGroup* group = nullptr;
    int opened = 0;
    int closed = 0;
    int left = 0;
    int startSounds = 0;
    std::vector<float> bossMusicDelays;
};

class ViewsGLTest : public CombatGLTest {
protected:
    ViewsGLTest() { contentScale = 2.f; }
    void SetUp() override {
        CombatGLTest::SetUp();
        if (IsSkipped())
            return;
        DragonViewHost::install(&host);
    }
    void TearDown() override {
        DragonViewHost::uninstall(&host);
        if (host.group)
            host.group->release();
        host.group = nullptr;
        CombatGLTest::TearDown();
    }

    // A battle installs itself as the views' host; here they talk to the
    // recording one instead.
    BattleHarnessDragon* battleAgainst(const std::vector<std::vector<std::string>>& waves,
                                       std::vector<SoldierInfo*> fighters = {}) {
        BattleHarnessDragon* made = CombatGLTest::battleAgainst(waves, std::move(fighters));
        DragonViewHost::install(&host);
        return made;
    }
    BattleHarnessDragon* startBattle(MissionInfo* mission) {
        BattleHarnessDragon* made = CombatGLTest::startBattle(mission);
        DragonViewHost::install(&host);
        return made;
    }
    // A battle of one quiet wave with the default team, its root drawn once.
    BattleHarnessDragon* quietBattle() { return battleAgainst({{cardRecord(21, 2, 50, 300, 0)}}); }
    // The pause group on a container in the root (z 17), the navigator's
    // current group, as the battle keeps it.
    NavigatorViewGroup* pauseGroup() {
        CCNode* container = CCNode::node();
        battle->getRootNode()->addChild(container, 17, 17);
        host.group = NavigatorViewGroup::create(container);
        host.group->retain();
        host.group->setType(6);
        Navigator::shared()->setCurrentGroup(host.group);
        return host.group;
    }
    // A mission whose enemies are all beaten, each having dropped a card of
    // the rarity given and left coins and experience, in as many waves as
    // their enemies need.
    MissionInfo* beatenMission(const std::vector<int>& rarities, int coinEach, int expEach) {
        std::string rounds;
        for (size_t first = 0; first < rarities.size() || rounds.empty(); first += RoundInfo::kMostEnemies) {
            std::string cards, eggs, coins, exps;
            for (size_t i = first; i < std::min(rarities.size(), first + RoundInfo::kMostEnemies); ++i) {
                std::string egg = cardRecord(30 + static_cast<int>(i), 1, 10, 10, 0);
                const std::string three = "\"rarityNo\":3";
                egg.replace(egg.find(three), three.size(), "\"rarityNo\":" + std::to_string(rarities[i]));
                const char* comma = i > first ? "," : "";
                cards += comma + cardRecord(21, 2, 50, 300, 0);
                eggs += comma + egg;
                coins += comma + std::to_string(coinEach);
                exps += comma + std::to_string(expEach);
            }
            rounds += std::string(rounds.empty() ? "" : ",") + "{\"card\":[" + cards + "],\"egg\":[" + eggs +
                      "],\"exp\":[" + exps + "],\"coin\":[" + coins + "]}";
        }
        MissionInfo* mission =
            missionFromReply(parseJson("{\"retCode\":0,\"retData\":{\"lst\":[" + rounds + "]}}"),
                             {teamFighter(cardRecord(1, 1, 100, 1000, 40), 0)});
        for (CCObject* round : *mission->getRounds()) {
            CCArray* enemies = static_cast<RoundInfo*>(round)->getSoldiers();
            for (unsigned i = 0; i < enemies->count(); ++i)
                static_cast<SoldierInfo*>(enemies->objectAtIndex(i))->curHP = 0;
        }
        return mission;
    }
    // The tutorial at this main step (8: over).
    static void tutorialAt(int mainStep) {
        JSONNode player = JSONNode::object();
        player.push_back("UID", JSONNode("10001"));
        player.push_back("userInfo_missionIdx", JSONNode(mainStep));
        player.push_back("userInfo_Class", JSONNode(1));
        TelCom::shared()->setUserInfo(player);
        Novice::purge();
    }

    CCFramePixels frame() { return readFrame(); }

    RecordingHost host;
};

} // namespace battletest
