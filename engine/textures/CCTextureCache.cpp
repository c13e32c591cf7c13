/*
 * Loads textures from image and PVR files and hands the same object to later callers asking for
 * the same key. An add method turns the path into a key, looks it up, and on a miss lets
 * CCDownloadedResources::read open the file and call a lambda that builds the texture; keep then
 * files the result. Image entries are keyed by full path, PVR entries by the path as given without
 * its HD suffix, which is why lookup and removal try several keys. Returned textures are not
 * retained for the caller.
 */
#include "engine/textures/CCTextureCache.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/support/CCDownloadedResources.h"
#include "engine/support/CCFileData.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {

CCTextureCache* g_sharedTextureCache = nullptr;

std::string lowerCase(const char* text) {
    // The text must not be null. The cast to unsigned char below matters because tolower is
    // undefined for negative values.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// A small PNG goes on a shared page, a larger one up a strip at a time;
// anything else (a JPG, whatever its name says) through a whole decoded image.
// Files a texture just made under key, unless one is there already (the
// bundle's copy a download gave way to): that one is kept, the new one let go.
CCTexture2D* keep(CCMutableDictionary<std::string, CCTexture2D*>* textures, CCTexture2D* texture,
                  const std::string& key) {
    // The texture passed in may be gone after this, so callers must go on with the returned
    // pointer.
    if (CCTexture2D* held = textures->objectForKey(key)) {
        texture->release();
        return held;
    }
    textures->setObject(texture, key);
    // Gives up the reference from new, leaving the dictionary's as the lasting one;
    // removeUnusedTextures counts on that.
    texture->autorelease();
    return texture;
}

bool initFromFileBytes(CCTexture2D* texture, const unsigned char* bytes, size_t size) {
    static const unsigned char kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The content decides, not the file name, and the size test keeps memcmp inside a short
    // buffer. A failed initWithPNGDataOnPage makes nothing, so the same object can go on to
    // initWithPNGData.
    if (size >= sizeof kPNGSignature && std::memcmp(bytes, kPNGSignature, sizeof kPNGSignature) == 0)
        return texture->initWithPNGDataOnPage(bytes, size) || texture->initWithPNGData(bytes, size);
    CCImage image;
    return image.initWithImageData(bytes, static_cast<long>(size), CCImage::kFmtPng, 0, 0, 8) &&
           texture->initWithImage(&image);
}

} // namespace

CCTextureCache* CCTextureCache::sharedTextureCache() {
    if (!g_sharedTextureCache) {
        g_sharedTextureCache = new CCTextureCache();
        ccRegisterWorldPurge("CCTextureCache", kCCPurgeEngine + 30, &purgeSharedTextureCache);
    }
    return g_sharedTextureCache;
}

void CCTextureCache::purgeSharedTextureCache() {
    CC_SAFE_RELEASE_NULL(g_sharedTextureCache);
}

CCTextureCache::CCTextureCache() : m_pTextures(new CCMutableDictionary<std::string, CCTexture2D*>()) {}

CCTextureCache::~CCTextureCache() {
    // Textures retained elsewhere outlive the cache.
    m_pTextures->release();
}

std::string CCTextureCache::imageKey(const char* path) {
    std::string key(path);
    // Stripping the suffix before resolving gives a name with it and the same name without it one
    // shared entry.
    CCFileSystem::removeHDSuffix(key);
    return CCFileSystem::fullPathFromRelativePath(key.c_str());
}

std::string CCTextureCache::pvrKey(const char* path) {
    std::string key(path);
    // The path is not resolved here, so a relative path and its full path give different keys.
    CCFileSystem::removeHDSuffix(key);
    return key;
}

CCTexture2D* CCTextureCache::addImage(const char* path) {
    if (!path || !*path)
        return nullptr;
    const std::string key = imageKey(path);
    if (CCTexture2D* texture = m_pTextures->objectForKey(key))
        return texture;
    // A download already given up: the bundle's entry, without reading again.
    if (CCDownloadedResources::isUnusable(key))
        return addImage(CCDownloadedResources::bundlePathOf(path).c_str());

    const std::string lower = lowerCase(path);
    // Searching the whole path also catches .pvr.ccz and .pvr.gz. The resolved key is passed on,
    // so such an entry is filed under a full path.
    if (lower.find(".pvr") != std::string::npos)
        return addPVRImage(key.c_str());

    CCTexture2D* texture = nullptr;
    // The lambda returns null on success or the reason for failing. The result is the path of the
    // file that was used, empty when none worked.
    const std::string read = CCDownloadedResources::read(
        key, "texture file", [&texture](int descriptor, const std::string&) -> const char* {
            CCFileData file(descriptor);
            if (file.getSize() <= 0)
                return "cannot be read";
            texture = new CCTexture2D();
            if (!initFromFileBytes(texture, file.getBuffer(), static_cast<size_t>(file.getSize()))) {
                texture->release();
                // Cleared so that no pointer to the released object is left if another file is
                // tried or the load ends here.
                texture = nullptr;
                return "cannot be decoded";
            }
            return nullptr;
        });
    if (read.empty())
        return nullptr;
    // A download given up for the bundle's copy: the entry is the bundle's,
    // which a caller holding the downloaded path finds again.
    return keep(m_pTextures, texture, read == key ? key : imageKey(read.c_str()));
}

CCTexture2D* CCTextureCache::addPVRImage(const char* path) {
    if (!path || !*path)
        return nullptr;
    const std::string key = pvrKey(path);
    if (CCTexture2D* texture = m_pTextures->objectForKey(key))
        return texture;

    // The file is found by its full path, while the entry keeps the unresolved key.
    const std::string fullPath = CCFileSystem::fullPathFromRelativePath(key.c_str());
    if (CCDownloadedResources::isUnusable(fullPath))
        return addPVRImage(CCDownloadedResources::bundlePathOf(path).c_str());
    CCTexture2D* texture = nullptr;
    const std::string read = CCDownloadedResources::read(
        fullPath, "PVR texture", [&texture](int descriptor, const std::string& file) -> const char* {
            texture = new CCTexture2D();
            if (!texture->initWithPVRFile(file.c_str(), descriptor)) {
                texture->release();
                texture = nullptr;
                return "cannot be read as a PVR texture";
            }
            return nullptr;
        });
    if (read.empty())
        return nullptr;
    // When the bundle's copy was read instead, the texture is filed under that file's key rather
    // than the requested one.
    return keep(m_pTextures, texture, read == fullPath ? key : pvrKey(read.c_str()));
}

void CCTextureCache::removeAllTextures() {
    // Textures still in use elsewhere live on, but adding their file again loads a second copy.
    m_pTextures->removeAllObjects();
}

void CCTextureCache::removeUnusedTextures() {
    for (const std::string& key : m_pTextures->allKeys()) {
        CCTexture2D* texture = m_pTextures->objectForKey(key);
        // A count of 1 is the dictionary's own reference. A texture added just now also has its
        // pending autorelease, so it survives until the pool drains.
        if (texture && texture->retainCount() == 1)
            m_pTextures->removeObjectForKey(key);
    }
}

std::array<std::string, 3> CCTextureCache::keysOf(const char* path) {
    const std::string key = imageKey(path);
    // In order: an image's key, a PVR loaded through addImage (resolved, then stripped again by
    // addPVRImage), and a PVR loaded directly by this path.
    return {key, pvrKey(key.c_str()), pvrKey(path)};
}

CCTexture2D* CCTextureCache::textureForKey(const char* path) const {
    if (!path)
        return nullptr;
    // The first match wins, and nothing is loaded on a miss.
    for (const std::string& key : keysOf(path))
        if (CCTexture2D* texture = m_pTextures->objectForKey(key))
            return texture;
    return nullptr;
}

void CCTextureCache::removeTextureForKey(const char* path) {
    if (!path)
        return;
    // No stop at the first match: an image and a PVR entry reachable by this path are both
    // dropped.
    for (const std::string& key : keysOf(path))
        m_pTextures->removeObjectForKey(key);
}
