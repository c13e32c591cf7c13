/*
 * Swaps the mission's two arrays through one helper, so that both setters and the destructor keep
 * the retain counts balanced.
 */
#include "missions/MissionInfo.h"

namespace {

void replace(CCArray*& slot, CCArray* value) {
    // Retain comes first: when the slot's own array is set again, releasing first could free it.
    if (value)
        value->retain();
    if (slot)
        slot->release();
    slot = value;
}

} // namespace

MissionInfo::~MissionInfo() {
    setRounds(nullptr);
    setPlayerSoldiers(nullptr);
}

void MissionInfo::setRounds(CCArray* rounds) {
    replace(m_rounds, rounds);
}

void MissionInfo::setPlayerSoldiers(CCArray* soldiers) {
    replace(m_playerSoldiers, soldiers);
}
