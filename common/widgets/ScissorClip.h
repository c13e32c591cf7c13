#pragma once
// Clipping that nests. A clipped widget (a clipped sprite, a text field, a
// scroll layer) opens a ScissorClip around its visit: drawing is cut to its
// box intersected with the box of every clipped node around it. When it ends
// the outer node's box comes back, and the scissor test is switched off only
// when the outermost clip ends, so the rest of an outer clipped node never
// draws unclipped. Main thread only (GL).
#include "engine/support/CCGeometry.h"

class ScissorClip {
public:
    // Box in framebuffer pixels, from corner (x0, y0) to corner (x1, y1) in
    // either order.
    ScissorClip(float x0, float y0, float x1, float y1);
    ~ScissorClip();
    ScissorClip(const ScissorClip&) = delete;
    ScissorClip& operator=(const ScissorClip&) = delete;

    // The box in force (pixels), and how many clips are open.
    static CCRect currentBox();
    static int depth();

    // The framebuffer-pixel box from the world positions of a node's corners
    // (0, 0) and its content size: the box follows position and scale; rotation
    // is not taken into account.
    static void nodeBox(class CCNode* node, float* x0, float* y0, float* x1, float* y1);
};
