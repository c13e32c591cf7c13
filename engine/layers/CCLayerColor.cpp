/*
 * Draws a rectangle of one colour from two arrays that the setters keep current. A size change
 * rewrites the corner positions, a colour or opacity change rewrites the corner colours through
 * updateColor, and draw hands both arrays to GL as they are. A change to m_tColor or m_cOpacity
 * therefore shows only after updateColor has run.
 */
#include "engine/layers/CCLayerColor.h"

#include <GLES/gl.h>

#include "engine/director/CCDirector.h"

CCLayerColor::CCLayerColor() = default;

CCLayerColor* CCLayerColor::layerWithColorWidthHeight(const ccColor4B& color, float width, float height) {
    CCLayerColor* layer = new CCLayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CCLayerColor* CCLayerColor::layerWithColor(const ccColor4B& color) {
    CCLayerColor* layer = new CCLayerColor();
    if (!layer->initWithColor(color)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CCLayerColor::initWithColor(const ccColor4B& color, float width, float height) {
    m_tBlendFunc = {CC_BLEND_SRC, CC_BLEND_DST};
    m_tColor = ccc3(color.r, color.g, color.b);
    m_cOpacity = color.a;
    // The size setters write only indexes 2, 5, 6 and 7; the other four have to be 0 to keep the
    // lower-left corner at the origin.
    for (float& v : m_pSquareVertices)
        v = 0.f;
    updateColor();
    setContentSize(CCSize(width, height));
    return true;
}

bool CCLayerColor::initWithColor(const ccColor4B& color) {
    CCSize size = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

// A size of 100 by 50 points at scale 2 gives the corners (0, 0), (200, 0), (0, 100) and (200,
// 100), the order a triangle strip needs to fill the rectangle.
void CCLayerColor::setContentSize(const CCSize& size) {
    float scale = CC_CONTENT_SCALE_FACTOR();
    m_pSquareVertices[2] = size.width * scale;  // lower-right x
    m_pSquareVertices[5] = size.height * scale; // upper-left y
    m_pSquareVertices[6] = size.width * scale;  // upper-right
    m_pSquareVertices[7] = size.height * scale;
    CCLayer::setContentSize(size);
}

void CCLayerColor::setContentSizeInPixels(const CCSize& size) {
    m_pSquareVertices[2] = size.width;
    m_pSquareVertices[5] = size.height;
    m_pSquareVertices[6] = size.width;
    m_pSquareVertices[7] = size.height;
    CCLayer::setContentSizeInPixels(size);
}

void CCLayerColor::setOpacity(unsigned char opacity) {
    m_cOpacity = opacity;
    updateColor();
}

void CCLayerColor::setColor(const ccColor3B& color) {
    m_tColor = color;
    updateColor();
}

void CCLayerColor::updateColor() {
    for (int i = 0; i < 4; ++i) {
        m_pSquareColors[i * 4 + 0] = m_tColor.r;
        m_pSquareColors[i * 4 + 1] = m_tColor.g;
        m_pSquareColors[i * 4 + 2] = m_tColor.b;
        m_pSquareColors[i * 4 + 3] = m_cOpacity;
    }
}

void CCLayerColor::draw() {
    // The square has no texture coordinates, so texturing goes off for this draw and comes back on
    // at the end for the nodes drawn later.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glVertexPointer(2, GL_FLOAT, 0, m_pSquareVertices);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_pSquareColors);

    bool defaultBlend = m_tBlendFunc.src == CC_BLEND_SRC && m_tBlendFunc.dst == CC_BLEND_DST;
    if (!defaultBlend) {
        // A blend other than the default is used as set, whatever the opacity, and the default is
        // put back afterwards.
        glBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
    } else if (m_cOpacity == 255) {
        // At full alpha the default blend already replaces what lies below, so the blend state can
        // stay untouched.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else {
        // The colour is not premultiplied: blend it by its own alpha.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // White at opacity 128 over black comes out near 255 * 128 / 255 = 128; a source factor of
        // one would give the full 255.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
    }

    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
}
