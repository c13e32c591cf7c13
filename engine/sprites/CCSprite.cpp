/*
 * Keeps one vertex quad up to date and draws it. Initialisers run init, then set the texture and
 * after it the rectangle, because texture coordinates are worked out from the texture's size.
 * Setters for rectangle, frame and flips end in setTextureRectInPixels, which rebuilds positions
 * and coordinates, while those for colour and opacity rewrite the vertex colours. Drawing only
 * reads the quad: draw uses it as it is, visit a copy moved into the parent's space.
 */
#include "engine/sprites/CCSprite.h"

#include <GLES/gl.h>

#include <cstddef>
#include <typeinfo>

#include "engine/director/CCDirector.h"
#include "engine/nodes/CCCamera.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/sprites/CCSpriteQuad.h"
#include "engine/support/CCArray.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

CCSprite::~CCSprite() {
    CC_SAFE_RELEASE(m_pobTexture);
}

// The lambda may capture by reference because makeAutoreleased calls it before returning.
CCSprite* CCSprite::spriteWithTexture(CCTexture2D* texture) {
    return makeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithTexture(texture); });
}

CCSprite* CCSprite::spriteWithTexture(CCTexture2D* texture, const CCRect& rect) {
    return makeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithTexture(texture, rect); });
}

CCSprite* CCSprite::spriteWithFile(const char* fileName) {
    return makeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithFile(fileName); });
}

CCSprite* CCSprite::spriteWithSpriteFrame(CCSpriteFrame* frame) {
    return makeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithSpriteFrame(frame); });
}

CCSprite* CCSprite::spriteWithSpriteFrameName(const char* frameName) {
    return makeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithSpriteFrameName(frameName); });
}

bool CCSprite::init() {
    m_nOpacity = 255;
    m_sColor = m_sColorUnmodified = ccWHITE;
    m_bOpacityModifyRGB = true;
    m_sBlendFunc = {CC_BLEND_SRC, CC_BLEND_DST};
    // No texture yet: straight-alpha blending until one is given.
    setTexture(nullptr);

    m_sQuad = ccTexturedQuad{};
    ccSpriteQuadSetColor(&m_sQuad, ccc4(255, 255, 255, 255));
    m_bFlipX = m_bFlipY = false;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_obOffsetPositionInPixels = CCPointZero;
    setTextureRectInPixels(CCRectZero, false, CCSizeZero);
    return true;
}

bool CCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
    init();
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool CCSprite::initWithTexture(CCTexture2D* texture) {
    CCRect rect;
    // A null texture still succeeds and gives an empty rectangle. The size is taken in points, the
    // unit setTextureRect expects.
    if (texture)
        rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithFile(const char* fileName) {
    CCTexture2D* texture = fileName ? CCTextureCache::sharedTextureCache()->addImage(fileName) : nullptr;
    if (!texture)
        return false;
    return initWithTexture(texture);
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* frame) {
    if (!frame)
        return false;
    // This first pass lays the picture out unrotated and untrimmed; setDisplayFrame below then
    // applies the frame's rotation, trim offset and original size.
    initWithTexture(frame->getTexture(), frame->getRect());
    m_bRectRotated = frame->isRotated();
    setDisplayFrame(frame);
    return true;
}

bool CCSprite::initWithSpriteFrameName(const char* frameName) {
    CCSpriteFrame* frame =
        frameName ? CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName) : nullptr;
    return initWithSpriteFrame(frame);
}

void CCSprite::reorderChild(CCNode* child, int zOrder) {
    if (child && child->getZOrder() == zOrder)
        return;
    CCNode::reorderChild(child, zOrder);
}

// With a content scale of 2, a rect 32 by 16 points becomes 64 by 32 pixels, and that is also the
// untrimmed size.
void CCSprite::setTextureRect(const CCRect& rect) {
    CCRect rectInPixels = ccRectScaled(rect, CC_CONTENT_SCALE_FACTOR());
    setTextureRectInPixels(rectInPixels, false, rectInPixels.size);
}

// The order matters: the rotation flag is read by updateTextureCoords, and the content size by the
// origin calculation. Unflipped, a 60x40 picture trimmed from 100x80 with offset (5, -3) starts at
// x = (100 - 60) / 2 + 5 = 25 and y = (80 - 40) / 2 - 3 = 17.
void CCSprite::setTextureRectInPixels(const CCRect& rectInPixels, bool rotated, const CCSize& untrimmedSize) {
    m_obRectInPixels = rectInPixels;
    m_obRect = ccRectScaled(rectInPixels, 1.f / CC_CONTENT_SCALE_FACTOR());
    m_bRectRotated = rotated;

    setContentSizeInPixels(untrimmedSize);
    updateTextureCoords(rectInPixels);

    m_obOffsetPositionInPixels = ccSpriteQuadOrigin(m_obUnflippedOffsetPositionFromCenter, m_bFlipX, m_bFlipY,
                                                    getContentSizeInPixels(), rectInPixels.size);
    ccSpriteQuadSetVertices(&m_sQuad, m_obOffsetPositionInPixels, rectInPixels.size);
}

void CCSprite::updateTextureCoords(const CCRect& rectInPixels) {
    // An empty label's texture has no pixels: nothing to sample, nothing to divide by.
    if (!m_pobTexture || !m_pobTexture->getPixelsWide() || !m_pobTexture->getPixelsHigh())
        return;
    ccSpriteQuadSetTexCoords(&m_sQuad, rectInPixels, m_bRectRotated, m_bFlipX, m_bFlipY,
                             static_cast<float>(m_pobTexture->getPixelsWide()),
                             static_cast<float>(m_pobTexture->getPixelsHigh()));
    // The texture's own glS and glT turn each coordinate into the one GL samples. This must happen
    // once per freshly written value, since a second pass would convert it again.
    for (ccTexturedVertex* corner : {&m_sQuad.tl, &m_sQuad.bl, &m_sQuad.tr, &m_sQuad.br}) {
        corner->texCoords.u = m_pobTexture->glS(corner->texCoords.u);
        corner->texCoords.v = m_pobTexture->glT(corner->texCoords.v);
    }
}

void CCSprite::setDisplayFrame(CCSpriteFrame* frame) {
    if (!frame)
        return;
    // Stored before the rectangle is set, because setTextureRectInPixels places the quad from it.
    m_obUnflippedOffsetPositionFromCenter = frame->getOffsetInPixels();
    // Skipping an unchanged texture keeps a blend function chosen with setBlendFunc while frames
    // of one texture follow each other; setTexture would replace it.
    if (frame->getTexture() != m_pobTexture)
        setTexture(frame->getTexture());
    m_bRectRotated = frame->isRotated();
    setTextureRectInPixels(frame->getRectInPixels(), frame->isRotated(), frame->getOriginalSizeInPixels());
}

// Compares rectangles in points and then textures; rotation and trim offset play no part. If
// either side has no texture, they match only when both have none.
bool CCSprite::isFrameDisplayed(CCSpriteFrame* frame) {
    if (!frame || !frame->getRect().equalToRect(m_obRect))
        return false;
    CCTexture2D* other = frame->getTexture();
    if (!other || !m_pobTexture)
        return other == m_pobTexture;
    // Pictures packed on one page share a GL name but not their texels.
    if (other->isPacked() || m_pobTexture->isPacked())
        return other == m_pobTexture;
    return other->getName() == m_pobTexture->getName();
}

// The content size serves as the original size, so giving the result to setDisplayFrame restores
// the same layout. Flips are not part of a frame.
CCSpriteFrame* CCSprite::displayedFrame() {
    return CCSpriteFrame::frameWithTexture(m_pobTexture, m_obRectInPixels, m_bRectRotated,
                                           m_obUnflippedOffsetPositionFromCenter, getContentSizeInPixels());
}

void CCSprite::setFlipX(bool flip) {
    if (m_bFlipX == flip)
        return;
    m_bFlipX = flip;
    // Lays the same picture out again, since a flip affects both the texture coordinates and where
    // a trimmed picture sits. The current content size is passed back so that the node keeps its
    // size.
    setTextureRectInPixels(m_obRectInPixels, m_bRectRotated, getContentSizeInPixels());
}

void CCSprite::setFlipY(bool flip) {
    if (m_bFlipY == flip)
        return;
    m_bFlipY = flip;
    setTextureRectInPixels(m_obRectInPixels, m_bRectRotated, getContentSizeInPixels());
}

void CCSprite::updateColor() {
    ccSpriteQuadSetColor(&m_sQuad, ccc4(m_sColor.r, m_sColor.g, m_sColor.b, m_nOpacity));
}

// Keeps the colour as given beside the one drawn. With opacity modifying RGB, a red of 200 at
// opacity 128 is drawn as 200 * 128 / 255 = 100, rounded down.
void CCSprite::setColor(const ccColor3B& color) {
    m_sColorUnmodified = color;
    m_sColor = color;
    if (m_bOpacityModifyRGB) {
        m_sColor.r = static_cast<uint8_t>(color.r * m_nOpacity / 255);
        m_sColor.g = static_cast<uint8_t>(color.g * m_nOpacity / 255);
        m_sColor.b = static_cast<uint8_t>(color.b * m_nOpacity / 255);
    }
    updateColor();
}

// Multiplies from the unmodified colour, not from the drawn one, so repeated fades do not darken
// it step by step and a return to 255 restores it in full.
void CCSprite::setOpacity(uint8_t opacity) {
    m_nOpacity = opacity;
    if (m_bOpacityModifyRGB) {
        // A copy: setColor overwrites the member the reference would point at.
        ccColor3B base = m_sColorUnmodified;
        setColor(base);
    }
    updateColor();
}

const ccColor3B& CCSprite::getColor() {
    return m_bOpacityModifyRGB ? m_sColorUnmodified : m_sColor;
}

void CCSprite::setTexture(CCTexture2D* texture) {
    // Retain before release: the texture given may be the one held, with the
    // sprite as its only owner.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pobTexture);
    m_pobTexture = texture;
    updateBlendFunc();
}

// Runs on every setTexture, so a custom blend function has to be set after the texture.
void CCSprite::updateBlendFunc() {
    if (m_pobTexture && m_pobTexture->getHasPremultipliedAlpha()) {
        m_sBlendFunc = {CC_BLEND_SRC, CC_BLEND_DST};
        setIsOpacityModifyRGB(true);
    } else {
        m_sBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setIsOpacityModifyRGB(false);
    }
}

// The exact type is compared, so a subclass gets false even if it does not override draw; it must
// override this method to use the short path in visit.
bool CCSprite::drawsOnlyItsQuad() const {
    return typeid(*this) == typeid(CCSprite);
}

void CCSprite::visit() {
    const bool leaf = !m_pChildren || m_pChildren->count() == 0;
    if (!m_bIsVisible || !leaf || m_pGrid || (m_pCamera && m_pCamera->getDirty()) || !drawsOnlyItsQuad()) {
        CCNode::visit();
        return;
    }
    // What glMultMatrixf and the vertex-z translation would do to each corner.
    const CCAffineTransform t = nodeToParentTransform();
    ccTexturedQuad placed = m_sQuad;
    for (ccTexturedVertex* corner : {&placed.tl, &placed.bl, &placed.tr, &placed.br}) {
        ccVertex3F& v = corner->vertices;
        // Both old values are needed for both results, so they are read before v.x is overwritten.
        // With a = d = 2, b = c = 0 and a translation of (10, 20), the corner (3, 4) lands on (16,
        // 28).
        const float x = v.x, y = v.y;
        v.x = t.a * x + t.c * y + t.tx;
        v.y = t.b * x + t.d * y + t.ty;
        v.z += m_fVertexZ;
    }
    drawQuad(placed);
}

void CCSprite::draw() {
    drawQuad(m_sQuad);
}

// Expects the vertex, colour and texture coordinate arrays to be enabled and the default blend
// function to be current. A different one is set for this quad alone and put back afterwards,
// which spares sprites with the default both calls.
void CCSprite::drawQuad(const ccTexturedQuad& quad) {
    const bool ownBlend = m_sBlendFunc.src != CC_BLEND_SRC || m_sBlendFunc.dst != CC_BLEND_DST;
    if (ownBlend)
        glBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);

    glBindTexture(GL_TEXTURE_2D, m_pobTexture ? m_pobTexture->getName() : 0);
    if (m_pobTexture) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // The pointers are addresses in client memory, so no array buffer may be bound. GL reads them
    // during glDrawArrays, which lets visit pass a quad from its own stack.
    const char* base = reinterpret_cast<const char*>(&quad);
    constexpr GLsizei kStride = sizeof(ccTexturedVertex);
    glVertexPointer(3, GL_FLOAT, kStride, base + offsetof(ccTexturedVertex, vertices));
    glColorPointer(4, GL_UNSIGNED_BYTE, kStride, base + offsetof(ccTexturedVertex, colors));
    glTexCoordPointer(2, GL_FLOAT, kStride, base + offsetof(ccTexturedVertex, texCoords));
    // The strip takes the corners in the order they lie in ccTexturedQuad, so reordering its
    // members would change the triangles.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (ownBlend)
        glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
}
