#pragma once
// DNPCTroopRoundLabel: an enemy's attack countdown: a plate and digits that
// pulse on every change and blink red and white while fewer than 4 rounds are
// left. Main thread only.
#include "engine/nodes/CCNode.h"

class CCLabelAtlas;
class CCSprite;

class DNPCTroopRoundLabel : public CCNode {
public:
    static DNPCTroopRoundLabel* create(int rounds);

    // Shows max(0, n); pulses; blinks below 4.
    void setRounds(int n);
    void showCounter(float period, float counter) { setRounds(static_cast<int>(period - counter)); }
    void hide();
    void fadeInAfter(float delay);
    void fadeOut(float duration);
    CCLabelAtlas* getDigits() const { return m_digits; }
    CCSprite* getBackground() const { return m_background; }
    bool isBlinking() const { return m_blinking; }

private:
    void blink(float dt);

    CCLabelAtlas* m_digits = nullptr;
    CCSprite* m_background = nullptr;
    bool m_blinking = false;
};
