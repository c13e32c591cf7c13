/*
 * Shows one card over a page, either as a reveal, the picture enlarged under moving lights, or at
 * once as the full information view. The create functions find the card by different routes and
 * meet in make, which returns an autoreleased view or null. buildContent picks the form from
 * m_isReveal, and a tap on a reveal goes through showInfo, which clears that flag and builds the
 * information around the same picture. After that, a tap on the picture zooms it and a touch
 * elsewhere closes the view. Two delayed flags, m_isReady and m_isClosable, hold back taps and
 * closing that come too early, and onExit tells the delegate.
 */
#include "cards/Carddetialinfo.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "common/Cardmanager.h"
#include "common/ShownFigures.h"
#include "common/SoundManager.h"
#include "common/cards/CardPictures.h"
#include "common/cards/Cardsprite.h"
#include "common/pages/Navigator.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/TrimSprite.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCPointExtension.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "game/tutorial/Novice.h"
#include "net/json/ReplyFigures.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "services/PlatformServices.h"

namespace {

const ccColor3B kYellow = {255, 255, 0};
const ccColor3B kGreen = {0, 255, 0};
const ccColor3B kLime = {154, 255, 0};
const ccColor3B kBlue = {0, 200, 255};
const ccColor3B kWhite = {255, 255, 255};

// The middle of the picture's top edge, in pixels: the sprite is anchored at (0.5, 1), so zooming
// makes it grow downwards and to both sides. The magic circle takes its centre from here too.
const CCPoint kCardPosition(320, 709);
// The two widths the picture is shown at, in pixels. They are divided by the picture's own width
// to get a scale: a 600 px picture is shown at 0.5 small and 1.0 zoomed.
constexpr float kInfoCardWidth = 300;
constexpr float kZoomedCardWidth = 600;
// While an action with this tag runs on the view, ccTouchEnded ignores the touch.
constexpr int kShowHideTag = 1;

// Indexed by the tens digit of cardType less one; typeLine's upper bound of 5 must match the
// length.
const char* const kElementNames[] = {"火", "水", "雷", "圣", "暗"};
struct TypeText {
    const char* name;
    const char* description;
};
// Indexed by the units digit of cardType less one; typeLine's upper bound of 7 must match the
// length.
const TypeText kTypes[] = {
    {"龙系", "数值卓越,全面增强队伍能力"}, {"平衡系", "数值平均,各方面稳定发挥"},
    {"攻击系", "攻击力高,提升队伍攻击力"}, {"回复系", "回复力高,提升队伍回血量"},
    {"体力系", "体力极高,提升队伍血量"},   {"素材系", "用于（进化）或金币,经验提升"},
    {"神系", "数值超神,这就是神的存在"},
};

// A missing attribute reads as an empty string, so labels can be built from it without a null
// check.
std::string text(CardAttributes* card, const char* key) {
    CCString* value = cardAttribute(card, key);
    return value ? value->getCString() : std::string();
}

// What the value places hold of 22 px Courier: the stats' 82 px boxes the six
// digits of a card's stats, the levels and the cost the three of its levels
// (a real card has two), the experience still needed six, up to the box's
// edge.
constexpr int kDetailNeedDigits = 6;

// Experience is kept as a double, so totals past the range of an int still compare and subtract. A
// missing value or text that is no number gives 0.
double decimal(CardAttributes* card, const char* key) {
    CCString* value = cardAttribute(card, key);
    return value ? std::atof(value->getCString()) : 0.0;
}

bool isCardIndexText(CCString* index) {
    // Checked apart from the digits, because all_of is true for an empty string.
    if (!index || index->str().empty())
        return false;
    const std::string& digits = index->str();
    // The characters are taken as unsigned, since isdigit is undefined for the negative values
    // that UTF-8 bytes can have as plain char.
    return std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Pixels per point. Label boxes, font sizes and move actions work in points and are divided by
// this; the InPixels setters take design figures as they are.
float scale() {
    return CC_CONTENT_SCALE_FACTOR();
}

// A label in a box (design units), anchored and placed in pixels.
CCLabelTTF* boxLabel(const std::string& value, float width, float height, int alignment, const char* font,
                     const CCPoint& anchor, const CCPoint& position, const ccColor3B& colour) {
    // With a scale factor of 2, an 82 by 25 box becomes 41 by 12.5 points and the 22 px font
    // becomes 11.
    CCLabelTTF* label = CCLabelTTF::labelWithString(value.c_str(), CCSize(width / scale(), height / scale()),
                                                    alignment, font, 22 / scale());
    if (!label)
        return nullptr;
    label->setAnchorPoint(anchor);
    label->setPositionInPixels(position);
    label->setColor(colour);
    return label;
}

CCLabelTTF* plainLabel(const std::string& value, const char* font, const CCPoint& anchor,
                       const CCPoint& position, const ccColor3B& colour) {
    return createLabel(value.c_str(), font, 22, anchor, position, colour);
}

// Takes null on either side, so the result of a label maker can be passed straight in and a label
// that failed is simply left out.
void addTo(CCNode* parent, CCNode* child, int z = 0) {
    if (parent && child)
        parent->addChild(child, z);
}

// Returns null, with a warning, when the picture cannot be loaded; callers then leave out that
// decoration and go on.
CCSprite* resourceSprite(const char* name) {
    CCSprite* sprite = CCSprite::spriteWithFile(getResourcePath(name).c_str());
    if (!sprite)
        CCLOGWARN("card detail: no picture %s", name);
    return sprite;
}

CCActionInterval* forever(CCFiniteTimeAction* action) {
    // The cast is unchecked: pass interval actions such as sequences and fades, not instant ones.
    return CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(action));
}

} // namespace

Carddetialinfo::~Carddetialinfo() {
    CC_SAFE_RELEASE(m_cardIndex);
    CC_SAFE_RELEASE(m_card);
}

void Carddetialinfo::setCardIndex(CCString* index) {
    // Retained before the old one is released, so setting the same object again cannot free it in
    // between.
    CC_SAFE_RETAIN(index);
    CC_SAFE_RELEASE(m_cardIndex);
    m_cardIndex = index;
}

void Carddetialinfo::setCard(CardAttributes* card) {
    CC_SAFE_RETAIN(card);
    CC_SAFE_RELEASE(m_card);
    m_card = card;
}

// The common end of the create functions. A null card is logged and refused here, so they may pass
// on a failed lookup as it is.
Carddetialinfo* Carddetialinfo::make(CardAttributes* card, NavigatorView* page, bool reveal, bool showExp) {
    if (!card) {
        CCLOGERROR("card detail: no card to show");
        return nullptr;
    }
    auto* view = new Carddetialinfo();
    // The card and both flags go in before initWithView, so content built during it already finds
    // them.
    view->setCard(card);
    view->m_showExp = showExp;
    view->m_isReveal = reveal;
    if (!view->initWithView(page, true)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    // A touch cannot close the view until kClosableAfter seconds have passed. The timer is not
    // stopped when it fires; further calls set the same flag again until onExit unschedules it.
    view->m_isClosable = false;
    view->schedule(schedule_selector(Carddetialinfo::becomeClosable), kClosableAfter);
    return view;
}

Carddetialinfo* Carddetialinfo::createWithCardIndex(CCString* cardIndex, NavigatorView* page, bool reveal,
                                                    bool showExp) {
    // Only digits name a card: a nickname or other text would read as card 0.
    CardAttributes* card = isCardIndexText(cardIndex) ? findCardByIndex(cardIndex) : nullptr;
    if (!card) {
        CCLOGERROR("card detail: no card with index %s", cardIndex ? cardIndex->getCString() : "(none)");
        return nullptr;
    }
    Carddetialinfo* view = make(card, page, reveal, showExp);
    if (view)
        view->setCardIndex(cardIndex);
    return view;
}

// Any mode but 0 starts as a reveal; owned decides whether the experience bar is shown.
Carddetialinfo* Carddetialinfo::createWithCard(CardAttributes* card, NavigatorView* page, int mode,
                                               bool owned) {
    return make(card, page, mode != 0, owned);
}

Carddetialinfo* Carddetialinfo::createWithJSON(const JSONNode& record, NavigatorView* page, int mode,
                                               bool owned) {
    // A record that does not exist becomes a null card, which make logs and refuses.
    return make(record.exists() ? createCardAttributeDictionary(record) : nullptr, page, mode != 0, owned);
}

Carddetialinfo* Carddetialinfo::createWithCardId(const std::string& cardId, NavigatorView* page, int mode) {
    CardAttributes* card = Cardmanager::sharedCardmanager()->getCatalogueCard(cardId);
    if (!card)
        CCLOGERROR("card detail: no card kind %s in the catalogue", cardId.c_str());
    // A card kind from the catalogue is shown without the experience bar.
    return make(card, page, mode != 0, false);
}

Carddetialinfo* Carddetialinfo::createWithCardId(int cardId, NavigatorView* page, bool reveal) {
    return createWithCardId(std::to_string(cardId), page, reveal ? 1 : 0);
}

// The tens digit is the element and the units digit the type: 23 gives element 2 and type 3, so
// the line is built from "水", "攻击系" and that type's description.
std::string Carddetialinfo::typeLine(int cardType) {
    const int element = cardType / 10;
    const int type = cardType % 10;
    // Valid codes run from 11 to 57. 20 fails for its type of 0, 38 for its type of 8, 61 for its
    // element; zero and negative codes fail the first test. The empty string tells buildTypeLine
    // to add nothing.
    if (cardType < 10 || type < 1 || element > 5 || type > 7)
        return std::string();
    const TypeText& kind = kTypes[type - 1];
    std::string line = "(";
    line += getLocalizedString(kElementNames[element - 1]);
    line += "●";
    line += getLocalizedString(kind.name);
    line += ")";
    line += getLocalizedString(kind.description);
    return line;
}

// The share of the present level already earned: exp 150 between 100 and 300 gives 50 of 200, so
// 25.
float Carddetialinfo::expPercentage(double exp, double startExp, double nextExp) {
    const double range = nextExp - startExp;
    // Equal or reversed limits leave nothing to earn, so the bar is full; this also keeps the
    // division below from a zero range.
    if (range <= 0)
        return 100.f;
    // Held to 0 to 100, since exp may lie below the level's start or past its end.
    return static_cast<float>(std::clamp((exp - startExp) * 100.0 / range, 0.0, 100.0));
}

void Carddetialinfo::buildContent() {
    hideGuideArrow();
    if (!m_isReveal) {
        showInfo();
        return;
    }
    buildReveal();
}

// The picture comes back without a parent and at its own scale; buildReveal and showInfo both add
// it at depth 13 and set the scale.
Cardsprite* Carddetialinfo::makeCardSprite() {
    Cardsprite* picture = Cardmanager::createCardSprite(m_card);
    if (!picture)
        return nullptr;
    picture->setAnchorPoint(CCPoint(0.5f, 1));
    picture->setPositionInPixels(kCardPosition);
    picture->setIsHighPriority(true);
    picture->setTapHandler(this, callfuncO_selector(Carddetialinfo::onCardTapped));
    return picture;
}

void Carddetialinfo::buildReveal() {
    // The reveal has a sound on the tasks tab alone, with a different one for rarity 5 and above.
    if (Navigator::exists() && Navigator::shared()->currentTabIndex() == kNavigatorTabTasks) {
        if (cardRarity(m_card) < 5)
            SoundManager::instance()->playEffect7();
        else
            SoundManager::instance()->playEffect61();
    }
    // The title stays hidden during the reveal; showInfo brings it back.
    if (m_titleItem)
        m_titleItem->setIsVisible(false);
    m_cardSprite = makeCardSprite();
    if (!m_cardSprite)
        return;
    const CCSize card = m_cardSprite->getContentSizeInPixels();
    // Without a background there is no texture to make the overlay from: the card is still
    // revealed, but without lights.
    if (m_background) {
        // Only the overlay's clipping is used: it keeps the lights on the card.
        if (TrimSprite* overlay = TrimSprite::spriteWithSpriteFrame(
                CCSpriteFrame::frameWithTexture(m_background->getTexture(), CCRect(0, 0, 600, 600), false,
                                                CCPoint(0, 0), CCSize(600, 600)))) {
            overlay->setOpacity(0);
            overlay->setAnchorPoint(CCPoint(0.5f, 0.5f));
            overlay->setPositionInPixels(CCPoint(card.width / 2, card.height / 2));
            // The overlay is a 600 px square fitted to the card's width, so a 300 px picture
            // scales it, and the star's places in it, by 0.5.
            if (card.width > 0)
                overlay->setScale(card.width / 600);
            // showInfo removes the overlay by this tag, and the star and the sweep go with it.
            m_cardSprite->addChild(overlay, kFlashOverlayTag, kFlashOverlayTag);

            if (CCSprite* star = resourceSprite("cardview_flashstarlight.png")) {
                star->setAnchorPoint(CCPoint(0.5f, 0.5f));
                star->setPositionInPixels(CCPoint(200, 300));
                // Starts unseen and at no size, so that the first flash grows out of nothing like
                // the later ones.
                star->setOpacity(0);
                star->setScale(0);
                // A function rather than one shared action, because an action keeps its own
                // progress and target: every hop needs a new one. 5400 degrees is fifteen turns in
                // a quarter of a second.
                auto appear = [] {
                    return CCSpawn::actions(CCFadeIn::actionWithDuration(0.25f),
                                            CCScaleTo::actionWithDuration(0.25f, 1.f),
                                            CCRotateBy::actionWithDuration(0.25f, 5400), nullptr);
                };
                auto vanish = [] {
                    return CCSpawn::actions(CCFadeOut::actionWithDuration(0.25f),
                                            CCScaleTo::actionWithDuration(0.25f, 0.f),
                                            CCRotateBy::actionWithDuration(0.25f, 5400), nullptr);
                };
                // The star flashes, vanishes, and then travels unseen to the target, so seconds is
                // the pause before the next flash. One round lasts 4.75 s: five flashes of 0.5 s
                // and 2.25 s of travel. The targets are absolute, so later rounds begin at the
                // last one, (160, 240), and not at the starting place.
                const struct {
                    CCPoint target;
                    float seconds;
                } hops[] = {{CCPoint(400, 200), 0.25f},
                            {CCPoint(360, 344), 0.25f},
                            {CCPoint(96, 384), 0.25f},
                            {CCPoint(48, 160), 0.5f},
                            {CCPoint(160, 240), 1.0f}};
                CCFiniteTimeAction* round = nullptr;
                for (const auto& hop : hops) {
                    // CCMoveTo works in points: at a scale factor of 2, (400, 200) becomes (200,
                    // 100).
                    const CCPoint target = ccpMult(hop.target, 1 / scale());
                    CCFiniteTimeAction* step = CCSequence::actions(
                        appear(), vanish(), CCMoveTo::actionWithDuration(hop.seconds, target), nullptr);
                    // Joins the hops pairwise into one sequence; the first has nothing before it
                    // to join.
                    round = round ? CCSequence::actionOneTwo(round, step) : step;
                }
                star->runAction(forever(round));
                overlay->addChild(star, 1);
            }
            if (CCSprite* sweep = resourceSprite("public_cardflashlight.png")) {
                const float sweepHeight = sweep->getContentSizeInPixels().height;
                sweep->setAnchorPoint(CCPoint(0, 0));
                sweep->setPositionInPixels(CCPoint(0, card.height + 50));
                // Far enough to carry the light from 50 px above the card to wholly below it. With
                // a card 900 high and a light 200 high it goes from 950 down by 1200 to -250, its
                // top edge at -50.
                const CCPoint down = ccpMult(CCPoint(0, -(card.height + sweepHeight + 100)), 1 / scale());
                // The light fades out before it goes back, so the return is not seen. The way back
                // is the exact reverse of the way down; otherwise each repeat would start from a
                // shifted place.
                sweep->runAction(forever(CCSequence::actions(
                    CCMoveBy::actionWithDuration(0.5f, down), CCFadeOut::actionWithDuration(0.1f),
                    CCMoveBy::actionWithDuration(0.1f, CCPoint(-down.x, -down.y)),
                    CCDelayTime::actionWithDuration(3.0f), CCFadeIn::actionWithDuration(0.1f), nullptr)));
                overlay->addChild(sweep, 3);
            }
        }
    }
    m_contentNode->addChild(m_cardSprite, 13);
    if (card.width > 0)
        m_cardSprite->setScale(kZoomedCardWidth / card.width);
}

// Runs once in a view's life, from buildContent or from the tap that ends the reveal: the builders
// below add their nodes without removing earlier ones.
void Carddetialinfo::showInfo() {
    if (m_titleItem)
        m_titleItem->setIsVisible(true);
    // Cleared first thing, so that the next tap on the picture zooms it instead of building the
    // information again.
    m_isReveal = false;
    // After a reveal the same picture is kept and its lights are removed; otherwise it is made
    // here.
    if (m_cardSprite) {
        m_cardSprite->stopAllActions();
        m_cardSprite->removeChildByTag(kFlashOverlayTag, true);
    } else {
        m_cardSprite = makeCardSprite();
        if (m_cardSprite)
            m_contentNode->addChild(m_cardSprite, 13);
    }
    if (m_cardSprite) {
        m_cardSprite->setAnchorPoint(CCPoint(0.5f, 1));
        m_cardSprite->setPositionInPixels(kCardPosition);
        const float width = m_cardSprite->getContentSizeInPixels().width;
        if (width > 0)
            m_cardSprite->setScale(kInfoCardWidth / width);
        // Tag 0 means small, kZoomedTag means enlarged; onCardTapped reads the state from here.
        m_cardSprite->setTag(0);
        // Zoom taps are ignored until this fires.
        runCallAfterDelay(this, 0.55f, callfunc_selector(Carddetialinfo::becomeReady));
    }
    buildTypeLine();
    buildMagicCircle();
    // The box must come before the panel, whose stats and skills are added to m_infoBox.
    buildInfoBox();
    buildInfoPanel();
}

void Carddetialinfo::buildTypeLine() {
    const std::string line = typeLine(cardAttributeInt(m_card, "cardType"));
    if (line.empty())
        return;
    if (CCLabelTTF* label =
            createLabel(line.c_str(), "Helvetica-Bold", 22, CCPoint(0.5f, 1), CCPoint(320, 404), kWhite))
        m_contentNode->addChild(label, 12);
}

// A circle pulsing behind the card in a four second cycle, with stars as its children so that they
// are placed relative to it.
void Carddetialinfo::buildMagicCircle() {
    CCSprite* circle = resourceSprite("Magic.png");
    if (!circle)
        return;
    circle->setAnchorPoint(CCPoint(0.5f, 0.5f));
    circle->setPositionInPixels(CCPoint(kCardPosition.x, kCardPosition.y - 145));
    circle->setOpacity(150);
    circle->runAction(forever(CCSequence::actionOneTwo(CCFadeTo::actionWithDuration(2.0f, 0),
                                                       CCFadeTo::actionWithDuration(2.0f, 150))));
    const CCPoint stars[] = {CCPoint(105, 100), CCPoint(405, 200), CCPoint(300, 300), CCPoint(500, 500),
                             CCPoint(200, 500)};
    for (const CCPoint& at : stars) {
        CCSprite* star = resourceSprite("Star.png");
        // All the stars use one picture, so if it fails once the rest are not tried; the circle is
        // still added.
        if (!star)
            break;
        star->setAnchorPoint(CCPoint(0.5f, 0.5f));
        star->setPositionInPixels(at);
        star->runAction(forever(CCSequence::actionOneTwo(CCFadeIn::actionWithDuration(2.0f),
                                                         CCFadeOut::actionWithDuration(2.0f))));
        circle->addChild(star);
    }
    m_contentNode->addChild(circle, 3);
}

// If the box's picture is missing, m_infoBox stays null and the stats and both skills are left
// out, while the frame and title still appear.
void Carddetialinfo::buildInfoBox() {
    m_infoBox = resourceSprite("carddetail_box.png");
    if (!m_infoBox)
        return;
    m_infoBox->setAnchorPoint(CCPoint(0, 0));
    m_infoBox->setPositionInPixels(CCPoint(0, 0));
    m_contentNode->addChild(m_infoBox, 5);
    const struct {
        const char* caption;
        int size;
        ccColor3B colour;
        CCPoint at;
    } captions[] = {
        // "COST:", in its larger size, stands on the baseline of "LV:"; "最大LV:"
        // stands a little higher than its neighbours' spacing, clear of the
        // line "升级还需:" under it.
        {"HP:", 22, kLime, CCPoint(165, 317)},       {"攻击:", 22, kYellow, CCPoint(165, 278)},
        {"回复:", 22, kBlue, CCPoint(165, 242)},     {"LV:", 22, kYellow, CCPoint(327, 319)},
        {"最大LV:", 22, kYellow, CCPoint(327, 291)}, {"COST:", 24, kBlue, CCPoint(468, 319)},
    };
    for (const auto& caption : captions)
        addTo(m_infoBox, createLabel(getLocalizedString(caption.caption).c_str(), "Helvetica-Bold",
                                     caption.size, CCPoint(0, 0), caption.at, caption.colour));
}

void Carddetialinfo::buildInfoPanel() {
    // Two pictures make the whole frame: the right half is the left one flipped, anchored by its
    // right corner at x 640.
    const struct {
        bool flipped;
        const char* name;
        CCPoint anchor;
        CCPoint at;
    } pieces[] = {{false, "public_frame1.png", CCPoint(0, 0), CCPoint(0, 48)},
                  {true, "public_frame1.png", CCPoint(1, 0), CCPoint(640, 48)},
                  {false, "public_frame2.png", CCPoint(0, 0), CCPoint(0, 0)},
                  {true, "public_frame2.png", CCPoint(1, 0), CCPoint(640, 0)}};
    for (const auto& piece : pieces) {
        CCSprite* sprite = resourceSprite(piece.name);
        if (!sprite)
            continue;
        sprite->setFlipX(piece.flipped);
        sprite->setAnchorPoint(piece.anchor);
        sprite->setPositionInPixels(piece.at);
        m_extraNode->addChild(sprite);
    }
    const std::string title =
        getLocalizedString("NO.") + text(m_card, "card_id") + "  " + text(m_card, "cardName");
    addToTitle(createLabel(title.c_str(), "Helvetica-Bold", 30, CCPoint(0, 0), CCPoint(150, 35), kBlue));
    buildStats();
    buildSkill(cardAttributeInt(m_card, "skill"), cardAttributeInt(m_card, "card_SkillLevel"),
               cardAttributeInt(m_card, "FIX_SKILLTURN"));
    buildLeaderSkill(cardAttributeInt(m_card, "passiveSkill"));
}

// The figures are anchored at their top right corner, so longer ones grow to the left and keep
// their right edge in line.
void Carddetialinfo::buildStats() {
    if (!m_infoBox)
        return;
    if (Cardsprite* thumbnail = createCardPicture(m_card, false)) {
        thumbnail->setAnchorPoint(CCPoint(0.5f, 0.5f));
        thumbnail->setPositionInPixels(CCPoint(90, 294));
        m_infoBox->addChild(thumbnail);
    }
    const int level = cardAttributeInt(m_card, "LEVEL");
    const int maxLevel = cardAttributeInt(m_card, "maxLevel");
    // At or past the maximum the level reads "MAX", the bar is full whatever the experience says,
    // and the line for the experience still needed is left out.
    const bool atTop = level >= maxLevel;
    const CCPoint topRight(1, 1);
    addTo(m_infoBox, boxLabel(shownCardFigure(m_card, "HP", FigureKind::CardStat), 82, 25,
                              CCTextAlignmentRight, "Courier-Bold", topRight, CCPoint(294, 346), kGreen));
    addTo(m_infoBox, boxLabel(shownCardFigure(m_card, "ATK", FigureKind::CardStat), 82, 25,
                              CCTextAlignmentRight, "Courier-Bold", topRight, CCPoint(294, 306), kYellow));
    addTo(m_infoBox, boxLabel(shownCardFigure(m_card, "RESTORE", FigureKind::CardStat), 82, 25,
                              CCTextAlignmentRight, "Courier-Bold", topRight, CCPoint(295, 271), kBlue));
    // The levels end a character's width short of "COST:", so that "MAX" reads
    // apart from it.
    addTo(m_infoBox,
          plainLabel(atTop ? std::string("MAX") : shownCardFigure(m_card, "LEVEL", FigureKind::CardLevel),
                     "Courier-Bold", topRight, CCPoint(450, 347), kYellow));
    addTo(m_infoBox, plainLabel(shownCardFigure(m_card, "maxLevel", FigureKind::CardLevel), "Courier-Bold",
                                topRight, CCPoint(450, 320), kYellow));
    // The cost on the level's line, as its caption is.
    addTo(m_infoBox, plainLabel(shownCardFigure(m_card, "spend", FigureKind::CardLevel), "Courier-Bold",
                                topRight, CCPoint(588, 347), kBlue));
    // Everything below concerns experience; cards shown without it end here.
    if (!m_showExp)
        return;
    CCSprite* barBackground = resourceSprite("public_needexp_barbg.png");
    if (!barBackground)
        return;
    barBackground->setAnchorPoint(CCPoint(0, 1));
    // A little below the line "升级还需:" ends, clear of its rim.
    barBackground->setPositionInPixels(CCPoint(322, 261));
    m_infoBox->addChild(barBackground);
    const double exp = decimal(m_card, "card_exp");
    const double nextExp = decimal(m_card, "NEXTEXP");
    if (CCProgressTimer* bar =
            CCProgressTimer::progressWithFile(getResourcePath("public_needexp_bar.png").c_str())) {
        bar->setType(kCCProgressTimerTypeHorizontalBarLR);
        bar->setAnchorPoint(CCPoint(0, 0));
        bar->setPositionInPixels(CCPoint(0, 0));
        bar->setPercentage(atTop ? 100.f : expPercentage(exp, decimal(m_card, "STARTEXP"), nextExp));
        barBackground->addChild(bar);
    }
    if (atTop)
        return;
    // The line stands between the maximum level and the bar, over the box's
    // light stars: over a shadow, so that it reads there.
    // Left-aligned from its place, the value needs no box of its own.
    addTo(m_infoBox, createShadowedLabel(getLocalizedString("升级还需:").c_str(), "Helvetica-Bold", 22,
                                         CCPoint(0, 1), CCPoint(327, 290), kBlue));
    // Experience counts as a running total, as NEXTEXP does: with card_exp 150 and NEXTEXP 300,
    // 150 is still needed.
    const std::string remaining = figureText(wholeFigure(nextExp - exp), kDetailNeedDigits);
    addTo(m_infoBox, createShadowedLabel(remaining.c_str(), "Courier-Bold", 22, CCPoint(0, 1),
                                         CCPoint(515, 291), kBlue));
}

void Carddetialinfo::buildSkill(int skill, int skillLevel, int turns) {
    if (!m_infoBox)
        return;
    // The caption is built first because its measured width places the name; without it the whole
    // section is left out.
    CCLabelTTF* caption =
        plainLabel(getLocalizedString("技能:"), "Helvetica", CCPoint(0, 1), CCPoint(50, 214), kYellow);
    if (!caption)
        return;
    m_infoBox->addChild(caption);
    const CCSize captionSize = caption->getContentSizeInPixels();
    // A skill number below 1 means the card has none: the name reads "无", and the description,
    // level and turns stay empty or absent.
    const std::string name = skill < 1 ? getLocalizedString("无") : text(m_card, "skillName");
    // The name starts 5 px after the caption, however long its translation is, and is centred on
    // its height: a caption 60 px wide puts it at x 115.
    addTo(m_infoBox, plainLabel(name, "Helvetica", CCPoint(0, 0.5f),
                                CCPoint(50 + captionSize.width + 5, 214 - captionSize.height / 2), kYellow));
    addTo(m_infoBox, boxLabel(skill > 0 ? text(m_card, "skillDesc") : std::string(), 520, 50,
                              CCTextAlignmentLeft, "Helvetica", CCPoint(0, 1), CCPoint(50, 189), kWhite));
    if (skill <= 0)
        return;
    addTo(m_infoBox, plainLabel(getLocalizedString("LV.") + shownFigure(skillLevel, FigureKind::CardLevel),
                                "Courier-Bold", CCPoint(0, 1), CCPoint(330, 219), kYellow));
    // The caption ends at x 512 and the number begins there, so they meet whatever the length of
    // either.
    addTo(m_infoBox,
          plainLabel(getLocalizedString("回合数:"), "Helvetica", CCPoint(1, 1), CCPoint(512, 216), kGreen));
    addTo(m_infoBox, plainLabel(shownFigure(turns, FigureKind::CardLevel), "Courier-Bold", CCPoint(0, 1),
                                CCPoint(512, 217), kGreen));
}

// Laid out like buildSkill but lower in the box, without level or turns; below 1 again means none.
void Carddetialinfo::buildLeaderSkill(int passiveSkill) {
    if (!m_infoBox)
        return;
    CCLabelTTF* caption =
        plainLabel(getLocalizedString("LEADSKILL:"), "Helvetica", CCPoint(0, 1), CCPoint(50, 107), kYellow);
    if (!caption)
        return;
    m_infoBox->addChild(caption);
    const CCSize captionSize = caption->getContentSizeInPixels();
    const std::string name = passiveSkill < 1 ? getLocalizedString("无") : text(m_card, "leadskillName");
    addTo(m_infoBox, plainLabel(name, "Helvetica", CCPoint(0, 0.5f),
                                CCPoint(50 + captionSize.width + 5, 107 - captionSize.height / 2), kYellow));
    if (passiveSkill > 0)
        addTo(m_infoBox, boxLabel(text(m_card, "leadskillDesc"), 520, 50, CCTextAlignmentLeft, "Helvetica",
                                  CCPoint(0, 1), CCPoint(50, 82), kWhite));
}

// The first tap on a reveal leads to the information; later ones switch between the small and the
// enlarged picture.
void Carddetialinfo::onCardTapped(CCObject*) {
    if (m_isReveal) {
        showInfo();
        return;
    }
    if (!m_isReady || !m_cardSprite)
        return;
    const float width = m_cardSprite->getContentSizeInPixels().width;
    if (width <= 0)
        return;
    // The state before this tap. Going back to small shows the box again, and enlarging hides it
    // with all the stats and skills in it.
    const bool zoomed = m_cardSprite->getTag() == kZoomedTag;
    if (m_infoBox)
        m_infoBox->setIsVisible(zoomed);
    m_cardSprite->runAction(
        CCScaleTo::actionWithDuration(0.3f, (zoomed ? kInfoCardWidth : kZoomedCardWidth) / width));
    m_cardSprite->setTag(zoomed ? 0 : kZoomedTag);
    // Taps are refused for 0.5 s, longer than the 0.3 s zoom, so two scale actions never run
    // against each other.
    m_isReady = false;
    runCallAfterDelay(this, 0.5f, callfunc_selector(Carddetialinfo::becomeReady));
}

void Carddetialinfo::becomeClosable(float) {
    m_isClosable = true;
}

void Carddetialinfo::becomeReady() {
    m_isReady = true;
}

void Carddetialinfo::onEnter() {
    NavigatorDetailView::onEnter();
    // Registered as a swallowing delegate: a touch that ccTouchBegan claims does not reach
    // delegates of lower priority. onExit must undo this.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void Carddetialinfo::onExit() {
    // Also ends the timer that make started for becomeClosable.
    unscheduleAllSelectors();
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    // The delegate may drop its last link to this view: keep it for the calls.
    retain();
    NavigatorDetailView::onExit();
    // Posted during the tutorial alone, and before the delegate is told.
    if (isNoviceActive())
        CCNotificationCenter::sharedNotificationCenter()->postNotification(kCardDetailClosedNotification);
    // Told whenever the view leaves the scene, not just after hide(), and last, when touches and
    // timers are already off.
    if (m_delegate)
        m_delegate->onCardDetailClosed();
    release();
}

bool Carddetialinfo::ccTouchBegan(CCTouch*, CCEvent*) {
    // Claims every touch it is offered, so that the page beneath does not react while the detail
    // is open.
    return true;
}

void Carddetialinfo::ccTouchEnded(CCTouch*, CCEvent*) {
    // Ignored while the view is being shown or hidden, and until becomeClosable has run.
    if (getActionByTag(kShowHideTag) || !m_isClosable)
        return;
    closeOrReveal();
}

// A touch outside the picture also ends a reveal, so two touches are needed to leave a revealed
// card: one to the information, one to close.
void Carddetialinfo::closeOrReveal() {
    if (m_isReveal) {
        showInfo();
        return;
    }
    SoundManager::instance()->playEffect5();
    hide();
}
