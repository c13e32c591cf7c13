#pragma once
// The game's window on a desktop. The game always draws its 640 x 960 design
// at content scale 2 (a view of 320 x 480 points, a frame of 640 x 960
// pixels); the window shows that frame scaled. Its size is the largest of the
// design's aspect that fits both the size asked for and the display's usable
// area: scale = min(width / 640, height / 960) of that room. Sizes in pixels.
#include "engine/support/CCGeometry.h"

// The view the game draws, in points, and its content scale.
constexpr int kGameViewWidthPoints = 320;
constexpr int kGameViewHeightPoints = 480;
constexpr float kGameContentScale = 2.f;

// asked: the window asked for (--size, 640 x 960 by default); display: the
// usable area, or an empty size when it is not known (asked alone counts).
CCSize fitGameWindow(const CCSize& asked, const CCSize& display);
