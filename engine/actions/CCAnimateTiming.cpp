#include "engine/actions/CCAnimateTiming.h"

unsigned int ccAnimateFrameIndex(float t, unsigned int frameCount) {
    if (frameCount == 0)
        return 0;
    float position = t * static_cast<float>(frameCount);
    // Converting a negative or NaN float to unsigned is undefined; a device
    // that saturates would show the first frame, so show that.
    if (!(position > 0.f))
        return 0;
    if (position >= static_cast<float>(frameCount))
        return frameCount - 1;
    return static_cast<unsigned int>(position);
}

float ccAnimateDuration(float delayPerFrame, unsigned int frameCount) {
    return delayPerFrame * static_cast<float>(frameCount);
}
