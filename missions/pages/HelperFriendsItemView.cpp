/*
 * Builds a helper's row on the result screen in a fixed order. The element background comes first
 * because its size becomes the row's size, then the card picture, which is centred on that height,
 * then the labels. The record is needed only during this build. A later tap works from the
 * picture's own card attributes and the stored owner page.
 */
#include "missions/pages/HelperFriendsItemView.h"

#include "common/Cardmanager.h"
#include "common/cards/Cardsprite.h"
#include "common/pages/NavigatorView.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSprite.h"
#include "missions/pages/HelperCard.h"
#include "net/records/PlayerRecord.h"
#include "net/records/SocialDataItem.h"

// A null helper is replaced by an empty record, so the row is still made: attrNo reads 0, which
// selects the dark background, attack and recovery read 0, and no picture is added.
HelperFriendsItemView* HelperFriendsItemView::create(SocialDataItem* helper, NavigatorView* ownerPage) {
    auto* row = new HelperFriendsItemView();
    if (!row->init()) {
        delete row;
        return nullptr;
    }
    row->m_ownerPage = ownerPage;
    const JSONNode record = helper ? helper->record : JSONNode::object();
    row->addBackground(record);
    row->build(record);
    row->autorelease();
    return row;
}

// If the frame or sprite is missing, the row stays without a background and keeps the size init
// gave it.
void HelperFriendsItemView::addBackground(const JSONNode& record) {
    CCSpriteFrame* frame =
        getSpriteFrameWithPlist(helperBackgroundFrameName(getHelperCardAttrNo(record)), "pfxbg.plist");
    CCSprite* background = frame ? CCSprite::spriteWithSpriteFrame(frame) : nullptr;
    if (!background)
        return;
    background->setAnchorPoint(CCPoint(0, 0));
    background->setPosition(CCPoint(0, 0));
    addChild(background);
    setContentSizeInPixels(background->getContentSizeInPixels());
}

// Must run after addBackground, since the picture's y is half the row's content height.
void HelperFriendsItemView::build(const JSONNode& record) {
    if (hasHelperCard(record))
        if (Cardsprite* picture =
                Cardmanager::createCardPictureFromJson(getUserHeadImgNode(record), nullptr)) {
            // The long press's detail view is the row's business.
            picture->setIsDetailFromCard(false);
            picture->setTapHandler(this, callfuncO_selector(HelperFriendsItemView::onCardTapped));
            picture->setPositionInPixels(65, getContentSizeInPixels().height / 2);
            addChild(picture);
        }
    addHelperRowLabels(this, record);
    const std::string login = getLastLoginText(record);
    if (CCLabelTTF* label = CCLabelTTF::labelWithString(
            login.c_str(), "Helvetica-Bold", 24 / CCDirector::sharedDirector()->getContentScaleFactor())) {
        label->setAnchorPoint(CCPoint(0, 0.5f));
        label->setPositionInPixels(130, 30);
        addChild(label);
    }
}

// The picture arrives as a plain CCObject, so a sender of another type, or a card without
// attributes, opens nothing. The owner page is passed on unretained and must still be alive at the
// tap.
void HelperFriendsItemView::onCardTapped(CCObject* picture) {
    auto* card = dynamic_cast<Cardsprite*>(picture);
    if (card && card->getCardAttributes())
        // Mode 0; a helper's card is no card of the player's, so no
        // experience bar.
        Cardsprite::openDetailView(nullptr, card->getCardAttributes(), m_ownerPage, false);
}
