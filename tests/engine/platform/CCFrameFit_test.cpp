// The frame in a window of another size: scaled to fit, centred, and the mouse
// mapped back through the same rectangle.
#include "engine/platform/CCFrameFit.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameFitTest, TheFrameIsScaledToFitAndCentredBetweenBars) {
    struct Case {
        CCSize window;
        int x, y, width, height;
    };
    const CCSize frame(640, 960);
    const Case cases[] = {
        {{640, 960}, 0, 0, 640, 960},     // the frame's own size
        {{480, 720}, 0, 0, 480, 720},     // smaller, same aspect
        {{1280, 1920}, 0, 0, 1280, 1920}, // larger
        {{800, 960}, 80, 0, 640, 960},    // wider: bars left and right
        {{640, 1200}, 0, 120, 640, 960},  // taller: bars above and below
        {{640, 600}, 120, 0, 400, 600},   // wider and lower
        {{700, 800}, 83, 0, 533, 800},    // rounded to whole pixels
        {{0, 800}, 0, 0, 0, 0},           // no window (minimised): nothing drawn
    };
    for (const Case& c : cases) {
        const CCFrameFit fit = CCFrameFit::fit(frame, c.window);
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        EXPECT_EQ(fit.x, c.x);
        EXPECT_EQ(fit.y, c.y);
        EXPECT_EQ(fit.width, c.width);
        EXPECT_EQ(fit.height, c.height);
    }
}

TEST(FrameFitTest, WindowPositionsMapToTheFramePointDrawnUnderThem) {
    const CCSize points(320, 480);
    struct Case {
        CCSize window;
        CCPoint windowPoint, framePoint;
    };
    const Case cases[] = {
        {{640, 960}, {320, 480}, {160, 240}}, // the centre
        {{640, 960}, {0, 0}, {0, 0}},         // the top-left corner
        {{480, 720}, {240, 720}, {160, 480}}, // the bottom edge of a smaller window
        {{800, 960}, {80, 0}, {0, 0}},        // the frame's corner, right of the bar
        {{800, 960}, {40, 480}, {-20, 240}},  // in the bar: outside the frame
        {{640, 600}, {520, 300}, {320, 240}}, // the right edge of a scaled frame
    };
    for (const Case& c : cases) {
        const CCFrameFit fit = CCFrameFit::fit(points, c.window);
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height << " at "
                                        << c.windowPoint.x << "," << c.windowPoint.y);
        const CCPoint inFrame = fit.toFrame(c.windowPoint, points);
        EXPECT_FLOAT_EQ(inFrame.x, c.framePoint.x);
        EXPECT_FLOAT_EQ(inFrame.y, c.framePoint.y);
        const CCPoint back = fit.toWindow(inFrame, points);
        EXPECT_FLOAT_EQ(back.x, c.windowPoint.x);
        EXPECT_FLOAT_EQ(back.y, c.windowPoint.y);
    }
}

} // namespace
