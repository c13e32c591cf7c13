/*
 * Scales the fixed design by the tighter of the two sides, after trimming the asked size to the
 * display when that is known.
 */
#include "app/platform/ViewFit.h"

#include <algorithm>
#include <cmath>

CCSize fitGameWindow(const CCSize& asked, const CCSize& display) {
    float width = asked.width;
    float height = asked.height;
    if (display.width > 0 && display.height > 0) {
        width = std::min(width, display.width);
        height = std::min(height, display.height);
    }
    const float designWidth = kGameViewWidthPoints * kGameContentScale;
    const float designHeight = kGameViewHeightPoints * kGameContentScale;
    // Asked for 1000 x 900 with no display known, min(1.5625, 0.9375) gives 0.9375 and a window of
    // 600 x 900.
    const float scale = std::min(width / designWidth, height / designHeight);
    return CCSize(std::max(1.f, std::floor(designWidth * scale + 0.5f)),
                  std::max(1.f, std::floor(designHeight * scale + 0.5f)));
}
