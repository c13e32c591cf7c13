/*
 * Turns raw pixels, images, PNG bytes, rendered text and PVR files into GL textures, or into a
 * place on a shared texture page. Text becomes an image, and images pass through uploadImagePixels
 * to initWithData, which creates the GL texture; PNG bytes can instead be streamed in strips or
 * put on a page. Two sizes run through the code: the padded power-of-two size that texture
 * coordinates refer to, and the size GL really holds.
 */
#include "engine/textures/CCTexture2D.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/director/CCConfiguration.h"
#include "engine/director/CCDirector.h"
#include "engine/platform/CCImageDecoder.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCLog.h"
#include "engine/textures/CCTexturePVR.h"

namespace {

CCTexturePixelFormat g_defaultAlphaPixelFormat = kCCTexturePixelFormat_RGBA8888;

struct GLUpload {
    GLenum format;
    GLenum type;
};

// GL format and type of the formats textures upload themselves; the internal
// format is the same as the format. {0, 0}: not uploaded.
GLUpload uploadOf(CCTexturePixelFormat format) {
    switch (format) {
    case kCCTexturePixelFormat_RGBA8888:
        return {GL_RGBA, GL_UNSIGNED_BYTE};
    case kCCTexturePixelFormat_RGB888:
        return {GL_RGB, GL_UNSIGNED_BYTE};
    case kCCTexturePixelFormat_RGB565:
        return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case kCCTexturePixelFormat_A8:
        return {GL_ALPHA, GL_UNSIGNED_BYTE};
    case kCCTexturePixelFormat_AI88:
        return {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
    case kCCTexturePixelFormat_RGBA4444:
        return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    case kCCTexturePixelFormat_RGB5A1:
        return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    default:
        return {0, 0};
    }
}

} // namespace

// Subtracting one first keeps exact powers unchanged; the shifts then fill all bits below the
// highest set one. 100 becomes 99, 127, then 128, while 128 becomes 127 and returns to 128. 0
// wraps to all ones and back to 0, so an empty image keeps a side of 0.
uint32_t ccNextPowerOfTwo(uint32_t x) {
    x = x - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return x + 1;
}

// Drops the low bits of each channel without rounding: in RGB565, 255, 128, 0 gives 31, 32, 0 and
// so 0xFC00. An unsupported format returns false before anything is written, but a count of 0
// returns true whatever the format.
bool ccConvertRGBA8888To16(const uint8_t* rgba, size_t count, CCTexturePixelFormat format, uint16_t* out) {
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        unsigned r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
        switch (format) {
        case kCCTexturePixelFormat_RGB565:
            out[i] = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
            break;
        case kCCTexturePixelFormat_RGBA4444:
            out[i] = static_cast<uint16_t>((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4));
            break;
        case kCCTexturePixelFormat_RGB5A1:
            // One bit of alpha is left: 128 and above become opaque, lower values fully
            // transparent.
            out[i] = static_cast<uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (a >> 7));
            break;
        default:
            return false;
        }
    }
    return true;
}

CCTexture2D::~CCTexture2D() {
    // On a page m_uName is the page's own texture, which other pictures may share, so only the
    // place is given back; deleting the name would take their pixels too.
    if (m_place.page) {
        CCTexturePage::free(m_place);
    } else if (m_uName) {
        GLuint name = m_uName;
        glDeleteTextures(1, &name);
    }
}

void CCTexture2D::setDefaultAlphaPixelFormat(CCTexturePixelFormat format) {
    g_defaultAlphaPixelFormat = format;
}

CCTexturePixelFormat CCTexture2D::defaultAlphaPixelFormat() {
    return g_defaultAlphaPixelFormat;
}

CCSize CCTexture2D::getContentSize() {
    float scale = CC_CONTENT_SCALE_FACTOR();
    return CCSize(m_tContentSize.width / scale, m_tContentSize.height / scale);
}

// Null data only reserves storage, and the new texture stays bound on return; initWithPNGData
// relies on both. The premultiplied flag is cleared here, so callers that need it set it after
// this call.
bool CCTexture2D::initWithData(const void* data, CCTexturePixelFormat format, unsigned int pixelsWide,
                               unsigned int pixelsHigh, const CCSize& contentSizeInPixels) {
    // Rows are packed without gaps. With GL's default alignment of 4, a row of three RGB888 pixels
    // (9 bytes) would be read as 12 bytes long, shifting the rows after it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    m_uName = name;
    glBindTexture(GL_TEXTURE_2D, name);
    // Only level 0 is uploaded, while GL's default minifying filter expects mipmaps; without this
    // the texture would be incomplete.
    setTexParameters({GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});

    GLUpload upload = uploadOf(format);
    if (upload.format)
        glTexImage2D(GL_TEXTURE_2D, 0, upload.format, static_cast<GLsizei>(pixelsWide),
                     static_cast<GLsizei>(pixelsHigh), 0, upload.format, upload.type, data);

    m_tContentSize = contentSizeInPixels;
    m_uPixelsWide = pixelsWide;
    m_uPixelsHigh = pixelsHigh;
    m_ePixelFormat = format;
    // A texture without pixels (an empty label) has no picture to reach.
    m_fMaxS = pixelsWide ? contentSizeInPixels.width / static_cast<float>(pixelsWide) : 0.f;
    m_fMaxT = pixelsHigh ? contentSizeInPixels.height / static_cast<float>(pixelsHigh) : 0.f;
    m_bHasPremultipliedAlpha = false;
    return true;
}

bool CCTexture2D::initWithImage(CCImage* image) {
    if (!image)
        return false;
    // The limit is tested on the padded sides, even where glSideOf later picks a smaller GL side,
    // and before any GL texture is made.
    unsigned int w = ccNextPowerOfTwo(image->getWidth());
    unsigned int h = ccNextPowerOfTwo(image->getHeight());
    unsigned int maxSize =
        static_cast<unsigned int>(CCConfiguration::sharedConfiguration()->getMaxTextureSize());
    if (w > maxSize || h > maxSize) {
        CCLOGERROR("texture of %u x %u pixels exceeds the GL maximum of %u", w, h, maxSize);
        return false;
    }
    return uploadImagePixels(image, w, h);
}

// Gives the side GL allocates. Where any size is supported, a picture 100 wide and padded to 128
// takes 101: one transparent column does the padding's work when linear filtering samples past the
// edge. A picture that fills its padded side gets no extra column.
unsigned int CCTexture2D::glSideOf(unsigned int pictureSide, unsigned int paddedSide) {
    if (pictureSide >= paddedSide || !CCConfiguration::sharedConfiguration()->isSupportsAnySizeTextures())
        return paddedSide;
    return pictureSide + 1;
}

// Call after initWithData, which left the GL sides in m_uPixelsWide and m_uPixelsHigh. A picture
// 100 wide in a 101 wide texture, padded to 128, ends with m_uPixelsWide 128, m_fMaxS 0.78125 and
// m_fGLWide 101. A 0 in m_fGLWide or m_fGLHigh means that the GL side equals the padded one.
void CCTexture2D::keepPaddedSizes(unsigned int w, unsigned int h) {
    const unsigned int glWide = m_uPixelsWide, glHigh = m_uPixelsHigh;
    m_uPixelsWide = w;
    m_uPixelsHigh = h;
    m_fMaxS = w ? m_tContentSize.width / static_cast<float>(w) : 0.f;
    m_fMaxT = h ? m_tContentSize.height / static_cast<float>(h) : 0.f;
    m_fGLWide = glWide != w ? static_cast<float>(glWide) : 0.f;
    m_fGLHigh = glHigh != h ? static_cast<float>(glHigh) : 0.f;
}

bool CCTexture2D::uploadImagePixels(CCImage* image, unsigned int w, unsigned int h) {
    const unsigned int width = image->getWidth(), height = image->getHeight();
    const unsigned char* pixels = image->getData();
    // Null pixels are an error only when the image has an area; an image with a zero side goes on
    // and becomes an empty texture.
    if (!pixels && width && height) {
        CCLOGERROR("image of %u x %u pixels has no pixel data", width, height);
        return false;
    }

    CCTexturePixelFormat format;
    if (image->hasAlpha())
        format = g_defaultAlphaPixelFormat;
    else
        format =
            image->getBitsPerComponent() >= 8 ? kCCTexturePixelFormat_RGB888 : kCCTexturePixelFormat_RGB565;
    // Alpha-only textures are kept in full colour: the images carry RGBA.
    if (format == kCCTexturePixelFormat_A8)
        format = kCCTexturePixelFormat_RGBA8888;

    // Images always hold RGBA; an RGB888 texture takes the first three bytes.
    const size_t bytesPerPixel = format == kCCTexturePixelFormat_RGB888 ? 3 : 4;
    const unsigned int glWide = glSideOf(width, w), glHigh = glSideOf(height, h);
    const size_t count = static_cast<size_t>(glWide) * glHigh;
    // These formats are first padded as RGBA, four bytes a pixel, and packed to 16 bits
    // afterwards, so they cannot take the direct upload below.
    const bool converts = format == kCCTexturePixelFormat_RGB565 ||
                          format == kCCTexturePixelFormat_RGBA4444 || format == kCCTexturePixelFormat_RGB5A1;
    // A power-of-two RGBA image goes up as it is: a padded copy of a large
    // sprite sheet would double its memory while it loads.
    if (pixels && width == w && height == h && bytesPerPixel == 4 && !converts) {
        initWithData(pixels, format, w, h, CCSize(static_cast<float>(width), static_cast<float>(height)));
        m_bHasPremultipliedAlpha = image->isPremultipliedAlpha();
        return true;
    }
    // The picture's rows, then transparent black in the padding only: a
    // large picture's bytes are written once.
    std::unique_ptr<unsigned char[]> padded(new unsigned char[count * bytesPerPixel]);
    const size_t rowBytes = static_cast<size_t>(glWide) * bytesPerPixel;
    // Without pixels no row is copied, and the memset after the loop clears the whole buffer.
    const unsigned int copiedRows = pixels ? std::min(height, glHigh) : 0;
    const unsigned int copiedColumns = std::min(width, glWide);
    for (unsigned int y = 0; y < copiedRows; ++y) {
        const unsigned char* src = pixels + static_cast<size_t>(y) * width * 4;
        unsigned char* dst = padded.get() + y * rowBytes;
        if (bytesPerPixel == 4) {
            std::memcpy(dst, src, static_cast<size_t>(copiedColumns) * 4);
        } else {
            for (unsigned int x = 0; x < copiedColumns; ++x)
                std::memcpy(dst + x * 3, src + x * 4, 3);
        }
        std::memset(dst + static_cast<size_t>(copiedColumns) * bytesPerPixel, 0,
                    rowBytes - static_cast<size_t>(copiedColumns) * bytesPerPixel);
    }
    std::memset(padded.get() + copiedRows * rowBytes, 0, (glHigh - copiedRows) * rowBytes);

    std::unique_ptr<uint16_t[]> converted;
    const void* upload = padded.get();
    if (converts) {
        converted.reset(new uint16_t[count]);
        // The padding is converted too; its zero bytes stay zero in all three 16-bit formats.
        ccConvertRGBA8888To16(padded.get(), count, format, converted.get());
        upload = converted.get();
    }

    initWithData(upload, format, glWide, glHigh,
                 CCSize(static_cast<float>(width), static_cast<float>(height)));
    keepPaddedSizes(w, h);
    m_bHasPremultipliedAlpha = image->isPremultipliedAlpha();
    return true;
}

// Decodes and uploads some rows at a time, so an RGBA8888 texture needs only a strip-sized buffer
// here. Other default formats need converting and go through a fully decoded CCImage; A8 counts as
// RGBA8888, as in uploadImagePixels.
bool CCTexture2D::initWithPNGData(const unsigned char* bytes, size_t size, size_t stripBytes) {
    const CCTexturePixelFormat format = g_defaultAlphaPixelFormat == kCCTexturePixelFormat_A8
                                            ? kCCTexturePixelFormat_RGBA8888
                                            : g_defaultAlphaPixelFormat;
    if (format != kCCTexturePixelFormat_RGBA8888) {
        CCImage image;
        return image.initWithImageData(bytes, static_cast<long>(size), CCImage::kFmtPng, 0, 0, 8) &&
               initWithImage(&image);
    }
    CCPNGRowReader png;
    if (!png.open(bytes, size))
        return false;
    const unsigned int width = png.width(), height = png.height();
    const unsigned int w = ccNextPowerOfTwo(width), h = ccNextPowerOfTwo(height);
    const auto maxSize =
        static_cast<unsigned int>(CCConfiguration::sharedConfiguration()->getMaxTextureSize());
    if (w > maxSize || h > maxSize) {
        CCLOGERROR("texture of %u x %u pixels exceeds the GL maximum of %u", w, h, maxSize);
        return false;
    }
    const unsigned int glWide = glSideOf(width, w), glHigh = glSideOf(height, h);
    // Reserves the texture and leaves it bound for the glTexSubImage2D calls below; binding
    // another one before the loop ends would send the rows there.
    initWithData(nullptr, format, glWide, glHigh,
                 CCSize(static_cast<float>(width), static_cast<float>(height)));
    keepPaddedSizes(w, h);
    // One strip of whole texture rows; the padding columns and rows stay
    // transparent black as in a padded upload.
    const size_t rowBytes = static_cast<size_t>(glWide) * 4;
    // At least one row, at most the whole texture: 256 columns make rows of 1024 bytes, so 65536
    // bytes give strips of 64 rows, and 1000 bytes still give 1.
    const unsigned int stripRows =
        static_cast<unsigned int>(std::clamp<size_t>(stripBytes / rowBytes, 1, glHigh));
    std::unique_ptr<unsigned char[]> strip(new unsigned char[stripRows * rowBytes]());
    for (unsigned int y = 0; y < glHigh; y += stripRows) {
        const unsigned int rows = std::min(stripRows, glHigh - y);
        // A strip can reach past the picture. With 100 picture rows, 101 texture rows and strips
        // of 64, the second strip has 37 rows: 36 read from the PNG and one cleared.
        const unsigned int pictureRows = y < height ? std::min(rows, height - y) : 0;
        // On failure the partly filled texture stays in m_uName, and the destructor deletes it.
        if (pictureRows && !png.readRows(strip.get(), rowBytes, pictureRows))
            return false;
        // The strip is reused, so these rows may still hold pixels of the one before.
        if (pictureRows < rows)
            std::memset(strip.get() + pictureRows * rowBytes, 0, (rows - pictureRows) * rowBytes);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(y), static_cast<GLsizei>(glWide),
                        static_cast<GLsizei>(rows), GL_RGBA, GL_UNSIGNED_BYTE, strip.get());
    }
    m_bHasPremultipliedAlpha = true;
    return true;
}

// Members change only once a place is found, so a false result leaves this object as it was and
// the caller can still try another init method. The default format must be RGBA8888 or A8, since
// the page is handed RGBA pixels.
bool CCTexture2D::initWithPNGDataOnPage(const unsigned char* bytes, size_t size) {
    if (g_defaultAlphaPixelFormat != kCCTexturePixelFormat_RGBA8888 &&
        g_defaultAlphaPixelFormat != kCCTexturePixelFormat_A8)
        return false;
    CCPNGRowReader png;
    if (!png.open(bytes, size))
        return false;
    const unsigned int width = png.width(), height = png.height();
    const unsigned int w = ccNextPowerOfTwo(width), h = ccNextPowerOfTwo(height);
    if (!width || !height || w > CCTexturePage::kMaxPictureSide || h > CCTexturePage::kMaxPictureSide)
        return false;
    // Padding columns and rows stay transparent black, as in a texture of its own.
    std::unique_ptr<unsigned char[]> padded(new unsigned char[static_cast<size_t>(w) * h * 4]());
    if (!png.readRows(padded.get(), static_cast<size_t>(w) * 4, height))
        return false;
    const CCTexturePage::Place place = CCTexturePage::place(padded.get(), w, h);
    if (!place.page)
        return false;
    m_place = place;
    m_uName = place.page->name();
    // The place's origin and the page's side locate the picture, while m_fMaxS and m_fMaxT stay
    // relative to the padded sides: 100 x 60 in 128 x 64 gives 0.78125 and 0.9375.
    m_fGLX = static_cast<float>(place.x);
    m_fGLY = static_cast<float>(place.y);
    m_fGLWide = m_fGLHigh = static_cast<float>(place.page->side());
    m_tContentSize = CCSize(static_cast<float>(width), static_cast<float>(height));
    m_uPixelsWide = w;
    m_uPixelsHigh = h;
    m_ePixelFormat = kCCTexturePixelFormat_RGBA8888;
    m_fMaxS = static_cast<float>(width) / static_cast<float>(w);
    m_fMaxT = static_cast<float>(height) / static_cast<float>(h);
    m_bHasPremultipliedAlpha = true;
    return true;
}

bool CCTexture2D::initWithString(const char* text, const char* fontName, float fontSize, int style) {
    return initWithString(text, CCSizeZero, 1, fontName, fontSize, style);
}

bool CCTexture2D::initWithString(const char* text, const CCSize& dimensions, int alignment,
                                 const char* fontName, float fontSize, int style) {
    // 1 centres, 0 aligns left and any other value aligns right.
    int mask = alignment == 1   ? CCImage::kAlignCenter
               : alignment == 0 ? CCImage::kAlignLeft
                                : CCImage::kAlignRight;
    CCImage image;
    if (!image.initWithString(text, static_cast<int>(dimensions.width), static_cast<int>(dimensions.height),
                              mask, fontName, static_cast<int>(fontSize), style))
        return false;
    return initWithImage(&image);
}

bool CCTexture2D::initWithPVRFile(const char* path, int descriptor) {
    CCTexturePVR* pvr = new CCTexturePVR();
    if (!pvr->initWithContentsOfFile(path, descriptor)) {
        pvr->release();
        return false;
    }
    // The GL texture is ours from now on.
    pvr->setRetainName(true);
    // The picture is taken to fill the whole texture, so the coordinates reach 1 and the content
    // size equals the pixel size.
    m_uName = pvr->getName();
    m_fMaxS = 1.f;
    m_fMaxT = 1.f;
    m_uPixelsWide = pvr->getWidth();
    m_uPixelsHigh = pvr->getHeight();
    m_tContentSize = CCSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
    m_bHasPremultipliedAlpha = ccPVRHavePremultipliedAlpha();
    m_ePixelFormat = pvr->getFormat();
    setTexParameters({GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    pvr->release();
    return true;
}

// These settings belong to the GL texture, so on a page they would change for its other pictures
// as well; there the call has no effect. Otherwise the texture is left bound.
void CCTexture2D::setTexParameters(const ccTexParams& params) {
    if (m_place.page) {
        if (params.minFilter != GL_LINEAR || params.magFilter != GL_LINEAR ||
            params.wrapS != GL_CLAMP_TO_EDGE || params.wrapT != GL_CLAMP_TO_EDGE)
            CCLOGDEBUG("a picture on a shared page keeps linear filtering and edge clamping");
        return;
    }
    glBindTexture(GL_TEXTURE_2D, m_uName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params.wrapT));
}

void CCTexture2D::setAliasTexParameters() {
    // Nearest filtering gives hard pixel edges; a picture on a page stays linear.
    setTexParameters({GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
}
