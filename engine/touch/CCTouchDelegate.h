#pragma once
// What receives touches from the touch dispatcher.
//
// A targeted (single-touch) delegate is offered each touch on its own: it
// claims a touch by answering true to ccTouchBegan and then gets that touch's
// moves and its end or cancel. A standard delegate gets the whole set of each
// phase (ccTouches...), minus the touches a swallowing targeted delegate took.
// Only the operations of the kind a delegate registered for are called.
//
// Delegates must also be CCObjects: the dispatcher retains them while they
// are registered.
class CCEvent;
class CCSet;
class CCTouch;

class CCTouchDelegate {
public:
    virtual ~CCTouchDelegate() = default;

    // Single touches. Answer true to claim the touch (default: not claimed).
    virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event) { return false; }
    virtual void ccTouchMoved(CCTouch* touch, CCEvent* event) {}
    virtual void ccTouchEnded(CCTouch* touch, CCEvent* event) {}
    virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event) {}

    // Whole sets of CCTouch. The event is always null in this game.
    virtual void ccTouchesBegan(CCSet* touches, CCEvent* event) {}
    virtual void ccTouchesMoved(CCSet* touches, CCEvent* event) {}
    virtual void ccTouchesEnded(CCSet* touches, CCEvent* event) {}
    virtual void ccTouchesCancelled(CCSet* touches, CCEvent* event) {}
};
