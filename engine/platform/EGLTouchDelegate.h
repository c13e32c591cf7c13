#pragma once
// The receiver of the GL view's touch sets: one call per phase with the set of
// CCTouch that changed. The event is always null in this game. The touch
// dispatcher is the receiver once the director has a view.
class CCEvent;
class CCSet;

class EGLTouchDelegate {
public:
    virtual ~EGLTouchDelegate() = default;
    virtual void touchesBegan(CCSet* touches, CCEvent* event) = 0;
    virtual void touchesMoved(CCSet* touches, CCEvent* event) = 0;
    virtual void touchesEnded(CCSet* touches, CCEvent* event) = 0;
    virtual void touchesCancelled(CCSet* touches, CCEvent* event) = 0;
};
