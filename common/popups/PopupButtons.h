#pragma once
// The labelled buttons of the popups, made from a picture (through
// getResourcePath) and a label key (through getLocalizedString): bold white
// text of 30 design units on the picture. A picture that cannot be loaded is
// logged and the button stands as a plain face of the size its name gives
// ("btn_210X84_green.png": 210 x 84 design pixels) with its label on it, so a
// box is never left without a way to close it.
class CCButton;
class CCMenuItem;
class CCNode;
class CCObject;
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);

// A menu item (CCMenuItemBT) calling target->selector(item); autoreleased.
CCMenuItem* createPopupMenuButton(const char* image, const char* labelKey, CCObject* target,
                                  SEL_MenuHandler selector);
// A CCButton with the picture and label; target, selector and touches are the
// caller's to set. Autoreleased.
CCButton* createPopupButton(const char* image, const char* labelKey);
