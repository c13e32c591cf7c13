#pragma once
// DNPCTroopBoss: an enemy of card size 10: its own placement, a picture that
// cannot be tapped (no lock-on), scaled to 1.04, sparkling every 2 s.
#include "battle/enemies/DNPCTroop.h"

class DNPCTroopBoss : public DNPCTroop {
public:
    static DNPCTroopBoss* create(SoldierInfo* soldier, DNPCTroopManager* row);

    void createSprite() override;
    CCPoint getRoundLabelPosition() override;
    CCPoint getHPBarPosition() override;
    CCPoint getBuffNodePosition() override;
    void placeAtX(float x) override;
    CCPoint getEffectPoint() override;
    bool isTappable() const override { return false; }
};
