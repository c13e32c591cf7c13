#pragma once
// Mix-ins of drawable nodes. Menus, layers and items talk to their children's
// colour and blending through these without knowing the concrete class.
#include "engine/support/ccTypes.h"

class CCTexture2D;

// A node with a colour and an opacity (0 transparent, 255 opaque).
class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() = default;
    virtual void setColor(const ccColor3B& color) = 0;
    virtual const ccColor3B& getColor() = 0;
    virtual unsigned char getOpacity() = 0;
    virtual void setOpacity(unsigned char opacity) = 0;
    // Whether opacity is multiplied into the colour (premultiplied textures).
    virtual void setIsOpacityModifyRGB(bool value) = 0;
    virtual bool getIsOpacityModifyRGB() = 0;
};

// A node drawn with a GL blend function.
class CCBlendProtocol {
public:
    virtual ~CCBlendProtocol() = default;
    virtual void setBlendFunc(ccBlendFunc blendFunc) = 0;
    virtual ccBlendFunc getBlendFunc() = 0;
};

// A blended node that draws a texture. Whether the texture is retained is the
// implementing class's rule (sprites retain theirs).
class CCTextureProtocol : public CCBlendProtocol {
public:
    virtual CCTexture2D* getTexture() = 0;
    virtual void setTexture(CCTexture2D* texture) = 0;
};
