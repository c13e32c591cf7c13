#pragma once
// Point math used by particles, the battle and the card screens.
#include <cmath>

#include "engine/support/CCGeometry.h"

inline CCPoint ccp(float x, float y) {
    return CCPoint(x, y);
}
inline CCPoint ccpAdd(const CCPoint& a, const CCPoint& b) {
    return CCPoint(a.x + b.x, a.y + b.y);
}
inline CCPoint ccpSub(const CCPoint& a, const CCPoint& b) {
    return CCPoint(a.x - b.x, a.y - b.y);
}
inline CCPoint ccpNeg(const CCPoint& a) {
    return CCPoint(-a.x, -a.y);
}
inline CCPoint ccpMult(const CCPoint& a, float s) {
    return CCPoint(a.x * s, a.y * s);
}
inline CCPoint ccpMidpoint(const CCPoint& a, const CCPoint& b) {
    return ccpMult(ccpAdd(a, b), 0.5f);
}
inline float ccpDot(const CCPoint& a, const CCPoint& b) {
    return a.x * b.x + a.y * b.y;
}
inline CCPoint ccpPerp(const CCPoint& a) {
    return CCPoint(-a.y, a.x);
}
inline float ccpLengthSQ(const CCPoint& a) {
    return ccpDot(a, a);
}
inline float ccpLength(const CCPoint& a) {
    return std::sqrt(ccpLengthSQ(a));
}
inline CCPoint ccpForAngle(float a) {
    return CCPoint(std::cos(a), std::sin(a));
}

// Length of a - b.
float ccPointDistance(const CCPoint& a, const CCPoint& b);
// v scaled to length 1; the zero point has no direction and is returned unchanged.
CCPoint ccPointNormalize(const CCPoint& v);
CCPoint ccPointLerp(const CCPoint& a, const CCPoint& b, float t);
// value limited to [min(bound1, bound2), max(bound1, bound2)].
float ccClamp(float value, float bound1, float bound2);
CCPoint ccPointFromSize(const CCSize& size);
CCPoint ccPointCompMult(const CCPoint& a, const CCPoint& b);
// v turned about pivot by angle (radians).
CCPoint ccPointRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle);
// Lines A-B and C-D: true when they cross (or coincide); the crossing point is
// A + s*(B - A) = C + t*(D - C). s and t are untouched when a line is degenerate.
bool ccPointLineIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D, float* s,
                          float* t);

// Short names the engine's own code uses.
inline float ccpDistance(const CCPoint& a, const CCPoint& b) {
    return ccPointDistance(a, b);
}
inline CCPoint ccpNormalize(const CCPoint& v) {
    return ccPointNormalize(v);
}
inline CCPoint ccpFromSize(const CCSize& s) {
    return ccPointFromSize(s);
}
inline CCPoint ccpCompMult(const CCPoint& a, const CCPoint& b) {
    return ccPointCompMult(a, b);
}
inline CCPoint ccpRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle) {
    return ccPointRotateByAngle(v, pivot, angle);
}
