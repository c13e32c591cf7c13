#pragma once
// One finger on the screen. The GL view makes a touch when the finger goes
// down, keeps it in a slot (0 to 10) that stays the finger's until it lifts,
// and moves it as the finger moves. Locations are in view points with the
// origin at the top left; CCDirector::convertToGL turns them into scene space.
//
// Ownership: the view's slot table owns a touch while its finger is down; the
// touch sets handed to the dispatcher and the dispatcher's claimed sets retain
// it too, so a touch stays valid for the whole dispatch of its last phase.
// Delegates that keep a touch beyond a callback retain it.
#include "engine/support/CCGeometry.h"
#include "engine/support/CCObject.h"

class CCTouch : public CCObject {
public:
    CCTouch() = default;
    // A touch in slot `id` that has not been placed yet (both points zero).
    explicit CCTouch(int id) : m_nId(id) {}

    // The current location, view points, top-left origin.
    CCPoint locationInView() const { return m_point; }
    // The location before the last move; (0, 0) right after the touch began.
    CCPoint previousLocationInView() const { return m_prevPoint; }
    // Always 0: the game has one view.
    int view() const { return m_nViewId; }
    // The slot number, 0 to 10.
    int id() const { return m_nId; }

    // The finger moved to (x, y): the current location becomes the previous one.
    void setTouchInfo(int viewId, float x, float y) {
        m_nViewId = viewId;
        m_prevPoint = m_point;
        m_point = CCPoint(x, y);
    }

private:
    int m_nViewId = 0;
    CCPoint m_point;
    CCPoint m_prevPoint;
    int m_nId = 0;
};
