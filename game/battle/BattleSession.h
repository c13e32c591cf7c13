#pragma once
// One battle of a mission: what the battle scene and its parts share, held
// below the screens so the battle's rules can ask it without the battle
// layer. The scene receives it (Dragon::scene makes one for its mission) and
// hands it to the parts it builds.
//
// Ownership: retains its mission; autoreleased from create. Main thread only.
#include "engine/support/CCObject.h"

class MissionInfo;
class RoundInfo;

class BattleSession : public CCObject {
public:
    // A session of the mission; null without one.
    static BattleSession* create(MissionInfo* mission);
    ~BattleSession() override;

    MissionInfo* getMission() const { return m_mission; }
    // The mission's rounds[roundIndex]; null past the end or without rounds.
    RoundInfo* currentRound() const;
    // A fighter of the current round has HP above 0.
    bool roundHasLivingEnemy() const;
    // The mission's ports: the battle counts its rounds by it.
    int stageCount() const;
    int roundIndex() const;
    // Every round was won.
    bool isCleared() const;
    // What a restarted game finds once the battle is left: state 1 when every
    // round was won, else 2 and the saved mission ended; no board.
    void writeLeaveState() const;

private:
    BattleSession() = default;
    MissionInfo* m_mission = nullptr;
};
