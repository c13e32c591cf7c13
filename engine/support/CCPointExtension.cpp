/*
 * Point functions built on the header's inline helpers; they take points by reference, return new
 * values and share no state.
 */
#include "engine/support/CCPointExtension.h"

#include <algorithm>

float ccPointDistance(const CCPoint& a, const CCPoint& b) {
    return ccpLength(ccpSub(a, b));
}

CCPoint ccPointNormalize(const CCPoint& v) {
    float length = ccpLength(v);
    // Callers are not supposed to pass the zero point; keep it from turning into NaNs.
    if (length == 0.f)
        return v;
    return ccpMult(v, 1.f / length);
}

CCPoint ccPointLerp(const CCPoint& a, const CCPoint& b, float t) {
    return ccpAdd(ccpMult(a, 1.f - t), ccpMult(b, t));
}

float ccClamp(float value, float bound1, float bound2) {
    // The bounds may come in either order: value 5 with bounds 3 and 1 gives 3.
    float lo = std::min(bound1, bound2), hi = std::max(bound1, bound2);
    return std::min(std::max(value, lo), hi);
}

CCPoint ccPointFromSize(const CCSize& size) {
    return CCPoint(size.width, size.height);
}

CCPoint ccPointCompMult(const CCPoint& a, const CCPoint& b) {
    return CCPoint(a.x * b.x, a.y * b.y);
}

CCPoint ccPointRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle) {
    CCPoint r = ccpSub(v, pivot);
    float c = std::cos(angle), s = std::sin(angle);
    return ccpAdd(pivot, CCPoint(c * r.x - s * r.y, s * r.x + c * r.y));
}

bool ccPointLineIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D, float* s,
                          float* t) {
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y))
        return false;
    const float BAx = B.x - A.x, BAy = B.y - A.y;
    const float DCx = D.x - C.x, DCy = D.y - C.y;
    const float ACx = A.x - C.x, ACy = A.y - C.y;
    const float denom = DCy * BAx - DCx * BAy;
    // Example: A(0,0), B(2,2), C(0,2), D(2,0) give denom -8 and S = T = -4, so s = t = 0.5 and the
    // lines cross at (1,1). Results outside 0..1 mean the crossing lies beyond the given end
    // points.
    float S = DCx * ACy - DCy * ACx;
    float T = BAx * ACy - BAy * ACx;
    // The lines are parallel. A zero numerator means they coincide, and the numerators are stored
    // undivided as the denominator is zero.
    if (denom == 0.f) {
        if (S == 0.f || T == 0.f) {
            if (s)
                *s = S;
            if (t)
                *t = T;
            return true;
        }
        return false;
    }
    if (s)
        *s = S / denom;
    if (t)
        *t = T / denom;
    return true;
}
