#pragma once
// A sprite menu item built from image files: a sprite for each file given
// (normal always; selected and disabled may be null). A file that cannot be
// loaded is logged and leaves that image out; without a normal image the
// item has no size and is never hit.
#include "engine/menus/CCMenuItemSprite.h"

class CCMenuItemImage : public CCMenuItemSprite {
public:
    // Autoreleased.
    static CCMenuItemImage* itemFromNormalImage(const char* normal, const char* selected);
    static CCMenuItemImage* itemFromNormalImage(const char* normal, const char* selected,
                                                const char* disabled, CCObject* listener,
                                                SEL_MenuHandler selector);
    static CCMenuItemImage* itemFromNormalImage(const char* normal, const char* selected, CCObject* listener,
                                                SEL_MenuHandler selector);
    bool initFromNormalImage(const char* normal, const char* selected, const char* disabled,
                             CCObject* listener, SEL_MenuHandler selector);
};
