#pragma once
// TaskCompletedSubViewAddExp: the result screen's experience and level-ups
// (state 3). The experience the mission earned fills the bar one level at a
// time: in every stage the bar runs (1.5 s, the header's bar with it) to the
// next level or to where the experience runs out, while "升级还需:" counts
// the points still missing down. A level reached plays the level-up banner
// (zoom, wave, burst), refills the stamina and raises its maximum, and shows
// what the level added; "轻触继续" then waits for a tap, which runs the next
// stage while experience is left, or replaces the player's record with the
// result's new one and ends the state. At most kShownLevelUps levels are
// played: a result rising further ends after them (one warning line), with
// the record it brings, so any result reaches the task list in a few taps.
//
// Taps while a phase runs shorten it (the bar and the count-down jump to their
// end; the banner stops its wave); the tap-to-continue unlock always comes.
// Stages read the result's level table (missions/result/ResultLevelStages.h); a
// level without span shows the bar full.
//
// The header (Userinfo) follows when it exists: bar, level label, stamina.
//
// Phases: 1 overlay cleared, 2 bar running, 3 level-up banner, 4 stamina and
// gains, 6 and on waiting for the tap (a stage short of its level skips 3
// to 5).
//
// Ownership: as its base; every node is a child of the state's layer. The
// scheduler holds the state while a timer is pending. Main thread only.
#include "missions/result/TaskCompletedSubViewState.h"

class CCLayerColor;
class CCNode;
class CCProgressTimer;
class CCSprite_Wave;
class DValueLabel_Atlas;
class HLSpriteJigsaw;

class TaskCompletedSubViewAddExp : public TaskCompletedSubViewState {
public:
    // Tags in the state's layer of what each stage replaces.
    enum { kTagBarBackground = 1110, kTagBar = 1111, kTagCountLabel = 1112 };
    // The level-ups one result plays: a task brings a player a level or
    // two; five banners in a row are a celebration, more only taps.
    static constexpr int kShownLevelUps = 5;

    TaskCompletedSubViewAddExp(MissionResultInfo* result, CCNode* parent,
                               TaskCompletedSubViewStateDelegate* delegate);
    ~TaskCompletedSubViewAddExp() override;

    void start() override;
    void onTouch() override;

    // The experience still to add; the result view sets the mission's earned
    // experience before start.
    int getExpLeft() const { return m_expLeft; }
    void setExpLeft(int exp) { m_expLeft = exp; }
    bool isLevelReached() const { return m_levelReached; }
    int getLevelIndex() const { return m_levelIndex; }
    int getPhase() const { return m_phase; }
    float getBarTarget() const { return m_barTarget; }
    CCProgressTimer* getBar() const { return m_bar; }
    DValueLabel_Atlas* getCountLabel() const { return m_countLabel; }
    CCLayerColor* getOverlay() const { return m_overlay; }

private:
    void addOverlay();
    void nextPhase();
    void runLevelStage();
    void createExpBar(float from, float to);
    void showLevelUp();
    void showStaminaRefill();
    void showTapToContinue();
    void skipPhase();
    void addChargeLoop();
    void removeChargeLoop();
    HLSpriteJigsaw* createLevelUpBanner();
    void showGainLabels(int powGain, int costGain);

    // Timers (each fires once).
    void onPhaseTimer(float dt);
    void onBarFilled(float dt);
    void waveLevelUp(float dt);
    void burstLevelUp(float dt);
    void applyPowerGain(float dt);
    void showGains(float dt);
    void onTapToContinue(float dt);
    void onTutorialDelay(float dt);

    int m_expLeft = 0;
    bool m_levelReached = false;
    int m_levelIndex = 1;
    CCLayerColor* m_overlay = nullptr;
    int m_phase = 1;
    HLSpriteJigsaw* m_levelUpBanner = nullptr;
    CCSprite_Wave* m_waveRow = nullptr;
    float m_barTarget = 0.f;
    CCProgressTimer* m_bar = nullptr;
    DValueLabel_Atlas* m_countLabel = nullptr;
    CCNode* m_needLabel = nullptr;
    CCNode* m_chargeLoop = nullptr;
};
