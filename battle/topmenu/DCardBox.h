#pragma once
// DCardBox: the treasure chest of the battle's top bar. Once a card box has
// dropped it jiggles, opens and closes forever; starting the jiggle again
// while it runs does nothing, so a second box never restarts it.
//
// Both chests are children; factories return autoreleased nodes. Main thread
// only.
#include "engine/nodes/CCNode.h"

class CCSprite;

class DCardBox : public CCNode {
public:
    // The tag of the endless jiggle.
    static constexpr int kJiggleTag = 1;

    // Closed and open chest (open hidden), anchor (0.5, 0), scale 0.45. A chest
    // whose frame is missing is left out (logged).
    static DCardBox* create();
    // Nothing while the jiggle runs; else it starts, forever.
    void startJiggle();
    bool isJiggling();
    // Shows the other chest (the jiggle's open and close).
    void swapChests();

    CCSprite* getClosedChest() const { return m_closed; }
    CCSprite* getOpenChest() const { return m_open; }

private:
    bool build();

    CCSprite* m_closed = nullptr;
    CCSprite* m_open = nullptr;
};
