#pragma once
// DWaveEffect_Boss: the banner of a mission's last wave: a red veil over the
// enemies' half of the screen, the "Stage_BossTitle" picture jumping in, and
// two rows of "Boss_Text" strips scrolling in opposite directions behind it.
// Its onShown plays the boss sound and has the battle layer start the boss
// music 3.5 s later (the scene-info manager stopped the music before).
//
// The banner reaches the battle layer through DragonViewHost. Main thread only.
#include "battle/banners/DWaveEffect.h"

class BossText;
class CCLayerColor;
class CCSprite;

class DWaveEffect_Boss : public DWaveEffect {
public:
    static constexpr int kStripsPerRow = 5;
    static constexpr float kStripPitch = 179.2f;
    static constexpr float kBossMusicDelay = 3.5f;

    // Built, added to parent, its end scheduled.
    static DWaveEffect_Boss* create(CCNode* parent);

    void onShown() override;
    float getDuration() override { return 1.5999999f; }

    CCLayerColor* getVeil() const { return m_veil; }
    CCSprite* getTitle() const { return m_title; }
    // The strips (BossText), the upper row's moving right.
    CCNode* getStrips() const { return m_strips; }

protected:
    void fadeOutParts() override;

private:
    bool build();

    CCLayerColor* m_veil = nullptr;
    CCSprite* m_title = nullptr;
    CCNode* m_strips = nullptr;
};
