/*
 * Answers the battle's questions from one retained mission without caching: the round comes from
 * its roundIndex, living enemies from that round's soldiers, clearance from roundIndex against
 * ports. When the battle is left, the same clearance test picks the saved state a restart reads.
 */
#include "game/battle/BattleSession.h"

#include "engine/support/CCArray.h"
#include "game/battle/SavedBattle.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"

BattleSession* BattleSession::create(MissionInfo* mission) {
    if (!mission)
        return nullptr;
    auto* session = new BattleSession();
    mission->retain();
    session->m_mission = mission;
    session->autorelease();
    return session;
}

BattleSession::~BattleSession() {
    if (m_mission)
        m_mission->release();
}

RoundInfo* BattleSession::currentRound() const {
    return m_mission->getCurrentRound();
}

bool BattleSession::roundHasLivingEnemy() const {
    RoundInfo* round = currentRound();
    // A missing round or soldier list ends the loop before it starts, so past the last round the
    // answer is false.
    CCArray* soldiers = round ? round->getSoldiers() : nullptr;
    for (unsigned i = 0; soldiers && i < soldiers->count(); ++i) {
        auto* soldier = static_cast<SoldierInfo*>(soldiers->objectAtIndex(i));
        if (soldier && soldier->getCurHP() > 0)
            return true;
    }
    return false;
}

int BattleSession::stageCount() const {
    return m_mission->ports;
}

int BattleSession::roundIndex() const {
    return m_mission->roundIndex;
}

bool BattleSession::isCleared() const {
    // With ports 3 the rounds are 0, 1 and 2; the third nextRound makes roundIndex 3, which is
    // cleared.
    return m_mission->roundIndex == m_mission->ports;
}

void BattleSession::writeLeaveState() const {
    if (isCleared()) {
        SavedBattle::setSavedState(SavedBattle::kStateCleared);
    } else {
        SavedBattle::setSavedState(SavedBattle::kStateLeft);
        MissionManager::sharedManager()->endCurrentMission();
    }
    SavedBattle::clearBoardLayout();
}
