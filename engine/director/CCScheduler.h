#pragma once
// The engine's clock. Once per frame the director calls tick(dt); the scheduler
// then calls the per-frame updates (CCObject::update) by priority - negative,
// zero (where the action manager runs), positive - and then the interval timers.
// Callbacks may schedule and unschedule anything, themselves included, while
// the scheduler ticks: removals are deferred or guarded so nothing is destroyed
// under its feet. A scheduled target is retained until all its timers and its
// update are unscheduled. Main thread only.
#include <vector>

#include "engine/support/CCObject.h"

struct _listEntry;
struct _hashUpdateEntry;
struct _hashSelectorEntry;
struct CCSchedulerPriorityIndex;

// One interval timer: calls target->selector(elapsed) every `interval` seconds.
// The target is not retained by the timer.
class CCTimer : public CCObject {
public:
    static CCTimer* timerWithTarget(CCObject* target, SEL_SCHEDULE selector, float interval = 0.f);
    bool initWithTarget(CCObject* target, SEL_SCHEDULE selector, float interval);

    // The first tick after scheduling does not count its time step; the timer
    // fires at most once per tick and drops the remainder above the interval.
    void update(float dt) override;

    float getInterval() const { return m_fInterval; }
    void setInterval(float interval) { m_fInterval = interval; }
    SEL_SCHEDULE getSelector() const { return m_pfnSelector; }
    CCObject* getTarget() const { return m_pTarget; }
    float getElapsed() const { return m_fElapsed; }

private:
    SEL_SCHEDULE m_pfnSelector = nullptr;
    float m_fInterval = 0.f;
    CCObject* m_pTarget = nullptr;
    float m_fElapsed = -1.f;
    int m_nScriptHandler = 0;
};

class CCScheduler : public CCObject {
public:
    static CCScheduler* sharedScheduler();
    // Releases the scheduler (unscheduling everything); the next use makes a new one.
    static void purgeSharedScheduler();
    // The shared scheduler when one exists, else null (never makes one).
    static CCScheduler* existingSharedScheduler();

    ~CCScheduler() override;

    float getTimeScale() const { return m_fTimeScale; }
    void setTimeScale(float scale) { m_fTimeScale = scale; }

    // Runs one frame of callbacks.
    void tick(float dt);

    // A timer of `interval` seconds (0: every frame). The same selector again
    // only changes the interval. `paused` applies only when the target has no
    // timers yet.
    void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused);
    void unscheduleSelector(SEL_SCHEDULE selector, CCObject* target);

    // A per-frame update of target at priority (lower first). Scheduling a target
    // that already has one keeps its priority and paused flag.
    void scheduleUpdateForTarget(CCObject* target, int priority, bool paused);
    void unscheduleUpdateForTarget(const CCObject* target);

    void unscheduleAllSelectorsForTarget(CCObject* target);
    void unscheduleAllSelectors();

    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    bool isTargetPaused(CCObject* target);

    // Every target with a timer or a per-frame update still scheduled (not
    // retained by the list; for leak checks and diagnostics).
    std::vector<CCObject*> scheduledTargets() const;

private:
    CCScheduler() = default;
    void setTargetPaused(CCObject* target, bool paused);
    void removeHashElement(_hashSelectorEntry* element);
    void removeUpdateFromHash(_listEntry* entry);
    _listEntry* newListEntry(_listEntry** list, CCObject* target, int priority, bool paused);
    CCSchedulerPriorityIndex* indexOf(_listEntry** list);
    void unlinkListEntry(_listEntry** list, _listEntry* entry);
    void priorityIn(_listEntry** list, CCObject* target, int priority, bool paused);
    void appendIn(_listEntry** list, CCObject* target, bool paused);

    float m_fTimeScale = 1.f;
    _listEntry* m_pUpdatesNegList = nullptr;
    _listEntry* m_pUpdates0List = nullptr;
    _listEntry* m_pUpdatesPosList = nullptr;
    _hashUpdateEntry* m_pHashForUpdates = nullptr;
    _hashSelectorEntry* m_pHashForSelectors = nullptr;
    _hashSelectorEntry* m_pCurrentTarget = nullptr;
    bool m_bCurrentTargetSalvaged = false;
    bool m_bUpdateHashLocked = false;
    bool m_bUpdatesMarked = false;                        // an update was marked for deletion during the tick
    CCSchedulerPriorityIndex* m_pPriorityIndex = nullptr; // negative and positive lists
};
