#pragma once
// Where a frame goes in a window of another size: scaled by
// min(window width / frame width, window height / frame height), rounded to
// whole pixels and centred, with black bars on the two sides that are left.
// The window draws the frame there and maps the mouse back through the same
// rectangle, so a click lands on what is drawn under it.
#include "engine/support/CCGeometry.h"

struct CCFrameFit {
    // The frame's rectangle in the window, origin at the window's top left;
    // empty when either size is empty.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static CCFrameFit fit(const CCSize& frame, const CCSize& window);

    // A window position (from the top left) as a frame position (from the top
    // left) of a frame of frameSize; positions in the bars fall outside the
    // frame.
    CCPoint toFrame(const CCPoint& windowPoint, const CCSize& frameSize) const;
    // A frame position (from the top left) as a window position.
    CCPoint toWindow(const CCPoint& framePoint, const CCSize& frameSize) const;
};
