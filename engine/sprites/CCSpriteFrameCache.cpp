#include "engine/sprites/CCSpriteFrameCache.h"

#include <string>
#include <vector>

#include "engine/support/CCDownloadedResources.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPropertyList.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/support/CCWorldReset.h"

namespace {

CCSpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// The list's path with its extension replaced by ".png"; empty when the file
// name has no extension (a point in a folder name does not count).
std::string defaultTexturePath(const std::string& plistPath) {
    size_t slash = plistPath.find_last_of('/');
    size_t point = plistPath.find_last_of('.');
    if (point == std::string::npos || (slash != std::string::npos && point < slash))
        return {};
    return plistPath.substr(0, point) + ".png";
}

CCPropertyDictionary* framesOf(CCPropertyDictionary* sheet) {
    return sheet ? dynamic_cast<CCPropertyDictionary*>(sheet->objectForKey("frames")) : nullptr;
}

// A name of a file in the same folder: no folder part, no way up.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Whether the frame's pixels lie within a picture of that size (a rotated
// frame stands on its side there). Written so a NaN fails.
bool liesInside(const CCSpriteSheetFrame& frame, const CCSize& picture) {
    const CCRect& r = frame.rectInPixels;
    const float across = frame.rotated ? r.size.height : r.size.width;
    const float down = frame.rotated ? r.size.width : r.size.height;
    return r.origin.x >= 0 && r.origin.y >= 0 && across >= 0 && down >= 0 &&
           r.origin.x + across <= picture.width && r.origin.y + down <= picture.height;
}

// The name of a frame of the sheet that reaches outside texture, or "".
std::string frameOutside(CCPropertyDictionary* sheet, CCTexture2D* texture) {
    const int format = ccSpriteSheetFormat(sheet);
    CCPropertyDictionary* frames = framesOf(sheet);
    const CCSize picture = texture->getContentSizeInPixels();
    for (auto it = frames->mapBegin(); it != frames->mapEnd(); ++it) {
        CCSpriteSheetFrame record;
        if (ccSpriteSheetReadFrame(format, dynamic_cast<CCPropertyDictionary*>(it->second), &record) &&
            !liesInside(record, picture))
            return it->first;
    }
    return {};
}

} // namespace

CCSpriteFrameCache::CCSpriteFrameCache()
    : m_pSpriteFrames(new CCMutableDictionary<std::string, CCSpriteFrame*>()),
      m_pSpriteFramesAliases(new CCMutableDictionary<std::string, CCString*>()) {}

CCSpriteFrameCache::~CCSpriteFrameCache() {
    m_pSpriteFrames->release();
    m_pSpriteFramesAliases->release();
}

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
    if (!s_sharedSpriteFrameCache) {
        s_sharedSpriteFrameCache = new CCSpriteFrameCache();
        ccRegisterWorldPurge("CCSpriteFrameCache", kCCPurgeEngine + 20, &purgeSharedSpriteFrameCache);
    }
    return s_sharedSpriteFrameCache;
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache() {
    CC_SAFE_RELEASE_NULL(s_sharedSpriteFrameCache);
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist) {
    if (!plist)
        return;
    const std::string path = CCFileSystem::fullPathFromRelativePath(plist);
    // A downloaded sheet that cannot be used whole gives way to the bundle's
    // sheet, list and picture together: a list of the new art never frames
    // the old picture.
    if (!addSheet(path) && CCDownloadedResources::contains(path))
        addSpriteFramesWithFile(CCDownloadedResources::bundlePathOf(plist).c_str());
}

bool CCSpriteFrameCache::addSheet(const std::string& path) {
    CCPropertyDictionary* sheet = nullptr;
    std::string textureName;
    std::string refusal;
    const std::string read = CCDownloadedResources::read(
        path, "sprite sheet", [&](int descriptor, const std::string& file) -> const char* {
            sheet = ccReadPropertyListFile(file.c_str(), descriptor);
            if (!framesOf(sheet)) {
                sheet->release();
                sheet = nullptr;
                return "is no sprite sheet";
            }
            CCPropertyDictionary* metadata =
                dynamic_cast<CCPropertyDictionary*>(sheet->objectForKey("metadata"));
            textureName = ccPropertyText("textureFileName", metadata);
            // The picture is a file beside the list: a path would reach any
            // file the game may read.
            if (!textureName.empty() && !isPlainFileName(textureName)) {
                sheet->release();
                sheet = nullptr;
                refusal = "names its picture \"" + textureName + "\", which is no file name beside it";
                return refusal.c_str();
            }
            return nullptr;
        });
    // Only a download (or its bundle's copy) is read in the place of path:
    // the bundle's sheet is added by the caller, picture and all.
    if (read != path) {
        if (sheet)
            sheet->release();
        return false;
    }
    const bool downloaded = CCDownloadedResources::contains(path);
    const std::string texturePath = textureName.empty()
                                        ? defaultTexturePath(path)
                                        : path.substr(0, path.find_last_of('/') + 1) + textureName;
    CCTexture2D* texture = nullptr;
    if (texturePath.empty()) {
        CCLOGERROR("sprite sheet %s: no texture name to derive, no frames added", path.c_str());
    } else if (downloaded && CCDownloadedResources::isUnusable(texturePath)) {
        // The picture is not (or no longer) downloaded: the bundle's sheet.
        CCLOGDEBUG("sprite sheet %s: its picture is not downloaded", path.c_str());
    } else {
        texture = CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str());
        // A damaged downloaded picture was set aside for the bundle's.
        if (texture && CCDownloadedResources::isUnusable(texturePath))
            texture = nullptr;
        else if (!texture)
            CCLOGERROR("sprite sheet %s: texture %s cannot be loaded, no frames added", path.c_str(),
                       texturePath.c_str());
    }
    if (texture) {
        const std::string outside = frameOutside(sheet, texture);
        if (!outside.empty()) {
            const std::string why = "frames \"" + outside + "\" outside its picture";
            if (downloaded)
                CCDownloadedResources::setAside(path, why.c_str());
            else
                CCLOGERROR("sprite sheet %s %s, no frames added", path.c_str(), why.c_str());
            texture = nullptr;
        }
    }
    if (texture)
        addSpriteFramesWithDictionary(sheet, texture);
    sheet->release();
    return texture != nullptr;
}

void CCSpriteFrameCache::addSpriteFramesWithDictionary(CCPropertyDictionary* dictionary,
                                                       CCTexture2D* texture) {
    CCPropertyDictionary* frames = framesOf(dictionary);
    if (!frames) {
        if (dictionary && dictionary->count())
            CCLOGERROR("sprite sheet without a \"frames\" dictionary, no frames added");
        return;
    }
    const int format = ccSpriteSheetFormat(dictionary);
    if (format < 0 || format > 3) {
        CCLOGERROR("sprite sheet of unknown format %d, no frames added", format);
        return;
    }
    for (auto it = frames->mapBegin(); it != frames->mapEnd(); ++it) {
        const std::string& name = it->first;
        // The first sheet loaded keeps the name.
        if (m_pSpriteFrames->objectForKey(name))
            continue;
        CCSpriteSheetFrame record;
        if (!ccSpriteSheetReadFrame(format, dynamic_cast<CCPropertyDictionary*>(it->second), &record)) {
            CCLOGERROR("sprite sheet frame %s is not a dictionary, skipped", name.c_str());
            continue;
        }
        for (const std::string& alias : record.aliases) {
            CCString* target = new CCString(name);
            m_pSpriteFramesAliases->setObject(target, alias); // an alias keeps its first frame
            target->release();
        }
        CCSpriteFrame* frame = new CCSpriteFrame();
        frame->initWithTexture(texture, record.rectInPixels, record.rotated, record.offsetInPixels,
                               record.originalSizeInPixels);
        m_pSpriteFrames->setObject(frame, name);
        frame->release();
    }
}

CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const char* name) {
    if (!name)
        return nullptr;
    if (CCSpriteFrame* frame = m_pSpriteFrames->objectForKey(name))
        return frame;
    if (CCString* target = m_pSpriteFramesAliases->objectForKey(name))
        return m_pSpriteFrames->objectForKey(target->str());
    return nullptr;
}

void CCSpriteFrameCache::removeUnusedSpriteFrames() {
    if (!m_pSpriteFrames->begin())
        return;
    std::string name;
    // next() has moved on before it returns, so the pair just returned may go.
    while (CCSpriteFrame* frame = m_pSpriteFrames->next(&name))
        if (frame->retainCount() == 1)
            m_pSpriteFrames->removeObjectForKey(name);
    m_pSpriteFrames->end();
}

void CCSpriteFrameCache::removeSpriteFramesFromFile(const char* plist) {
    if (!plist)
        return;
    const std::string path = CCFileSystem::fullPathFromRelativePath(plist);
    CCPropertyDictionary* sheet = CCFileSystem::dictionaryWithContentsOfFile(path.c_str());
    removeSpriteFramesFromDictionary(sheet);
    sheet->release();
}

void CCSpriteFrameCache::removeSpriteFramesFromDictionary(CCPropertyDictionary* dictionary) {
    CCPropertyDictionary* frames = framesOf(dictionary);
    if (!frames)
        return;
    std::vector<std::string> held;
    for (auto it = frames->mapBegin(); it != frames->mapEnd(); ++it)
        if (m_pSpriteFrames->objectForKey(it->first))
            held.push_back(it->first);
    for (const std::string& name : held)
        m_pSpriteFrames->removeObjectForKey(name);
}
