#pragma once
// DWaveEffect_Round: the banner of every wave but the last: the "Stage_Title"
// picture and "a / b" in large digits (round a of b), jumping in at three
// times their size. Numbers of two digits move outwards so they do not touch
// the slash. Its onShown starts the battle's start sound and music for the
// first round, unless the tutorial runs (the tutorial plays its own).
//
// The banner reaches the battle layer through DragonViewHost. Main thread only.
#include "battle/banners/DWaveEffect.h"

class CCSprite;

class DWaveEffect_Round : public DWaveEffect {
public:
    // Tags of the group node (slash and numbers), the title, and the numbers
    // inside the group.
    enum { kTagGroup = 1, kTagTitle = 2, kTagRoundNumber = 3, kTagRoundCount = 4 };

    // Round `round` of `count`: built, added to parent, its end scheduled.
    static DWaveEffect_Round* create(CCNode* parent, int round, int count);

    void onShown() override;
    float getDuration() override { return 1.5999999f; }

    bool isFirstRound = false;

    // The x of the round count / round number in the group (design units).
    static float countX(int round, int count);
    static float numberX(int round, int count);
    // Where the title goes (design units).
    static CCPoint titlePosition(int round);

private:
    bool build(int round, int count);
    // A node of the number's digits (the last decimal digit, and the tens at
    // (-30, 0) with the ones at (30, 0) from 10 on), each coming in.
    CCNode* numberNode(int value);
    // A part that jumps and fades in, and fades out from 1.3 s.
    void comeIn(CCSprite* part);
};
