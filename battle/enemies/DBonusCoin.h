#pragma once
// DBonusCoin: the six coins that jump out of a dead enemy, each spinning,
// drifting sideways and fading, then gone. Every draw comes from the looks
// stream of GameRandom. Main thread only.
#include "engine/nodes/CCNode.h"

class DBonusCoin : public CCNode {
public:
    static DBonusCoin* create();

private:
    void addCoin(CCNode* holder);
    void clearHolder(CCNode* holder);
};
