#pragma once
// The element choice: a new player's second screen. Three pictures, one per
// starting element (class 1 fire, 2 water, 3 thunder), stacked from the
// bottom in one of the three rotations of that order, drawn from the game's
// random source each time the screen is made; the element under a picture
// never changes, only its place. A tap pushes that element's confirmation
// (RaceDetailLayer). It sends nothing itself. Main thread only.
#include <array>

#include "engine/layers/CCLayer.h"

class CCScene;

class RaceSelecterLayer : public CCLayer {
public:
    enum { kTagMenu = 20 };

    // A new scene holding a new screen.
    static CCScene* scene();
    // Autoreleased; null when the layer cannot be made.
    static RaceSelecterLayer* create();
    bool init() override;

    // The pictures' action: the item's tag is its class; any other tag does nothing.
    void onElementTap(CCObject* sender);

    // The classes from the bottom up, as shown.
    const std::array<int, 3>& getOrder() const { return m_order; }
    // The order of draw r (a uniform draw modulo 3).
    static std::array<int, 3> orderOfDraw(unsigned int r);

private:
    RaceSelecterLayer() = default;

    std::array<int, 3> m_order{1, 2, 3};
};
