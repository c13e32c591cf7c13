/*
 * Turns image file names into sprites and hands them to the sprite item's init, which does the
 * rest. Both shorter factories funnel into the longest one, so item creation happens in one place.
 */
#include "engine/menus/CCMenuItemImage.h"

#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"

namespace {
// A sprite of the file, or null (logged) when there is a name but no picture.
CCNode* spriteOf(const char* file) {
    // An image not asked for is no error, so a null name returns without a log.
    if (!file)
        return nullptr;
    CCSprite* sprite = CCSprite::spriteWithFile(file);
    if (!sprite)
        CCLOGERROR("CCMenuItemImage: cannot load \"%s\"", file);
    return sprite;
}
} // namespace

CCMenuItemImage* CCMenuItemImage::itemFromNormalImage(const char* normal, const char* selected) {
    // With no listener or selector, activation calls nothing until setTarget supplies them.
    return itemFromNormalImage(normal, selected, nullptr, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::itemFromNormalImage(const char* normal, const char* selected,
                                                      CCObject* listener, SEL_MenuHandler selector) {
    return itemFromNormalImage(normal, selected, nullptr, listener, selector);
}

CCMenuItemImage* CCMenuItemImage::itemFromNormalImage(const char* normal, const char* selected,
                                                      const char* disabled, CCObject* listener,
                                                      SEL_MenuHandler selector) {
    CCMenuItemImage* item = new CCMenuItemImage();
    item->initFromNormalImage(normal, selected, disabled, listener, selector);
    item->autorelease();
    return item;
}

bool CCMenuItemImage::initFromNormalImage(const char* normal, const char* selected, const char* disabled,
                                          CCObject* listener, SEL_MenuHandler selector) {
    if (!normal)
        CCLOGERROR("CCMenuItemImage: no normal image named");
    // A null normal name still gets here: the item is made without a size instead of failing.
    return initFromNormalSprite(spriteOf(normal), spriteOf(selected), spriteOf(disabled), listener, selector);
}
