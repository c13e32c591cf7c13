#pragma once
// CCLayer_BulletTime: the white band over the board during a free-move period:
// it flashes in, inverts what lies under it at opacity 100 for the period,
// flashes again and fades away, then removes itself. Main thread only.
#include "engine/layers/CCLayerColor.h"

class CCLayer_BulletTime : public CCLayerColor {
public:
    // A white layer at opacity 0 of size (pixels); autoreleased.
    static CCLayer_BulletTime* create(float seconds, const CCSize& sizeInPixels);

    void start();
    void onTimeUp();
    float getSeconds() const { return m_seconds; }

private:
    void invert();
    void restoreBlend();
    void removeSelf();

    float m_seconds = 0.f;
    float m_fadeTime = 0.2f;
};
