#pragma once
// TaskCompletedSubViewState: one step of the task result screen after the coin
// and experience count-ups (first-completion Gems, reward cards, experience,
// helper reward, ...). Each state draws into a 640 x 500 layer of its own on the
// result view's content layer, decides whether it has anything to show, takes
// the taps the result view passes on, and reports its end to the delegate.
//
// Lifecycle: the result view constructs a state (it retains it), calls start(),
// sends every tap that hits none of buttons() to onTouch(), activates a hit
// button itself, and creates the next state on onStateViewFinished(). finish()
// takes the layer off the screen; the destructor only releases it.
//
// Ownership: the result and the layer are retained, the delegate and the owner
// page are not. Main thread only; timers are scheduler timers on this object,
// so a subclass that schedules must unschedule in its destructor.
#include <vector>

#include "engine/support/CCObject.h"

class CCArray;
class CCLayerColor;
class CCMenuItem;
class CCNode;
class CCTouch;
class MissionResultInfo;
class NavigatorView;
class TaskCompletedSubViewStateDelegate;

class TaskCompletedSubViewState : public CCObject {
public:
    // Makes the transparent 640 x 500 layer (design units) and adds it to parent.
    TaskCompletedSubViewState(MissionResultInfo* result, CCNode* parent,
                              TaskCompletedSubViewStateDelegate* delegate);
    ~TaskCompletedSubViewState() override;

    // Without data the state ends at once (so the player never sees it); a
    // subclass with content builds it here, usually busy until scheduleUnlock.
    virtual void start();
    // Clears busy after delay seconds; the second argument is kept for the
    // callers that pass the animation length and is not otherwise used.
    virtual void scheduleUnlock(float delay, float seconds);
    virtual void onUnlock(float dt);
    virtual bool hasData();
    // A tap that hit none of the buttons: ends the state unless busy.
    virtual void onTouch();
    // Removes the layer at once and tells the delegate (which may release this
    // state within the call: callers must not touch it afterwards).
    virtual void finish();

    virtual MissionResultInfo* getResult() { return m_result; }
    virtual void setResult(MissionResultInfo* result);
    virtual CCLayerColor* getLayer() { return m_layer; }
    virtual void setLayer(CCLayerColor* layer);
    virtual TaskCompletedSubViewStateDelegate* getDelegate() { return m_delegate; }
    virtual void setDelegate(TaskCompletedSubViewStateDelegate* delegate) { m_delegate = delegate; }
    virtual bool isBusy() { return m_busy; }
    virtual void setBusy(bool busy) { m_busy = busy; }
    virtual NavigatorView* getOwnerPage() { return m_ownerPage; }
    virtual void setOwnerPage(NavigatorView* page) { m_ownerPage = page; }
    // Adds the item to the layer above everything else (z 1000) and to buttons.
    virtual void addButton(CCMenuItem* item);
    virtual CCArray* getButtons() { return m_buttons; }
    virtual void setButtons(CCArray* buttons);
    // The buttons a tap activates now (shown, enabled), and the one under a
    // tap: its rectangle as a menu reads it (a button's is its image as
    // drawn); null when none.
    std::vector<CCNode*> shownButtons();
    CCMenuItem* buttonFor(CCTouch* touch);

    // The button under the last tap, written by the result view's hit test.
    CCMenuItem* getTouchedButton() { return m_touchedButton; }
    void setTouchedButton(CCMenuItem* item) { m_touchedButton = item; }

private:
    MissionResultInfo* m_result = nullptr;
    CCLayerColor* m_layer = nullptr;
    TaskCompletedSubViewStateDelegate* m_delegate = nullptr;
    bool m_busy = false;
    NavigatorView* m_ownerPage = nullptr;
    CCArray* m_buttons = nullptr;
    CCMenuItem* m_touchedButton = nullptr;
};
