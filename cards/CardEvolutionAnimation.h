#pragma once
// The full-screen animation after a successful evolution: the material cards
// light up one after the other, dissolve into spinning swirls and send beams
// of light upwards, a magic circle opens under the master card and a bright
// twinkle covers everything before the layer removes itself, n + 3.8 s after
// it was shown (n materials, at most five shown). It changes no game data.
//
// While it runs it swallows every touch (nothing below reacts), the music is
// off and effect 12 plays; leaving the stage gives the music back.
//
// Positions are design units (640 x 960). Main thread only.
#include <string>
#include <vector>

#include "engine/layers/CCLayerColor.h"

class CCSprite;

class CardEvolutionAnimation : public CCLayerColor {
public:
    static constexpr int kMaxMaterials = 5;

    // Autoreleased; null when the layer cannot be made. A list of more than
    // five materials shows the first five.
    static CardEvolutionAnimation* create(const std::string& masterCardId,
                                          const std::vector<std::string>& materials);
    // The x of material i of n (1 to 5).
    static float materialX(int n, int i);
    // Seconds from show until the layer has gone.
    static float lifetime(int materials) { return float(materials) + 3.8f; }

    // Joins the running scene and plays its sound.
    void show();

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override { return true; }
    void registerWithTouchDispatcher() override {}

    void onMaterialAbsorbed(CCObject* picture);
    void onMaterialGone(CCObject* picture);
    void onFlashPeak();
    void onFinished();

private:
    CardEvolutionAnimation() = default;
    void build(const std::string& masterCardId, const std::vector<std::string>& materials);

    CCSprite* m_background = nullptr; // a child; gone at the flash peak
    CCSprite* m_frame = nullptr;      // a child; gone at the flash peak
};
