#pragma once
// DClock: the big clock shown during a free-move period: the fast hand turns
// once a second, the slow hand once over the whole period, over a tinted band
// (CCLayer_BulletTime) covering the board. When the time is up both fade away
// and remove themselves; nothing keeps a reference to them. Main thread only.
#include "engine/nodes/CCNode.h"

class CCLayer_BulletTime;
class CCSprite;

class DClock : public CCNode {
public:
    // A clock for that many seconds on parent (at (320, 744)) with its band
    // (at (0, 559), 640 x 500); null without a parent.
    static DClock* create(float seconds, CCNode* parent);

    void start();
    void onTimeUp();

    CCSprite* getFace() const { return m_face; }
    CCSprite* getFastHand() const { return m_fastHand; }
    CCSprite* getSlowHand() const { return m_slowHand; }
    CCLayer_BulletTime* getBand() const { return m_band; }

private:
    void build(CCNode* parent);
    void addBulletTimeLayer(CCNode* parent);
    void fadeAll(uint8_t opacity);
    void removeSelf();

    float m_seconds = 0.f;
    CCSprite* m_face = nullptr;
    CCSprite* m_fastHand = nullptr;
    CCSprite* m_slowHand = nullptr;
    CCLayer_BulletTime* m_band = nullptr;
};
