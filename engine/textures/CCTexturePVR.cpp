/*
 * Turns a PVR file, plain or wrapped, into one GL texture in two stages. The first checks the file
 * image against its header and notes where the mipmap levels lie; the second uploads them in the
 * same order. The stages share the member list of levels and the index of the matching format row,
 * so the second is meaningful only after the first succeeded. The levels are pointers into the
 * file image and not copies, which is why the image has to stay in memory until the upload has
 * returned.
 */
#include "engine/textures/CCTexturePVR.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "engine/director/CCConfiguration.h"
#include "engine/support/CCFileData.h"
#include "engine/support/CCLog.h"
#include "engine/textures/CCZipInflate.h"

#ifndef GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG
// Fallback values for GL headers that do not declare these extension names; whether the running GL
// accepts the formats is asked of CCConfiguration separately.
#define GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG 0x8C02
#endif
#ifndef GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG
#define GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG 0x8C03
#endif
#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif

namespace {

// Codes found in the low byte of the file's flags word. A code without a row in kFormats is
// refused, so a new one needs both.
enum : uint32_t {
    kPVRTypeRGBA4444 = 0x10,
    kPVRTypeRGBA5551 = 0x11,
    kPVRTypeRGBA8888 = 0x12,
    kPVRTypeRGB565 = 0x13,
    kPVRTypeI8 = 0x16,
    kPVRTypeAI88 = 0x17,
    kPVRTypePVRTC2 = 0x18,
    kPVRTypePVRTC4 = 0x19,
    kPVRTypeBGRA8888 = 0x1A,
    kPVRTypeA8 = 0x1B,
};

// Joins a file's pixel type to the arguments of the GL upload call. Compressed rows leave format
// and type at 0 because glCompressedTexImage2D takes neither. bitsPerPixel also drives the level
// sizes computed while unpacking.
struct PVRFormat {
    uint32_t pixelType;
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    uint32_t bitsPerPixel;
    bool compressed;
    CCTexturePixelFormat pixelFormat;
};

// Searched in this order by the pixel type of the file's flags.
const PVRFormat kFormats[] = {
    {kPVRTypeRGBA4444, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false,
     kCCTexturePixelFormat_RGBA4444},
    {kPVRTypeRGBA5551, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, kCCTexturePixelFormat_RGB5A1},
    {kPVRTypeRGBA8888, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, kCCTexturePixelFormat_RGBA8888},
    {kPVRTypeRGB565, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, kCCTexturePixelFormat_RGB565},
    {kPVRTypeA8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, kCCTexturePixelFormat_A8},
    {kPVRTypeI8, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, kCCTexturePixelFormat_I8},
    {kPVRTypeAI88, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false,
     kCCTexturePixelFormat_AI88},
    {kPVRTypePVRTC2, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 2, true, kCCTexturePixelFormat_PVRTC2},
    {kPVRTypePVRTC4, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 4, true, kCCTexturePixelFormat_PVRTC4},
    {kPVRTypeBGRA8888, GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, kCCTexturePixelFormat_RGBA8888},
};

// Header fields (little-endian 32-bit words at these offsets).
constexpr size_t kHeightOffset = 4;
constexpr size_t kWidthOffset = 8;
constexpr size_t kFlagsOffset = 16;
constexpr size_t kDataLengthOffset = 20;
constexpr size_t kAlphaMaskOffset = 40;
constexpr size_t kTagOffset = 44;
// The tag bytes 0x50 0x56 0x52 0x21 in file order, read with the lowest byte first.
constexpr uint32_t kPVRTag = 0x21525650; // "PVR!"
constexpr uint32_t kPixelTypeMask = 0xFF;
constexpr uint32_t kMaxSide = 65536;

// Built byte by byte, so the result depends neither on the alignment of p nor on the byte order of
// the machine.
uint32_t readLittleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool isPowerOfTwo(uint32_t x) {
    return x != 0 && x == ccNextPowerOfTwo(x);
}

// Lowers only text, so part must be given in lower case. The lambda takes unsigned char because
// tolower is undefined for negative values, which a plain char above 127 may become.
bool containsCaseless(const char* text, const char* part) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(part) != std::string::npos;
}

} // namespace

bool ccPVRHavePremultipliedAlpha() {
    return false;
}

// A texture whose name was handed on (retain name set) is left alone, since its new holder deletes
// it.
CCTexturePVR::~CCTexturePVR() {
    if (m_uName && !m_bRetainName) {
        GLuint name = m_uName;
        glDeleteTextures(1, &name);
    }
}

// Resets the state, gets the whole file image by inflating or mapping it, and passes it to
// loadFileImage. Each branch keeps its image alive until that call returns, because the upload
// reads straight from it.
bool CCTexturePVR::initWithContentsOfFile(const char* path, int descriptor) {
    if (!path)
        return false;
    m_uName = 0;
    m_uWidth = m_uHeight = 0;
    m_uNumberOfMipmaps = 0;
    m_bHasAlpha = false;
    m_bRetainName = false;

    bool ok = false;
    // The wrapper is looked for anywhere in the path, not just at its end, and .ccz wins when both
    // occur: "a.gz.ccz" is opened as CCZ.
    const bool ccz = containsCaseless(path, ".ccz");
    if (ccz || containsCaseless(path, ".gz")) {
        unsigned char* inflated = nullptr;
        int length = ccz ? CCZipInflate::inflateCCZFile(path, &inflated, descriptor)
                         : CCZipInflate::inflateGZipFile(path, &inflated, descriptor);
        if (length >= 0)
            ok = loadFileImage(inflated, static_cast<size_t>(length));
        // Must follow loadFileImage, whose levels point into this buffer. After a failed inflate
        // the pointer is still null, which free accepts.
        std::free(inflated);
    } else {
        // Plain files are mapped, not copied; the levels point into the mapping
        // until they are uploaded.
        const CCFileData file = descriptor >= 0 ? CCFileData(descriptor) : CCFileData(path);
        // A negative size marks a file that could not be read; it has to be caught before the cast
        // to size_t would make it huge.
        if (file.getSize() < 0)
            CCLOGERROR("PVR file %s cannot be read", path);
        else
            ok = loadFileImage(file.getBuffer(), static_cast<size_t>(file.getSize()));
    }
    if (!ok)
        CCLOGERROR("PVR file %s refused", path);
    return ok;
}

// The short circuit keeps a refused image from creating a GL texture.
bool CCTexturePVR::loadFileImage(const unsigned char* data, size_t size) {
    return unpackPVRData(data, size) && createGLTexture();
}

// Checks the header field by field, then walks the data and records one entry per level. Size,
// format and alpha are stored once the header has passed, and a false return leaves the level
// count at 0, so a refused image offers no levels to upload.
bool CCTexturePVR::unpackPVRData(const unsigned char* data, size_t size) {
    m_uNumberOfMipmaps = 0;
    if (!data || size < kCCPVRHeaderSize) {
        CCLOGERROR("PVR data of %zu bytes is shorter than its header", size);
        return false;
    }
    if (readLittleEndian32(data + kTagOffset) != kPVRTag) {
        CCLOGERROR("PVR data has no PVR! tag");
        return false;
    }
    uint32_t width = readLittleEndian32(data + kWidthOffset);
    uint32_t height = readLittleEndian32(data + kHeightOffset);
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        CCLOGERROR("PVR size %u x %u is not a power of two", width, height);
        return false;
    }
    // Far beyond any GL's limit, and keeps the level arithmetic below from overflowing.
    if (width > kMaxSide || height > kMaxSide) {
        CCLOGERROR("PVR size %u x %u is too large", width, height);
        return false;
    }
    // The other bits of the flags word are ignored, so a file flagged 0x0212 counts as type 0x12,
    // RGBA8888.
    uint32_t pixelType = readLittleEndian32(data + kFlagsOffset) & kPixelTypeMask;
    const PVRFormat* row = std::find_if(std::begin(kFormats), std::end(kFormats),
                                        [pixelType](const PVRFormat& f) { return f.pixelType == pixelType; });
    if (row == std::end(kFormats)) {
        CCLOGERROR("PVR pixel type 0x%02X is not supported", pixelType);
        return false;
    }
    // The header's data length must be there: a file that claims more is lying.
    const uint64_t dataLength = readLittleEndian32(data + kDataLengthOffset);
    // The subtraction cannot wrap because size was checked against the header size above. Bytes
    // beyond the stated data length are accepted but not read.
    if (dataLength > size - kCCPVRHeaderSize) {
        CCLOGERROR("PVR header claims %llu bytes of data, the file holds %zu",
                   static_cast<unsigned long long>(dataLength), size - kCCPVRHeaderSize);
        return false;
    }
    if (dataLength == 0) {
        CCLOGERROR("PVR file holds no image data");
        return false;
    }
    // PVRTC support is not asked here but in createGLTexture, so unpacking PVRTC data works
    // without the extension.
    if (pixelType == kPVRTypeBGRA8888 && !CCConfiguration::sharedConfiguration()->isSupportsBGRA8888()) {
        CCLOGERROR("PVR file is BGRA8888, which this GL cannot load");
        return false;
    }

    m_uWidth = width;
    m_uHeight = height;
    m_bHasAlpha = readLittleEndian32(data + kAlphaMaskOffset) != 0;
    m_eFormat = row->pixelFormat;
    // Lets createGLTexture find the row again without another search.
    m_uTableFormatIndex = static_cast<unsigned int>(row - std::begin(kFormats));

    uint64_t offset = 0;
    // The number of levels follows from the data length alone: levels are cut off, each side
    // halved, until the data is used up. An RGBA8888 file of 4 x 4 with 84 bytes gives levels of
    // 64, 16 and 4 bytes.
    while (offset < dataLength) {
        uint64_t blockSize = 1, widthBlocks = width, heightBlocks = height;
        // Both PVRTC kinds come to 8 bytes a block: 32 pixels at 2 bits or 16 pixels at 4 bits.
        // For uncompressed data a block is one pixel.
        if (pixelType == kPVRTypePVRTC2) {
            blockSize = 8 * 4;
            widthBlocks = width / 8;
            heightBlocks = height / 4;
        } else if (pixelType == kPVRTypePVRTC4) {
            blockSize = 4 * 4;
            widthBlocks = width / 4;
            heightBlocks = height / 4;
        }
        // PVRTC stores at least 2 x 2 blocks, so a 4 x 4 level at 4 bits, one block by area, still
        // takes 32 bytes.
        widthBlocks = std::max<uint64_t>(widthBlocks, 2);
        heightBlocks = std::max<uint64_t>(heightBlocks, 2);
        const uint64_t levelSize = widthBlocks * heightBlocks * (blockSize * row->bitsPerPixel / 8);
        // Capped at what is left. In the 84-byte example the last level, 1 x 1, is reckoned as 2 x
        // 2 pixels or 16 bytes, but the 4 remaining bytes are taken and are all it needs.
        const uint64_t levelLength = std::min(levelSize, dataLength - offset);
        // What GL will read for this level: whole blocks for compressed data,
        // every pixel otherwise. A level the data does not fill is refused.
        const uint64_t needed =
            row->compressed ? levelSize : static_cast<uint64_t>(width) * height * row->bitsPerPixel / 8;
        if (levelLength < needed) {
            CCLOGERROR("PVR level %u needs %llu bytes, only %llu remain", m_uNumberOfMipmaps,
                       static_cast<unsigned long long>(needed), static_cast<unsigned long long>(levelLength));
            m_uNumberOfMipmaps = 0;
            return false;
        }
        // Tested before the write, since a 17th level would land past the end of m_asMipmaps. A
        // side of 32768 has exactly 16 levels down to 1.
        if (m_uNumberOfMipmaps == kCCPVRMaxMipmaps) {
            CCLOGERROR("PVR file has more than %u mipmap levels", kCCPVRMaxMipmaps);
            m_uNumberOfMipmaps = 0;
            return false;
        }
        m_asMipmaps[m_uNumberOfMipmaps].address = data + kCCPVRHeaderSize + offset;
        m_asMipmaps[m_uNumberOfMipmaps].length = static_cast<unsigned int>(levelLength);
        ++m_uNumberOfMipmaps;
        offset += levelLength;
        // A side stops at 1 while the other goes on shrinking: 8 x 2 is followed by 4 x 1, 2 x 1
        // and 1 x 1.
        width = std::max<uint32_t>(width / 2, 1);
        height = std::max<uint32_t>(height / 2, 1);
    }
    return true;
}

// Uploads the recorded levels into a new texture, which stays bound to GL_TEXTURE_2D. When a level
// fails, m_uName keeps the partly filled texture, so the destructor still deletes it.
bool CCTexturePVR::createGLTexture() {
    if (m_uNumberOfMipmaps == 0)
        return true;
    if (m_uName) {
        GLuint old = m_uName;
        glDeleteTextures(1, &old);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    m_uName = name;
    glBindTexture(GL_TEXTURE_2D, name);

    // Errors left by earlier drawing must not be blamed on these uploads.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }

    const PVRFormat& row = kFormats[m_uTableFormatIndex];
    GLsizei width = static_cast<GLsizei>(m_uWidth), height = static_cast<GLsizei>(m_uHeight);
    for (unsigned int level = 0; level < m_uNumberOfMipmaps; ++level) {
        const CCPVRMipmap& mipmap = m_asMipmaps[level];
        if (row.compressed) {
            if (!CCConfiguration::sharedConfiguration()->isSupportsPVRTC()) {
                CCLOGERROR("PVR file is PVRTC compressed, which this GL cannot load");
                return false;
            }
            // Width and height are in pixels even for block data; the byte count is passed
            // separately and must match what GL derives from them.
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), row.internalFormat, width,
                                   height, 0, static_cast<GLsizei>(mipmap.length), mipmap.address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(row.internalFormat),
                         width, height, 0, row.format, row.type, mipmap.address);
        }
        // Asked after each upload so that the log names the level that failed.
        GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            CCLOGERROR("PVR level %u (%d x %d) upload failed: GL error 0x%04X", level, width, height, error);
            return false;
        }
        // Must halve exactly as unpackPVRData does, because the recorded lengths were checked
        // against those sizes.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return true;
}
