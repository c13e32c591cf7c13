#pragma once
// PowerVR texture files (version 2 header) with their mipmap levels, plain or in
// the .ccz and .gz wrappers, uploaded to one GL texture.
//
// Every length a file states is checked against the bytes really there: a file
// whose header promises more data than it has, or whose levels do not fill their
// sizes, is refused with a logged error. PVRTC data is uploaded unchanged and
// needs the GL's PVRTC extension; without it such files fail at upload.
//
// Ownership: reference counted. Make one with new and run initWithContentsOfFile
// once; when it fails, release the object (it never deletes itself). The GL
// texture is deleted with the object unless retain name is set (a CCTexture2D
// that adopts the texture sets it).
#include <cstddef>
#include <cstdint>

#include "engine/support/CCObject.h"
#include "engine/textures/CCTexture2D.h"

// Size of the version 2 header; the payload starts right after it.
inline constexpr size_t kCCPVRHeaderSize = 52;
// Most mipmap levels a file may hold.
inline constexpr unsigned int kCCPVRMaxMipmaps = 16;

// Whether textures from PVR files have premultiplied alpha (they do not).
bool ccPVRHavePremultipliedAlpha();

struct CCPVRMipmap {
    const unsigned char* address; // inside the file image
    unsigned int length;
};

class CCTexturePVR : public CCObject {
public:
    CCTexturePVR() = default;
    ~CCTexturePVR() override;

    virtual unsigned int getName() { return m_uName; }
    virtual unsigned int getWidth() { return m_uWidth; }
    virtual unsigned int getHeight() { return m_uHeight; }
    virtual CCTexturePixelFormat getFormat() { return m_eFormat; }
    virtual bool getHasAlpha() { return m_bHasAlpha; }
    virtual bool getRetainName() { return m_bRetainName; }
    virtual void setRetainName(bool retainName) { m_bRetainName = retainName; }

    // Reads the file at a full path (".ccz" or ".gz" in the name, any case:
    // inflated first) and uploads its levels. False, with the reason logged,
    // for a file that cannot be read, is not a valid PVR file or cannot be
    // uploaded by this GL. When descriptor is given (an open file, left open)
    // the bytes are read through it and the path only names the file.
    bool initWithContentsOfFile(const char* path, int descriptor = -1);

    // Splits a whole file image into levels without touching GL. The levels
    // point into data, which must outlive their use. Exposed for tests and the
    // fuzz target.
    bool unpackPVRData(const unsigned char* data, size_t size);

    // The levels of the last unpack. After initWithContentsOfFile their
    // addresses no longer point at anything: the file image is gone.
    unsigned int getNumberOfMipmaps() const { return m_uNumberOfMipmaps; }
    const CCPVRMipmap& getMipmap(unsigned int level) const { return m_asMipmaps[level]; }

private:
    // Unpacks and uploads a whole file image.
    bool loadFileImage(const unsigned char* data, size_t size);
    bool createGLTexture();

    unsigned int m_uName = 0;
    unsigned int m_uWidth = 0;
    unsigned int m_uHeight = 0;
    CCTexturePixelFormat m_eFormat = static_cast<CCTexturePixelFormat>(0);
    bool m_bHasAlpha = false;
    bool m_bRetainName = false;
    unsigned int m_uTableFormatIndex = 0;
    unsigned int m_uNumberOfMipmaps = 0;
    CCPVRMipmap m_asMipmaps[kCCPVRMaxMipmaps] = {};
};
