#pragma once
// A layer filled with one colour: dimming backgrounds, panels, the fade of a
// scene transition. The square is drawn in pixels over the content size; the
// opacity is the colour's alpha. With the engine's default blend (one, one
// minus source alpha) an opaque layer draws as is and a translucent one blends
// with source alpha, since its colour is not premultiplied.
#include "engine/layers/CCLayer.h"
#include "engine/nodes/CCProtocols.h"
#include "engine/support/ccTypes.h"

class CCLayerColor : public CCLayer, public CCRGBAProtocol, public CCBlendProtocol {
public:
    CCLayerColor();

    // Autoreleased; null when init fails. Without a size: the window's.
    static CCLayerColor* layerWithColorWidthHeight(const ccColor4B& color, float width, float height);
    static CCLayerColor* layerWithColor(const ccColor4B& color);

    // Width and height in points.
    virtual bool initWithColor(const ccColor4B& color, float width, float height);
    virtual bool initWithColor(const ccColor4B& color);

    unsigned char getOpacity() override { return m_cOpacity; }
    void setOpacity(unsigned char opacity) override;
    const ccColor3B& getColor() override { return m_tColor; }
    void setColor(const ccColor3B& color) override;
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    // The colour is never premultiplied: ignored, always false.
    void setIsOpacityModifyRGB(bool value) override {}
    bool getIsOpacityModifyRGB() override { return false; }

    void setContentSize(const CCSize& size) override;
    void setContentSizeInPixels(const CCSize& size) override;
    void draw() override;

    // The square's corners in pixels: lower-left, lower-right, upper-left,
    // upper-right (x, y each); and their colours (r, g, b, a each).
    const float* getSquareVertices() const { return m_pSquareVertices; }
    const unsigned char* getSquareColors() const { return m_pSquareColors; }

protected:
    // Writes colour and opacity into the four corner colours.
    virtual void updateColor();

    float m_pSquareVertices[8] = {};
    unsigned char m_pSquareColors[16] = {};
    unsigned char m_cOpacity = 0;
    ccColor3B m_tColor{0, 0, 0};
    ccBlendFunc m_tBlendFunc{CC_BLEND_SRC, CC_BLEND_DST};
};
