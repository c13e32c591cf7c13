/*
 * Lays out the page for entering a referrer's ID and sends what was typed. buildContent stacks
 * everything on one panel from top to bottom, with the variable top as the running lower edge in
 * pixels. OK reads the field through getTypedId, closes the keyboard, shows the progress indicator
 * and hands the ID to sendSetGiftUid. The reply goes to m_receiver and not to this page, so
 * setReplyReceiver has to be called before the player can press OK.
 */
#include "social/ReferrerLayer.h"

#include "common/Cardmanager.h"
#include "common/cards/Cardsprite.h"
#include "common/pages/NavigatorItem.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/panels/HLTextField.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "net/com/RequestClasses.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "services/PlatformServices.h"

namespace {
// The platform keyboard's Done key, and its numbers-and-punctuation layout.
constexpr int kReturnKeyDone = 9;
constexpr int kKeyboardNumbers = 2;
// The height in pixels that the reward card is scaled to, and also the space it takes in the
// layout.
constexpr float kCardHeight = 190.f;
} // namespace

// A page whose init fails is deleted directly, as it is not yet in the autorelease pool. On
// success the caller has to push or retain it before the pool is drained.
ReferrerLayer* ReferrerLayer::create(NavigatorViewGroup* group) {
    auto* page = new ReferrerLayer();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

void ReferrerLayer::buildContent() {
    setTitle(getLocalizedString("推荐人ID").c_str(), kDefaultTitleColour);
    setScrollEnabled(false);
    NavigatorItem* panel = NavigatorItem::create();
    // Without the panel's picture the page keeps just its title. m_field then stays null, which
    // onExit and getTypedId allow for.
    if (!panel->initWithFile(this, getResourcePath("bg_Main.png").c_str()))
        return;
    addItem(panel);
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const CCSize size = panel->getContentSizeInPixels();
    float top = size.height - 30;

    if (CCLabelTTF* prompt = CCLabelTTF::labelWithString(getLocalizedString("请输入推荐人的ID!").c_str(),
                                                         "Helvetica-Bold", 30 / scale)) {
        prompt->setColor(ccc3(255, 186, 0));
        prompt->setAnchorPoint(CCPoint(0, 1));
        prompt->setPositionInPixels(CCPoint(130, top));
        panel->addChild(prompt);
        // Moved only when the prompt was made, so a missing label leaves no gap and the field
        // moves up.
        top -= prompt->getContentSizeInPixels().height;
    }

    // The field's character limit is set here, so a longer ID cannot be typed and onOk needs no
    // length check.
    m_field = HLTextField::createWithBackground(getResourcePath("popUp_lab_ChangeName.png").c_str(),
                                                kMaxReferrerIdChars);
    if (m_field) {
        m_field->setReturnKeyType(kReturnKeyDone);
        if (CCTextFieldTTF* text = m_field->getTextField()) {
            text->setColor(ccc3(50, 50, 50));
            text->setPlaceHolder(getLocalizedString("请输入...").c_str());
            text->setKeyboardType(kKeyboardNumbers);
        }
        m_field->setAnchorPoint(CCPoint(0.5f, 1));
        m_field->setPositionInPixels(CCPoint(size.width / 2, top));
        // m_field is not retained; the panel keeps it alive, so the pointer is good only as long
        // as the panel holds its child.
        panel->addChild(m_field, 1);
        top -= m_field->getContentSizeInPixels().height;
    }

    const std::string explanation = getLocalizedString("填入推荐人后,推荐人和被推荐人\n都可以获得以下奖励:");
    // Measured in pixels first, within at most 400 by 300, so that the label's box fits the
    // wrapped text and the card below can be placed by the same height. The box is then divided by
    // the content scale, since labels take points.
    const CCSize textBox = getTextSize(explanation, CCSize(400, 300), "Helvetica-Bold", 22);
    if (CCLabelTTF* label = CCLabelTTF::labelWithString(explanation.c_str(),
                                                        CCSize(textBox.width / scale, textBox.height / scale),
                                                        CCTextAlignmentLeft, "Helvetica-Bold", 22 / scale)) {
        label->setAnchorPoint(CCPoint(0, 1));
        label->setPositionInPixels(CCPoint(130, top));
        panel->addChild(label);
    }
    top -= textBox.height;

    Cardmanager* cards = Cardmanager::sharedCardmanager();
    if (Cardsprite* card = Cardmanager::createCardSprite(cards->getCatalogueCardById(kRewardCardId))) {
        // A card 380 high gets scale 0.5 to reach 190. The test for a height above 0 keeps the
        // division from running on an empty picture.
        const float height = card->getContentSizeInPixels().height;
        if (height > 0)
            card->setScale(kCardHeight / height);
        card->setAnchorPoint(CCPoint(0.5f, 1));
        card->setPositionInPixels(CCPoint(size.width / 2, top));
        panel->addChild(card);
    }
    // The card's space is taken off even when no card could be made, so the name and the button
    // keep their places.
    top -= kCardHeight;

    if (CCLabelTTF* name = CCLabelTTF::labelWithString(getLocalizedString("暗之金币卡Lv1").c_str(),
                                                       "Helvetica-Bold", 40 / scale)) {
        name->setColor(ccc3(255, 255, 0));
        name->setAnchorPoint(CCPoint(0.5f, 1));
        name->setPositionInPixels(CCPoint(size.width / 2, top - 10));
        panel->addChild(name);
        // The 10 is the gap between card and name, so it has to appear both in the position and
        // here; otherwise the button would overlap the name.
        top -= 10 + name->getContentSizeInPixels().height;
    }

    if (CCMenuItemBT* ok = CCMenuItemBT::createWithFile(
            getResourcePath("btn_300X84_green.png").c_str(), getLocalizedString("OK").c_str(), this,
            menu_selector(ReferrerLayer::onOk), 30 / scale, -1, 1)) {
        ok->setAnchorPoint(CCPoint(0.5f, 1));
        ok->setPositionInPixels(CCPoint(size.width / 2, top));
        CCMenu* menu = CCMenu::menuWithItem(ok);
        // With the menu at the panel's origin, the button's position counts in the panel's own
        // coordinates.
        menu->setPosition(CCPointZero);
        panel->addChild(menu, 2);
    }
}

void ReferrerLayer::onExit() {
    // Editing is ended while the page and its field still exist, before the base class finishes
    // leaving.
    if (m_field)
        m_field->setEditing(false);
    NavigatorView::onExit();
}

// Gives an empty text for a missing panel, field or string alike, so callers need just one test.
std::string ReferrerLayer::getTypedId() const {
    if (!m_field || !m_field->getTextField())
        return std::string();
    const char* text = m_field->getTextField()->getString();
    return text ? std::string(text) : std::string();
}

void ReferrerLayer::onOk(CCObject*) {
    // The ID is copied out before editing ends, so what is sent does not depend on what closing
    // the keyboard does to the field.
    const std::string id = getTypedId();
    if (id.empty())
        return;
    if (m_field)
        m_field->setEditing(false);
    HLProgressHUD::shared()->show();
    sendSetGiftUid(id, m_receiver);
}

void sendSetGiftUid(const std::string& id, CurlHttpDelegate* delegate) {
    auto* request = new UserCom();
    request->delegate = delegate;
    request->act = "user/setGiftUid";
    JSONNode params = JSONNode::object();
    // Sent as a text, so leading zeros survive: "0012" stays "0012".
    params.push_back("giftUid", JSONNode(id));
    request->setParams(params);
    TelCom::shared()->send(request);
}
