#pragma once
// Where the tutorial's guide arrow points from. The view is cut into four
// areas (view coordinates, origin top left, W x H):
//   1: the top band left of 0.8 W (height 0.2 H)    2: the top-right corner
//   3: below the band, left of 0.8 W                4: the lower-right strip
// The arrow, pinned at its tip, is flipped so that its body always lies in the
// screen and it points out towards the area's edges, pushed off
// its target a little when it points at a node, and bounces towards it.
#include "engine/support/CCGeometry.h"

int arrowInArea(const CCPoint& viewPoint, const CCSize& viewSize);

struct ArrowPose {
    float scaleX = 1, scaleY = 1; // d with the area's signs (view coordinates)
    CCPoint offset;               // the extra translation, in the scaled picture's own units
    CCPoint bounce;               // the bounce's travel (view coordinates)
};

// d: 1.0 on a pad, 0.5 elsewhere; nodeSet: the arrow points at a node.
ArrowPose arrowPoseForArea(int area, float d, bool nodeSet);
