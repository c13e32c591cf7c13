/*
 * Sorts a target point into one of four view areas and gives the arrow's flip, offset and bounce
 * for that area.
 */
#include "app/platform/GuideArrow.h"

int arrowInArea(const CCPoint& p, const CCSize& size) {
    const float w = size.width, h = size.height;
    // In a 320 x 480 view the band ends at y = 96 and splits at x = 256, so (300, 50) falls in
    // area 2.
    const bool inBand = p.y >= 0 && p.y < 0.2f * h;
    if (inBand && p.x >= 0 && p.x < 0.8f * w)
        return 1;
    if (inBand && p.x >= 0.8f * w && p.x < w)
        return 2;
    if (p.y >= 0.2f * h && p.y < h && p.x >= 0 && p.x < 0.8f * w)
        return 3;
    // Points outside the view end up here too.
    return 4;
}

ArrowPose arrowPoseForArea(int area, float d, bool nodeSet) {
    ArrowPose pose;
    switch (area) {
    case 1:
        pose.scaleX = d, pose.scaleY = -d;
        pose.offset = nodeSet ? CCPoint(-20, -30) : CCPoint(0, 0);
        pose.bounce = CCPoint(-10, -10);
        break;
    case 2:
        // This area alone leaves offset at its default, so nodeSet changes nothing.
        pose.scaleX = -d, pose.scaleY = -d;
        pose.bounce = CCPoint(10, -10);
        break;
    case 3:
        pose.scaleX = d, pose.scaleY = d;
        pose.offset = nodeSet ? CCPoint(0, -30) : CCPoint(0, 0);
        pose.bounce = CCPoint(-10, 10);
        break;
    default:
        pose.scaleX = -d, pose.scaleY = d;
        pose.offset = nodeSet ? CCPoint(0, -30) : CCPoint(0, 0);
        pose.bounce = CCPoint(10, 10);
        break;
    }
    return pose;
}
