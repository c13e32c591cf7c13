#pragma once
// The eight-vertex triangle strip that the stretched badges and bars draw: a
// three-part slice of one texture whose middle part stretches. Positions are
// pixels of the node's space; texture coordinates are fractions of the picture.
#include <cstddef>

class CCTexture2D;

struct StretchVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(StretchVertex) == 36, "a strip vertex is nine floats");

struct StretchStrip {
    StretchVertex vertices[8]{};

    void set(int i, float x, float y, float u, float v) {
        vertices[i].x = x;
        vertices[i].y = y;
        vertices[i].z = 0;
        vertices[i].u = u;
        vertices[i].v = v;
    }
    void setColor(float r, float g, float b, float a) {
        for (StretchVertex& vertex : vertices) {
            vertex.r = r;
            vertex.g = g;
            vertex.b = b;
            vertex.a = a;
        }
    }
    // Draws the strip with texture (nothing without one), blending source
    // alpha over one minus source alpha.
    void draw(CCTexture2D* texture, bool nearest) const;
};
