#pragma once
// The vertex layout that sprites and texture atlases hand to GL: interleaved
// position, colour and texture coordinates, 24 bytes a vertex.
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
