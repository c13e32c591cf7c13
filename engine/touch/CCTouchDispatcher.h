#pragma once
// The engine's one distributor of touches. The GL view hands it the set of
// changed touches for each phase; it offers each touch to the targeted
// (single-touch) delegates in priority order, lower first, letting each claim
// the touch when it begins and swallow it, and then gives what is left of the
// set to the standard (whole-set) delegates in the same order. Among equal
// priorities the delegate registered last is served first.
//
// Changes made from inside a callback (registering, unregistering, removing
// everything) wait until the dispatch has finished, so a new delegate never
// sees the touch being dispatched and a removed one still sees it.
//
// While any touch hold is taken (CCTouchHold: the waiting indicator covers
// the game, a scene transition runs, the summon animation reveals a card) no
// touch is delivered. A claimed touch whose end or cancel arrives in that
// time can never end normally, so its claimers are told it was cancelled
// instead: nothing that tracks a touch (a menu, a button) is left waiting for
// an end that will not come.
//
// Ownership: each registration retains its delegate until it is removed.
// The dispatcher is made on first use and lives to the end of the process;
// the director removes all delegates when it ends. Main thread only.
#include <functional>
#include <vector>

#include "engine/platform/EGLTouchDelegate.h"
#include "engine/support/CCMutableArray.h"
#include "engine/support/CCObject.h"

class CCTouch;
class CCTouchDelegate;
class CCTouchHandler;

enum {
    CCTOUCHBEGAN = 0,
    CCTOUCHMOVED = 1,
    CCTOUCHENDED = 2,
    CCTOUCHCANCELLED = 3,
    ccTouchMax = 4,
};

class CCTouchDispatcher : public CCObject, public EGLTouchDelegate {
public:
    static CCTouchDispatcher* sharedDispatcher();
    ~CCTouchDispatcher() override;

    // No hold is taken: the four phase entries deliver (see the note on
    // claimed touches above).
    bool isDispatchEvents() const { return m_nHolds == 0; }
    // The holds taken now.
    int getHoldCount() const { return m_nHolds; }

    // A delegate of whole touch sets. A delegate registered already keeps its
    // first registration and priority.
    void addStandardDelegate(CCTouchDelegate* delegate, int priority);
    // A delegate of single touches; with swallows, the touches it claims go no
    // further. A delegate registered already keeps its first registration.
    void addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallows);
    // Null is ignored, as is a delegate that is not registered.
    void removeDelegate(CCTouchDelegate* delegate);
    void removeAllDelegates();
    // Every registration dropped and every hold freed (the world reset).
    static void purgeSharedDispatcher();
    // The delegate's registration, targeted first, then standard; null when none.
    CCTouchHandler* findHandler(CCTouchDelegate* delegate);
    // The single-touch delegates in the order they are served (tests and
    // diagnostics ask who answers a touch and who stands before whom).
    std::vector<CCTouchDelegate*> targetedDelegates() const;

    // Takes a touch away from the targeted delegates that claimed it and that
    // `which` picks: each is told the touch was cancelled and sees no more of
    // it. A scroll view that starts scrolling calls it for the delegates
    // inside it, so what the finger went down on is not tapped when it lifts.
    // Safe from inside a callback of the same touch.
    void cancelTouch(CCTouch* touch, CCEvent* event, const std::function<bool(CCTouchDelegate*)>& which);

    // Runs one phase (CCTOUCHBEGAN ... CCTOUCHCANCELLED) of the set.
    void touches(CCSet* touches, CCEvent* event, unsigned int phase);

    // EGLTouchDelegate: the GL view's entries.
    void touchesBegan(CCSet* touches, CCEvent* event) override;
    void touchesMoved(CCSet* touches, CCEvent* event) override;
    void touchesEnded(CCSet* touches, CCEvent* event) override;
    void touchesCancelled(CCSet* touches, CCEvent* event) override;

private:
    friend class CCTouchHold;
    CCTouchDispatcher();
    bool isLocked() const { return m_nLockDepth > 0; }
    void addHandler(CCTouchHandler* handler);
    void forceAddHandler(CCTouchHandler* handler, CCMutableArray<CCTouchHandler*>* array);
    void forceRemoveDelegate(CCTouchDelegate* delegate);
    void forceRemoveAllDelegates();
    // Dispatching is off and these touches ended: their claimers get a cancel.
    void cancelClaims(CCSet* touches, CCEvent* event);
    // Leaves a dispatch; the outermost one applies the changes made meanwhile.
    void unlock();

    CCMutableArray<CCTouchHandler*>* m_pTargetedHandlers;
    CCMutableArray<CCTouchHandler*>* m_pStandardHandlers;
    // Nested dispatches (a callback feeding touches) count; changes wait for the outermost.
    int m_nLockDepth = 0;
    bool m_bToAdd = false;
    bool m_bToRemove = false;
    bool m_bToQuit = false;
    CCMutableArray<CCTouchHandler*>* m_pHandlersToAdd;
    std::vector<CCTouchDelegate*> m_delegatesToRemove; // not retained
    int m_nHolds = 0;
    // Bumped by the world reset, which frees every hold taken before it.
    unsigned m_uHoldGeneration = 1;
};
