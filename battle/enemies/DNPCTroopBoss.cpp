/*
 * Gives the boss its own fixed places for countdown, HP bar and skill icons, and enlarges it once
 * the ordinary enemy's picture is built.
 */
#include "battle/enemies/DNPCTroopBoss.h"

#include "battle/enemies/DNPCTroopSprite.h"

DNPCTroopBoss* DNPCTroopBoss::create(SoldierInfo* soldier, DNPCTroopManager* row) {
    DNPCTroopBoss* boss = new DNPCTroopBoss();
    boss->autorelease();
    return boss->setUp(soldier, row) ? boss : nullptr;
}

void DNPCTroopBoss::createSprite() {
    DNPCTroop::createSprite();
    setScale(1.04f);
}

CCPoint DNPCTroopBoss::getRoundLabelPosition() {
    return CCPoint(50, 352);
}

CCPoint DNPCTroopBoss::getHPBarPosition() {
    return CCPoint(getContentSizeInPixels().width * 0.5f + 5.f, 170);
}

CCPoint DNPCTroopBoss::getBuffNodePosition() {
    return CCPoint(80, 200);
}

void DNPCTroopBoss::placeAtX(float x) {
    // The height cancels out in getEffectPoint: a height of 400 gives y = 320 - 200 = 120, and the
    // effect point is then 120 + 200 - 262 = 58, as for any other height.
    setPositionInPixels(CCPoint(x, 320.f - getContentSizeInPixels().height * 0.5f));
}

CCPoint DNPCTroopBoss::getEffectPoint() {
    const CCPoint& p = getPositionInPixels();
    return CCPoint(p.x, p.y + getContentSizeInPixels().height * 0.5f - 262.f);
}
