/*
 * Looks a frame up by name, loads its sheet on a miss and looks once more, so a cached frame asks
 * for no sheet.
 */
#include "common/pages/PageArt.h"

#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

CCSpriteFrame* pageFrame(const char* frameName, const char* sheetName) {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCSpriteFrame* frame = cache->spriteFrameByName(frameName);
    if (!frame) {
        // A miss is not remembered here: each call for a name the sheet lacks asks for the sheet
        // again.
        cache->addSpriteFramesWithFile(getResourcePath(sheetName).c_str());
        frame = cache->spriteFrameByName(frameName);
    }
    if (!frame)
        CCLOGERROR("pages: no frame %s in %s", frameName, sheetName);
    return frame;
}
