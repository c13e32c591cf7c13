/*
 * Fills and copies the record of one picture in a texture. Both factories and copyWithZone go
 * through the long initWithTexture, which keeps the rectangle in pixels and derives the one in
 * points from it, so the two agree as long as the content scale stays the same.
 */
#include "engine/sprites/CCSpriteFrame.h"

#include "engine/director/CCDirector.h"
#include "engine/sprites/CCSpriteQuad.h"
#include "engine/textures/CCTexture2D.h"

CCSpriteFrame::~CCSpriteFrame() {
    CC_SAFE_RELEASE(m_pobTexture);
}

CCSpriteFrame* CCSpriteFrame::frameWithTexture(CCTexture2D* texture, const CCRect& rect) {
    CCSpriteFrame* frame = new CCSpriteFrame();
    frame->initWithTexture(texture, rect);
    frame->autorelease();
    return frame;
}

CCSpriteFrame* CCSpriteFrame::frameWithTexture(CCTexture2D* texture, const CCRect& rectInPixels, bool rotated,
                                               const CCPoint& offsetInPixels,
                                               const CCSize& originalSizeInPixels) {
    CCSpriteFrame* frame = new CCSpriteFrame();
    frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    frame->autorelease();
    return frame;
}

// With a content scale of 2, a rect 50 points wide is stored as 100 pixels, and getRect gives 50
// again.
bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
    CCRect rectInPixels = ccRectScaled(rect, CC_CONTENT_SCALE_FACTOR());
    return initWithTexture(texture, rectInPixels, false, CCPointZero, rectInPixels.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rectInPixels, bool rotated,
                                    const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels) {
    // Retain first: the frame may be filled again with the texture it holds.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pobTexture);
    m_pobTexture = texture;
    m_obRectInPixels = rectInPixels;
    m_obRect = ccRectScaled(rectInPixels, 1.f / CC_CONTENT_SCALE_FACTOR());
    m_bRotated = rotated;
    m_obOffsetInPixels = offsetInPixels;
    m_obOriginalSizeInPixels = originalSizeInPixels;
    return true;
}

// The zone is ignored. The copy shares the texture and holds its own reference to it, so either
// frame may go first; the caller owns the copy and must release it.
CCObject* CCSpriteFrame::copyWithZone(CCZone*) {
    CCSpriteFrame* copy = new CCSpriteFrame();
    copy->initWithTexture(m_pobTexture, m_obRectInPixels, m_bRotated, m_obOffsetInPixels,
                          m_obOriginalSizeInPixels);
    return copy;
}
