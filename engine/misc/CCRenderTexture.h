#pragma once
// An off-screen drawing target: a node that owns a GL framebuffer object with a
// texture as its colour attachment, and a sprite (its child) that shows the
// texture. Between begin() and end() everything drawn - typically another
// node's visit() - goes into the texture, in the texture's pixels; the
// screenshots the game shares are read back with readPixelsToImage.
//
//   CCRenderTexture* target = CCRenderTexture::renderTextureWithWidthAndHeight(320, 480);
//   target->begin();
//   scene->visit();
//   target->end();
//   CCImage shot;
//   target->readPixelsToImage(&shot, 0, 0, 0, 0);   // the whole picture, top row first
//
// begin() and end() come in pairs and do not nest (one saved binding). The
// texture holds the picture bottom row first, so the sprite is flipped
// vertically to show it upright.
//
// Ownership: the sprite (a child) keeps the texture alive; the framebuffer is
// deleted with the node. Needs the engine's GL context; main thread only.
#include "engine/nodes/CCNode.h"
#include "engine/textures/CCTexture2D.h"

class CCImage;
class CCSprite;

class CCRenderTexture : public CCNode {
public:
    CCRenderTexture() = default;
    ~CCRenderTexture() override;

    // width x height points in RGBA8888, autoreleased; null (logged) when the
    // GL has no framebuffer objects or the size cannot be had.
    static CCRenderTexture* renderTextureWithWidthAndHeight(int width, int height);
    // Points; the texture is the pixel size padded to powers of two. Sizes of
    // 0 or below and sizes past the GL's largest texture are refused (logged);
    // a failure leaves the framebuffer binding as it was.
    bool initWithWidthAndHeight(int width, int height, CCTexturePixelFormat format);

    virtual CCSprite* getSprite() { return m_pSprite; }
    // Stores the pointer only.
    virtual void setSprite(CCSprite* sprite) { m_pSprite = sprite; }

    // Draws into the texture from here, in its pixels.
    void begin();
    // Back to the framebuffer and viewport that were in use.
    void end();

    // Copies width x height pixels at (x, y) (pixels of the texture, y from its
    // bottom row) into image as raw RGBA, the region's top row first. A width
    // and height of 0 mean up to the edges; a region reaching past the picture
    // is cut to it. False for a null image, a start outside the picture,
    // negative values, or only one of width and height 0.
    bool readPixelsToImage(CCImage* image, int x, int y, int width, int height);

    CCTexture2D* getTexture() const { return m_pTexture; }

private:
    CCSprite* m_pSprite = nullptr;
    unsigned int m_uFBO = 0;
    int m_nOldFBO = 0;
    CCTexture2D* m_pTexture = nullptr; // kept alive by the sprite
    CCTexturePixelFormat m_ePixelFormat = kCCTexturePixelFormat_RGBA8888;
};
