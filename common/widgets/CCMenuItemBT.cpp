/*
 * Assembles menu items from a normal image and one decoration. The file variant loads a sprite and
 * passes it to createWithSprite, while the icon variant builds its item directly. The label is a
 * child of the item, so the image's scale does not reach it; the icon is a child of the image and
 * follows it. The item also retains its label apart from the child list, until the destructor or
 * another setLabel lets go.
 */
#include "common/widgets/CCMenuItemBT.h"

#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"

CCMenuItemBT::~CCMenuItemBT() {
    CC_SAFE_RELEASE(m_label);
}

void CCMenuItemBT::setLabel(CCLabelTTF* label) {
    // Retaining before releasing keeps the label alive when the same one is set again.
    CC_SAFE_RETAIN(label);
    CC_SAFE_RELEASE(m_label);
    m_label = label;
}

CCRect CCMenuItemBT::rect() {
    CCRect box = CCMenuItemSprite::rect();
    // The origin stays the base class's; just the size changes. An image 200 wide at scale 0.5
    // gives a touch box 100 wide.
    if (CCNode* normal = getNormalImage())
        box.size = CCSize(normal->getContentSize().width * normal->getScaleX(),
                          normal->getContentSize().height * normal->getScaleY());
    return box;
}

ccColor3B CCMenuItemBT::colorFromValue(int value) {
    // The mask makes -1 into 0xFFFFFF, and the casts below keep the low byte of each shift:
    // 0xFF8000 gives 255, 128, 0.
    const unsigned int rgb = static_cast<unsigned int>(value) & 0xFFFFFF;
    return ccColor3B{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                     static_cast<uint8_t>(rgb)};
}

CCMenuItemBT* CCMenuItemBT::createWithSprite(CCNode* normal, const char* text, CCObject* target,
                                             SEL_MenuHandler selector, float fontSize, int color, float scale,
                                             CCNode* disabled) {
    if (!normal) {
        CCLOGWARN("menu button \"%s\": no image", text ? text : "");
        return nullptr;
    }
    CCMenuItemBT* item = new CCMenuItemBT();
    if (!item->initFromNormalSprite(normal, nullptr, disabled, target, selector)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    CCLabelTTF* label = CCLabelTTF::labelWithString(text ? text : "", "Helvetica-Bold", fontSize, 2);
    if (label) {
        item->setLabel(label);
        item->addChild(label, 9999);
        label->setAnchorPoint(CCPoint(0.5f, 0.5f));
        const CCSize size = normal->getContentSizeInPixels();
        label->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
        // A scale of 0.5 gives the label 2; a scale of 0 falls back to 1 instead of dividing by
        // zero.
        label->setScale(scale != 0 ? 1 / scale : 1);
        label->setColor(colorFromValue(color));
    }
    normal->setScale(scale);
    return item;
}

CCMenuItemBT* CCMenuItemBT::createWithFile(const char* file, const char* text, CCObject* target,
                                           SEL_MenuHandler selector, float fontSize, int color, float scale,
                                           CCNode* disabled) {
    CCSprite* normal = file ? CCSprite::spriteWithFile(file) : nullptr;
    if (!normal)
        CCLOGWARN("menu button \"%s\": cannot load %s", text ? text : "", file ? file : "(null)");
    // A null image is passed on as it is, and createWithSprite then returns null.
    return createWithSprite(normal, text, target, selector, fontSize, color, scale, disabled);
}

CCMenuItemBT* CCMenuItemBT::createWithIcon(CCNode* normal, CCNode* icon, CCObject* target,
                                           SEL_MenuHandler selector) {
    if (!normal)
        return nullptr;
    CCMenuItemBT* item = new CCMenuItemBT();
    if (!item->initFromNormalSprite(normal, nullptr, nullptr, target, selector)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    if (icon) {
        const CCSize size = normal->getContentSizeInPixels();
        icon->setAnchorPoint(CCPoint(0.5f, 0.5f));
        icon->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
        normal->addChild(icon);
    }
    return item;
}
