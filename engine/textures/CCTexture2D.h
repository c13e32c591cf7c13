#pragma once
// One OpenGL ES 1.1 texture object. Pictures are padded to power-of-two sides;
// the picture sits at the texture's first rows and columns and max S / max T
// are the texture coordinates of its right and bottom edges.
//
// A small picture from initWithPNGDataOnPage sits on a shared page texture
// (CCTexturePage). It keeps its own padded size, max S and T, so rects in its
// pixels work as before; getName is the page's, and glS / glT turn the
// texture's own coordinates into the page's. Its place on the page is freed
// with the object.
//
// Where the GL takes textures of any size, a picture made from an image or
// PNG bytes is stored without its power-of-two padding: its GL texture holds
// the picture plus one transparent column and row of the padding (where the
// picture is narrower or lower than its padded side), which is all that
// filtering inside the picture ever reaches. Its padded size, max S and T stay
// as above and glS / glT map into the smaller texture.
//
// Ownership: a reference-counted engine object. Make one with new, run exactly
// one init, and release it when an init fails (the object never deletes itself).
// The GL texture is deleted with the object. Main thread only, with the engine's
// GL context current.
#include <cstddef>
#include <cstdint>

#include "engine/support/CCGeometry.h"
#include "engine/support/CCObject.h"
#include "engine/textures/CCTexturePage.h"

class CCImage;

// Pixel formats of textures; the PVR reader maps its file formats onto them.
typedef enum {
    kCCTexturePixelFormat_RGBA8888 = 1,
    kCCTexturePixelFormat_RGB888 = 2,
    kCCTexturePixelFormat_RGB565 = 3,
    kCCTexturePixelFormat_A8 = 4,
    kCCTexturePixelFormat_I8 = 5,
    kCCTexturePixelFormat_AI88 = 6,
    kCCTexturePixelFormat_RGBA4444 = 7,
    kCCTexturePixelFormat_RGB5A1 = 8,
    kCCTexturePixelFormat_PVRTC4 = 9,
    kCCTexturePixelFormat_PVRTC2 = 10,
} CCTexturePixelFormat;

// Minification filter, magnification filter, wrap S, wrap T (GL enums).
struct ccTexParams {
    uint32_t minFilter;
    uint32_t magFilter;
    uint32_t wrapS;
    uint32_t wrapT;
};

// The smallest power of two not below x; 0 stays 0 (the arithmetic wraps).
uint32_t ccNextPowerOfTwo(uint32_t x);

// 16-bit conversion of count RGBA8888 pixels (R, G, B, A bytes) into native
// 16-bit words, for RGB565, RGBA4444 and RGB5A1; false for any other format.
bool ccConvertRGBA8888To16(const uint8_t* rgba, size_t count, CCTexturePixelFormat format, uint16_t* out);

class CCTexture2D : public CCObject {
public:
    CCTexture2D() = default;
    ~CCTexture2D() override;

    virtual CCTexturePixelFormat getPixelFormat() { return m_ePixelFormat; }
    // Size of the GL texture in pixels.
    virtual unsigned int getPixelsWide() { return m_uPixelsWide; }
    virtual unsigned int getPixelsHigh() { return m_uPixelsHigh; }
    // GL texture name (a shared page's for a packed picture); 0 when none.
    virtual unsigned int getName() { return m_uName; }
    // The GL texture's coordinates of the texture's own s (0..1 across
    // getPixelsWide) and t. A texture whose GL side is its padded side
    // returns them unchanged.
    float glS(float s) const { return m_fGLWide ? (m_fGLX + s * m_uPixelsWide) / m_fGLWide : s; }
    float glT(float t) const { return m_fGLHigh ? (m_fGLY + t * m_uPixelsHigh) / m_fGLHigh : t; }
    // True when the picture sits on a shared page.
    bool isPacked() const { return m_place.page != nullptr; }
    // Size of the picture inside the texture, pixels.
    virtual const CCSize& getContentSizeInPixels() { return m_tContentSize; }
    virtual float getMaxS() { return m_fMaxS; }
    virtual void setMaxS(float maxS) { m_fMaxS = maxS; }
    virtual float getMaxT() { return m_fMaxT; }
    virtual void setMaxT(float maxT) { m_fMaxT = maxT; }
    virtual bool getHasPremultipliedAlpha() { return m_bHasPremultipliedAlpha; }

    // The picture's size in points (pixels / the director's content scale).
    CCSize getContentSize();

    // Uploads pixelsWide x pixelsHigh pixels of the format (the data must hold
    // that many; null uploads an undefined picture). I8 and the PVRTC formats
    // upload nothing here: they come from PVR files only.
    bool initWithData(const void* data, CCTexturePixelFormat format, unsigned int pixelsWide,
                      unsigned int pixelsHigh, const CCSize& contentSizeInPixels);
    // Pads the image to power-of-two sides; false for a null image or when a
    // padded side exceeds the GL maximum texture size.
    bool initWithImage(CCImage* image);
    // PNG file bytes, padded like initWithImage. With RGBA8888 as the default
    // alpha format the picture is decoded and uploaded a strip of rows at a
    // time (about stripBytes of texture each), so no whole decoded copy sits
    // beside the driver's; the texture's pixels are the same either way.
    // False (logged) for bytes that are no usable PNG.
    static constexpr size_t kPNGStripBytes = 256 * 1024;
    bool initWithPNGData(const unsigned char* bytes, size_t size, size_t stripBytes = kPNGStripBytes);
    // A small PNG (padded sides up to CCTexturePage::kMaxPictureSide, default
    // alpha format RGBA8888) put on a shared page, padded like initWithPNGData.
    // False, with nothing made, for any other picture or bytes that do not
    // decode; the caller then uses initWithPNGData.
    bool initWithPNGDataOnPage(const unsigned char* bytes, size_t size);
    // Text rendered without a box, centred.
    bool initWithString(const char* text, const char* fontName, float fontSize, int style);
    // Text in a box of dimensions pixels (zero: the text's own size); alignment
    // 0 left, 1 centre, 2 right; font size in pixels; style as CCImage's.
    bool initWithString(const char* text, const CCSize& dimensions, int alignment, const char* fontName,
                        float fontSize, int style);
    // A PVR file (plain, .ccz or .gz) at a full path; when descriptor is given
    // (an open file, left open) it is read through that, the path only naming it.
    bool initWithPVRFile(const char* path, int descriptor = -1);

    // A packed picture keeps the page's linear filtering and edge clamping:
    // other parameters would change its neighbours, and sprites made from it
    // already hold page coordinates, so they are not applied (logged).
    void setTexParameters(const ccTexParams& params);
    // Nearest filtering, edge clamping: pixel-exact drawing.
    void setAliasTexParameters();

    // Pixel format given to pictures with alpha: RGBA8888 unless changed.
    static void setDefaultAlphaPixelFormat(CCTexturePixelFormat format);
    static CCTexturePixelFormat defaultAlphaPixelFormat();

private:
    // Converts the padded w x h picture to the texture's pixel format and
    // uploads what of it the GL texture keeps.
    bool uploadImagePixels(CCImage* image, unsigned int w, unsigned int h);
    // The GL texture's side for a picture side padded to paddedSide: the
    // picture and one padding pixel where the GL takes any size, else padded.
    static unsigned int glSideOf(unsigned int pictureSide, unsigned int paddedSide);
    // After initWithData made a glWide x glHigh texture: the texture's own
    // padded sizes and the mapping of its coordinates into the GL texture.
    void keepPaddedSizes(unsigned int w, unsigned int h);

    CCTexturePixelFormat m_ePixelFormat = static_cast<CCTexturePixelFormat>(0);
    unsigned int m_uPixelsWide = 0;
    unsigned int m_uPixelsHigh = 0;
    unsigned int m_uName = 0;
    CCSize m_tContentSize;
    float m_fMaxS = 0.f;
    float m_fMaxT = 0.f;
    bool m_bHasPremultipliedAlpha = false;
    // Where the padded picture's origin sits in the GL texture and that
    // texture's sides; 0 for a side where the GL texture is the padded one.
    float m_fGLX = 0.f;
    float m_fGLY = 0.f;
    float m_fGLWide = 0.f;
    float m_fGLHigh = 0.f;
    CCTexturePage::Place m_place;
};
