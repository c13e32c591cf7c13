#pragma once
// Runs every action of every target, once per frame, from its per-frame update
// at scheduler priority 0. Targets are kept in a hash table by address and
// stepped in the order they got their first action; each target's actions are
// stepped in the order they were added.
//
// Ownership: while a target has actions its entry retains the target and each
// action. A finished action is stopped and released; removal by the operations
// below releases without stopping.
//
// Re-entrancy is the design point: a step may add and remove actions of any
// target, its own included. The action being stepped lives until its step
// returns; removing actions at or before it never skips or repeats another.
// Main thread only.
#include "engine/support/CCObject.h"

class CCAction;
struct _hashActionElement;

class CCActionManager : public CCObject {
public:
    // Made on first use and registered with the scheduler for a per-frame update.
    static CCActionManager* sharedManager();
    // Unregisters and releases the shared manager (removing every action); the
    // next use makes a new one.
    static void purgeSharedManager();
    // The shared manager when one exists, else null (never makes one).
    static CCActionManager* existingSharedManager();

    ~CCActionManager() override;

    // Appends the action to the target's entry and starts it at once (a
    // call-back action acts inside this call). A new entry takes `paused`; an
    // existing entry keeps its own state. Null action or target is ignored. The
    // same action must not be added again while it is still in a list.
    void addAction(CCAction* action, CCObject* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(CCObject* target);
    // Removes the action from the entry of its start target.
    void removeAction(CCAction* action);
    // The first action of target with the tag.
    void removeActionByTag(int tag, CCObject* target);
    CCAction* getActionByTag(int tag, CCObject* target);
    unsigned int numberOfRunningActionsInTarget(CCObject* target);
    // Actions of every target that is not paused (for tests waiting for calm).
    unsigned int numberOfRunningActions() const;
    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    bool isTargetPaused(CCObject* target);

    // One frame: steps every action of every target that is not paused.
    void update(float dt) override;

private:
    CCActionManager() = default;
    void removeActionAtIndex(unsigned int index, _hashActionElement* element);
    void deleteHashElement(_hashActionElement* element);
    _hashActionElement* findElement(CCObject* target);

    _hashActionElement* m_pTargets = nullptr;
    _hashActionElement* m_pCurrentTarget = nullptr;
    bool m_bCurrentTargetSalvaged = false;
    // Entries of targets whose actions all ended, kept with their empty lists
    // for the next targets: nodes gain and lose actions all the time.
    _hashActionElement* m_pSpare = nullptr;
    unsigned int m_uSpareCount = 0;
};
