/*
 * Builds a task result around a copied record and manages its hold on the finished mission.
 */
#include "game/missions/MissionResultInfo.h"

#include "game/missions/MissionInfo.h"

MissionResultInfo::~MissionResultInfo() {
    setMission(nullptr);
}

MissionResultInfo* MissionResultInfo::create(const JSONNode& result) {
    MissionResultInfo* info = new MissionResultInfo();
    info->autorelease();
    info->setResult(result);
    return info;
}

void MissionResultInfo::setMission(MissionInfo* mission) {
    // Retained before the release below, so setting the mission already held cannot destroy it
    // midway.
    if (mission)
        mission->retain();
    if (m_mission)
        m_mission->release();
    m_mission = mission;
}
