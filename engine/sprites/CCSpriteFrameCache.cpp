#include "engine/sprites/CCSpriteFrameCache.h"

#include <vector>

#include "engine/support/CCDownloadedResources.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCLog.h"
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
    const bool added = !CCDownloadedResources::isUnusable(path) && addSheet(path);
    if (!added && CCDownloadedResources::contains(path))
        addSpriteFramesWithFile(CCDownloadedResources::bundlePathOf(plist).c_str());
}

bool CCSpriteFrameCache::addSheet(const std::string& path) {
    const bool downloaded = CCDownloadedResources::contains(path);
    CCPropertyDictionary* sheet = CCFileSystem::dictionaryWithContentsOfFile(path.c_str());
    if (!framesOf(sheet)) {
        // An unreadable list was logged by the reader; no texture is loaded for it.
        if (downloaded)
            CCDownloadedResources::setAside(path, "is no sprite sheet");
        else if (sheet->count())
            CCLOGERROR("sprite sheet %s has no \"frames\" dictionary, no frames added", path.c_str());
        sheet->release();
        return false;
    }

    std::string texturePath;
    CCPropertyDictionary* metadata = dynamic_cast<CCPropertyDictionary*>(sheet->objectForKey("metadata"));
    const char* textureName = ccPropertyText("textureFileName", metadata);
    if (*textureName)
        texturePath = CCFileSystem::fullPathFromRelativeFile(textureName, path.c_str());
    else
        texturePath = defaultTexturePath(path);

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
