/*
 * Makes popup buttons in steps that each have a substitute. Both makers try the picture first and
 * take an empty face of matching size when it fails to load, then put the localized label on it.
 * The menu item has one more step, a bare label, for when the usual item cannot be made.
 */
#include "common/popups/PopupButtons.h"

#include <cstdio>
#include <string>

#include "common/widgets/CCButton.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

namespace {

// In design units; createPopupMenuButton divides it by the content scale (15 at scale 2), while
// createPopupButton passes it on undivided.
constexpr int kLabelDesignSize = 30;

CCSprite* loadPicture(const char* image) {
    CCSprite* sprite = CCSprite::spriteWithFile(getResourcePath(image).c_str());
    if (!sprite)
        CCLOGWARN("popup button: picture \"%s\" could not be loaded; a plain button stands in", image);
    return sprite;
}

// An empty face of the size in the picture's name ("btn_<w>X<h>_..."), in points.
CCNode* plainFace(const char* image) {
    // Kept when the name gives no usable size.
    int width = 180, height = 70;
    int w = 0, h = 0;
    // Both numbers must be read and lie between 1 and 2047: "btn_300X84_green.png" gives 300 x 84,
    // while "btn_0X84" stays at 180 x 70.
    if (std::sscanf(image, "btn_%dX%d", &w, &h) == 2 && w > 0 && h > 0 && w < 2048 && h < 2048)
        width = w, height = h;
    CCNode* face = CCNode::node();
    face->setAnchorPoint(CCPoint(0.5f, 0.5f));
    face->setContentSizeInPixels(CCSize(float(width), float(height)));
    return face;
}

} // namespace

CCMenuItem* createPopupMenuButton(const char* image, const char* labelKey, CCObject* target,
                                  SEL_MenuHandler selector) {
    const float fontSize = kLabelDesignSize / CC_CONTENT_SCALE_FACTOR();
    const std::string text = getLocalizedString(labelKey);
    CCNode* face = loadPicture(image);
    if (!face)
        face = plainFace(image);
    if (CCMenuItemBT* item =
            CCMenuItemBT::createWithSprite(face, text.c_str(), target, selector, fontSize, -1, 1.f))
        return item;
    CCLOGWARN("popup button: \"%s\" could not be made; a bare label stands in", text.c_str());
    CCNode* label = CCLabelTTF::labelWithString(text.c_str(), "Helvetica-Bold", fontSize);
    // The item needs some node to show, so an empty face replaces a label that could not be made.
    return CCMenuItemSprite::itemFromNormalSprite(label ? label : plainFace(image), nullptr, target,
                                                  selector);
}

CCButton* createPopupButton(const char* image, const char* labelKey) {
    CCButton* button = CCButton::create();
    CCNode* face = loadPicture(image);
    if (!face)
        face = plainFace(image);
    button->setSpriteAndTitle(face, getLocalizedString(labelKey).c_str(), ccc3(255, 255, 255),
                              kLabelDesignSize);
    return button;
}
