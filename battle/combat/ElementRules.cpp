/*
 * Works out what elements and defence do to a hit, and supplies the colour and animation that go
 * with an element. The damage functions read the element from the troops and the defence from the
 * side the target fights on, reached through the shared Dragon. applyDefence changes the damage
 * record while getElementBonus only reads it, so the order in which a caller uses them changes the
 * bonus.
 */
#include "battle/combat/ElementRules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "battle/combat/DDamage.h"
#include "battle/combat/DTroop.h"
#include "battle/enemies/DNPCTroopManager.h"
#include "battle/team/DPlayerTroopManager.h"
#include "battle/Dragon.h"
#include "common/widgets/ScreenUtilities.h"

int saturatingAdd(int a, int b) {
    // A double holds every sum of two ints exactly, so INT_MAX + 1 arrives as 2147483648 and is
    // then clamped.
    return saturateToInt(static_cast<double>(a) + static_cast<double>(b));
}

// Values 1 and 2 map to indexes 1 and 0, so subtracting one from attrNo would swap fire and water.
int elementFromAttrNo(int attrNo) {
    switch (attrNo) {
    case 1:
        return kElementFire;
    case 2:
        return kElementWater;
    case 3:
        return kElementThunder;
    case 4:
        return kElementLight;
    case 5:
        return kElementDark;
    default:
        return kElementNone;
    }
}

float getElementMultiplier(int attacker, int defender) {
    // Rows are attackers and columns defenders: water against fire is 2.0, fire against water 0.5.
    // Light and dark double each other in both directions.
    static const float table[5][5] = {
        {1.0f, 2.0f, 0.5f, 1.0f, 1.0f}, // water
        {0.5f, 1.0f, 2.0f, 1.0f, 1.0f}, // fire
        {2.0f, 0.5f, 1.0f, 1.0f, 1.0f}, // thunder
        {1.0f, 1.0f, 1.0f, 1.0f, 2.0f}, // light
        {1.0f, 1.0f, 1.0f, 2.0f, 1.0f}, // dark
    };
    // Also keeps kElementRecover (5) and kElementNone (-1) from indexing outside the table.
    if (attacker < 0 || attacker > 4 || defender < 0 || defender > 4)
        return 1.0f;
    return table[attacker][defender];
}

int getSideDefence(DTroop* target) {
    Dragon* dragon = Dragon::sharedDragon();
    if (!target || !dragon)
        return 0;
    if (target->isEnemy) {
        DNPCTroopManager* row = dragon->getEnemyRow();
        return row ? row->getDefence() : 0;
    }
    DPlayerTroopManager* team = dragon->getTeam();
    return team ? saturateToInt(team->getDefence()) : 0;
}

int applyDefence(DDamage* damage, DTroop* target) {
    const int defence = getSideDefence(target);
    // Defence 57 gives 22.8, cut to 22. An amount of 100 becomes 78; an amount of 10 leaves -12 in
    // the record while 1 is returned.
    const int off = static_cast<int>(static_cast<double>(defence) * 0.4);
    damage->amount = saturateToInt(static_cast<double>(damage->amount) - static_cast<double>(off));
    return std::max(saturateToInt(static_cast<float>(damage->amount)), 1);
}

int getElementBonus(DDamage* damage, DTroop* target) {
    const int attacker = damage->source ? damage->source->element : kElementNone;
    const int defender = target ? target->element : kElementNone;
    // Subtracting 1 leaves only the extra part: for an amount of 100 the bonus is 100 at 2.0, 0 at
    // 1.0 and -50 at 0.5.
    const float factor = getElementMultiplier(attacker, defender) - 1.0f;
    return saturateToInt(static_cast<float>(damage->amount) * factor);
}

ccColor3B getElementColor(int element) {
    switch (element) {
    case kElementWater:
        return ccc3(64, 255, 255);
    case kElementFire:
        return ccc3(252, 63, 63);
    case kElementThunder:
        return ccc3(255, 255, 0);
    case kElementLight:
    case kElementRecover:
        return ccc3(0, 255, 0);
    case kElementDark:
        return ccc3(255, 64, 255);
    default:
        return ccc3(255, 255, 255);
    }
}

int attackEffectFrameCount(int element) {
    static const int counts[5] = {7, 7, 8, 9, 9};
    return element >= 0 && element <= 4 ? counts[element] : 1;
}

CCAnimate* createAttackEffectAnimation(DTroop* attacker) {
    const int element = attacker ? attacker->element : kElementNone;
    // The longest int takes 11 characters, so the prefix needs at most 26 bytes with its
    // terminator.
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "AttackEffect_%d_", element);
    return createFrameAnimation("AttackEffect_0.plist", prefix, 0, attackEffectFrameCount(element), 0.1f,
                                false);
}
