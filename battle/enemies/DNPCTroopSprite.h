#pragma once
// DNPCTroopSprite: the visible picture of an enemy, lying exactly over it,
// with its sparkle child (tag 2). When tappable it takes its touches (priority
// 0, swallowing) while its enemy's touch flag is on; a tap asks the enemy to
// toggle the lock-on. It shakes while a hit sequence runs and carries the
// lock-on marker. The owner is not retained. Main thread only.
#include "common/pages/CCSprite_BaseTouch.h"

class CCSprite_Spark;
class DNPCTroop;

class DNPCTroopSprite : public CCSprite_BaseTouch {
public:
    enum { kTagShake = 1, kTagSparkle = 2 };

    static DNPCTroopSprite* createForTroop(DNPCTroop* troop, bool touchable);

    void onEnter() override;
    bool isTouchForMe(CCTouch* touch) override;
    void onClick() override;

    void startShake();
    void stopShake();
    void setLockMark(bool on);
    void sparkleEvery(float seconds);
    void stopSparkle();
    CCSprite_Spark* getSparkle() const { return m_sparkle; }
    bool isTouchable() const { return m_touchable; }

private:
    void jitter();

    bool m_touchable = false;
    DNPCTroop* m_owner = nullptr;
    CCSprite_Spark* m_sparkle = nullptr;
};
