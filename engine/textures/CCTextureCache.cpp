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
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// A small PNG goes on a shared page, a larger one up a strip at a time;
// anything else (a JPG, whatever its name says) through a whole decoded image.
bool initFromFileBytes(CCTexture2D* texture, const unsigned char* bytes, size_t size) {
    static const unsigned char kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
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
    m_pTextures->release();
}

std::string CCTextureCache::imageKey(const char* path) {
    std::string key(path);
    CCFileSystem::removeHDSuffix(key);
    return CCFileSystem::fullPathFromRelativePath(key.c_str());
}

std::string CCTextureCache::pvrKey(const char* path) {
    std::string key(path);
    CCFileSystem::removeHDSuffix(key);
    return key;
}

CCTexture2D* CCTextureCache::addImage(const char* path) {
    if (!path || !*path)
        return nullptr;
    const std::string key = imageKey(path);
    if (CCTexture2D* texture = m_pTextures->objectForKey(key))
        return texture;
    if (CCDownloadedResources::isUnusable(key))
        return addImage(CCDownloadedResources::bundlePathOf(path).c_str());

    const std::string lower = lowerCase(path);
    if (lower.find(".pvr") != std::string::npos)
        return addPVRImage(key.c_str());

    CCFileData file(key.c_str());
    const char* failure = nullptr;
    CCTexture2D* texture = nullptr;
    if (file.getSize() <= 0) {
        failure = "cannot be read";
    } else {
        texture = new CCTexture2D();
        if (!initFromFileBytes(texture, file.getBuffer(), static_cast<size_t>(file.getSize()))) {
            failure = "cannot be decoded";
            texture->release();
            texture = nullptr;
        }
    }
    if (failure) {
        if (CCDownloadedResources::contains(key)) {
            CCDownloadedResources::setAside(key, failure);
            return addImage(CCDownloadedResources::bundlePathOf(path).c_str());
        }
        CCLOGERROR("texture file %s %s", key.c_str(), failure);
        return nullptr;
    }
    m_pTextures->setObject(texture, key);
    texture->autorelease();
    return texture;
}

CCTexture2D* CCTextureCache::addPVRImage(const char* path) {
    if (!path || !*path)
        return nullptr;
    const std::string key = pvrKey(path);
    if (CCTexture2D* texture = m_pTextures->objectForKey(key))
        return texture;

    const std::string fullPath = CCFileSystem::fullPathFromRelativePath(key.c_str());
    if (CCDownloadedResources::isUnusable(fullPath))
        return addPVRImage(CCDownloadedResources::bundlePathOf(path).c_str());
    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithPVRFile(fullPath.c_str())) {
        texture->release();
        if (CCDownloadedResources::contains(fullPath)) {
            CCDownloadedResources::setAside(fullPath, "cannot be read as a PVR texture");
            return addPVRImage(CCDownloadedResources::bundlePathOf(path).c_str());
        }
        return nullptr;
    }
    m_pTextures->setObject(texture, key);
    texture->autorelease();
    return texture;
}

void CCTextureCache::removeAllTextures() {
    m_pTextures->removeAllObjects();
}

void CCTextureCache::removeUnusedTextures() {
    for (const std::string& key : m_pTextures->allKeys()) {
        CCTexture2D* texture = m_pTextures->objectForKey(key);
        if (texture && texture->retainCount() == 1)
            m_pTextures->removeObjectForKey(key);
    }
}

std::array<std::string, 3> CCTextureCache::keysOf(const char* path) {
    const std::string key = imageKey(path);
    return {key, pvrKey(key.c_str()), pvrKey(path)};
}

CCTexture2D* CCTextureCache::textureForKey(const char* path) const {
    if (!path)
        return nullptr;
    for (const std::string& key : keysOf(path))
        if (CCTexture2D* texture = m_pTextures->objectForKey(key))
            return texture;
    return nullptr;
}

void CCTextureCache::removeTextureForKey(const char* path) {
    if (!path)
        return;
    for (const std::string& key : keysOf(path))
        m_pTextures->removeObjectForKey(key);
}
