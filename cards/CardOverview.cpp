/*
 * Fills an overlay with the summary of one card and turns taps on its three buttons into actions.
 * Three factories look up, check or convert the card and pass it to make, which stores the inputs
 * before initWithView, so that buildContent finds them in place whenever the base class calls it.
 * buildContent then stacks panel, texts, card block and buttons at fixed offsets. The button
 * handlers share the inherited m_hiding flag and end in hide, except that the action button
 * without a callback leaves the overlay up.
 */
#include "cards/CardOverview.h"

#include "services/PlatformServices.h"
#include "game/tutorial/Novice.h"
#include "cards/Carddetialinfo.h"
#include "cards/CardsHeaderTip.h"
#include "common/Cardmanager.h"
#include "common/cards/Cardsprite.h"
#include "common/ShownFigures.h"
#include "common/SoundManager.h"
#include "common/cards/CardPictures.h"
#include "common/pages/NavigatorView.h"
#include "common/widgets/CCButton.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

namespace {

const ccColor3B kWhite = {255, 255, 255};
const ccColor3B kYellow = {255, 255, 0};
const ccColor3B kGreen = {0, 255, 0};
const ccColor3B kBlue = {0, 200, 255};

// Box and font size are given in pixels and divided by the content scale, because labels take
// points: at scale 2 the box is 65 by 12.5 and the font 11. May return null, which callers check.
CCLabelTTF* boxLabel(const std::string& text, int alignment, const char* font, const ccColor3B& colour) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCLabelTTF* label = CCLabelTTF::labelWithString(text.c_str(), CCSize(130 / scale, 25 / scale), alignment,
                                                    font, 22 / scale);
    if (label)
        label->setColor(colour);
    return label;
}

// A missing attribute becomes an empty string, so a card without a name still gets a label object
// instead of a null dereference.
std::string attribute(CardAttributes* card, const char* key) {
    CCString* value = cardAttribute(card, key);
    return value ? value->getCString() : std::string();
}

// Logs a missing picture and returns null; callers then leave that part out and build the rest.
CCSprite* resourceSprite(const char* name) {
    CCSprite* sprite = CCSprite::spriteWithFile(getResourcePath(name).c_str());
    if (!sprite)
        CCLOGERROR("card overview: no picture %s", name);
    return sprite;
}

} // namespace

CardOverview::~CardOverview() {
    CC_SAFE_RELEASE(m_callback);
    CC_SAFE_RELEASE(m_cardIndex);
    CC_SAFE_RELEASE(m_card);
    CC_SAFE_RELEASE(m_title);
}

void CardOverview::setTitle(CCString* title) {
    // Retain comes before release in all four setters: setting the object already held would
    // otherwise drop its last reference before it is taken again.
    CC_SAFE_RETAIN(title);
    CC_SAFE_RELEASE(m_title);
    m_title = title;
}

void CardOverview::setCardIndex(CCString* index) {
    CC_SAFE_RETAIN(index);
    CC_SAFE_RELEASE(m_cardIndex);
    m_cardIndex = index;
}

void CardOverview::setCallback(CCCallFunc* callback) {
    CC_SAFE_RETAIN(callback);
    CC_SAFE_RELEASE(m_callback);
    m_callback = callback;
}

void CardOverview::setCard(CardAttributes* card) {
    CC_SAFE_RETAIN(card);
    CC_SAFE_RELEASE(m_card);
    m_card = card;
}

CardOverview* CardOverview::make(NavigatorView* page, CardAttributes* card, CCString* title,
                                 CCString* cardIndex, CCCallFunc* callback, bool messageMode) {
    auto* overview = new CardOverview();
    overview->setCard(card);
    overview->setTitle(title);
    overview->setCardIndex(cardIndex);
    overview->setCallback(callback);
    overview->setMessageMode(messageMode);
    overview->m_targetPage = page;
    // The object is not in the autorelease pool yet, so a failed init deletes it directly, and the
    // destructor gives back the references the setters took.
    if (!overview->initWithView(page)) {
        delete overview;
        return nullptr;
    }
    overview->autorelease();
    return overview;
}

CardOverview* CardOverview::createWithIndex(NavigatorView* page, CCString* cardIndex, CCCallFunc* callback,
                                            bool messageMode) {
    // The index is kept next to the card found by it; onDetailsButton later uses its presence to
    // choose how the detail view opens.
    CardAttributes* card = findCardByIndex(cardIndex);
    if (!card) {
        CCLOGERROR("card overview: the player has no card %s",
                   cardIndex ? cardIndex->getCString() : "(none)");
        return nullptr;
    }
    return make(page, card, nullptr, cardIndex, callback, messageMode);
}

CardOverview* CardOverview::createWithCard(NavigatorView* page, CardAttributes* card, CCCallFunc* callback,
                                           CCString* title, bool messageMode) {
    if (!card) {
        CCLOGERROR("card overview: no card to show");
        return nullptr;
    }
    return make(page, card, title, nullptr, callback, messageMode);
}

CardOverview* CardOverview::createWithJSON(NavigatorView* page, const JSONNode& card, CCCallFunc* callback,
                                           const char* title, bool messageMode) {
    if (!card.isObject()) {
        CCLOGERROR("card overview: the card record is no object");
        return nullptr;
    }
    CCString* caption = nullptr;
    if (title) {
        // The autoreleased string lives long enough for setTitle to retain it. A null title leaves
        // caption null, and buildContent then adds no caption.
        caption = new CCString(title);
        caption->autorelease();
    }
    return make(page, createCardAttributeDictionary(card), caption, nullptr, callback, messageMode);
}

// Everything here is placed from picturePosition: the rows start 55 to its right, and the two
// markers meet at a point 50 below it. A picture or label that cannot be made is skipped without
// moving the others.
CCNode* CardOverview::buildCardBlock() {
    CCNode* block = CCNode::node();
    block->setContentSizeInPixels(CCSize(640, 130));
    const CCPoint picturePosition(-60, 130);
    if (Cardsprite* picture = createCardPicture(m_card, false)) {
        picture->setAnchorPoint(CCPoint(0.5f, 0.5f));
        picture->setPositionInPixels(picturePosition);
        block->addChild(picture);
    }
    const int level = cardAttributeInt(m_card, "LEVEL");
    const int skillLevel = cardAttributeInt(m_card, "card_SkillLevel");
    struct Row {
        float dy;
        std::string name, value;
        ccColor3B colour;
    };
    std::vector<Row> rows;
    // At or above maxLevel the word replaces the number: level 40 of 40 reads MAX, level 39 of 40
    // shows its figure.
    rows.push_back({50, getLocalizedString("LV."),
                    level >= cardAttributeInt(m_card, "maxLevel") ? getLocalizedString("MAX")
                                                                  : shownFigure(level, FigureKind::CardLevel),
                    kYellow});
    // The offsets are fixed, so without a skill level the line at 25 stays empty and the rows
    // below do not move up.
    if (skillLevel > 0)
        rows.push_back(
            {25, getLocalizedString("技能LV:"), shownFigure(skillLevel, FigureKind::CardLevel), kBlue});
    rows.push_back(
        {0, getLocalizedString("HP:"), shownCardFigure(m_card, "HP", FigureKind::CardStat), kGreen});
    rows.push_back(
        {-25, getLocalizedString("攻击:"), shownCardFigure(m_card, "ATK", FigureKind::CardStat), kYellow});
    // Every value stands on its name's line, the last one too.
    rows.push_back(
        {-50, getLocalizedString("回复:"), shownCardFigure(m_card, "RESTORE", FigureKind::CardStat), kBlue});
    for (const Row& row : rows) {
        CCLabelTTF* name = boxLabel(row.name, CCTextAlignmentLeft, "Helvetica-Bold", row.colour);
        if (!name)
            continue;
        name->setAnchorPoint(CCPoint(0, 1));
        name->setPositionInPixels(CCPoint(picturePosition.x + 55, picturePosition.y + row.dy));
        if (CCLabelTTF* value = boxLabel(row.value, CCTextAlignmentRight, "Courier-Bold", row.colour)) {
            value->setAnchorPoint(CCPoint(0, 0));
            value->setPositionInPixels(CCPoint(0, 0));
            name->addChild(value);
        }
        block->addChild(name);
    }
    const CCPoint markers(picturePosition.x, picturePosition.y - 50);
    if (CCSprite* skill = resourceSprite(cardAttributeInt(m_card, "skill") > 0 ? "public_show_skill.png"
                                                                               : "public_none_skill.png")) {
        // The anchors put the skill marker's top right corner and the leader marker's top left
        // corner on the same point, so they sit side by side under the picture's centre.
        skill->setAnchorPoint(CCPoint(1, 1));
        skill->setPositionInPixels(markers);
        block->addChild(skill);
    }
    if (CCSprite* leader =
            resourceSprite(cardAttributeInt(m_card, "passiveSkill") > 0 ? "public_show_lskill.png"
                                                                        : "public_none_lskill.png")) {
        leader->setAnchorPoint(CCPoint(0, 1));
        leader->setPositionInPixels(markers);
        block->addChild(leader);
    }
    return block;
}

// The title is a key for getLocalizedString, and y is the offset handed to addContentNode. If the
// picture is missing there is no button at all, and its handler cannot be reached by touch.
void CardOverview::addButton(const char* image, const char* title, float y, SEL_MenuHandler handler) {
    CCSprite* sprite = resourceSprite(image);
    if (!sprite)
        return;
    CCButton* button = CCButton::create();
    button->setSpriteAndTitle(sprite, getLocalizedString(title).c_str(), kWhite, 30);
    button->setAnchorPoint(CCPoint(0.5f, 1));
    button->target = this;
    button->selector = handler;
    button->setIsTouchEnabled(true);
    addContentNode(button, y);
}

void CardOverview::buildContent() {
    hideGuideArrow();
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // A panel under the whole column: the dimmed page's rows would show
    // through between its texts.
    if (CCSprite* panel = resourceSprite("cardoverview_bg.png")) {
        panel->setAnchorPoint(CCPoint(0.5f, 1));
        addContentNode(panel, -112);
    }
    // The caption has its own slot at -130; without it the card name stays at -170.
    if (m_title) {
        if (CCLabelTTF* caption =
                CCLabelTTF::labelWithString(m_title->getCString(), "Helvetica-Bold", 32 / scale)) {
            caption->setAnchorPoint(CCPoint(0.5f, 1));
            addContentNode(caption, -130);
        }
    }
    if (CCLabelTTF* name = CCLabelTTF::labelWithString(attribute(m_card, "cardName").c_str(),
                                                       "Helvetica-Bold", 32 / scale)) {
        name->setAnchorPoint(CCPoint(0.5f, 1));
        addContentNode(name, -170);
    }
    // Taking -400 as the block's origin, the picture's centre comes to -270 and the lowest row
    // hangs from -320 to -345, just above the first button's top at -350. Moving the block or a
    // row has to respect that gap.
    addContentNode(buildCardBlock(), -400);
    // Both modes use the same handler; the mode changes the picture and the wording, while the
    // callback decides what happens.
    addButton(m_messageMode ? "btn_300X84_gold.png" : "btn_300X84_green.png", m_messageMode ? "留言" : "选择",
              -350, menu_selector(CardOverview::onActionButton));
    addButton("btn_300X84_blue.png", "查看详情", -450, menu_selector(CardOverview::onDetailsButton));
    addButton("btn_300X84_red.png", "Cancel", -550, menu_selector(CardOverview::onCancelButton));
}

void CardOverview::didShow() {
    showCardsHeaderTip("查看幻兽的详细信息、选择确定相应操作的继续执行。");
}

void CardOverview::onActionButton(CCObject* sender) {
    if (m_hiding)
        return;
    SoundManager::instance()->playEffect4();
    // Returning before hide keeps the overlay open, so the other two buttons still work.
    if (!m_callback)
        return;
    retain(); // the callback may close the page that holds this overlay
    // Execute calls the callback's target at once; the object is used as a stored call and is not
    // run as an action on a node.
    m_callback->execute();
    hide();
    release();
}

void CardOverview::onDetailsButton(CCObject* sender) {
    if (m_hiding)
        return;
    SoundManager::instance()->playEffect4();
    // The last argument is the detail view's showExp, true when the overlay has a card index and
    // false for one made from a card object or a JSON record. The overlay hides even if no detail
    // view could be made.
    if (Carddetialinfo* detail =
            Carddetialinfo::createWithCard(m_card, m_targetPage, 0, m_cardIndex != nullptr))
        detail->show();
    hide();
}

void CardOverview::onCancelButton(CCObject* sender) {
    if (m_hiding)
        return;
    SoundManager::instance()->playEffect4();
    hide();
    // During the tutorial the cancellation is also announced, after hiding has been started;
    // outside it nothing is posted.
    if (isNoviceActive())
        CCNotificationCenter::sharedNotificationCenter()->postNotification(kCardOverviewCanceledNotification);
}
