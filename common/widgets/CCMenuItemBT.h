#pragma once
// The standard menu button of every screen: an image with a centred bold label
// (white on a soft shadow) or a centred icon, living in an engine CCMenu. It
// has no selected image: a pressed item keeps showing its normal image.
#include "engine/menus/CCMenuItemSprite.h"

class CCLabelTTF;

class CCMenuItemBT : public CCMenuItemSprite {
public:
    ~CCMenuItemBT() override;

    // normal scaled by scale and the label by 1 / scale; colour the low 24 bits
    // of an 0xRRGGBB value (-1 white); fontSize in points (callers pass
    // 30 / content scale). Autoreleased; null when there is no normal image.
    static CCMenuItemBT* createWithSprite(CCNode* normal, const char* text, CCObject* target,
                                          SEL_MenuHandler selector, float fontSize, int color, float scale,
                                          CCNode* disabled = nullptr);
    // The same with the normal image loaded from file; null (logged) when it
    // cannot be loaded.
    static CCMenuItemBT* createWithFile(const char* file, const char* text, CCObject* target,
                                        SEL_MenuHandler selector, float fontSize, int color, float scale,
                                        CCNode* disabled = nullptr);
    // The normal image with icon centred on it and no label.
    static CCMenuItemBT* createWithIcon(CCNode* normal, CCNode* icon, CCObject* target,
                                        SEL_MenuHandler selector);

    // Where its menu takes its touches: the normal image as drawn from the
    // item's corner, which a scale other than 1 makes smaller or larger than
    // the item's own box.
    CCRect rect() override;

    // Null for an icon button.
    virtual CCLabelTTF* getLabel() { return m_label; }
    virtual void setLabel(CCLabelTTF* label);

    // 0xRRGGBB (-1 white) as a colour.
    static ccColor3B colorFromValue(int value);

private:
    CCLabelTTF* m_label = nullptr;
};
