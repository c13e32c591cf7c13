// Fuzzes the readers of the server's mission JSON: a document is taken as a
// task list (series, tasks, done states, rules, series names), as task/begin
// and task/portend replies, and as a round of enemies, whose earnings, drops
// and saved form are then read. None of it may crash or read past a list.
#include <cstdint>
#include <string_view>

#include "engine/support/CCAutoreleasePool.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "net/json/JSONNode.h"
#include "net/session/TelCom.h"

namespace {

void readRound(const JSONNode& record) {
    RoundInfo* round = RoundInfo::createWithJson(record);
    round->getRecover();
    for (CCObject* soldier : *round->getSoldiers())
        static_cast<SoldierInfo*>(soldier)->curHP = 0;
    round->getDefeatedExp();
    round->getDefeatedCoin();
    round->getDroppedCards();
    RoundInfo::createWithSavedJson(round->toSavedJson());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<JSONNode> root =
        JSONNode::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root)
        return 0;
    static bool once = [] {
        // A finished tutorial: a task/portend reply reports no progress.
        JSONNode player = JSONNode::object();
        player.push_back("userInfo_missionIdx", JSONNode(8));
        TelCom::shared()->setUserInfo(player);
        return true;
    }();
    (void)once;
    CCPoolManager::sharedPoolManager()->push();
    MissionManager* manager = MissionManager::sharedManager();

    manager->setTaskList(*root);
    for (int kind = 0; kind < 2; ++kind)
        if (CCArray* series = manager->getTaskSeries(kind))
            for (CCObject* header : *series)
                for (CCObject* task : *manager->getTasksOfSeries(static_cast<MissionInfo*>(header)))
                    manager->getSeriesNameOfTask(static_cast<MissionInfo*>(task)->getCodenum());

    MissionInfo* mission = MissionInfo::createWithJson(root->at(0));
    mission->setRule(root->find("rules").at(0));
    manager->setCurrentMission(mission);
    JSONNode reply = JSONNode::object();
    reply.push_back("retCode", JSONNode(0));
    reply.push_back("retData", *root);
    manager->onReply(MissionManager::kTagTaskBegin, reply);
    manager->onReply(MissionManager::kTagTaskPortEnd, reply);
    manager->onReply(MissionManager::kTagTaskAll, reply);
    mission->getEarnedExp();
    mission->getEarnedCoin();
    getRewardCardRarities(mission);

    readRound(*root);
    MissionManager::purge();
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
