#pragma once
// A full-screen layer of pieces laid side by side that passes opacity and
// colour on to its pieces, so a picture cut into pieces fades and tints as one.
// Only the pieces it laid out (tags 0, 1, ...) follow; children added later or
// with other tags keep their own values.
#include "engine/layers/CCLayer.h"
#include "engine/nodes/CCProtocols.h"

class CCArray;

class HLSpriteJigsaw : public CCLayer, public CCRGBAProtocol {
public:
    // Autoreleased: anchor (0.5, 0.5) relative, 640 x 960 design units, opacity
    // 255, the pieces (null entries skipped) laid out with the gap given.
    static HLSpriteJigsaw* create(CCArray* pieces, float spacing);
    // Pieces left to right at y 480, piece i with tag i; the content width
    // becomes the row's width (design units).
    void layoutPieces(CCArray* pieces, float spacing);

    unsigned char getOpacity() override { return m_opacity; }
    void setOpacity(unsigned char opacity) override;
    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override { return m_color; }
    void setIsOpacityModifyRGB(bool) override {}
    bool getIsOpacityModifyRGB() override { return true; }

private:
    unsigned char m_opacity = 255;
    ccColor3B m_color{255, 255, 255};
};
