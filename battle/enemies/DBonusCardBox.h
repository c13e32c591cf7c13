#pragma once
// DBonusCardBox: the card box a dead enemy drops (rarity clamped to 1..5): it
// falls in, wiggles and hops until the wave ends, then flies to the top bar's
// box counter (DNPCTroopManager::flyDropToCounter). Main thread only.
#include "engine/nodes/CCNode.h"

class CCSprite;

class DBonusCardBox : public CCNode {
public:
    static int clampRarity(int rarity) { return rarity < 1 ? 1 : (rarity > 5 ? 5 : rarity); }
    // Null when the box frame is missing.
    static DBonusCardBox* create(int rarity);

    void fallIn();
    CCSprite* getPicture() const { return m_picture; }
    CCSprite* getShadow() const { return m_shadow; }
    int getRarity() const { return m_rarity; }

private:
    CCSprite* m_picture = nullptr;
    CCSprite* m_shadow = nullptr;
    int m_rarity = 1;
};
