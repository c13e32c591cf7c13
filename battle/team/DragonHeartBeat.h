#pragma once
// DragonHeartBeat: the red danger frame (four mirrored corners framing the
// 640 x 396 battle area) that pulses while the team's HP is below 20 % of its
// maximum. It lives on the battle layer's team panel (tag 6). Main thread only.
#include "engine/nodes/CCNode.h"

class DragonHeartBeat : public CCNode {
public:
    static DragonHeartBeat* create();
    // The team panel's frame, created there when missing; null without a
    // battle layer.
    static DragonHeartBeat* shared();
    // shared()->update when a battle layer exists.
    static void updateShared(float maxHP, float hp);

    bool init() override;
    // HP below 20 % of the maximum pulses, else the frame fades away.
    void update(float maxHP, float hp);
    void startPulse();
    void stopPulse();
    bool isPulsing() const { return m_pulsing; }

private:
    bool m_pulsing = false;
};
