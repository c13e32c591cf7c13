#pragma once
// The battle's element rules and the arithmetic of one hit, in one place.
//
// Element index (an int shared by gems and troops): 0 water, 1 fire, 2 thunder,
// 3 light, 4 dark, 5 recover (heart gems, the team's HP bar), -1 none. Card
// "attrNo" 1..5 maps to 1, 0, 2, 3, 4; anything else to -1.
//
// Hit points, attack and recovery are floats on the troops; hits, heals and
// attack values handed between classes are ints, and every conversion
// truncates toward zero. Where a conversion could leave the int range the
// value saturates at the range's ends instead of wrapping.
#include <cstdint>

#include "common/SaturateToInt.h"
#include "engine/support/ccTypes.h"

class CCAnimate;
class DDamage;
class DTroop;

enum DElement {
    kElementNone = -1,
    kElementWater = 0,
    kElementFire = 1,
    kElementThunder = 2,
    kElementLight = 3,
    kElementDark = 4,
    kElementRecover = 5,
};

// a + b without wrapping.
int saturatingAdd(int a, int b);

int elementFromAttrNo(int attrNo);
// The multiplier of an attacker's element against a defender's: 2.0, 0.5 or
// 1.0 (1.0 whenever either side is outside 0..4).
float getElementMultiplier(int attacker, int defender);
// The defence of the troop's side: the enemy row's when the troop is an enemy,
// else the team's (int part of it).
int getSideDefence(DTroop* target);
// Takes int(defence x 0.4) off the record's amount (the record keeps the raw
// difference) and returns it clamped to at least 1. The caller stores the
// result back into the record.
int applyDefence(DDamage* damage, DTroop* target);
// int(amount x (multiplier - 1)) of the record's source against the target;
// the record is not changed. No source counts as no element.
int getElementBonus(DDamage* damage, DTroop* target);
// White outside 0..5; light and recover share the same green.
ccColor3B getElementColor(int element);
// Frames "AttackEffect_<element>_<i>.png" of "AttackEffect_0.plist", 0.1 s
// each, keeping the last frame; 7, 7, 8, 9, 9 frames for 0..4, one otherwise.
// A null attacker counts as no element.
CCAnimate* createAttackEffectAnimation(DTroop* attacker);
int attackEffectFrameCount(int element);
