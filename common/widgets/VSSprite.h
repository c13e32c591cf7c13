#pragma once
// A bar picture stretched vertically: the bottom and top halves of the picture
// keep their height and its middle row stretches to the length asked for.
// "side_bar.png" by default; a missing picture is logged and draws nothing.
#include "common/widgets/StretchStrip.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCProtocols.h"

class CCTexture2D;

class VSSprite : public CCNode, public CCRGBAProtocol {
public:
    ~VSSprite() override;
    // Autoreleased, of the picture's size; null when init fails.
    static VSSprite* create();

    virtual CCTexture2D* getTexture() { return m_texture; }
    virtual void setTexture(CCTexture2D* texture);
    // Takes "side_bar.png" and its size.
    bool init() override;
    virtual float getLength() { return m_length; }
    // Content size (picture width, length) design units.
    virtual void setLength(float length);

    unsigned char getOpacity() override { return m_opacity; }
    void setOpacity(unsigned char opacity) override;
    const ccColor3B& getColor() override { return m_color; }
    void setColor(const ccColor3B& color) override;
    // Stored and reported; the colours do not depend on it.
    bool getIsOpacityModifyRGB() override { return m_opacityModifyRGB; }
    void setIsOpacityModifyRGB(bool on) override { m_opacityModifyRGB = on; }
    virtual void updateColor();

    void draw() override;
    const StretchStrip& getStrip() const { return m_strip; }

protected:
    // Loads the picture by name (through getResourcePath) and takes its size.
    bool initWithPicture(const char* name);
    void updateStrip();

    CCTexture2D* m_texture = nullptr;
    float m_length = 0.f;
    unsigned char m_opacity = 255;
    ccColor3B m_color{255, 255, 255};
    bool m_opacityModifyRGB = false;
    StretchStrip m_strip;
};
