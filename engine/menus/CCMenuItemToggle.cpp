/*
 * Keeps a retained array of sub-items and shows one at a time as its child. Activation advances
 * m_uSelectedIndex, swaps the child and then calls the toggle's listener, not the sub-item's.
 * Highlighting reaches just the shown sub-item, while enabling, colour and opacity go to the whole
 * array, so items not yet shown already match.
 */
#include "engine/menus/CCMenuItemToggle.h"

#include "engine/support/CCLog.h"

CCMenuItemToggle* CCMenuItemToggle::itemWithTarget(CCObject* listener, SEL_MenuHandler selector,
                                                   CCMenuItem* item, ...) {
    va_list more;
    va_start(more, item);
    CCMenuItemToggle* toggle = new CCMenuItemToggle();
    toggle->initWithTarget(listener, selector, item, more);
    va_end(more);
    toggle->autorelease();
    return toggle;
}

bool CCMenuItemToggle::initWithTarget(CCObject* listener, SEL_MenuHandler selector, CCMenuItem* item,
                                      va_list more) {
    CCMenuItem::initWithTarget(listener, selector);
    auto* items = new CCMutableArray<CCMenuItem*>();
    for (CCMenuItem* next = item; next; next = va_arg(more, CCMenuItem*))
        items->addObject(next);
    setSubItems(items);
    // Drops the creation reference; the toggle's own keeps the array.
    items->release();
    // Any index counts as a change from this one, so the first item is shown.
    m_uSelectedIndex = 0xFFFFFFFFu;
    setSelectedIndex(0);
    return true;
}

CCMenuItemToggle::~CCMenuItemToggle() {
    CC_SAFE_RELEASE(m_pSubItems);
}

void CCMenuItemToggle::setSubItems(CCMutableArray<CCMenuItem*>* items) {
    // Retained first, so passing the array already held does not destroy it. The shown child and
    // the index are left as they are.
    CC_SAFE_RETAIN(items);
    CC_SAFE_RELEASE(m_pSubItems);
    m_pSubItems = items;
}

CCMenuItem* CCMenuItemToggle::selectedItem() const {
    return m_pSubItems ? m_pSubItems->getObjectAtIndex(m_uSelectedIndex) : nullptr;
}

void CCMenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index == m_uSelectedIndex)
        return;
    CCMenuItem* item = m_pSubItems ? m_pSubItems->getObjectAtIndex(index) : nullptr;
    // A refused index leaves the shown item and the old index in place.
    if (!item) {
        CCLOGERROR("CCMenuItemToggle: no sub-item %u", index);
        return;
    }
    m_uSelectedIndex = index;
    // No cleanup, since the sub-item stays in the array and may be shown again. It goes first
    // because both would share the tag.
    removeChildByTag(kCurrentItemTag, false);
    addChild(item, 0, kCurrentItemTag);
    const CCSize& size = item->getContentSize();
    setContentSize(size);
    // A 60x40 sub-item goes to (30, 20), where its centred anchor makes it cover the toggle.
    item->setPosition(CCPoint(size.width / 2, size.height / 2));
}

void CCMenuItemToggle::activate() {
    // With three sub-items index 2 goes to 3 % 3 = 0; the count check keeps the remainder from
    // dividing by zero.
    if (m_bIsEnabled && m_pSubItems && m_pSubItems->count() > 0)
        setSelectedIndex((m_uSelectedIndex + 1) % m_pSubItems->count());
    CCMenuItem::activate();
}

void CCMenuItemToggle::selected() {
    CCMenuItem::selected();
    if (CCMenuItem* item = selectedItem())
        item->selected();
}

void CCMenuItemToggle::unselected() {
    CCMenuItem::unselected();
    if (CCMenuItem* item = selectedItem())
        item->unselected();
}

void CCMenuItemToggle::setIsEnabled(bool enabled) {
    CCMenuItem::setIsEnabled(enabled);
    if (m_pSubItems)
        for (CCMenuItem* item : *m_pSubItems)
            item->setIsEnabled(enabled);
}

void CCMenuItemToggle::setColor(const ccColor3B& color) {
    m_tColor = color;
    if (m_pSubItems)
        for (CCMenuItem* item : *m_pSubItems)
            if (auto* target = dynamic_cast<CCRGBAProtocol*>(item))
                target->setColor(color);
}

void CCMenuItemToggle::setOpacity(unsigned char opacity) {
    m_cOpacity = opacity;
    if (m_pSubItems)
        for (CCMenuItem* item : *m_pSubItems)
            if (auto* target = dynamic_cast<CCRGBAProtocol*>(item))
                target->setOpacity(opacity);
}
