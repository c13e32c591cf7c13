/*
 * Holds float geometry and compares it. The instance methods forward to the static functions, so
 * both forms give the same answer, and rectangle equality is built from point and size equality. A
 * rectangle stores its origin and size; its far edges and middles are computed on each call.
 */
#pragma once
// Plain value types passed everywhere: points, sizes, rectangles.
// Not reference counted; copied by value.

class CCPoint {
public:
    float x = 0.f;
    float y = 0.f;

    CCPoint() = default;
    CCPoint(float x_, float y_) : x(x_), y(y_) {}
    // Exact float comparison without tolerance: values that differ only by rounding are unequal,
    // and a NaN coordinate equals nothing.
    static bool CCPointEqualToPoint(const CCPoint& a, const CCPoint& b) { return a.x == b.x && a.y == b.y; }
    bool equalToPoint(const CCPoint& other) const { return CCPointEqualToPoint(*this, other); }
};

class CCSize {
public:
    float width = 0.f;
    float height = 0.f;

    CCSize() = default;
    CCSize(float w, float h) : width(w), height(h) {}
    static bool CCSizeEqualToSize(const CCSize& a, const CCSize& b) {
        return a.width == b.width && a.height == b.height;
    }
    bool equalToSize(const CCSize& other) const { return CCSizeEqualToSize(*this, other); }
};

class CCRect {
public:
    CCPoint origin;
    CCSize size;

    CCRect() = default;
    CCRect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}

    static float CCRectGetMinX(const CCRect& r) { return r.origin.x; }
    // The size is not normalised: x 10 with width 5 gives 15, but width -5 gives 5, below
    // CCRectGetMinX.
    static float CCRectGetMaxX(const CCRect& r) { return r.origin.x + r.size.width; }
    static float CCRectGetMidX(const CCRect& r) { return r.origin.x + r.size.width / 2.f; }
    static float CCRectGetMinY(const CCRect& r) { return r.origin.y; }
    static float CCRectGetMaxY(const CCRect& r) { return r.origin.y + r.size.height; }
    static float CCRectGetMidY(const CCRect& r) { return r.origin.y + r.size.height / 2.f; }

    static bool CCRectEqualToRect(const CCRect& a, const CCRect& b) {
        return a.origin.equalToPoint(b.origin) && a.size.equalToSize(b.size);
    }
    bool equalToRect(const CCRect& other) const { return CCRectEqualToRect(*this, other); }

    // All four edges count as inside; a negative width or height contains nothing.
    static bool CCRectContainsPoint(const CCRect& rect, const CCPoint& point);
    bool containsPoint(const CCPoint& point) const { return CCRectContainsPoint(*this, point); }
    static bool CCRectIntersectsRect(const CCRect& a, const CCRect& b);
};

// The cast applies to the finished argument, so CCPointMake(7 / 2, 0) has x 3, not 3.5: integer
// division happens first.
#define CCPointMake(x, y) CCPoint((float)(x), (float)(y))
#define CCSizeMake(w, h) CCSize((float)(w), (float)(h))
#define CCRectMake(x, y, w, h) CCRect((float)(x), (float)(y), (float)(w), (float)(h))

extern const CCPoint CCPointZero;
extern const CCSize CCSizeZero;
extern const CCRect CCRectZero;
