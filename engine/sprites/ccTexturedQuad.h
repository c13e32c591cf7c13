#pragma once
// The vertex layout that sprites and texture atlases hand to GL: interleaved
// position, colour and texture coordinates, 24 bytes a vertex.
#include <cstdint>

#include "engine/support/ccTypes.h"

struct ccVertex3F {
    float x, y, z; // pixels of the node's space
};

struct ccTex2F {
    float u, v;
};

struct ccTexturedVertex {
    ccVertex3F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};

// Corner order top-left, bottom-left, top-right, bottom-right: drawn as a
// triangle strip (or two triangles 0-1-2 and 1-2-3) this covers the rectangle.
struct ccTexturedQuad {
    ccTexturedVertex tl;
    ccTexturedVertex bl;
    ccTexturedVertex tr;
    ccTexturedVertex br;
};

static_assert(sizeof(ccTexturedVertex) == 24, "GL reads the vertex with a 24-byte stride");
static_assert(sizeof(ccTexturedQuad) == 96, "a quad is four vertices back to back");

// Fills 6 x count indices: quad i becomes the triangles (tl, bl, tr) and
// (br, tr, bl) over vertices 4i..4i+3. Index values are 16-bit, so count is
// at most 16384.
inline void ccFillQuadIndices(uint16_t* indices, unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) {
        const auto first = static_cast<uint16_t>(i * 4);
        uint16_t* six = indices + i * 6;
        six[0] = first;
        six[1] = static_cast<uint16_t>(first + 1);
        six[2] = static_cast<uint16_t>(first + 2);
        six[3] = static_cast<uint16_t>(first + 3);
        six[4] = static_cast<uint16_t>(first + 2);
        six[5] = static_cast<uint16_t>(first + 1);
    }
}
