/*
 * Builds one helper row from a candidate's record and carries the choice of that candidate to the
 * page. create runs build, which first wraps the record in the row's SocialDataItem and then lays
 * out background, picture, labels and marks. Choosing takes two steps: onTap opens the summary of
 * the leader card, and the summary's confirmation hands the row's helper to the chooser. Until
 * setChooser has been called, a confirmation has no effect.
 */
#include "missions/pages/FriendsHelpItemView.h"

#include "common/Cardmanager.h"
#include "common/cards/Cardsprite.h"
#include "common/popups/CPAlert.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "missions/pages/FriendsHelpSelectView.h"
#include "missions/pages/HelperCard.h"
#include "net/records/PlayerRecord.h"
#include "net/records/SocialDataItem.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

namespace {

constexpr const char* kSheet = "pfxbg.plist";

// A mark picture, anchored at its left middle.
CCSprite* markSprite(const char* file, const CCPoint& position) {
    CCSprite* mark = CCSprite::spriteWithFile(getResourcePath(file).c_str());
    // A picture that cannot be loaded gives null, and the callers then leave the mark out.
    if (mark) {
        mark->setAnchorPoint(CCPoint(0, 0.5f));
        mark->setPositionInPixels(position);
    }
    return mark;
}

} // namespace

FriendsHelpItemView* FriendsHelpItemView::create(const JSONNode& record, NavigatorView* page) {
    auto* row = new FriendsHelpItemView();
    if (!row->build(record, page)) {
        // The row is not autoreleased yet, so it is deleted directly; its destructor also frees
        // the helper that build has already made.
        delete row;
        return nullptr;
    }
    row->autorelease();
    return row;
}

FriendsHelpItemView::~FriendsHelpItemView() {
    delete m_helper;
}

bool FriendsHelpItemView::build(const JSONNode& record, NavigatorView* page) {
    m_helper = new SocialDataItem(record);
    // Only a missing background fails the row. A picture, mark or label that cannot be made below
    // is left out and the row still stands.
    if (!initWithSpriteFrame(
            page, getSpriteFrameWithPlist(helperBackgroundFrameName(getHelperCardAttrNo(record)), kSheet)))
        return false;
    // Without a page the standard width stands in. The distances follow the width: at 600 they
    // come to 900 and 300.
    const float pageWidth = page ? page->getPageSize().width : NavigatorView::kPageWidth;
    setSlide(1.5f * pageWidth, 1, CCPoint(0.5f, 1), CCPoint(pageWidth / 2, 0));
    setCallback(CCCallFunc::actionWithTarget(this, callfunc_selector(FriendsHelpItemView::onTap)));

    const CCSize size = getContentSizeInPixels();
    // A candidate without a leader card still gets a row, just without the picture; onTap refuses
    // it later.
    if (hasHelperCard(record))
        if (Cardsprite* picture = Cardmanager::createCardPictureWithCallback(getUserHeadImgNode(record),
                                                                             nullptr, nullptr, "")) {
            picture->setPositionInPixels(65, size.height / 2);
            addChild(picture);
        }
    addHelperRowLabels(this, record);

    // Any value of isFriend other than 1 counts as a stranger.
    const bool isFriendRow = isFriend(record) == 1;
    if (CCSprite* mark = markSprite(isFriendRow ? "text_friends_friend.png" : "text_friends_stranger.png",
                                    CCPoint(130, 32)))
        addChild(mark);
    // The points alone pick the picture: 5 takes the stranger one, any other positive number, say
    // 10, the friend one, and 0 or less shows no mark.
    const int points = getHelpPt(record);
    if (points >= 1)
        if (CCSprite* mark =
                markSprite(points == 5 ? "text_friends_strangerpoint.png" : "text_friends_friendspoint.png",
                           CCPoint(270, 30))) {
            addChild(mark);
            // One blink lasts 0.4 + 0.3 + 0.4 = 1.1 seconds and repeats without a pause. The
            // closing nullptr ends the argument list of CCSequence and must stay last.
            mark->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
                CCSequence::actions(CCFadeIn::actionWithDuration(0.4f), CCDelayTime::actionWithDuration(0.3f),
                                    CCFadeOut::actionWithDuration(0.4f), nullptr))));
        }
    if (isFriendRow) {
        const std::string wait = getBattleHelperTimeText(record);
        // Font sizes are in points but positions in pixels, hence the division: at a scale factor
        // of 2 the 24 becomes 12 points.
        if (CCLabelTTF* label = CCLabelTTF::labelWithString(
                wait.c_str(), "Helvetica-Bold", 24 / CCDirector::sharedDirector()->getContentScaleFactor())) {
            // Centred between the points mark (up to 390) and the row's rim
            // (from 546): the longest time, the last minute's, fills the
            // space between them.
            label->setPositionInPixels(468, 30);
            addChild(label);
        }
    }
    return true;
}

void FriendsHelpItemView::onTap() {
    JSONNode card = getUserHeadImgNode(m_helper->record);
    if (!hasHelperCard(m_helper->record)) {
        // A candidate without a leader card has no one to lend: said, not
        // silently ignored.
        CCLOGERROR("helper %s has no leader card; it cannot be chosen", getUserUID(m_helper->record).c_str());
        if (CPAlert* alert = CPAlert::create(getLocalizedString("缺少主卡").c_str(),
                                             getLocalizedString("Fail").c_str(), CPAlert::kOneButton))
            alert->show();
        return;
    }
    // The summary in select mode: its "选择" chooses this candidate.
    const std::string nickname = getUserNick(m_helper->record);
    // The callback carries nullptr as its data, because onOverviewConfirmed takes the helper from
    // the row itself.
    Cardsprite::openOverview(getOwnerView(), card,
                             CCCallFunc0::actionWithTarget(
                                 this, callfunc0_selector(FriendsHelpItemView::onOverviewConfirmed), nullptr),
                             nickname);
}

void FriendsHelpItemView::onOverviewConfirmed(void*) {
    // The helper stays the row's property; the pointer is good only as long as the row lives.
    if (m_chooser)
        m_chooser->onHelperChosen(m_helper);
}
