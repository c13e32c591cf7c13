#pragma once
// A text label: renders its text with a font into a texture of its own (through
// the text rasteriser) and shows it as a sprite. Without a text box the texture
// takes the size of the text; with one the text is wrapped and aligned inside
// the box and always rendered plain (style 0).
//
// Sizes given to the factories are points; the label keeps them in pixels (times
// the content scale), so the texture is sharp at scale 2 and the label's content
// size in points is the text's size in points.
//
// Ownership: the label owns its texture (a new one for every new text).
// Factories return autoreleased labels. Main thread only.
#include <string>
#include <typeinfo>

#include "engine/labels/CCLabelProtocol.h"
#include "engine/sprites/CCSprite.h"

// Horizontal alignment inside a text box.
enum CCTextAlignment {
    CCTextAlignmentLeft = 0,
    CCTextAlignmentCenter = 1,
    CCTextAlignmentRight = 2,
};

class CCLabelTTF : public CCSprite, public CCLabelProtocol {
public:
    CCLabelTTF() = default;

    // dimensions: the text box in points; alignment a CCTextAlignment; style
    // 0 to 3 (not used with a box). Null when the label cannot be made.
    static CCLabelTTF* labelWithString(const char* text, const CCSize& dimensions, int alignment,
                                       const char* fontName, float fontSize, int style = 0);
    static CCLabelTTF* labelWithString(const char* text, const char* fontName, float fontSize, int style = 0);
    bool initWithString(const char* text, const CCSize& dimensions, int alignment, const char* fontName,
                        float fontSize, int style = 0);
    bool initWithString(const char* text, const char* fontName, float fontSize, int style = 0);

    // Keeps and renders what of the text the label shows: a text longer than
    // its box can show (engine/support/CCTextRoom.h; a label without a box
    // has the open side both ways, and cuts a line too long alone) is cut,
    // with "…" where it is cut, and logged, before any of it is laid out.
    // Renders a new texture unless that is byte-for-byte the current text
    // (then nothing changes, whatever the style). A text that cannot be
    // rendered (too large for a texture, invalid UTF-8) leaves the label
    // empty and is logged.
    void setString(const char* text, int style = 0) override;
    // The text shown: as set, or as cut to the box.
    const char* getString() override { return m_sText.c_str(); }
    CCLabelProtocol* asLabelProtocol() { return this; }

    // Pixels.
    const CCSize& getDimensions() const { return m_tDimensions; }
    int getAlignment() const { return m_eAlignment; }
    const std::string& getFontName() const { return m_sFontName; }
    float getFontSize() const { return m_fFontSize; }

protected:
    // A label draws its text's quad alone (not so a subclass that adds drawing).
    bool drawsOnlyItsQuad() const override { return typeid(*this) == typeid(CCLabelTTF); }

private:
    CCSize m_tDimensions;
    int m_eAlignment = CCTextAlignmentCenter;
    std::string m_sFontName;
    float m_fFontSize = 0.f;
    std::string m_sText;
    bool m_bHasText = false;
};
