#pragma once
// Mix-ins of drawable nodes. Actions and menus reach a node's colour and
// opacity through CCRGBAProtocol (found with dynamic_cast from the target), and
// its blending and texture through CCBlendProtocol / CCTextureProtocol, without
// knowing the node's class. Sprites, the atlas node, colour layers and menus
// implement them.
#include <cstdint>

#include "engine/support/ccTypes.h"

class CCTexture2D;

class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() = default;
    virtual void setColor(const ccColor3B& color) = 0;
    // The colour as last set (before any multiplication by the opacity).
    virtual ccColor3B getColor() = 0;
    virtual uint8_t getOpacity() = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    // On: the drawn colour is multiplied by the opacity (for textures whose
    // colours carry premultiplied alpha).
    virtual void setIsOpacityModifyRGB(bool on) = 0;
    virtual bool getIsOpacityModifyRGB() = 0;
};

class CCBlendProtocol {
public:
    virtual ~CCBlendProtocol() = default;
    virtual void setBlendFunc(ccBlendFunc blendFunc) = 0;
    virtual ccBlendFunc getBlendFunc() = 0;
};

class CCTextureProtocol : public CCBlendProtocol {
public:
    // The node's texture; the node retains it.
    virtual CCTexture2D* getTexture() = 0;
    // Retains the new texture and releases the previous one (null allowed).
    virtual void setTexture(CCTexture2D* texture) = 0;
};
