/*
 * Looks a frame up by name in the shared cache and, on a miss, loads the named sheet and tries
 * once more. The name alone is the key, so a cached frame of the same name is returned whichever
 * sheet plistName gives.
 */
#include "common/widgets/SpriteFrameLookup.h"

#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

CCSpriteFrame* getSpriteFrameWithPlist(const char* frameName, const char* plistName) {
    if (!frameName)
        return nullptr;
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    if (CCSpriteFrame* frame = cache->spriteFrameByName(frameName))
        return frame;
    if (!plistName || !*plistName) {
        CCLOGWARN("sprite frame %s: not cached and no sheet named", frameName);
        return nullptr;
    }
    cache->addSpriteFramesWithFile(getResourcePath(plistName).c_str());
    CCSpriteFrame* frame = cache->spriteFrameByName(frameName);
    if (!frame)
        CCLOGWARN("sprite frame %s: not in sheet %s", frameName, plistName);
    return frame;
}
