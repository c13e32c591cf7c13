/*
 * Arithmetic on six-float transforms; each function computes its result from its arguments alone
 * and leaves its inputs unchanged. Translate, scale and rotate are short forms of
 * ccAffineTransformConcat(step, t): the new step acts on a point before t does. A chain of such
 * calls therefore acts in the reverse of the order in which it was written.
 */
#include "engine/support/CCAffineTransform.h"

#include <algorithm>
#include <cmath>

const CCAffineTransform CCAffineTransformIdentity = {1.f, 0.f, 0.f, 1.f, 0.f, 0.f};

CCAffineTransform ccAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return {a, b, c, d, tx, ty};
}

CCPoint ccPointApplyAffineTransform(const CCPoint& p, const CCAffineTransform& t) {
    // Summed in double and rounded to float once at the end, so large terms that nearly cancel
    // lose less precision.
    double x = (double)t.a * p.x + (double)t.c * p.y + t.tx;
    double y = (double)t.b * p.x + (double)t.d * p.y + t.ty;
    return CCPoint(static_cast<float>(x), static_cast<float>(y));
}

// A size has no position, so tx and ty are left out. Sides can come out negative: width 10 with a
// = -1 and c = 0 gives -10.
CCSize ccSizeApplyAffineTransform(const CCSize& s, const CCAffineTransform& t) {
    double w = (double)t.a * s.width + (double)t.c * s.height;
    double h = (double)t.b * s.width + (double)t.d * s.height;
    return CCSize(static_cast<float>(w), static_cast<float>(h));
}

CCRect ccRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t) {
    float top = CCRect::CCRectGetMinY(rect), left = CCRect::CCRectGetMinX(rect);
    float right = CCRect::CCRectGetMaxX(rect), bottom = CCRect::CCRectGetMaxY(rect);
    // Any corner can become an extreme, so all four are transformed and the upright box around
    // them is returned. A 10 x 20 rect at the origin turned by 90 degrees has corners (0, 0), (0,
    // 10), (-20, 0) and (-20, 10), giving a 20 x 10 rect at (-20, 0). For other angles the box is
    // larger than the turned shape, so the inverse does not bring the original rect back.
    CCPoint corners[4] = {ccPointApplyAffineTransform(CCPoint(left, top), t),
                          ccPointApplyAffineTransform(CCPoint(right, top), t),
                          ccPointApplyAffineTransform(CCPoint(left, bottom), t),
                          ccPointApplyAffineTransform(CCPoint(right, bottom), t)};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const CCPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return CCRect(minX, minY, maxX - minX, maxY - minY);
}

CCAffineTransform ccAffineTransformTranslate(const CCAffineTransform& t, float x, float y) {
    // The offset is measured in t's own axes: if t scales by 2, moving by x = 5 adds 10 to tx.
    return {t.a, t.b, t.c, t.d, t.tx + t.a * x + t.c * y, t.ty + t.b * x + t.d * y};
}

CCAffineTransform ccAffineTransformScale(const CCAffineTransform& t, float sx, float sy) {
    // tx and ty stay because the scaling happens about t's own origin, before t moves anything.
    return {t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty};
}

CCAffineTransform ccAffineTransformRotate(const CCAffineTransform& t, float angle) {
    float s = std::sin(angle), k = std::cos(angle);
    return {t.a * k + t.c * s, t.b * k + t.d * s, t.c * k - t.a * s, t.d * k - t.b * s, t.tx, t.ty};
}

CCAffineTransform ccAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2) {
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

bool ccAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2) {
    // Exact comparison without tolerance: transforms that differ only by rounding are unequal.
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

CCAffineTransform ccAffineTransformInvert(const CCAffineTransform& t) {
    // The determinant must not be zero; a transform with a zero scale on one axis has no inverse.
    // For scale 2 and tx = 10, q is 1/4, a becomes 0.5 and tx becomes 0.25 * (0 - 20) = -5.
    float q = 1.f / (t.a * t.d - t.b * t.c);
    return {
        q * t.d, -q * t.b, -q * t.c, q * t.a, q * (t.c * t.ty - t.d * t.tx), q * (t.b * t.tx - t.a * t.ty)};
}

void ccAffineTransformToGLMatrix(const CCAffineTransform& t, float m[16]) {
    m[0] = t.a, m[1] = t.b, m[2] = 0.f, m[3] = 0.f;
    m[4] = t.c, m[5] = t.d, m[6] = 0.f, m[7] = 0.f;
    m[8] = 0.f, m[9] = 0.f, m[10] = 1.f, m[11] = 0.f;
    // The translation sits in the fourth column, elements 12 and 13, because the matrix is
    // column-major.
    m[12] = t.tx, m[13] = t.ty, m[14] = 0.f, m[15] = 1.f;
}
