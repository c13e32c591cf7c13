/*
 * Computes one scaled, centred rectangle and maps points through it both ways: toFrame and
 * toWindow undo each other when given the frame size that fit was called with.
 */
#include "engine/platform/CCFrameFit.h"

#include <algorithm>
#include <cmath>

CCFrameFit CCFrameFit::fit(const CCSize& frame, const CCSize& window) {
    CCFrameFit out;
    if (frame.width <= 0 || frame.height <= 0 || window.width <= 0 || window.height <= 0)
        return out;
    // The smaller ratio keeps both sides inside the window: a 320x480 frame in 1000x960 gets
    // min(3.125, 2) = 2, so 640x960 at x = 180.
    const float scale = std::min(window.width / frame.width, window.height / frame.height);
    // At least one pixel, since toFrame takes a zero size for an empty fit.
    out.width = std::max(1, static_cast<int>(std::lround(frame.width * scale)));
    out.height = std::max(1, static_cast<int>(std::lround(frame.height * scale)));
    out.x = (static_cast<int>(window.width) - out.width) / 2;
    out.y = (static_cast<int>(window.height) - out.height) / 2;
    return out;
}

CCPoint CCFrameFit::toFrame(const CCPoint& windowPoint, const CCSize& frameSize) const {
    if (width <= 0 || height <= 0)
        return windowPoint;
    return CCPoint((windowPoint.x - x) * frameSize.width / width,
                   (windowPoint.y - y) * frameSize.height / height);
}

CCPoint CCFrameFit::toWindow(const CCPoint& framePoint, const CCSize& frameSize) const {
    if (frameSize.width <= 0 || frameSize.height <= 0)
        return framePoint;
    return CCPoint(x + framePoint.x * width / frameSize.width, y + framePoint.y * height / frameSize.height);
}
