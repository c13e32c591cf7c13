#pragma once
// The flat vertex layout of particles and progress timers: a position in the
// node's pixels, a colour and texture coordinates, 20 bytes a vertex. Both hand
// arrays of it straight to GL with a 20-byte stride (position at byte 0, colour
// at 8, texture coordinates at 12).
#include "engine/sprites/ccTexturedQuad.h"

struct ccVertex2F {
    float x, y;
};

struct ccTexturedVertex2D {
    ccVertex2F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};

// One particle's square: corners bottom-left, bottom-right, top-left,
// top-right, drawn as the triangles 0-1-2 and 2-1-3.
struct ccTexturedQuad2D {
    ccTexturedVertex2D bl;
    ccTexturedVertex2D br;
    ccTexturedVertex2D tl;
    ccTexturedVertex2D tr;
};

static_assert(sizeof(ccTexturedVertex2D) == 20, "GL reads the vertex with a 20-byte stride");
static_assert(sizeof(ccTexturedQuad2D) == 80, "a quad is four vertices back to back");
