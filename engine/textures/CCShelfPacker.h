#pragma once
// Places rectangles in a square area and takes them back, for texture pages.
// Rectangles of one height share a shelf (a band across the area) and fill it
// from the left; a freed rectangle leaves a gap its shelf reuses, and a shelf
// left empty gives its band back. Pure arithmetic, no GL.
#include <vector>

class CCShelfPacker {
public:
    explicit CCShelfPacker(unsigned int side) : m_side(side) {}

    // Finds room for w x h; false (nothing changed) when there is none or a
    // side is zero or larger than the area.
    bool place(unsigned int w, unsigned int h, unsigned int* x, unsigned int* y);
    // Gives back the rectangle placed at (x, y); false when none starts there.
    bool free(unsigned int x, unsigned int y);
    bool empty() const { return m_shelves.empty(); }
    unsigned int side() const { return m_side; }

private:
    struct Span {
        unsigned int x, w;
    };
    struct Shelf {
        unsigned int y, h;
        std::vector<Span> spans; // by x
    };
    // Left edge of the first gap of width w in the shelf; side when none.
    unsigned int gapIn(const Shelf& shelf, unsigned int w) const;

    unsigned int m_side;
    std::vector<Shelf> m_shelves; // by y
};
