#pragma once
// The queue of modal views: boxes never stack on screen. Views are shown one
// at a time on the running scene, in the order they were queued; the next one
// comes up 0.05 s (on the engine scheduler) after the one before it was
// closed, and a view queued while another is on screen, or is about to be,
// waits.
//
// A box on screen when the scene is replaced leaves with the old scene but
// stays at the head of the queue: the next view queued brings it back on the
// new scene first. A view due while a scene transition runs waits for the
// scene that follows.
//
// Ownership: the queue retains its views; the view on screen (the current
// view) stays at its head until it is closed, and is retained by the queue
// only. One manager for the process, made on first use; its purge (in the
// world reset) takes the current view off the screen and drops the queue.
// Main thread only.
#include "engine/support/CCMutableArray.h"
#include "engine/support/CCObject.h"

class CCNode;

class HLModelViewDisplayManager : public CCObject {
public:
    static HLModelViewDisplayManager* sharedManager();
    // Drops the manager and its queue; the next sharedManager starts empty.
    static void purgeSharedManager();
    ~HLModelViewDisplayManager() override;

    // Queues view (retained); null, and a view queued already, are ignored.
    void addModelView(CCNode* view);
    // Closes the view on screen (removed with cleanup, dropped from the queue)
    // and schedules the next one.
    void removeCurrentModelView();
    void showNextModelView();
    // Takes view out wherever it stands: the current view as
    // removeCurrentModelView does, a waiting one from the queue only.
    void removeModelView(CCNode* view);

    // The view on screen or scheduled to come up; null when none.
    CCNode* getCurrentModelView() const { return m_pCurrentView; }
    // Views waiting or shown, the current one first.
    unsigned int queuedCount() const { return m_pQueue->count(); }

private:
    HLModelViewDisplayManager();
    void scheduleShow();
    void onShowTimer(float dt);
    // On screen: in a running tree, not only parented to a scene that has left.
    static bool isOnScreen(CCNode* view);

    CCMutableArray<CCNode*>* m_pQueue;
    CCNode* m_pCurrentView = nullptr; // the queue's head
    bool m_bShowScheduled = false;
};
