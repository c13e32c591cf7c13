#pragma once
// TaskCompletedSubViewFirstDone: the result screen's first state, the Gems
// given for the first completion of a whole task series. Two banners slide in
// from both sides, the front one waves, the back one bursts, then the Gems
// texts and icon appear and the header's Gems show the increased amount (the
// player's record keeps the old amount until the experience state replaces
// it). Taps do nothing until the unlock 3.08 s after start; the first tap after
// it ends the state. At 3.48 s the tutorial moves on when it waits at (6, 8),
// whether or not the state has ended by then.
//
// Without a series reward the state ends inside start. Times are scheduler
// timers on the state; the scheduler keeps the state alive until they ran.
#include "missions/result/TaskCompletedSubViewState.h"

class CCSprite_Wave;
class HLSpriteJigsaw;

// Whether the result record's "otherReward" holds a "series" member (a result
// without "otherReward" has none).
bool hasSeriesReward(MissionResultInfo* result);
// "otherReward"."series" as an integer; 0 when missing.
int getSeriesGems(MissionResultInfo* result);

class TaskCompletedSubViewFirstDone : public TaskCompletedSubViewState {
public:
    static constexpr float kUnlockTime = 3.08f;

    TaskCompletedSubViewFirstDone(MissionResultInfo* result, CCNode* parent,
                                  TaskCompletedSubViewStateDelegate* delegate)
        : TaskCompletedSubViewState(result, parent, delegate) {}
    ~TaskCompletedSubViewFirstDone() override;

    void start() override;
    bool hasData() override;

    virtual HLSpriteJigsaw* getFrontBanner() { return m_frontBanner; }
    virtual void setFrontBanner(HLSpriteJigsaw* banner) { m_frontBanner = banner; }
    virtual HLSpriteJigsaw* getBackBanner() { return m_backBanner; }
    virtual void setBackBanner(HLSpriteJigsaw* banner) { m_backBanner = banner; }
    CCSprite_Wave* getWave() { return m_wave; }

private:
    void onBannersArrived(float dt);
    void onWaveStart(float dt);
    void onWaveEnd(float dt);
    void showGemReward(float dt);
    void onTutorialCheck(float dt);

    // Children of the state's layer (the layer holds them).
    HLSpriteJigsaw* m_frontBanner = nullptr;
    HLSpriteJigsaw* m_backBanner = nullptr;
    CCSprite_Wave* m_wave = nullptr;
};
