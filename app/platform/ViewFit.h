#pragma once
// Where the 640 x 960 design goes on a screen: scale = min(width / 640,
// height / 960); the view is the design times the scale, its width clamped
// into 320..640 and its height into 480..960, centred on the screen. Sizes in
// points.
#include "engine/support/CCGeometry.h"

CCRect fitDesignView(const CCSize& screen);
