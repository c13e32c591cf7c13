/*
 * Makes the empty-list row in two steps: create gives a bare autoreleased row, and initWithText
 * sizes it to the prompt box and centres the text inside.
 */
#include "social/NoDataItem.h"

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "services/PlatformServices.h"

NoDataItem* NoDataItem::create() {
    auto* item = new NoDataItem();
    item->autorelease();
    return item;
}

NoDataItem* NoDataItem::initWithText(NavigatorView* page, const std::string& text, float offset) {
    CCSpriteFrame* frame = getSpriteFrameWithPlist("public_prompt_dialog_box.png", "pfxbg.plist");
    // The box is made before the row is initialised because its height becomes the row's.
    CCSprite* box = frame ? CCSprite::spriteWithSpriteFrame(frame) : nullptr;
    if (!box) {
        CCLOGERROR("empty list: no prompt box");
        return nullptr;
    }
    const CCSize boxSize = box->getContentSizeInPixels();
    if (!initWithHeight(page, boxSize.height))
        return nullptr;
    m_text = text;
    addChild(box);
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // Measured in pixels, then divided for the label, which takes points: at scale 2, text of 200
    // by 48 gets a 100 by 24 label with font size 12.
    const CCSize textSize = getTextSize(text, CCSize(400, 400), "Helvetica-Bold", 24);
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(text.c_str(), CCSize(textSize.width / scale, textSize.height / scale),
                                    CCTextAlignmentCenter, "Helvetica-Bold", 24 / scale);
    if (label) {
        label->setAnchorPoint(CCPoint(0.5f, 0.5f));
        label->setPositionInPixels(CCPoint(boxSize.width / 2, boxSize.height / 2));
        box->addChild(label);
    }
    const CCSize& size = getContentSizeInPixels();
    box->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // Subtracting moves the box down, as y grows upwards: in a row 120 high, an offset of 60 puts
    // its centre on the row's bottom edge.
    box->setPositionInPixels(CCPoint(size.width / 2, size.height / 2 - offset));
    return this;
}
