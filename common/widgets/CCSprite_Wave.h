#pragma once
// A row of sprites that jump and pulse one after another (the waiting box's
// "loading" letters). Lengths are design units, times seconds. The row is laid
// out once, at creation: changing the spacing afterwards moves nothing; the
// other values apply from the next wave.
#include "engine/nodes/CCNode.h"

class CCArray;

class CCSprite_Wave : public CCNode {
public:
    // An autoreleased wave of the sprites (null entries skipped, their index
    // not reused) with the default values below.
    static CCSprite_Wave* create(CCArray* sprites);
    bool initWithSprites(CCArray* sprites);

    // One wave: sprite i starts its jump i x step after sprite 0.
    void waveOnce();
    // Waves for ever: a new wave pause + pulse + step x (n - 1) after the last,
    // or every pulse when pause is negative (no rest, no wait for the last sprite).
    void startWave();

    float spacing = 0.f;
    float peakScale = 1.5f;
    float jumpHeight = 150.f;
    float step = 0.12f;
    float pulse = 0.4f;
    float pause = 0.f;

    CCNode* getInnerNode() const { return m_innerNode; }
    // Seconds between the starts of two waves, as startWave schedules them.
    float wavePeriod() const;

private:
    CCNode* m_innerNode = nullptr; // a child of the wave
};
