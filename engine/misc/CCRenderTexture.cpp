/*
 * Makes a texture that can be drawn into, redirects drawing to it and reads its pixels back.
 * initWithWidthAndHeight checks the size, creates a zeroed texture, attaches it to a new
 * framebuffer object and wraps it in a flipped child sprite. begin() and end() then switch
 * framebuffer, matrix and viewport to the texture and back, sharing m_nOldFBO for the binding to
 * return to. readPixelsToImage uses the same pair around its pixel read, so it must not be called
 * between a caller's own begin() and end().
 */
#include "engine/misc/CCRenderTexture.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/director/CCConfiguration.h"
#include "engine/director/CCDirector.h"
#include "engine/platform/CCGLFramebuffer.h"
#include "engine/platform/CCGLView.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCLog.h"

namespace {

int boundFramebuffer() {
    GLint binding = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &binding);
    return binding;
}

// Gives 0 when the GL reports nothing, and then initWithWidthAndHeight refuses all sizes, since a
// positive width exceeds 0 / scale.
unsigned int maxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? static_cast<unsigned int>(size) : 0;
}

} // namespace

CCRenderTexture::~CCRenderTexture() {
    removeAllChildrenWithCleanup(true);
    // m_uFBO is set only once init has succeeded, so a node whose init failed deletes nothing
    // here.
    if (m_uFBO && ccGLFramebuffer().deleteFramebuffers)
        ccGLFramebuffer().deleteFramebuffers(1, &m_uFBO);
}

CCRenderTexture* CCRenderTexture::renderTextureWithWidthAndHeight(int width, int height) {
    auto* target = new CCRenderTexture();
    if (!target->initWithWidthAndHeight(width, height, kCCTexturePixelFormat_RGBA8888)) {
        target->release();
        return nullptr;
    }
    target->autorelease();
    return target;
}

bool CCRenderTexture::initWithWidthAndHeight(int width, int height, CCTexturePixelFormat format) {
    const int version = CCConfiguration::sharedConfiguration()->getGlesVersion();
    const CCGLFramebufferFunctions& fb = ccGLFramebuffer();
    if (version <= 1 || !fb.complete()) {
        CCLOGERROR("CCRenderTexture: the GL has no framebuffer objects");
        return false;
    }
    // A second init would overwrite m_uFBO and lose the first framebuffer, so a node can be made
    // only once.
    if (m_uFBO) {
        CCLOGERROR("CCRenderTexture: already made");
        return false;
    }
    // The cast drops any fraction, so a factor of 1.5 counts as 1 and one below 1 becomes 0. The
    // test below refuses 0 before it divides by scale.
    const int scale = static_cast<int>(CC_CONTENT_SCALE_FACTOR());
    const unsigned int maxSize = maxTextureSize();
    // Checked before any arithmetic so that a huge request cannot wrap around.
    if (width <= 0 || height <= 0 || scale <= 0 || static_cast<unsigned int>(width) > maxSize / scale ||
        static_cast<unsigned int>(height) > maxSize / scale) {
        CCLOGERROR("CCRenderTexture: %d x %d points refused; the GL draws into at most %u x %u pixels", width,
                   height, maxSize, maxSize);
        return false;
    }
    // Cannot overflow after the check above: with a limit of 2048 and a scale of 2, at most 1024
    // points pass, giving 2048 pixels.
    const unsigned int pixelsWide = static_cast<unsigned int>(width * scale);
    const unsigned int pixelsHigh = static_cast<unsigned int>(height * scale);
    const unsigned int potWide = ccNextPowerOfTwo(pixelsWide);
    const unsigned int potHigh = ccNextPowerOfTwo(pixelsHigh);
    // Padding can pass the limit even when the picture itself does not: with a limit of 3000, 2500
    // pixels fit but pad to 4096.
    if (potWide > maxSize || potHigh > maxSize) {
        CCLOGERROR("CCRenderTexture: %u x %u pixels pad to %u x %u, past the GL's largest texture of %u",
                   pixelsWide, pixelsHigh, potWide, potHigh, maxSize);
        return false;
    }

    // Saved before anything is bound, so that both the failure path and the normal exit can
    // restore it.
    m_nOldFBO = boundFramebuffer();

    // Four bytes a pixel is the size of RGBA8888. The zeros make such a texture start fully
    // transparent instead of holding undefined memory.
    void* zeros = std::calloc(static_cast<size_t>(potWide) * potHigh, 4);
    if (!zeros) {
        CCLOGERROR("CCRenderTexture: no memory for %u x %u pixels", potWide, potHigh);
        return false;
    }
    auto* texture = new CCTexture2D();
    const bool made =
        texture->initWithData(zeros, format, potWide, potHigh,
                              CCSize(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)));
    std::free(zeros);
    if (!made) {
        texture->release();
        CCLOGERROR("CCRenderTexture: no texture of %u x %u pixels", potWide, potHigh);
        return false;
    }

    // From here on the GL binding is changed, so each way out has to bind m_nOldFBO again.
    GLuint framebuffer = 0;
    fb.genFramebuffers(1, &framebuffer);
    fb.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
    fb.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture->getName(),
                            0);
    if (fb.checkFramebufferStatus(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        CCLOGERROR("CCRenderTexture: the GL cannot draw into a texture of format %d",
                   static_cast<int>(format));
        texture->release();
        fb.bindFramebuffer(GL_FRAMEBUFFER_OES, static_cast<GLuint>(m_nOldFBO));
        fb.deleteFramebuffers(1, &framebuffer);
        return false;
    }
    // The members are filled only after the framebuffer has proved complete, so a failed init
    // leaves m_uFBO at 0 and m_pTexture null.
    m_uFBO = framebuffer;
    m_pTexture = texture;
    m_ePixelFormat = format;

    texture->setAliasTexParameters();
    m_pSprite = CCSprite::spriteWithTexture(texture);
    texture->release(); // the sprite holds it now
    // The texture's first row is the bottom of what was drawn.
    m_pSprite->setScaleY(-1);
    addChild(m_pSprite);
    // Treats the texture's colours as already multiplied by their alpha. Multiplying by source
    // alpha here would darken half-transparent parts a second time.
    m_pSprite->setBlendFunc({GL_ONE, GL_ONE_MINUS_SRC_ALPHA});

    fb.bindFramebuffer(GL_FRAMEBUFFER_OES, static_cast<GLuint>(m_nOldFBO));
    return true;
}

// Needs a successful init, because m_pTexture is used without a null check. The matrix pushed here
// is popped in end().
void CCRenderTexture::begin() {
    glPushMatrix();
    // The director's projection spans the display; scale the scene so that one
    // unit is one pixel of the texture instead.
    const CCSize texturePixels = m_pTexture->getContentSizeInPixels();
    // With a 640 pixel wide display and a 320 pixel texture the ratio is 2, and glOrthof from -0.5
    // to 0.5 multiplies x by 2. The projection then fits 320 units instead of 640 across the 320
    // pixel viewport.
    const CCSize display = CCDirector::sharedDirector()->getDisplaySizeInPixels();
    const float widthRatio = display.width / texturePixels.width;
    const float heightRatio = display.height / texturePixels.height;
    glOrthof(-1.f / widthRatio, 1.f / widthRatio, -1.f / heightRatio, 1.f / heightRatio, -1.f, 1.f);
    glViewport(0, 0, static_cast<GLsizei>(texturePixels.width), static_cast<GLsizei>(texturePixels.height));

    // Read before the bind below, which would otherwise make the texture's own framebuffer the one
    // to return to.
    m_nOldFBO = boundFramebuffer();
    ccGLFramebuffer().bindFramebuffer(GL_FRAMEBUFFER_OES, m_uFBO);

    // Sets the client state that drawing code may take for granted; CCAtlasNode::draw, for one,
    // switches the colour array off and on again around its quads.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
}

// Undoes begin(): the framebuffer bound before it, the matrix and a viewport covering the display.
// The client arrays and texturing enabled there stay on.
void CCRenderTexture::end() {
    ccGLFramebuffer().bindFramebuffer(GL_FRAMEBUFFER_OES, static_cast<GLuint>(m_nOldFBO));
    glPopMatrix();
    CCDirector* director = CCDirector::sharedDirector();
    const CCSize display = director->getDisplaySizeInPixels();
    if (CCGLView* view = director->getOpenGLView())
        view->setViewPortInPoints(0, 0, display.width, display.height);
    else
        glViewport(0, 0, static_cast<GLsizei>(display.width), static_cast<GLsizei>(display.height));
}

bool CCRenderTexture::readPixelsToImage(CCImage* image, int x, int y, int width, int height) {
    if (!image || !m_pTexture)
        return false;
    const CCSize size = m_pTexture->getContentSizeInPixels();
    const int contentWide = static_cast<int>(size.width);
    const int contentHigh = static_cast<int>(size.height);
    // The start must lie inside the picture, which keeps the subtractions below positive. Width
    // and height must both be 0 or both be set, so 0 x 5 is refused.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x >= contentWide || y >= contentHigh ||
        (width == 0) != (height == 0))
        return false;

    // 0 reads to the edge; more than is left of the picture is cut to it.
    const int readWide = (width == 0 || width > contentWide - x) ? contentWide - x : width;
    // For a picture 480 rows high and y = 400, a height of 200 is cut to 80, and a height of 0
    // also gives 80.
    const int readHigh = (height == 0 || height > contentHigh - y) ? contentHigh - y : height;

    // The whole padded texture is read, not just the region, so its size is worked out again the
    // same way as in init. A 320 x 480 picture gives 512 x 512 pixels, or 1048576 bytes.
    const unsigned int potWide = ccNextPowerOfTwo(static_cast<unsigned int>(contentWide));
    const unsigned int potHigh = ccNextPowerOfTwo(static_cast<unsigned int>(contentHigh));
    const unsigned int maxSize = maxTextureSize();
    if (potWide == 0 || potHigh == 0 || potWide > maxSize || potHigh > maxSize)
        return false;

    std::vector<uint8_t> padded(static_cast<size_t>(potWide) * potHigh * 4);
    // glReadPixels reads from the bound framebuffer, so the call has to stand between begin() and
    // end().
    begin();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(potWide), static_cast<GLsizei>(potHigh), GL_RGBA,
                 GL_UNSIGNED_BYTE, padded.data());
    end();

    // GL counts rows from the bottom; the image starts with the region's top row.
    const size_t rowBytes = static_cast<size_t>(readWide) * 4;
    const size_t paddedRowBytes = static_cast<size_t>(potWide) * 4;
    std::vector<uint8_t> region(rowBytes * static_cast<size_t>(readHigh));
    for (int k = 0; k < readHigh; ++k) {
        // With y = 10 and readHigh = 5, k = 0 takes GL row 14, the region's top, and k = 4 takes
        // row 10.
        const size_t glRow = static_cast<size_t>(y + readHigh - 1 - k);
        std::memcpy(&region[static_cast<size_t>(k) * rowBytes],
                    &padded[glRow * paddedRowBytes + size_t(x) * 4], rowBytes);
    }
    return image->initWithImageData(region.data(), static_cast<long>(region.size()), CCImage::kFmtRawData,
                                    readWide, readHigh, 8);
}
