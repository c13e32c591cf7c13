#pragma once
// The textures of a scene that was replaced are freed once it is gone. When a
// scene hears that its transition has finished, the transition (or, without
// one, the director) still holds the scene it replaced until the next tick;
// so the release waits for that tick. Main thread only.

// On the next scheduler tick, every texture only the texture cache holds is
// removed (CCTextureCache::removeUnusedTextures).
void releaseUnusedTexturesOnNextTick();
