#pragma once
// The real battle scene on the headless view: Dragon::scene of a mission built
// from a task/begin reply, its one-time build run by the first frames, then a
// manual clock stepping the scheduler in 1/60 s steps (tests/support/
// BattleHarness.h). The mission is the mission manager's current one, so the
// battle's saves reach the settings store as in the game.
#include <string>
#include <vector>

#include "battle/DSceneInfoManager.h"
#include "battle/Dragon.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/tutorial/DragonNovice.h"
#include "common/popups/DAlert.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCNotificationCenter.h"
#include "game/missions/MissionManager.h"
#include "tests/support/BattleHarness.h"

namespace flowtest {

// Counts the posts of one notification.
class PostCounter : public CCObject {
public:
    explicit PostCounter(const char* name) : m_name(name) {
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(PostCounter::onPost), name, nullptr);
    }
    ~PostCounter() override {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, m_name);
    }
    void onPost(CCObject*) { ++count; }
    int count = 0;

private:
    const char* m_name;
};

class DragonFlowGLTest : public battletest::BattleGLTest {
protected:
    void TearDown() override {
        Dragon::purgeAll();
        BattleGLTest::TearDown();
    }

    // Five sturdy cards, one of each element.
    static std::vector<SoldierInfo*> sturdyTeam() {
        std::vector<SoldierInfo*> team;
        const int attrs[] = {1, 2, 3, 4, 5};
        for (int i = 0; i < 5; ++i)
            team.push_back(
                battletest::teamFighter(battletest::cardRecord(62 + i, attrs[i], 900, 3000, 60), i));
        return team;
    }
    MissionInfo* makeMission() {
        MissionInfo* mission = missionFromReply(readReply("task_begin_battle"), sturdyTeam());
        mission->setCodenum(10001);
        mission->record.push_back("codenum", JSONNode(10001));
        mission->record.push_back("scene", JSONNode(2));
        mission->record.push_back("ports", JSONNode(mission->ports));
        return mission;
    }
    // The battle scene of the mission shown; its build has run.
    Dragon* enter(MissionInfo* mission) {
        MissionManager::sharedManager()->setCurrentMission(mission);
        CCScene* scene = Dragon::scene(mission);
        EXPECT_NE(scene, nullptr);
        dragon = Dragon::sharedDragon();
        drawFrame(scene);
        for (int i = 0; i < 3 && !dragon->isBuilt(); ++i)
            drawFrame();
        EXPECT_TRUE(dragon->isBuilt());
        return dragon;
    }
    // Seconds stepped until pred holds (limit + 1 when it never did).
    template <class Pred> double stepUntil(Pred pred, double limit = 30) {
        double t = 0;
        for (; t <= limit; t += kStep) {
            if (pred())
                return t;
            CCScheduler::sharedScheduler()->tick(static_cast<float>(kStep));
        }
        return limit + 1;
    }
    int enemyCount() {
        return dragon->getEnemyRow()->getChildren() ? dragon->getEnemyRow()->getChildren()->count() : 0;
    }
    // Every enemy of the current round down and gone from the row.
    void downTheRound() {
        dragon->getEnemyRow()->removeAllChildrenWithCleanup(true);
        CCArray* soldiers = dragon->currentRound()->getSoldiers();
        for (unsigned i = 0; i < soldiers->count(); ++i)
            static_cast<SoldierInfo*>(soldiers->objectAtIndex(i))->curHP = 0;
    }
    // The battle box (DAlert) on the running scene, or null.
    DAlert* openBox() {
        CCScene* scene = director->getRunningScene();
        CCArray* children = scene ? scene->getChildren() : nullptr;
        for (unsigned i = 0; children && i < children->count(); ++i)
            if (auto* box = dynamic_cast<DAlert*>(children->objectAtIndex(i)))
                return box;
        return nullptr;
    }

    // Every label text under node, in tree order, joined by "|".
    static std::string texts(CCNode* node) {
        std::string out;
        if (!node)
            return out;
        if (auto* label = dynamic_cast<CCLabelTTF*>(node))
            out += std::string(label->getString()) + "|";
        CCArray* children = node->getChildren();
        for (unsigned i = 0; children && i < children->count(); ++i)
            out += texts(static_cast<CCNode*>(children->objectAtIndex(i)));
        return out;
    }

    Dragon* dragon = nullptr;
};

} // namespace flowtest
