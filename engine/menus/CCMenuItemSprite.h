#pragma once
// A menu item shown by up to three images: normal, selected (while the finger
// is on it) and disabled. Each image is a child of the item while set (tags 1,
// 2, 3, anchored at the lower-left corner), so the item's children hold them;
// the selected and disabled images may be null, and the normal image then
// stands in. The item's size is the normal image's at creation.
//
// Colour and opacity go to every image that has them; the getters read the
// normal image.
#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCProtocols.h"

class CCMenuItemSprite : public CCMenuItem, public CCRGBAProtocol {
public:
    static constexpr int kNormalTag = 1;
    static constexpr int kSelectedTag = 2;
    static constexpr int kDisabledTag = 3;

    // Autoreleased.
    static CCMenuItemSprite* itemFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                                  CCObject* listener, SEL_MenuHandler selector);
    static CCMenuItemSprite* itemFromNormalSprite(CCNode* normal, CCNode* selected, CCObject* listener,
                                                  SEL_MenuHandler selector);
    bool initFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, CCObject* listener,
                              SEL_MenuHandler selector);

    virtual CCNode* getNormalImage() { return m_pNormalImage; }
    virtual void setNormalImage(CCNode* image);
    virtual CCNode* getSelectedImage() { return m_pSelectedImage; }
    virtual void setSelectedImage(CCNode* image);
    virtual CCNode* getDisabledImage() { return m_pDisabledImage; }
    virtual void setDisabledImage(CCNode* image);

    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override;
    void setOpacity(unsigned char opacity) override;
    unsigned char getOpacity() override;
    void setIsOpacityModifyRGB(bool value) override {}
    bool getIsOpacityModifyRGB() override { return false; }

    void setIsEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;

protected:
    CCNode* m_pNormalImage = nullptr;   // held as a child
    CCNode* m_pSelectedImage = nullptr; // held as a child
    CCNode* m_pDisabledImage = nullptr; // held as a child

private:
    // Puts image in slot as the child with tag, removing the previous one.
    void swapImage(CCNode*& slot, CCNode* image, int tag, bool visible);
};
