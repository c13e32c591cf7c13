/*
 * Keeps shelves sorted by y and spans sorted by x, and works out free room from the gaps between
 * them instead of storing it. Placing takes the first shelf of exactly the same height with a wide
 * enough gap, or else opens a shelf in the first free band. Freeing only erases entries, so
 * neighbouring gaps join by themselves.
 */
#include "engine/textures/CCShelfPacker.h"

#include <algorithm>

unsigned int CCShelfPacker::gapIn(const Shelf& shelf, unsigned int w) const {
    unsigned int left = 0;
    for (const Span& span : shelf.spans) {
        // With spans at 0 and 32, both 16 wide, a width of 16 fits at 16.
        if (span.x - left >= w)
            return left;
        left = span.x + span.w;
    }
    // m_side can stand for no gap, since nothing of non-zero width fits there.
    return m_side - left >= w ? left : m_side;
}

bool CCShelfPacker::place(unsigned int w, unsigned int h, unsigned int* x, unsigned int* y) {
    if (!w || !h || w > m_side || h > m_side)
        return false;
    for (Shelf& shelf : m_shelves) {
        if (shelf.h != h)
            continue;
        const unsigned int left = gapIn(shelf, w);
        if (left == m_side)
            continue;
        auto at = std::find_if(shelf.spans.begin(), shelf.spans.end(),
                               [left](const Span& s) { return s.x > left; });
        shelf.spans.insert(at, Span{left, w});
        *x = left;
        *y = shelf.y;
        return true;
    }
    // A new shelf in the first band high enough.
    unsigned int top = 0;
    auto next = m_shelves.begin();
    for (; next != m_shelves.end(); ++next) {
        if (next->y - top >= h)
            break;
        top = next->y + next->h;
    }
    if (next == m_shelves.end() && m_side - top < h)
        return false;
    // Inserting before next keeps the order by y that the band search relies on.
    m_shelves.insert(next, Shelf{top, h, {Span{0, w}}});
    *x = 0;
    *y = top;
    return true;
}

bool CCShelfPacker::free(unsigned int x, unsigned int y) {
    auto shelf = std::find_if(m_shelves.begin(), m_shelves.end(), [y](const Shelf& s) { return s.y == y; });
    if (shelf == m_shelves.end())
        return false;
    auto span =
        std::find_if(shelf->spans.begin(), shelf->spans.end(), [x](const Span& s) { return s.x == x; });
    if (span == shelf->spans.end())
        return false;
    shelf->spans.erase(span);
    if (shelf->spans.empty())
        m_shelves.erase(shelf);
    return true;
}
