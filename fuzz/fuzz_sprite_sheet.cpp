// Fuzzes sprite-sheet property lists: the property-list reader, then the
// sprite-frame cache reading the frames in whichever layout the list claims.
// After the list's frames are removed again none of its names may be found.
//   build/fuzz/fuzz/fuzz_sprite_sheet -dict=fuzz/plist.dict -max_total_time=60 <corpus folder>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCFileSystem.h"

namespace {

const std::string& scratchFile() {
    static const std::string path = "/tmp/fuzz_sprite_sheet." + std::to_string(getpid()) + ".plist";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(scratchFile().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CCPoolManager::sharedPoolManager()->push();
    CCPropertyDictionary* sheet = CCFileSystem::dictionaryWithContentsOfFile(scratchFile().c_str());
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithDictionary(sheet, nullptr);
    auto* frames = dynamic_cast<CCPropertyDictionary*>(sheet->objectForKey("frames"));
    if (frames) {
        // The cache starts empty for every input, so once the list's frames
        // are removed neither their names nor their aliases find anything.
        cache->removeSpriteFramesFromDictionary(sheet);
        for (const std::string& name : frames->allKeys())
            if (cache->spriteFrameByName(name.c_str()))
                std::abort();
    }
    cache->removeUnusedSpriteFrames();
    sheet->release();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
