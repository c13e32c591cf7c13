#pragma once
// A menu item that cycles through sub-items: each activation shows the next
// one (wrapping round) and then calls the listener, which reads the new index.
// The shown sub-item is the toggle's child with tag kCurrentItemTag, centred
// on the toggle, whose size follows it.
//
// The toggle retains its sub-items (getSubItems). It must have at least one,
// and the index stays below their number; an index out of range is refused.
#include <cstdarg>

#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCProtocols.h"
#include "engine/support/CCMutableArray.h"

class CCMenuItemToggle : public CCMenuItem, public CCRGBAProtocol {
public:
    static constexpr int kCurrentItemTag = static_cast<int>(0xC0C05001);

    // Items up to a null marker; autoreleased. Shows the first item.
    static CCMenuItemToggle* itemWithTarget(CCObject* listener, SEL_MenuHandler selector, CCMenuItem* item,
                                            ...);
    bool initWithTarget(CCObject* listener, SEL_MenuHandler selector, CCMenuItem* item, va_list more);
    ~CCMenuItemToggle() override;

    unsigned char getOpacity() override { return m_cOpacity; }
    void setOpacity(unsigned char opacity) override;
    const ccColor3B& getColor() override { return m_tColor; }
    void setColor(const ccColor3B& color) override;
    void setIsOpacityModifyRGB(bool value) override {}
    bool getIsOpacityModifyRGB() override { return false; }

    unsigned int getSelectedIndex() const { return m_uSelectedIndex; }
    virtual void setSelectedIndex(unsigned int index);
    CCMutableArray<CCMenuItem*>* getSubItems() const { return m_pSubItems; }
    // Retains the new array and releases the old one.
    void setSubItems(CCMutableArray<CCMenuItem*>* items);
    // The sub-item shown now, or null.
    CCMenuItem* selectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setIsEnabled(bool enabled) override;

private:
    using CCMenuItem::initWithTarget;
    unsigned char m_cOpacity = 255;
    ccColor3B m_tColor{255, 255, 255};
    unsigned int m_uSelectedIndex = 0;
    CCMutableArray<CCMenuItem*>* m_pSubItems = nullptr;
};
