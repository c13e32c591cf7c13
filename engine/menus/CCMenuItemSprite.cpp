/*
 * Keeps up to three image children in one item and shows the one matching its state by switching
 * visibility. Init puts the images in through swapImage, with only the normal one visible, and
 * takes the item's size from that one. From then on selected, unselected and setIsEnabled first
 * update the base flag and then set which image shows; they test the slots for null, since any
 * image may be absent.
 */
#include "engine/menus/CCMenuItemSprite.h"

#include <initializer_list>

#include "engine/support/CCLog.h"

namespace {
// A null node gives null as well, so the colour and opacity loops can pass empty slots.
CCRGBAProtocol* rgba(CCNode* node) {
    return dynamic_cast<CCRGBAProtocol*>(node);
}
} // namespace

CCMenuItemSprite* CCMenuItemSprite::itemFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                                         CCObject* listener, SEL_MenuHandler selector) {
    CCMenuItemSprite* item = new CCMenuItemSprite();
    item->initFromNormalSprite(normal, selected, disabled, listener, selector);
    item->autorelease();
    return item;
}

CCMenuItemSprite* CCMenuItemSprite::itemFromNormalSprite(CCNode* normal, CCNode* selected, CCObject* listener,
                                                         SEL_MenuHandler selector) {
    return itemFromNormalSprite(normal, selected, nullptr, listener, selector);
}

bool CCMenuItemSprite::initFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                            CCObject* listener, SEL_MenuHandler selector) {
    initWithTarget(listener, selector);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    if (m_pNormalImage)
        setContentSize(m_pNormalImage->getContentSize());
    else
        CCLOGERROR("CCMenuItemSprite: no normal image; the item has no size");
    return true;
}

void CCMenuItemSprite::swapImage(CCNode*& slot, CCNode* image, int tag, bool visible) {
    // Setting the image already held must stop here: it would be added a second time and then
    // removed.
    if (image == slot)
        return;
    if (image) {
        addChild(image, 0, tag);
        image->setAnchorPoint(CCPoint(0, 0));
        image->setIsVisible(visible);
    }
    // Removal goes by pointer, not by tag, because the new image already carries the same tag.
    if (slot)
        removeChild(slot, true);
    slot = image;
}

void CCMenuItemSprite::setNormalImage(CCNode* image) {
    swapImage(m_pNormalImage, image, kNormalTag, true);
}

void CCMenuItemSprite::setSelectedImage(CCNode* image) {
    swapImage(m_pSelectedImage, image, kSelectedTag, false);
}

void CCMenuItemSprite::setDisabledImage(CCNode* image) {
    swapImage(m_pDisabledImage, image, kDisabledTag, false);
}

void CCMenuItemSprite::setColor(const ccColor3B& color) {
    for (CCNode* image : {m_pNormalImage, m_pSelectedImage, m_pDisabledImage})
        if (CCRGBAProtocol* target = rgba(image))
            target->setColor(color);
}

const ccColor3B& CCMenuItemSprite::getColor() {
    // Static because the getter returns a reference, which must outlive the call.
    static const ccColor3B kWhite = ccWHITE;
    CCRGBAProtocol* normal = rgba(m_pNormalImage);
    return normal ? normal->getColor() : kWhite;
}

void CCMenuItemSprite::setOpacity(unsigned char opacity) {
    for (CCNode* image : {m_pNormalImage, m_pSelectedImage, m_pDisabledImage})
        if (CCRGBAProtocol* target = rgba(image))
            target->setOpacity(opacity);
}

unsigned char CCMenuItemSprite::getOpacity() {
    CCRGBAProtocol* normal = rgba(m_pNormalImage);
    return normal ? normal->getOpacity() : 255;
}

void CCMenuItemSprite::selected() {
    CCMenuItem::selected();
    if (m_pDisabledImage)
        m_pDisabledImage->setIsVisible(false);
    // Without a selected image the normal one stays up, so the item does not vanish under the
    // finger.
    if (m_pSelectedImage) {
        if (m_pNormalImage)
            m_pNormalImage->setIsVisible(false);
        m_pSelectedImage->setIsVisible(true);
    } else if (m_pNormalImage) {
        m_pNormalImage->setIsVisible(true);
    }
}

void CCMenuItemSprite::unselected() {
    CCMenuItem::unselected();
    if (m_pNormalImage)
        m_pNormalImage->setIsVisible(true);
    if (m_pSelectedImage)
        m_pSelectedImage->setIsVisible(false);
    if (m_pDisabledImage)
        m_pDisabledImage->setIsVisible(false);
}

void CCMenuItemSprite::setIsEnabled(bool enabled) {
    CCMenuItem::setIsEnabled(enabled);
    // The highlight is dropped on both paths, so an item disabled under a finger does not keep its
    // selected image.
    if (m_pSelectedImage)
        m_pSelectedImage->setIsVisible(false);
    if (enabled) {
        if (m_pNormalImage)
            m_pNormalImage->setIsVisible(true);
        if (m_pDisabledImage)
            m_pDisabledImage->setIsVisible(false);
    } else if (m_pDisabledImage) {
        // The normal image is hidden only when a disabled one can replace it.
        if (m_pNormalImage)
            m_pNormalImage->setIsVisible(false);
        m_pDisabledImage->setIsVisible(true);
    } else if (m_pNormalImage) {
        m_pNormalImage->setIsVisible(true);
    }
}
