/*
 * Builds the evolution page for one of the player's cards, sends the paid evolution request and
 * applies its answer. Creation looks up the master card, the evolved card's id, the material ids
 * and the owned counts; the panels are then built from these, and building the material slots also
 * decides whether the start button is enabled. A tap on that button checks level and coins before
 * one request goes out. The reply either updates the cards and coins, plays the animation and
 * leaves the page, or keeps the page open with a message or a retry choice.
 */
#include "cards/Cardevolution.h"

#include <climits>
#include <optional>

#include "cards/CardEvolutionAnimation.h"
#include "cards/Carddetialinfo.h"
#include "cards/CardsHeaderTip.h"
#include "common/Cardmanager.h"
#include "common/PlayerFigures.h"
#include "common/SendPaidAct.h"
#include "common/ShownFigures.h"
#include "common/cards/CardPictures.h"
#include "common/cards/Cardsprite.h"
#include "common/cards/RarityStars.h"
#include "common/header/Userinfo.h"
#include "common/pages/NavigatorItem.h"
#include "common/popups/CCPopBox.h"
#include "common/popups/CPAlert.h"
#include "common/popups/LostReplyAlert.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/support/CCLog.h"
#include "engine/textures/CCTextureCache.h"
#include "net/codec/NumberText.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyFigures.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"

namespace {

// Child tags looked up inside a catalogue card's picture when the result card has to be shown
// faded. They must match the tags the picture's builder gives its children, or the lookups find
// nothing and the card stays at full strength.
constexpr int kGlowTag = 350;
constexpr int kPictureTag = 9527;
const ccColor3B kYellow = {255, 255, 0};
const ccColor3B kBlue = {0, 200, 255};
const ccColor3B kLime = {154, 255, 0};
const ccColor3B kRed = {255, 0, 0};
const ccColor3B kWhite = {255, 255, 255};
// The cost's place, between "消耗:" and the panel's edge, holds six digits of
// 22 px Courier (a real evolution costs five at most).
constexpr int kEvolveCostDigits = 6;

CCLabelTTF* boldLabel(const std::string& text, const CCPoint& anchor, const CCPoint& position,
                      const ccColor3B& colour) {
    return createLabel(text.c_str(), "Helvetica-Bold", 22, anchor, position, colour);
}

// A value right-aligned in its 120 x 25 box, hanging from its top right.
CCLabelTTF* valueLabel(const std::string& text, const CCPoint& position, const ccColor3B& colour) {
    // The box and the font are given in points while the position is in pixels, so sizes are
    // divided by the scale factor: at a factor of 2 the box is 60 x 12.5 points with an 11 point
    // font, which is again 120 x 25 pixels on the screen.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCLabelTTF* label = CCLabelTTF::labelWithString(text.c_str(), CCSize(120 / scale, 25 / scale),
                                                    CCTextAlignmentRight, "Courier-Bold", 22 / scale);
    if (!label)
        return nullptr;
    label->setColor(colour);
    label->setAnchorPoint(CCPoint(1, 1));
    label->setPositionInPixels(position);
    return label;
}

// A missing attribute reads as an empty text, so callers can compare or pass the result on without
// a null check.
std::string attribute(CardAttributes* card, const char* key) {
    CCString* value = cardAttribute(card, key);
    return value ? value->getCString() : std::string();
}

// Label and sprite factories can return null; going through here leaves out just the piece that
// failed while the rest of the panel is still built.
void addIfMade(CCNode* parent, CCNode* child, int z = 0) {
    if (parent && child)
        parent->addChild(child, z);
}

// A placeholder card without a tap handler, used for an empty slot or a card the player has never
// met. Null when the picture is missing, so callers check before placing it.
Cardsprite* plainCard(const char* file) {
    Cardsprite* sprite = Cardsprite::create(getResourcePath(file).c_str());
    if (!sprite)
        CCLOGERROR("evolution page: no picture %s", file);
    return sprite;
}

} // namespace

Cardevolution::~Cardevolution() {
    // A reply still on its way must not reach a page that is gone.
    CC_SAFE_RELEASE(m_materialCounts);
    CC_SAFE_RELEASE(m_masterCard);
}

void Cardevolution::setMasterCard(CardAttributes* card) {
    // The new card is retained before the old one is released; in the other order, setting the
    // same card again could free it in between. The page needs its own reference because a reply
    // replaces the player's cards while the old card is still compared and animated.
    CC_SAFE_RETAIN(card);
    CC_SAFE_RELEASE(m_masterCard);
    m_masterCard = card;
}

void Cardevolution::setMaterialCounts(CCMutableDictionary<std::string, CCString*>* counts) {
    CC_SAFE_RETAIN(counts);
    CC_SAFE_RELEASE(m_materialCounts);
    m_materialCounts = counts;
}

Cardevolution* Cardevolution::create(CCString* masterIndex, NavigatorViewGroup* group) {
    const char* text = masterIndex ? masterIndex->getCString() : "(none)";
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    CardAttributes* master = findCardByIndex(masterIndex);
    CCMutableDictionary<std::string, CCString*>* counts =
        master ? cards->getEvolutionInfo(masterIndex) : nullptr;
    // Both lookups must succeed: later code reads the master card and the counts without checking
    // them for null.
    if (!master || !counts) {
        CCLOGERROR("evolution page: card %s is not the player's or has no evolution", text);
        return nullptr;
    }
    std::vector<std::string> materials;
    cards->getEvolutionMaterialIds(materials, masterIndex);
    // Each material id takes one entry of the fixed slot array, and a repeated id takes one slot
    // per copy. A longer list could not be shown in full, so the page is refused rather than
    // hiding a requirement.
    if (materials.size() > size_t(kSlots)) {
        CCLOGERROR("evolution page: card %s needs %zu materials, more than the page has slots", text,
                   materials.size());
        return nullptr;
    }
    auto* page = new Cardevolution();
    page->m_masterIndex = masterIndex->toInt();
    // The dictionary mixes the evolved card's id, under "EvolutionLater", with the owned count of
    // each material id. The id is read to a number first and its entry then removed, so that only
    // counts remain for the material slots.
    CCString* later = counts->objectForKey("EvolutionLater");
    page->m_evolvedCardId = later ? later->toInt() : 0;
    counts->removeObjectForKey("EvolutionLater");
    page->setMaterialCounts(counts);
    page->setMasterCard(master);
    page->m_materialIds = materials;
    // Everything the panels read has to be set before this call, since initialisation may build
    // the content. Until autorelease the page is held by this function alone, so a failed start
    // deletes it directly, and the destructor gives back the card and the counts.
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

void Cardevolution::buildContent() {
    setTitle(getLocalizedString("进化幻兽").c_str(), kDefaultTitleColour);
    buildPanels();
    // The whole page is one fixed item, so there is nothing to scroll to.
    setScrollEnabled(false);
}

void Cardevolution::viewDidAppear() {
    NavigatorView::viewDidAppear();
    showCardsHeaderTip(
        "进化是提升幻兽稀有度的唯一途径。达到最大等级、收集完所需的特定素材幻兽是能否进行进化的重要条件");
    // Drops the textures that only the cache still holds. By now this page's own sprites hold
    // theirs, so those stay loaded.
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
}

// Maximum level times the number of materials times 100, with repeated materials counted each
// time: a card with maximum level 40 and three materials costs 40 x 3 x 100 = 12000 coins. The
// panel and the check before sending both use this figure, so the price shown is the price tested;
// what is finally deducted comes from the reply.
long long Cardevolution::getEvolveCost() {
    return multiplyFigures(multiplyFigures(cardAttributeInt(m_masterCard, "maxLevel"),
                                           static_cast<long long>(m_materialIds.size())),
                           100);
}

// Lays out one card's picture, stars, figures and skill icons, for the master card and the result
// alike. With master set the picture is the player's own card; otherwise it depends on what the
// player knows of the evolved card, while the figures come from the given card in both cases.
// Returns null when the background is missing, and the caller then leaves the panel out.
CCSprite* Cardevolution::buildCardPanel(CardAttributes* card, const char* heading, bool master) {
    CCSprite* panel = CCSprite::spriteWithFile(getResourcePath("evolvesynthetize_cardinfo_bg.png").c_str());
    if (!panel) {
        CCLOGERROR("evolution page: no panel picture evolvesynthetize_cardinfo_bg.png");
        return nullptr;
    }
    addIfMade(panel, boldLabel(getLocalizedString(heading), CCPoint(0, 0), CCPoint(22, 141), kYellow));
    CCNode* stars = createRarityStars(cardRarity(card), 0);
    stars->setAnchorPoint(CCPoint(0, 1));
    stars->setPositionInPixels(CCPoint(180, 167));
    const float starsHeight = stars->getContentSizeInPixels().height;
    // The row is scaled to a height of 28 pixels whatever the star picture's size: a row 56 pixels
    // high gets a scale of 0.5. An empty row has no height and would divide by zero.
    if (starsHeight > 0)
        stars->setScale(28 / starsHeight);
    panel->addChild(stars);

    CCNode* picture = nullptr;
    if (master) {
        Cardsprite* sprite = createCardPicture(card, false);
        if (sprite)
            sprite->setTapHandler(this, callfuncO_selector(Cardevolution::onMasterCardTapped));
        picture = sprite;
    } else {
        // State 0 gives a placeholder that cannot be tapped, state 1 a faded picture, and other
        // states the full picture. The last two open the card's detail on a tap.
        const int state = Cardmanager::sharedCardmanager()->getCardGotState(m_evolvedCardId);
        if (state == 0) {
            picture = plainCard("none_card.png");
        } else {
            Cardsprite* sprite = Cardmanager::createCatalogueCardPicture(std::to_string(m_evolvedCardId));
            if (sprite) {
                sprite->setTapHandler(this, callfuncO_selector(Cardevolution::onCatalogueCardTapped));
                if (state == 1) {
                    // Met but never owned: shown faded, without its glow.
                    if (CCNode* glow = sprite->getChildByTag(kGlowTag)) {
                        // The glow runs its own actions, so it is stopped as well as hidden; a
                        // running fade or blink would otherwise go on working on a node nobody
                        // sees.
                        glow->stopAllActions();
                        glow->setIsVisible(false);
                    }
                    if (auto* image = dynamic_cast<CCSprite*>(sprite->getChildByTag(kPictureTag)))
                        image->setOpacity(180);
                }
            }
            picture = sprite;
        }
        // The tag carries the card id to onCatalogueCardTapped, which has only the tapped node to
        // go by.
        if (picture)
            picture->setTag(m_evolvedCardId);
        m_resultPicture = picture;
    }
    if (picture) {
        picture->setAnchorPoint(CCPoint(0.5f, 0.5f));
        picture->setPositionInPixels(CCPoint(70, 90));
        panel->addChild(picture);
    }
    const bool skill = cardAttributeInt(card, "skill") > 0;
    if (CCSprite* icon = CCSprite::spriteWithFile(
            getResourcePath(skill ? "public_show_skill.png" : "public_none_skill.png").c_str())) {
        // The two skill icons meet at x = 70, the middle of the card picture: this one ends there,
        // and the leader skill's icon below starts there. Each has a separate picture for a card
        // without that skill, so the pair keeps its place.
        icon->setAnchorPoint(CCPoint(1, 1));
        icon->setPositionInPixels(CCPoint(70, 40));
        panel->addChild(icon);
    }
    if (CCSprite* icon = CCSprite::spriteWithFile(getResourcePath(cardAttributeInt(card, "passiveSkill") > 0
                                                                      ? "public_show_lskill.png"
                                                                      : "public_none_lskill.png")
                                                      .c_str())) {
        icon->setAnchorPoint(CCPoint(0, 1));
        icon->setPositionInPixels(CCPoint(70, 40));
        panel->addChild(icon);
    }
    addIfMade(panel, boldLabel(getLocalizedString("LV:"), CCPoint(0, 0), CCPoint(138, 96), kYellow));
    addIfMade(panel, boldLabel(getLocalizedString("攻击力:"), CCPoint(0, 0), CCPoint(138, 63), kYellow));
    addIfMade(panel, boldLabel(getLocalizedString("HP:"), CCPoint(0, 0), CCPoint(360, 96), kLime));
    addIfMade(panel, boldLabel(getLocalizedString("回复:"), CCPoint(0, 0), CCPoint(360, 63), kBlue));
    addIfMade(panel,
              valueLabel(shownCardFigure(card, "LEVEL", FigureKind::CardLevel), CCPoint(330, 122), kYellow));
    addIfMade(panel,
              valueLabel(shownCardFigure(card, "ATK", FigureKind::CardStat), CCPoint(330, 89), kYellow));
    addIfMade(panel,
              valueLabel(shownCardFigure(card, "HP", FigureKind::CardStat), CCPoint(550, 122), kYellow));
    addIfMade(panel,
              valueLabel(shownCardFigure(card, "RESTORE", FigureKind::CardStat), CCPoint(550, 89), kBlue));
    // The skill level line appears only for a card that has an active skill; the leader skill has
    // no level here.
    if (skill) {
        addIfMade(panel, boldLabel(getLocalizedString("技能LV:"), CCPoint(0, 1), CCPoint(135, 55), kBlue));
        addIfMade(panel, valueLabel(shownCardFigure(card, "card_SkillLevel", FigureKind::CardLevel),
                                    CCPoint(330, 54), kBlue));
    }
    return panel;
}

// Builds the price and the material slots, and settles m_materialsComplete on the way, so it must
// run before the start button is made. It also uses up m_materialCounts while filling the slots: a
// second run on the same page would start from the reduced counts and could report materials as
// lacking.
CCSprite* Cardevolution::buildMaterialsPanel() {
    CCSprite* panel = CCSprite::spriteWithFile(getResourcePath("evolve_material_card_bg.png").c_str());
    if (!panel) {
        CCLOGERROR("evolution page: no panel picture evolve_material_card_bg.png");
        return nullptr;
    }
    addIfMade(panel,
              boldLabel(getLocalizedString("进化所需素材幻兽:"), CCPoint(0, 0), CCPoint(15, 125), kYellow));
    addIfMade(panel, boldLabel(getLocalizedString("消耗:"), CCPoint(1, 0), CCPoint(435, 125), kYellow));
    const long long cost = getEvolveCost();
    // Over a shadow: the red it blinks to would sink into the navy panel.
    CCLabelTTF* costLabel = createShadowedLabel(figureText(cost, kEvolveCostDigits).c_str(), "Courier-Bold",
                                                22, CCPoint(1, 0.5f), CCPoint(515, 140), kYellow);
    if (costLabel) {
        panel->addChild(costLabel);
        // The label is kept by the page but owned by the panel. The coins are compared once, when
        // the panel is built, so the blink does not follow a later change; onStartEvolve reads the
        // coins afresh. The second tint returns to the label's starting yellow, so the loop has no
        // jump.
        m_costLabel = costLabel;
        // The only hint that the coins are short: the cost blinks red.
        if (getUserCoins(TelCom::shared()->getUserInfo()) < cost)
            costLabel->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
                CCSequence::actionOneTwo(CCTintTo::actionWithDuration(0.5f, 255, 0, 0),
                                         CCTintTo::actionWithDuration(0.5f, 255, 255, 0)))));
    }
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    for (int i = 0; i < kSlots; ++i) {
        Cardsprite* slot = nullptr;
        // Slots beyond the material list show an empty card and leave m_materialsComplete alone,
        // since nothing is needed there.
        if (size_t(i) >= m_materialIds.size()) {
            slot = plainCard("empty_card_bg.png");
        } else {
            const std::string& id = m_materialIds[size_t(i)];
            // A kind the player has never met cannot be owned, so the slot shows the unknown card
            // without a count and the evolution cannot start.
            if (cards->getCardGotState(stringToInt(id)) == 0) {
                slot = plainCard("none_card.png");
                m_materialsComplete = false;
            } else {
                slot = Cardmanager::createCatalogueCardPicture(id);
                if (slot) {
                    slot->setTag(stringToInt(id));
                    slot->setTapHandler(this, callfuncO_selector(Cardevolution::onCatalogueCardTapped));
                }
                // With two copies owned and three slots of the same id, the slots read 2, 1 and 0:
                // the first two are satisfied, the third turns red and clears m_materialsComplete.
                // A kind without an entry counts as zero.
                CCString* owned = m_materialCounts->objectForKey(id);
                const int count = owned ? owned->toInt() : 0;
                // Tested outside the picture check, so a material that is lacking still blocks the
                // evolution when its picture could not be made.
                if (count < 1)
                    m_materialsComplete = false;
                if (slot) {
                    const CCSize size = slot->getContentSizeInPixels();
                    if (CCSprite* plate =
                            CCSprite::spriteWithFile(getResourcePath("need_card_num.png").c_str())) {
                        plate->setAnchorPoint(CCPoint(0.5f, 0));
                        plate->setPositionInPixels(CCPoint(size.width / 2, -6));
                        // The plate serves only to place the count at the foot of the card. Its
                        // opacity is not passed on to its children, so the label on it stays
                        // visible.
                        plate->setOpacity(0);
                        slot->addChild(plate, 10);
                        const CCSize plateSize = plate->getContentSizeInPixels();
                        // Further slots of a kind already used up have counts below zero, which
                        // are shown as 0 too.
                        const std::string text = getLocalizedString("拥有") +
                                                 (count < 1 ? std::string(" 0") : std::to_string(count));
                        // The plate is clear: the count stands on the card's
                        // own colours, over a shadow.
                        addIfMade(plate,
                                  createShadowedLabel(text.c_str(), "Helvetica-Bold", 22, CCPoint(0.5f, 0.5f),
                                                      CCPoint(plateSize.width / 2, plateSize.height / 2),
                                                      count < 1 ? kRed : kWhite));
                    }
                }
                // The next slot of the same kind sees one card fewer.
                m_materialCounts->removeObjectForKey(id);
                // The new string starts with one reference, which belongs to this code; the
                // dictionary takes its own, so this one is released at once.
                CCString* left = new CCString(std::to_string(count - 1));
                m_materialCounts->setObject(left, id);
                left->release();
            }
        }
        if (slot) {
            slot->setAnchorPoint(CCPoint(0.5f, 0.5f));
            // Slot centres stand 114 pixels apart from x = 61: 61, 175, 289 and so on.
            slot->setPositionInPixels(CCPoint(61 + 114 * float(i), 73));
            panel->addChild(slot);
        }
        // Null when the picture failed, so readers of the slots must check.
        m_slots[i] = slot;
    }
    return panel;
}

void Cardevolution::buildPanels() {
    NavigatorItem* item = NavigatorItem::create();
    if (!item->initWithSize(this, CCSize(640, 450)))
        return;
    addItem(item);
    CardAttributes* result = Cardmanager::sharedCardmanager()->getCatalogueCardById(m_evolvedCardId);
    // Panels hang from a running top edge that each placed panel moves down by its height less the
    // overlap. A panel 180 pixels high with an overlap of 5 puts the next one at 473 - 180 + 5 =
    // 298. A panel that could not be made leaves the edge where it is, and the next one moves up
    // into its place.
    float top = 473;
    auto place = [&](CCNode* panel, float overlap) {
        if (!panel)
            return;
        panel->setAnchorPoint(CCPoint(0.5f, 1));
        panel->setPositionInPixels(CCPoint(320, top));
        item->addChild(panel);
        top = top - panel->getContentSizeInPixels().height + overlap;
    };
    place(buildCardPanel(m_masterCard, "主幻兽", true), 5);
    // This has to come before the button below, which reads the m_materialsComplete settled here.
    place(buildMaterialsPanel(), 10);
    place(buildCardPanel(result, "进化结果", false), 10);

    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCSprite* gray = CCSprite::spriteWithFile(getResourcePath("btn_300X84_gray.png").c_str());
    CCMenuItemBT* start = CCMenuItemBT::createWithFile(
        getResourcePath("btn_300X84_green.png").c_str(), getLocalizedString("开始进化").c_str(), this,
        menu_selector(Cardevolution::onStartEvolve), 30 / scale, -1, 1.f, gray);
    if (!start)
        return;
    start->setAnchorPoint(CCPoint(0.5f, 1));
    start->setPositionInPixels(CCPoint(320, top));
    // Only missing materials disable the button. A level that is too low or too few coins leave it
    // enabled, and onStartEvolve deals with those at the tap.
    start->setIsEnabled(m_materialsComplete);
    CCMenu* menu = CCMenu::menuWithItem(start);
    // A menu places itself at the centre of the screen by default; at the origin, the button's
    // position counts from the item's corner like that of the panels.
    menu->setPosition(CCPoint(0, 0));
    item->addChild(menu);
    m_startButton = start;
}

bool Cardevolution::isStartEnabled() const {
    // Without a button, or with one that is not a menu item, the answer is false.
    auto* item = dynamic_cast<CCMenuItem*>(m_startButton);
    return item && item->getIsEnabled();
}

// The request names only the master card's index; neither the materials nor the expected price are
// sent.
PaidAct Cardevolution::evolveAct(int masterIndex) {
    JSONNode params = JSONNode::object();
    params.push_back("master", JSONNode(masterIndex));
    return PaidAct("bags/cardSpecialCombine", params);
}

CurlHttp* Cardevolution::sendEvolveRequest(const PaidAct& evolution, CurlHttpDelegate* delegate) {
    return sendPaidAct<CardCom>(evolution, delegate);
}

void Cardevolution::onEvolveRetry(CCObject*) {
    // Nothing is sent while a request is running or before a first one was made. The retry sends
    // the stored m_evolution again instead of making a new act, so that it stands for the same
    // purchase and not a second one.
    if (m_pending.isRunning() || m_evolution.act().empty())
        return;
    m_pending.start([&] { return sendEvolveRequest(m_evolution, this); });
}

void Cardevolution::onLostCancel(CCObject*) {
    // The read the lost reply began tells whether the card was evolved; only
    // when it failed is another asked for.
    if (PlayerFigures::isReading() || PlayerFigures::lastReadApplied())
        PlayerFigures::whenRead(this, callfunc_selector(Cardevolution::onFiguresAfterEvolution));
    else
        PlayerFigures::readAgain(this, callfunc_selector(Cardevolution::onFiguresAfterEvolution));
}

void Cardevolution::onFiguresAfterEvolution() {
    // The figures came after the player left the page: nothing to show.
    if (!getParent())
        return;
    // Looks up what the freshly read figures hold under the same index and compares its kind with
    // the card the page kept. If card_id is unchanged or the card is gone, no evolution can be
    // shown and the page stays as it is.
    CardAttributes* now =
        Cardmanager::sharedCardmanager()->getCardDictionary()->objectForKey(std::to_string(m_masterIndex));
    // The card keeps its index: another kind there means the server evolved it.
    if (!now || attribute(now, "card_id") == attribute(m_masterCard, "card_id"))
        return;
    retain(); // the delegate may take this page off its stack
    if (m_delegate)
        m_delegate->onCardEvolved(m_masterIndex);
    goBack();
    release();
}

void Cardevolution::onStartEvolve(CCObject* sender) {
    // One request at a time: a second tap before the reply does nothing.
    if (m_pending.isRunning() || !m_materialsComplete)
        return;
    // The level is tested before the coins, so a card that is both too low and too dear gets the
    // level message. At level 39 of 40 the box appears; at 40 the coin check follows, and coins
    // equal to the cost are enough.
    const int level = cardAttributeInt(m_masterCard, "LEVEL");
    const int maxLevel = cardAttributeInt(m_masterCard, "maxLevel");
    const long long coins = getUserCoins(TelCom::shared()->getUserInfo());
    if (level < maxLevel) {
        if (CCPopBox* box = CCPopBox::create(
                getLocalizedString("不能进行进化！").c_str(),
                getLocalizedString("请先将进化幻兽升级到最大等级，然后再用所需特殊素材幻兽进行进化合成！")
                    .c_str(),
                nullptr, "", CCPopBox::kPlain))
            box->show();
        return;
    }
    if (coins < getEvolveCost())
        return; // the blinking cost says it
    // Each accepted tap makes a new act, kept in the member so that a lost reply can be retried
    // with it.
    m_evolution = evolveAct(m_masterIndex);
    m_pending.start([&] { return sendEvolveRequest(m_evolution, this); });
}

void Cardevolution::onReply(int tag, JSONNode& root) {
    // Comes first on every path: while the request counts as running, both the start button and
    // the retry ignore taps.
    m_pending.ended();
    JSONNode data = root.find("retData");
    JSONNode bag = data.find("bagsData");
    PaidAct::Outcome outcome = PaidAct::outcomeOf(root, "bags/cardSpecialCombine");
    // The bag is stored as the player's cards further down, so the reply counts as done only when
    // bagsData is an array or an object.
    outcome = PaidAct::doneOnlyWith(outcome, bag.isArray() || bag.isObject(), "bags/cardSpecialCombine",
                                    "a card list");
    if (outcome == PaidAct::Outcome::Lost) {
        // Marks the act as possibly carried out before the alert offers its two ways on:
        // onEvolveRetry sends it again, onLostCancel finds out from the figures what happened.
        m_evolution.lost();
        showLostReplyAlert(root, m_evolution, this, menu_selector(Cardevolution::onEvolveRetry),
                           menu_selector(Cardevolution::onLostCancel));
        return;
    }
    if (outcome != PaidAct::Outcome::Done) {
        // Whatever the server's status says, the page stays with its box. A
        // retry's first send may have evolved the card: the figures read
        // tell, and the page goes as after an evolution.
        if (m_evolution.refused())
            PlayerFigures::whenRead(this, callfunc_selector(Cardevolution::onFiguresAfterEvolution));
        // The general message below appears only when showReplyFailure has not already dealt with
        // the failure.
        if (showReplyFailure(root))
            return;
        if (CCPopBox* box = CCPopBox::create(
                getLocalizedString("不能进行进化！").c_str(),
                getLocalizedString("所需的素材幻兽在战队中使用，请从战队中移出以后再进行进化！").c_str(),
                nullptr, "", CCPopBox::kPlain))
            box->show();
        return;
    }
    // A retry's answer is the first one: what it cost is in the figures read.
    const bool figuresReadAgain = m_evolution.done();
    // From here on the player's list holds the cards as they are after the evolution. The state
    // before it survives only in m_masterCard, which the animation below depends on.
    Cardmanager::sharedCardmanager()->setCards(bag);
    const int newIndex = static_cast<int>(replyInt(data.find("cardData").find("master_index"),
                                                   "bags/cardSpecialCombine master_index", 0, 0, INT_MAX));
    // Limited to 0 to INT_MAX, so a negative price cannot add coins when it is subtracted below.
    const long long pay = replyInt(data.find("pay"), "bags/cardSpecialCombine pay", 0, 0, INT_MAX);
    JSONNode player = TelCom::shared()->getUserInfo();
    JSONNode got = data.find("gotCard").find("userBag_gotCards");
    if (got.exists()) {
        // The old entry is removed first, because appending another under the same name would
        // leave two. A reply without the list leaves the stored one untouched.
        player.erase("userBag_gotCards");
        player.push_back("userBag_gotCards", got.duplicate());
    }
    // What the evolution cost is checked, and so is what it leaves, before the
    // coins are stored; a refused figure leaves them as they were.
    if (const std::optional<long long> coins =
            figuresReadAgain
                ? std::nullopt
                : checkedReplySum(getUserCoins(player), -pay, "bags/cardSpecialCombine pay", 0, INT_MAX)) {
        // With 30000 coins and a price of 12000, 18000 is stored. With 5000 coins the sum would be
        // -7000, outside the allowed range, so this block is skipped. It is also skipped when the
        // figures are read again, as the price would otherwise be taken off twice. The header
        // display, if there is one, is updated together with the stored value.
        player.erase("userInfo_Coins");
        player.push_back("userInfo_Coins", JSONNode(*coins));
        if (Userinfo::hasSharedUserinfo())
            Userinfo::sharedUserinfo()->setCoins(static_cast<int>(*coins));
    }

    // The animation shows the card as it was, with the materials of its entry.
    const std::string masterCardId = attribute(m_masterCard, "card_id");
    std::vector<std::string> materials;
    // Looked up by the old card id, not by index: after setCards the index may already stand for
    // the evolved card, whose materials differ.
    Cardmanager::sharedCardmanager()->getEvolutionMaterialIdsForCardId(materials, masterCardId);
    if (CardEvolutionAnimation* animation = CardEvolutionAnimation::create(masterCardId, materials))
        animation->show();
    retain(); // the delegate may take this page off its stack
    if (m_delegate)
        m_delegate->onCardEvolved(newIndex);
    goBack();
    release();
}

void Cardevolution::onMasterCardTapped(CCObject* sender) {
    // Mode 0 opens the information page without the reveal, and the last argument turns on the
    // experience bar, since this is the player's own card.
    if (Carddetialinfo* detail = Carddetialinfo::createWithCard(m_masterCard, this, 0, true))
        detail->show();
}

void Cardevolution::onCatalogueCardTapped(CCObject* sender) {
    // Serves the material slots and the result picture alike, taking the card id from the tag set
    // when the picture was built. These open as catalogue kinds, without an experience bar.
    auto* picture = dynamic_cast<CCNode*>(sender);
    if (!picture)
        return;
    if (Carddetialinfo* detail = Carddetialinfo::createWithCardId(std::to_string(picture->getTag()), this, 0))
        detail->show();
}
