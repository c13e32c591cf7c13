// The window without a display (the window itself is tested under Xvfb).
#include "engine/platform/sdl/CCSDLGLView.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/support/ScopedEnv.h"

namespace {

// Ask for a window that cannot be made, first with no display and then with a width of zero, and
// expect a null view plus an error text that names the cause.
TEST(WindowWithoutDisplayTest, CreationFailsWithAMessageThatPointsToTheHeadlessMode) {
    ScopedEnv noDisplay("DISPLAY", nullptr);
    ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv noDriver("SDL_VIDEODRIVER", nullptr);
    std::string error;
    CCSDLGLView* view = CCSDLGLView::create(320, 480, "test", &error);
    EXPECT_EQ(view, nullptr);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
    EXPECT_FALSE(CCSDLGLView::hasOpenWindow());
}

TEST(WindowWithoutDisplayTest, NonsenseSizesAreRefused) {
    std::string error;
    // The display variables stay as the host has them, so the size must be reported with or
    // without one.
    EXPECT_EQ(CCSDLGLView::create(0, 480, "test", &error), nullptr);
    EXPECT_NE(error.find("0 x 480"), std::string::npos) << error;
}

} // namespace
