/*
 * Puts off one texture purge by a tick: each request makes a one-shot target for the scheduler,
 * whose callback takes itself off the schedule and then purges.
 */
#include "common/scene/LeftTextureRelease.h"

#include "engine/director/CCScheduler.h"
#include "engine/support/CCObject.h"
#include "engine/textures/CCTextureCache.h"

namespace {

// The scheduler's target for one release; the scheduler holds it until it
// has run.
class NextTickTextureRelease : public CCObject {
public:
    void run(float) {
        // With an interval of 0 the timer would fire on every tick, so the first call has to end
        // it.
        CCScheduler::sharedScheduler()->unscheduleSelector(schedule_selector(NextTickTextureRelease::run),
                                                           this);
        CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    }
};

} // namespace

void releaseUnusedTexturesOnNextTick() {
    auto* release = new NextTickTextureRelease();
    CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(NextTickTextureRelease::run), release,
                                                     0, false);
    release->release();
}
