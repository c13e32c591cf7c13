#pragma once
// The art of a screen that was left is freed once nothing shows it. Screens
// look frames up by sheet (getSpriteFrameWithPlist) and read a dropped sheet
// again when they ask, so dropping what nothing holds loses nothing but the
// memory. Main thread only.

// Drops every frame that only the frame cache holds, then every texture that
// only the texture cache holds: the sheets of pages that have gone no longer
// outlive them through their frames.
void releaseUnusedArt();

// The same on the next scheduler tick. When a scene hears that its transition
// has finished, the transition (or, without one, the director) still holds the
// scene it replaced until the next tick; so the release waits for that tick.
void releaseUnusedArtOnNextTick();
