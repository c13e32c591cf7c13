#include "social/NoDataItem.h"

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSprite.h"
#include "services/PlatformServices.h"

NoDataItem* NoDataItem::create() {
    auto* row = new NoDataItem();
    row->autorelease();
    return row;
}

NoDataItem* NoDataItem::initWithText(NavigatorView* page, const char* text, float offset) {
    CCSprite* box = CCSprite::spriteWithSpriteFrame(
        getSpriteFrameWithPlist("public_prompt_dialog_box.png", "pfxbg.plist"));
    if (!box)
        return nullptr;
    const CCSize boxSize = box->getContentSizeInPixels();
    if (!initWithHeight(page, boxSize.height))
        return nullptr;
    addChild(box);
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const char* shown = text ? text : "";
    const CCSize textSize =
        getTextSize(shown, CCSize(400 / scale, 400 / scale), "Helvetica-Bold", int(24 / scale));
    if (CCLabelTTF* label = CCLabelTTF::labelWithString(shown, textSize, CCTextAlignmentCenter,
                                                        "Helvetica-Bold", 24 / scale)) {
        label->setAnchorPoint(CCPoint(0.5f, 0.5f));
        label->setPositionInPixels(CCPoint(boxSize.width / 2, boxSize.height / 2));
        box->addChild(label);
    }
    const CCSize row = getContentSizeInPixels();
    box->setAnchorPoint(CCPoint(0.5f, 0.5f));
    box->setPositionInPixels(CCPoint(row.width / 2, row.height / 2 - offset));
    return this;
}
