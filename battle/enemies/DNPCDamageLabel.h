#pragma once
// DNPCDamageLabel: the number a hit throws off an enemy: it appears when the
// hit lands (by its order in the turn), flies across the enemy from the side
// facing the attacker, counts on by the element part (growing for a bonus,
// shrinking for a malus) and fades away 1.46652 s after the hit landed.
// Arc draws come from the looks stream of GameRandom. Main thread only.
#include "common/widgets/DValueLabel_Atlas.h"

class DNPCTroop;

class DNPCDamageLabel : public DValueLabel_Atlas {
public:
    // Added to parent (z 5 with a bonus, else 4); null when the digits are missing.
    static DNPCDamageLabel* create(int base, float elementPart, int order, const ccColor3B& colour,
                                   const CCPoint& from, DNPCTroop* enemy, CCNode* parent);

    void setArc(const CCPoint& from, DNPCTroop* enemy);
    void scheduleShow();
    void show();
    void throwAcross();
    void countElementPart();
    void fadeAway();

    float elementPart = 0.f;
    CCPoint start;
    CCPoint end;
    int order = 0;
};
