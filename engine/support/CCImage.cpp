/*
 * Fills an image with pixels from a file, from memory or from drawn text. A file is resolved to a
 * full path, mapped, and handed to initWithImageData, which copies raw pixels or decodes the rest.
 * Each init clears the image first, so a refused input leaves it empty rather than holding the old
 * picture. The image owns its pixel buffer and frees it with delete[].
 */
#include "engine/support/CCImage.h"

#include <cstring>
#include <string>

#include "engine/platform/CCImageDecoder.h"
#include "engine/platform/CCTextRasterizer.h"
#include "engine/support/CCDownloadedResources.h"
#include "engine/support/CCFileData.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCLog.h"

CCImage::~CCImage() {
    delete[] m_pData;
}

void CCImage::clear() {
    delete[] m_pData;
    // Nulling the pointer keeps a later clear or the destructor from freeing the same buffer again
    // after a failed init.
    m_pData = nullptr;
    m_nWidth = m_nHeight = 0;
    m_nBitsPerComponent = 0;
    m_bHasAlpha = m_bPremultiplied = false;
}

bool CCImage::initWithImageFile(const char* path, EImageFormat format) {
    clear();
    if (!path)
        return false;
    const std::string fullPath = CCFileSystem::fullPathFromRelativePath(path);
    // The callback returns null to accept the file or a reason to refuse it; an empty result from
    // read counts as failure.
    const std::string read =
        CCDownloadedResources::read(fullPath, "image", [this, format](int descriptor, const std::string&) {
            // The mapping ends with this callback, so the pixels must be decoded or copied before
            // it returns.
            CCFileData file(descriptor);
            if (file.getSize() <= 0)
                return "cannot be read";
            // Width and height of 0 suit encoded images, which carry their own; a raw format is
            // refused here because of them.
            if (!initWithImageData(file.getBuffer(), file.getSize(), format, 0, 0, 8))
                return "is not a usable PNG or JPG";
            // The cast gives this return the same type as the reason texts, which the lambda's
            // deduced return type requires.
            return static_cast<const char*>(nullptr);
        });
    return !read.empty();
}

bool CCImage::initWithImageData(const void* data, long size, EImageFormat format, int width, int height,
                                int bitsPerComponent) {
    // This frees the current pixels before data is read, so data must not point into this image's
    // own buffer.
    clear();
    if (!data || size <= 0)
        return false;
    if (format == kFmtRawData || format == kFmtRawPremultiplied) {
        if (width <= 0 || height <= 0 || static_cast<unsigned>(width) > kCCImageMaxSide ||
            static_cast<unsigned>(height) > kCCImageMaxSide) {
            CCLOGERROR("raw image of %d x %d pixels refused", width, height);
            return false;
        }
        // Never read beyond what the caller handed over.
        size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        // Four bytes a pixel: 2 x 2 needs 16, so 15 is refused, while bytes beyond 16 are ignored.
        if (static_cast<unsigned long>(size) < bytes) {
            CCLOGERROR("raw image of %d x %d pixels needs %zu bytes, got %ld", width, height, bytes, size);
            return false;
        }
        m_pData = new unsigned char[bytes];
        std::memcpy(m_pData, data, bytes);
        m_nWidth = static_cast<unsigned short>(width);
        m_nHeight = static_cast<unsigned short>(height);
        m_nBitsPerComponent = bitsPerComponent;
        m_bHasAlpha = true;
        m_bPremultiplied = format == kFmtRawPremultiplied;
        return true;
    }
    // The decoder is not given the format; only the two raw formats change the path taken.
    CCDecodedImage decoded;
    if (!ccDecodeImage(static_cast<const unsigned char*>(data), static_cast<size_t>(size), decoded))
        return false;
    // release() hands the buffer over, so the decoded result no longer frees it.
    m_pData = decoded.pixels.release();
    m_nWidth = static_cast<unsigned short>(decoded.width);
    m_nHeight = static_cast<unsigned short>(decoded.height);
    m_nBitsPerComponent = decoded.bitsPerComponent;
    m_bHasAlpha = true;
    m_bPremultiplied = true;
    return true;
}

bool CCImage::initWithString(const char* text, int width, int height, int alignMask, const char* fontName,
                             int fontSize, int style) {
    clear();
    CCTextBitmap bitmap;
    if (!ccRasterizeText(text, width, height, alignMask, fontName, fontSize, style, bitmap))
        return false;
    m_pData = bitmap.pixels.release();
    m_nWidth = static_cast<unsigned short>(bitmap.width);
    m_nHeight = static_cast<unsigned short>(bitmap.height);
    m_nBitsPerComponent = 8;
    m_bHasAlpha = true;
    m_bPremultiplied = true;
    return true;
}
