/*
 * Dresses a store row for one of the two gem offers, with the kinds defined by BuyOtherScene.
 */
#include "screens/BuySceneItem.h"

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/sprites/CCSprite.h"
#include "net/resources/LocalizedStrings.h"
#include "screens/BuyOtherScene.h"

BuySceneItem* BuySceneItem::create() {
    auto* item = new BuySceneItem();
    item->autorelease();
    return item;
}

void BuySceneItem::setKind(int kind) {
    m_kind = kind;
    const char* frame = nullptr;
    const char* label = nullptr;
    if (kind == BuyOtherScene::kStaminaRefill) {
        frame = "button_recoverpower.png";
        label = "恢复体力";
    } else if (kind == BuyOtherScene::kStorageExpansion) {
        frame = "button_expandwarehouse.png";
        label = "扩大幻兽仓库";
    } else {
        // Leaves before frame and label, still null here, are used. m_kind is already stored, so
        // getKind returns the unknown kind although the row stays bare.
        return;
    }
    CCSprite* icon = CCSprite::spriteWithSpriteFrame(getSpriteFrameWithPlist(frame, "HomePages.plist"));
    addIconAndLabel(icon, getLocalizedString(label).c_str(), ccc3(255, 228, 113), 36);
}
