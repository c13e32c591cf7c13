#pragma once
// Small battles for the combat tests: one wave of enemies given as card
// records, a team of fighters, and a troop that stands for an attacker or a
// target of a given element on a given side.
#include <climits>
#include <string>
#include <vector>

#include "battle/combat/DDamage.h"
#include "battle/combat/DTroop.h"
#include "tests/support/BattleHarness.h"

namespace battletest {

// A bare troop of an element on a side (no picture, no record).
class StandInTroop : public DTroop {
public:
    static StandInTroop* make(int element, bool enemy) {
        auto* troop = new StandInTroop();
        troop->autorelease();
        troop->init();
        troop->element = element;
        troop->isEnemy = enemy ? 1 : 0;
        return troop;
    }
};

// A task/begin reply of one wave per list of enemy card records.
inline JSONNode replyOfWaves(const std::vector<std::vector<std::string>>& waves) {
    std::string text = "{\"retCode\":0,\"retData\":{\"status\":0,\"lst\":[";
    for (size_t w = 0; w < waves.size(); ++w) {
        std::string cards, zeros;
        for (size_t i = 0; i < waves[w].size(); ++i) {
            cards += (i ? "," : "") + waves[w][i];
            zeros += i ? ",0" : "0";
        }
        text += (w ? "," : "") + std::string("{\"card\":[") + cards + "],\"egg\":[],\"exp\":[" + zeros +
                "],\"coin\":[" + zeros + "]}";
    }
    return parseJson(text + "]}}");
}

class CombatGLTest : public BattleGLTest {
protected:
    // A battle against these waves with this team (default: one fire card).
    BattleHarnessDragon* battleAgainst(const std::vector<std::vector<std::string>>& waves,
                                       std::vector<SoldierInfo*> fighters = {}) {
        if (fighters.empty())
            fighters.push_back(teamFighter(cardRecord(1, 1, 100, 1000, 40), 0));
        return startBattle(missionFromReply(replyOfWaves(waves), fighters));
    }
    // The current wave's enemies in the row, entered.
    void spawn() {
        row()->spawnWave();
        advance(0.1);
    }
};

} // namespace battletest
