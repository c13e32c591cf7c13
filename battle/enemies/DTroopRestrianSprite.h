#pragma once
// DTroopRestrianSprite: the arrow over an enemy while a gem is dragged: up
// when the gem's element is strong against the enemy, down when weak; it bobs
// and blinks until hidden, then returns to its base position. Main thread only.
#include "common/pages/TMSprite.h"

class DTroopRestrianSprite : public TMSprite {
public:
    // Hidden, frame "Attack_ElementsDown.png"; null when the frame is missing.
    static DTroopRestrianSprite* create();

    void setBasePosition(const CCPoint& point);
    void show(bool up);
    void hideArrow();
    bool isUp() const { return m_up; }

private:
    CCPoint m_base;
    bool m_up = false;
};
