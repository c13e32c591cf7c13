#pragma once
// The engine's in-memory bitmap: decoded PNG and JPG files, raw pixels read back
// from a render target, and rendered label text. Textures are made from it.
//
// Not reference counted: made on the stack or with new, and deleted by its user;
// it owns its pixel buffer. Decoded pictures and text are always 8-bit RGBA,
// alpha premultiplied, byte order R, G, B, A, rows from the top; raw pixels are
// kept as given (premultiplied only when their format says so).
#include <cstddef>

class CCImage final {
public:
    // Format codes of initWithImageFile and initWithImageData.
    enum EImageFormat {
        kFmtJpg = 0,
        kFmtPng = 1,
        kFmtRawData = 2,          // RGBA8888 pixels
        kFmtRawPremultiplied = 3, // RGBA8888 pixels, alpha premultiplied (a picture drawn by cairo)
    };

    // Horizontal text alignment: the low four bits of the mask; textures pass
    // these full masks.
    enum ETextAlign {
        kAlignLeft = 0x31,
        kAlignRight = 0x32,
        kAlignCenter = 0x33,
    };

    // Label text styles.
    enum ETextStyle {
        kStyleWhite = 0,  // white glyphs
        kStyleGold = 1,   // gold gradient, dark at the top, over a dark-grey glow
        kStyleShadow = 2, // white over a black blurred shadow; 5 pixels more on each side
        kStyleBlack = 3,  // black glyphs
    };

    CCImage() = default;
    ~CCImage();
    CCImage(const CCImage&) = delete;
    CCImage& operator=(const CCImage&) = delete;

    // Resolves path as a resource (CCFileSystem::fullPathFromRelativePath, so
    // "-hd" at scale 2) and decodes the file. PNG and JPG are told apart by their
    // bytes, whatever the format code says.
    bool initWithImageFile(const char* path, EImageFormat format = kFmtPng);

    // PNG or JPG bytes (width, height and bitsPerComponent unused), or for
    // kFmtRawData and kFmtRawPremultiplied width x height RGBA pixels (size
    // must cover them). The bytes are copied.
    bool initWithImageData(const void* data, long size, EImageFormat format = kFmtPng, int width = 0,
                           int height = 0, int bitsPerComponent = 8);

    // Renders UTF-8 text: width and height are the wanted box in pixels (0: fit
    // the text), alignMask an ETextAlign, fontName a name of the game's fonts
    // (engine/platform/CCFontTable.h), fontSize in pixels, style an ETextStyle.
    // An empty text succeeds with width 0 and no data.
    bool initWithString(const char* text, int width = 0, int height = 0, int alignMask = kAlignCenter,
                        const char* fontName = nullptr, int fontSize = 0, int style = kStyleWhite);

    // Every failed init logs why, returns false and leaves the image empty.

    virtual unsigned short getWidth() { return m_nWidth; }
    virtual unsigned short getHeight() { return m_nHeight; }
    // Of the source (a 16-bit PNG says 16); the pixels held are 8-bit.
    virtual int getBitsPerComponent() { return m_nBitsPerComponent; }

    // width x height x 4 bytes, or null. Owned by the image.
    unsigned char* getData() { return m_pData; }
    bool hasAlpha() const { return m_bHasAlpha; }
    bool isPremultipliedAlpha() const { return m_bPremultiplied; }

private:
    void clear();

    unsigned short m_nWidth = 0;
    unsigned short m_nHeight = 0;
    int m_nBitsPerComponent = 0;
    unsigned char* m_pData = nullptr;
    bool m_bHasAlpha = false;
    bool m_bPremultiplied = false;
};
