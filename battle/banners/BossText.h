#pragma once
// BossText: one "Boss_Text" strip of the boss banner. Strips move sideways
// forever at 896 design units every 3 s, wrapping from one edge of the
// 640-wide screen (with a strip's width of 128 beyond each side) to the other;
// their y never changes.
//
// Factories return autoreleased sprites, null when the frame is missing.
// Main thread only.
#include "engine/sprites/CCSprite.h"

class BossText : public CCSprite {
public:
    // The edges a strip wraps between and its speed (design units).
    static constexpr float kLeftEdge = -128.f;
    static constexpr float kRightEdge = 768.f;
    static constexpr float kSecondsPerUnit = 0.0033482143f;

    // direction +1 moves right, -1 moves left; anchor (0, 0).
    static BossText* create(int direction);
    // On entering the scene: to the far edge, then from the near edge across
    // and again, forever.
    void onEnter() override;

    // Seconds of the first move from design x to the far edge.
    static float firstMoveSeconds(int direction, float x);

    int direction = 1;

private:
    void wrapToStart();
    void startLaps();
    // The far edge in points at the strip's own y.
    CCPoint farEdgePoint();
    bool m_moving = false;
};
