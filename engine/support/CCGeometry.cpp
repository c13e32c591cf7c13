/*
 * Defines the shared zero constants and the two rectangle tests, which both work from the edge
 * helpers of CCRect.
 */
#include "engine/support/CCGeometry.h"

const CCPoint CCPointZero{};
const CCSize CCSizeZero{};
const CCRect CCRectZero{};

bool CCRect::CCRectContainsPoint(const CCRect& rect, const CCPoint& point) {
    if (rect.size.width < 0.f || rect.size.height < 0.f)
        return false;
    return point.x >= CCRectGetMinX(rect) && point.x <= CCRectGetMaxX(rect) &&
           point.y >= CCRectGetMinY(rect) && point.y <= CCRectGetMaxY(rect);
}

// Touching edges count as overlap: x spans 0..10 and 10..20 meet at 10.
bool CCRect::CCRectIntersectsRect(const CCRect& a, const CCRect& b) {
    return !(CCRectGetMaxX(a) < CCRectGetMinX(b) || CCRectGetMaxX(b) < CCRectGetMinX(a) ||
             CCRectGetMaxY(a) < CCRectGetMinY(b) || CCRectGetMaxY(b) < CCRectGetMinY(a));
}
