#pragma once
// Loads image files into textures once and hands out the same texture for every
// later request of that file.
//
// Keys: the requested name with "-hd" removed (at content scale 2), resolved to
// its full path, so "btn.png" and "btn-hd.png" share one entry. PVR files (any
// name containing ".pvr", also .pvr.ccz and .pvr.gz) are kept under their full
// path without "-hd". A texture is removable by the name it was added with.
//
// Small PNGs (padded sides up to CCTexturePage::kMaxPictureSide) are packed on
// shared page textures, so their sprites draw without changing textures; a
// picture's place on its page is freed when its texture goes.
//
// Ownership: the cache retains every texture it holds. addImage returns the
// cached texture autoreleased on first load (owned by the cache); a caller that
// keeps it retains it. Removing an entry or purging the cache frees only the
// textures nobody else retains. Main thread only, GL context current.
#include <array>
#include <string>

#include "engine/support/CCMutableDictionary.h"
#include "engine/support/CCObject.h"
#include "engine/textures/CCTexture2D.h"

class CCTextureCache : public CCObject {
public:
    // Made on first use with no textures.
    static CCTextureCache* sharedTextureCache();
    // Releases the singleton; the next sharedTextureCache starts empty.
    static void purgeSharedTextureCache();

    CCTextureCache();
    ~CCTextureCache() override;

    // A PNG, JPG (".jpg"/".jpeg", any case) or PVR file as a texture; null (and
    // the cache unchanged) when it cannot be read, decoded or uploaded.
    CCTexture2D* addImage(const char* path);
    // A PVR file, keyed by path without "-hd".
    CCTexture2D* addPVRImage(const char* path);

    void removeAllTextures();
    // Drops every texture that only the cache holds.
    void removeUnusedTextures();
    // Removes the entry of a file name, as given to addImage or addPVRImage.
    void removeTextureForKey(const char* path);

    // The cached texture of a file name as given to addImage or addPVRImage,
    // or null; loads nothing.
    CCTexture2D* textureForKey(const char* path) const;
    // Number of cached textures.
    unsigned int count() const { return m_pTextures->count(); }

private:
    // The key addImage files a picture under.
    static std::string imageKey(const char* path);
    // The key addPVRImage files a PVR texture under.
    static std::string pvrKey(const char* path);
    // Every key addImage or addPVRImage could have filed a name under.
    static std::array<std::string, 3> keysOf(const char* path);

    CCMutableDictionary<std::string, CCTexture2D*>* m_pTextures;
};
