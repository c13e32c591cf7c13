#include "common/scene/LeftArtRelease.h"

#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCObject.h"
#include "engine/textures/CCTextureCache.h"

namespace {

// The scheduler's target for the release on the next tick; the scheduler
// holds it until it has run. One waits at a time: whatever is left before it
// runs goes with it. A timer scheduled during a tick is called in that same
// tick, before the frame's autorelease pool lets go of what was left: it
// waits for a tick after the frame of the last screen left.
class NextTickArtRelease : public CCObject {
public:
    static NextTickArtRelease* s_pending;

    ~NextTickArtRelease() override {
        if (s_pending == this)
            s_pending = nullptr;
    }
    // Another screen was left this frame.
    void postpone() { m_frame = CCDirector::sharedDirector()->getTotalFrames(); }
    void run(float) {
        if (CCDirector::sharedDirector()->getTotalFrames() == m_frame)
            return;
        s_pending = nullptr;
        CCScheduler::sharedScheduler()->unscheduleSelector(schedule_selector(NextTickArtRelease::run), this);
        releaseUnusedArt();
    }

private:
    unsigned int m_frame = CCDirector::sharedDirector()->getTotalFrames();
};

NextTickArtRelease* NextTickArtRelease::s_pending = nullptr;

} // namespace

void releaseUnusedArt() {
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeUnusedSpriteFrames();
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
}

void releaseUnusedArtOnNextTick() {
    if (NextTickArtRelease::s_pending) {
        NextTickArtRelease::s_pending->postpone();
        return;
    }
    auto* release = new NextTickArtRelease();
    NextTickArtRelease::s_pending = release;
    CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(NextTickArtRelease::run), release, 0,
                                                     false);
    release->release();
}
