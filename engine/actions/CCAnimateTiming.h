#pragma once
// The timing of the frame animation (CCAnimate plays a CCAnimation's frames on
// a sprite; it is built with the sprite classes): which frame shows at a
// progress, and how long an animation runs.

// The frame index at progress t among frameCount frames: t x frameCount
// truncated, the last frame from t = 1 on. Progress below 0 (a back ease) or
// NaN shows the first frame. 0 when there are no frames: the caller shows
// nothing then.
unsigned int ccAnimateFrameIndex(float t, unsigned int frameCount);

// An animation's running time: the delay per frame x the number of frames.
float ccAnimateDuration(float delayPerFrame, unsigned int frameCount);
