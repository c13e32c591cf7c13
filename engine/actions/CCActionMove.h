#pragma once
// Actions that move a node: straight (to a point or by an offset), in jumps,
// and along a cubic Bezier path. Positions and offsets are in points, in the
// parent's space. The start position is read from the node each time the
// action starts, so any of these can be started again, copied or reversed
// after it ran. Progress outside 0..1 (back eases) extrapolates linearly.
// Nothing happens while the target is null or not a node.
#include "engine/actions/CCAction.h"
#include "engine/support/CCGeometry.h"

// Moves the node from where it is at start to an absolute position.
class CCMoveTo : public CCActionInterval {
public:
    static CCMoveTo* actionWithDuration(float duration, const CCPoint& position);
    bool initWithDuration(float duration, const CCPoint& position);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void update(float t) override;

protected:
    CCPoint m_endPosition;
    CCPoint m_startPosition;
    CCPoint m_delta;
};

// Moves the node by an offset kept in m_delta (m_endPosition stays zero).
class CCMoveBy : public CCMoveTo {
public:
    static CCMoveBy* actionWithDuration(float duration, const CCPoint& offset);
    bool initWithDuration(float duration, const CCPoint& offset);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    // A move by the negated offset.
    CCActionInterval* reverse() override;
};

// Moves the node by an offset in `jumps` hops of `height` points: the hops ride
// on the straight line from the start to the end.
class CCJumpBy : public CCActionInterval {
public:
    static CCJumpBy* actionWithDuration(float duration, const CCPoint& offset, float height,
                                        unsigned int jumps);
    bool initWithDuration(float duration, const CCPoint& offset, float height, unsigned int jumps);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void update(float t) override;
    // The negated offset, same height and jumps.
    CCActionInterval* reverse() override;

protected:
    CCPoint m_startPosition;
    CCPoint m_delta;
    float m_height = 0.f;
    unsigned int m_uJumps = 0;
};

// A cubic Bezier path: its end and two control points. For CCBezierBy they are
// offsets from the start position; for CCBezierTo absolute positions.
struct ccBezierConfig {
    CCPoint endPosition;
    CCPoint controlPoint1;
    CCPoint controlPoint2;
};

// Moves the node along a Bezier path given as offsets from its start.
class CCBezierBy : public CCActionInterval {
public:
    static CCBezierBy* actionWithDuration(float duration, const ccBezierConfig& config);
    bool initWithDuration(float duration, const ccBezierConfig& config);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
    void update(float t) override;
    // The same path walked back from the end: end -end, control point 1 =
    // control point 2 - end, control point 2 = control point 1 - end.
    CCActionInterval* reverse() override;

protected:
    // As constructed; never changed by a run.
    ccBezierConfig m_sConfig;
    // The offsets the current run follows.
    ccBezierConfig m_sRun;
    CCPoint m_startPosition;
};

// Moves the node along a Bezier path given as absolute points; each start turns
// them into offsets from where the node then is, keeping the given points.
// Its reverse applies CCBezierBy's rule to the absolute points, so it retraces
// the path only for a node that started at the origin.
class CCBezierTo : public CCBezierBy {
public:
    static CCBezierTo* actionWithDuration(float duration, const ccBezierConfig& config);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCObject* target) override;
};
