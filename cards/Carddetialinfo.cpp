#include "cards/Carddetialinfo.h"

#include "common/Cardmanager.h"
#include "common/cards/Cardsprite.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "net/resources/LocalizedStrings.h"

namespace {
const ccColor3B kYellow = {255, 255, 0};
const ccColor3B kGreen = {0, 255, 0};
const ccColor3B kBlue = {0, 200, 255};
const ccColor3B kWhite = {255, 255, 255};

std::string attribute(CardAttributes* card, const char* key) {
    CCString* value = cardAttribute(card, key);
    return value ? value->getCString() : std::string();
}
} // namespace

Carddetialinfo::~Carddetialinfo() {
    CC_SAFE_RELEASE(m_card);
}

Carddetialinfo* Carddetialinfo::createWithCard(CardAttributes* card, NavigatorView* page, int mode,
                                               bool owned) {
    if (!card) {
        CCLOGERROR("card detail: no card to show");
        return nullptr;
    }
    auto* view = new Carddetialinfo();
    card->retain();
    view->m_card = card;
    view->m_mode = mode;
    view->m_owned = owned;
    if (!view->initWithView(page, true)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

Carddetialinfo* Carddetialinfo::createWithJSON(const JSONNode& record, NavigatorView* page, int mode,
                                               bool owned) {
    return createWithCard(record.exists() ? createCardAttributeDictionary(record) : nullptr, page, mode,
                          owned);
}

Carddetialinfo* Carddetialinfo::createWithCardId(const std::string& cardId, NavigatorView* page, int mode) {
    CardAttributes* card = Cardmanager::sharedCardmanager()->getCatalogueCard(cardId);
    if (!card)
        CCLOGERROR("card detail: no card kind %s in the catalogue", cardId.c_str());
    return createWithCard(card, page, mode, false);
}

void Carddetialinfo::addLine(const std::string& text, float y, const ccColor3B& colour, int fontSize) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCLabelTTF* label = CCLabelTTF::labelWithString(text.c_str(), CCSize(560 / scale, 40 / scale),
                                                    CCTextAlignmentLeft, "Helvetica-Bold", fontSize / scale);
    if (!label)
        return;
    label->setColor(colour);
    label->setAnchorPoint(CCPoint(0, 1));
    label->setPositionInPixels(CCPoint(40, y));
    addContent(label);
}

void Carddetialinfo::buildContent() {
    if (Cardsprite* picture = Cardmanager::createCardSprite(m_card)) {
        picture->setAnchorPoint(CCPoint(0.5f, 0.5f));
        picture->setPositionInPixels(CCPoint(320, 560));
        addContent(picture);
    }
    // The number and name stand on the title bar: below it they would lie
    // under the bar that slides in over the top of the view.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const std::string title =
        getLocalizedString("NO.") + attribute(m_card, "card_id") + "  " + attribute(m_card, "cardName");
    if (CCLabelTTF* label = CCLabelTTF::labelWithString(title.c_str(), "Helvetica-Bold", 30 / scale)) {
        label->setColor(kBlue);
        label->setAnchorPoint(CCPoint(0, 0));
        label->setPositionInPixels(CCPoint(150, 35));
        addToTitle(label);
    }
    addLine(getLocalizedString("LV.") + attribute(m_card, "LEVEL") + " / " + attribute(m_card, "maxLevel"),
            400, kYellow, 26);
    addLine(getLocalizedString("HP:") + attribute(m_card, "HP"), 360, kGreen, 26);
    addLine(getLocalizedString("攻击:") + attribute(m_card, "ATK"), 320, kYellow, 26);
    addLine(getLocalizedString("回复:") + attribute(m_card, "RESTORE"), 280, kBlue, 26);
    addLine(getLocalizedString("技能:") + attribute(m_card, "skillName"), 230, kBlue, 24);
    addLine(attribute(m_card, "skillDesc"), 196, kWhite, 20);
    addLine(getLocalizedString("队长技能:") + attribute(m_card, "leadskillName"), 156, kBlue, 24);
    addLine(attribute(m_card, "leadskillDesc"), 122, kWhite, 20);
    if (m_owned)
        addLine(getLocalizedString("经验:") + attribute(m_card, "card_exp"), 82, kYellow, 22);
}

void Carddetialinfo::didHide() {
    // The delegate may drop its last link to this view: keep it for the post.
    retain();
    if (m_delegate)
        m_delegate->onCardDetailClosed();
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kCardDetailClosedNotification);
    release();
}
