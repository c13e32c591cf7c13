#pragma once
// Where touches enter the engine. The window (or a test) reports fingers to
// the bridge's slot table, which makes CCTouch objects and hands each event's
// set back to the bridge; the bridge passes the set, with a null event, to its
// touch delegate, which is the touch dispatcher once the director has a view.
// Without a delegate the sets go nowhere.
//
// Injecting touches (what a window does for each platform event):
//   CCTouchSlots& slots = CCGLViewBridge::sharedOpenGLView()->getTouchSlots();
//   slots.touchesBegan({{fingerId, x, y}});     // view points, top-left origin
//   slots.touchesMoved({{fingerId, x2, y2}});
//   slots.touchesEnded({{fingerId, x2, y2}});
// A test that builds its own CCTouch objects can call touchesBegan (set) and
// the other phases directly instead.
//
// The rest of what the director needs of the view (size, scale, viewport,
// presenting) goes through CCGLView. One bridge for the process, main thread
// only; the delegate is not owned.
#include "engine/platform/CCTouchSlots.h"

class EGLTouchDelegate;

class CCGLViewBridge : public CCTouchSetReceiver {
public:
    static CCGLViewBridge* sharedOpenGLView();

    void setTouchDelegate(EGLTouchDelegate* delegate) { m_pDelegate = delegate; }
    EGLTouchDelegate* getTouchDelegate() const { return m_pDelegate; }

    // The fingers currently down, by slot.
    CCTouchSlots& getTouchSlots() { return m_slots; }

    // A set of CCTouch for one phase, passed on to the delegate.
    void touchesBegan(CCSet* touches) override;
    void touchesMoved(CCSet* touches) override;
    void touchesEnded(CCSet* touches) override;
    void touchesCancelled(CCSet* touches) override;

    // The keyboard, on the director's view (nothing while there is none):
    // open makes the view take typed text, false lets go.
    void setIMEKeyboardState(bool open);
    void setReturnKeyType(int type);
    void setKeyboardType(int type);

private:
    CCGLViewBridge() : m_slots(this) {}

    EGLTouchDelegate* m_pDelegate = nullptr;
    CCTouchSlots m_slots;
};
