#pragma once
// DPlayerTroop_Border: the ready frame of a team card: an invisible copy of
// the card picture whose glow child (pulse 1.1 s, peak 200) pulses forever
// while the card's skill is ready. Main thread only.
#include "engine/sprites/CCSprite.h"

class CCSprite_Spark;
class DTroop;

class DPlayerTroop_Border : public CCSprite {
public:
    // Autoreleased; null when the card has no picture.
    static DPlayerTroop_Border* createFor(DTroop* card);

    void startPulse();
    // Stops the glow and hides it.
    void stopPulse();
    CCSprite_Spark* getGlow() const { return m_glow; }

private:
    CCSprite_Spark* m_glow = nullptr;
};
