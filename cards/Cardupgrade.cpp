/*
 * Draws the combine page from a shared list of card_index texts, works out gain and cost, and
 * sends the combine as a paid act. viewWillAppear reduces the list through spendableCards,
 * computes both figures and then builds the panels, which read them. The start button reduces the
 * list afresh and sends it, and onReply leads on to applyCombine, a refusal box or lostCombine.
 * applyCombine empties the page and plays the animation, whose close builds the page again. The
 * element pointers are valid only from viewWillAppear until clearContent.
 */
#include "cards/Cardupgrade.h"
#include "cards/SelectionEntries.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <set>

#include "cards/CardUpgradeAnimation.h"
#include "cards/Cardbrowse.h"
#include "cards/Carddetialinfo.h"
#include "cards/CardsHeaderTip.h"
#include "common/Cardmanager.h"
#include "common/PlayerFigures.h"
#include "common/SaturateToInt.h"
#include "common/ShownFigures.h"
#include "common/cards/CardPictures.h"
#include "common/cards/Cardsprite.h"
#include "common/cards/RarityStars.h"
#include "common/header/Userinfo.h"
#include "common/pages/NavigatorItem.h"
#include "common/popups/CCPopBox.h"
#include "common/popups/CPAlert.h"
#include "common/popups/LostReplyAlert.h"
#include "common/popups/DAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCUserSettings.h"
#include "engine/textures/CCTextureCache.h"
#include "game/tutorial/Novice.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyFigures.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "services/PlatformServices.h"

namespace {

// The combined card's index in the reply's "other".
long long masterIndexOf(const JSONNode& other) {
    return replyInt(other.find("master_idx"), "bags/cardNormalCombine master_idx", 0, 0, INT_MAX);
}

constexpr auto text = cardselection::entry;

// Observers are matched by this exact text, so its spelling has to stay the same as the one they
// register with.
constexpr const char* kUserDataChanged = "kkNotificaitonNameUserDataChanged";
constexpr const char* kCurrentExpKey = "CURRENTGETEXP";
constexpr const char* kEmpty = cardselection::kEmptyEntry;
const ccColor3B kYellow = {255, 255, 0};
const ccColor3B kLime = {154, 255, 0};
const ccColor3B kGreen = {0, 255, 0};
const ccColor3B kSky = {0, 200, 255};

// What the animation needs of the master as it was.
constexpr const char* kSnapshotKeys[] = {
    "card_exp", "rarityColor", "STARTEXP",        "NEXTEXP", "skill",   "passiveSkill",
    "HP",       "LEVEL",       "maxLevel",        "ATK",     "RESTORE", "cardImage",
    "rarityNo", "attrNo",      "card_SkillLevel", "card_id"};

// A missing attribute, or one that does not begin with a number, reads as 0.
double attributeNumber(CardAttributes* card, const char* key) {
    CCString* value = cardAttribute(card, key);
    return value ? std::atof(value->getCString()) : 0.0;
}

// A missing attribute gives "0" rather than nothing, so m_materialCardIds keeps one entry for each
// material sent.
std::string attributeText(CardAttributes* card, const char* key) {
    CCString* value = cardAttribute(card, key);
    return value ? value->str() : std::string("0");
}

CCLabelTTF* caption(const char* key, const CCPoint& anchor, const CCPoint& at, const ccColor3B& colour) {
    return createLabel(getLocalizedString(key).c_str(), "Helvetica-Bold", 22, anchor, at, colour);
}

// What a number's box shows of 22 px Courier: nine digits in 120 px, ten in 140.
constexpr int kCombineBoxDigits = 9;
constexpr int kCombineWideBoxDigits = 10;

// A number right-aligned in its box, hanging from the box's top right.
CCLabelTTF* number(const std::string& value, const CCSize& box, const CCPoint& topRight,
                   const ccColor3B& colour) {
    // Box and font size are given in pixels but the label takes points, hence the division: at a
    // scale of 2 a 120 x 24 box becomes 60 x 12 and the 22 px font becomes 11. The position is set
    // through the pixel setter and must not be divided.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(value.c_str(), CCSize(box.width / scale, box.height / scale),
                                    CCTextAlignmentRight, "Courier-Bold", 22 / scale);
    if (!label)
        return nullptr;
    label->setColor(colour);
    label->setAnchorPoint(CCPoint(1, 1));
    label->setPositionInPixels(topRight);
    return label;
}

// Accepts null on either side, so a label or picture that could not be made only leaves its own
// place blank and the rest of the panel is still built.
void addIfMade(CCNode* parent, CCNode* child, int z = 0) {
    if (parent && child)
        parent->addChild(child, z);
}

// Returns null after logging when the file cannot be loaded; a caller that uses the result
// directly has to test it first.
CCSprite* picture(const char* file) {
    CCSprite* sprite = CCSprite::spriteWithFile(getResourcePath(file).c_str());
    if (!sprite)
        CCLOGERROR("combine page: no picture %s", file);
    return sprite;
}

// Fills from left to right. The anchor is the bottom left corner, which buildMasterPanel counts on
// when it centres the bar in its background.
CCProgressTimer* bar(const char* file, float percent) {
    CCProgressTimer* timer = CCProgressTimer::progressWithFile(getResourcePath(file).c_str());
    if (!timer) {
        CCLOGERROR("combine page: no bar %s", file);
        return nullptr;
    }
    timer->setType(kCCProgressTimerTypeHorizontalBarLR);
    timer->setAnchorPoint(CCPoint(0, 0));
    timer->setPercentage(percent);
    return timer;
}

// Indexes are compared as numbers, not as texts. The test against the empty mark keeps a free team
// place, which reads as -1, from matching an index of -1.
bool inTeam(const std::string& index) {
    for (CCString* member : *Cardmanager::sharedCardmanager()->getTeam())
        if (member && member->toInt() == std::atoi(index.c_str()) && member->str() != kEmpty)
            return true;
    return false;
}

// viewWillAppear stores the expected gain here, and applyCombine overwrites it after a big
// success. The value is flushed first and the shared settings object dropped afterwards; in the
// other order the flush would come too late for this object.
void writeCurrentExp(int exp) {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setIntegerForKey(kCurrentExpKey, exp);
    settings->flush();
    CCUserSettings::purgeSharedUserSettings();
}

} // namespace

// ---- the rules ----

CCMutableArray<CCString*>* Cardupgrade::withoutEmptySlots(CCMutableArray<CCString*>* list, const char* mark) {
    // Null entries are dropped as well. The result is autoreleased, so a caller that keeps it
    // beyond the current event has to retain it.
    auto* out = new CCMutableArray<CCString*>();
    out->autorelease();
    if (list)
        for (CCString* entry : *list)
            if (entry && entry->str() != mark)
                out->addObject(entry);
    return out;
}

long long Cardupgrade::getCombineExp(CCMutableArray<CCString*>* filtered) {
    if (!filtered || filtered->count() < 2)
        return 0;
    // Entry 0 must be the master, as spendableCards leaves it: its element decides which of the
    // materials after it get the bonus.
    const int masterAttr = cardAttributeInt(findCardByIndex(filtered->getObjectAtIndex(0)), "attrNo");
    long long total = 0;
    for (unsigned int i = 1; i < filtered->count(); ++i) {
        CardAttributes* material = findCardByIndex(filtered->getObjectAtIndex(i));
        // A material with forCombineExp 25 at LEVEL 3 gives 75, or 75 + 37 = 112 when it shares
        // the master's attrNo. Two of these give 224, while rounding once on the sum would give
        // 225.
        const long long base =
            multiplyFigures(cardAttributeInt(material, "forCombineExp"), cardAttributeInt(material, "LEVEL"));
        // The element bonus (x 1.5) is truncated per material, not on the sum.
        total = addFigures(
            total, cardAttributeInt(material, "attrNo") == masterAttr ? addFigures(base, base / 2) : base);
    }
    return total;
}

// The level of the materials plays no part: a master at LEVEL 12 with three materials costs 12 x 3
// x 100 = 3600. The guard also keeps the unsigned count() - 1 from wrapping round on an empty
// list.
long long Cardupgrade::getCombineCost(CCMutableArray<CCString*>* filtered) {
    if (!filtered || filtered->count() < 2)
        return 0;
    return multiplyFigures(
        multiplyFigures(cardAttributeInt(findCardByIndex(filtered->getObjectAtIndex(0)), "LEVEL"),
                        filtered->count() - 1),
        100);
}

// Both the figures shown and the request are made from this result, so what the player sees priced
// is chosen by the same rule as what is sent. The master itself may stand in the team; only
// materials are tested for that. The entries are shared with the selection, not copied.
CCMutableArray<CCString*>* Cardupgrade::spendableCards(CCMutableArray<CCString*>* selection) {
    auto* out = new CCMutableArray<CCString*>();
    out->autorelease();
    if (!selection || selection->count() == 0)
        return out;
    CCString* master = selection->getObjectAtIndex(0);
    if (!master || master->str() == kEmpty || !findCardByIndex(master))
        return out;
    out->addObject(master);
    // Seeding the set with the master means a material that names the master again fails the
    // insert below just like a repeated material.
    std::set<int> named{master->toInt()};
    for (unsigned int i = 1; i < selection->count(); ++i) {
        CCString* entry = selection->getObjectAtIndex(i);
        if (!entry || entry->str() == kEmpty)
            continue;
        // The insert comes last, so only a card that is owned and outside the team is recorded.
        // With master 5 and entries 8, -1, 8, 5, the result is 5, 8, provided 8 is owned and not
        // in the team; the second 8 and the 5 are logged and left out.
        if (!findCardByIndex(entry) || inTeam(entry->str()) || !named.insert(entry->toInt()).second) {
            CCLOGWARN("combine page: card %s cannot be a material; left out", entry->getCString());
            continue;
        }
        out->addObject(entry);
    }
    return out;
}

// The early return also avoids a division by zero when next equals start. With start 1000 and next
// 1500, an exp of 1200 gives 40; an expected exp of 1800 would give 160 and is held at 100.
float Cardupgrade::expPercent(double exp, double start, double next) {
    if (!(next > start))
        return 100.f;
    const double percent = (exp - start) * 100.0 / (next - start);
    return static_cast<float>(std::clamp(percent, 0.0, 100.0));
}

// Expects a list from spendableCards: every entry after the first is sent as it stands, so an
// empty slot left in would go out as -1. An empty or null list gives master 0 and no slaves.
JSONNode Cardupgrade::combineParams(CCMutableArray<CCString*>* filtered) {
    JSONNode params = JSONNode::object();
    params.push_back("master",
                     JSONNode(filtered && filtered->count() ? filtered->getObjectAtIndex(0)->toInt() : 0));
    JSONNode slaves = JSONNode::array();
    if (filtered)
        for (unsigned int i = 1; i < filtered->count(); ++i)
            slaves.push_back(JSONNode(filtered->getObjectAtIndex(i)->toInt()));
    params.push_back("slaver", slaves);
    return params;
}

// ---- making ----

Cardupgrade::~Cardupgrade() {
    // A reply still on its way must not reach a page that is gone.
    if (m_pending)
        TelCom::shared()->removeRequest(m_pending);
    // Releasing only gives up this page's reference. The delegate is cleared first so that an
    // animation still held elsewhere cannot call back into the destroyed page.
    if (m_animation) {
        m_animation->setDelegate(nullptr);
        m_animation->release();
    }
    if (m_observing)
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, kCardDetailClosedNotification);
    CC_SAFE_RELEASE(m_selection);
}

// The selection is set before initWithGroup so that it is already there for whatever the base
// class does. When that fails, the destructor run by delete releases the selection again.
Cardupgrade* Cardupgrade::create(NavigatorViewGroup* group, CCMutableArray<CCString*>* selection) {
    auto* page = new Cardupgrade();
    page->setSelection(selection);
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

// Padding changes the caller's own array, which stays shared with this page; a null selection is
// accepted and leaves the page without one.
void Cardupgrade::setSelection(CCMutableArray<CCString*>* selection) {
    // The warehouse pages write entries 0 to 10: the array must have them.
    if (selection)
        while (selection->count() < static_cast<unsigned int>(kSelectionSize))
            selection->addObject(text(kEmpty));
    // Retain comes before release because the same array may be set again; the other order could
    // free it between the two steps.
    CC_SAFE_RETAIN(selection);
    CC_SAFE_RELEASE(m_selection);
    m_selection = selection;
}

CCNode* Cardupgrade::getSlot(int entry) const {
    return entry >= 1 && entry <= 10 ? m_slots[entry - 1] : nullptr;
}

void Cardupgrade::buildContent() {
    if (isNoviceActive()) {
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(Cardupgrade::onDetailClosed), kCardDetailClosedNotification, nullptr);
        // Remembered because the tutorial may be over by the time the page goes: the observer is
        // removed according to this flag, not to isNoviceActive.
        m_observing = true;
    }
    setScrollEnabled(false);
    setTitle(getLocalizedString("合成幻兽").c_str(), !isNoviceActive(), kDefaultTitleColour);
    NavigatorItem* item = NavigatorItem::create();
    // m_contentItem is set only when the item was initialised. While it is null, viewWillAppear
    // stops after the base class call and builds nothing.
    if (item->initWithSize(this, CCSize(640, 400))) {
        m_contentItem = item;
        addItem(item);
    }
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
}

// ---- appearing ----

void Cardupgrade::viewWillAppear() {
    NavigatorView::viewWillAppear();
    if (!m_contentItem)
        return;
    // The page can be shown again without having been emptied, so the old elements go first;
    // otherwise a second set would be stacked on them.
    clearContent();
    // Both figures have to be set before buildMasterPanel, which draws the cost and the expected
    // EXP bar from them and then calls buildMaterialPanel, which prints the gain.
    CCMutableArray<CCString*>* cards = spendableCards(m_selection);
    m_expPreview = getCombineExp(cards);
    m_combineCost = getCombineCost(cards);
    buildMasterPanel();

    const float scale = CC_CONTENT_SCALE_FACTOR();
    const float top = m_contentItem->getContentSizeInPixels().height;
    m_batchButton = CCMenuItemBT::createWithFile(
        getResourcePath("btn_300X84_blue.png").c_str(), getLocalizedString("批量选择").c_str(), this,
        menu_selector(Cardupgrade::onBatchSelect), 30 / scale, -1, 1.f);
    m_startButton = CCMenuItemBT::createWithFile(
        getResourcePath("btn_300X84_green.png").c_str(), getLocalizedString("开始合成").c_str(), this,
        menu_selector(Cardupgrade::onStartCombine), 30 / scale, -1, 1.f, picture("btn_300X84_gray.png"));
    CCMenu* menu = CCMenu::menuWithItems(m_batchButton, m_startButton, nullptr);
    if (menu) {
        menu->setPosition(CCPoint(0, 0));
        m_contentItem->addChild(menu, 4);
    }
    // With anchors on opposite sides the two buttons meet at x = 320, the middle of the 640 px
    // wide item, 465 px below its top.
    if (m_batchButton) {
        m_batchButton->setAnchorPoint(CCPoint(1, 1));
        m_batchButton->setPositionInPixels(CCPoint(320, top - 465));
    }
    // Two entries mean the master and at least one material. onStartCombine repeats this test on
    // fresh values, so the button's state is not the only guard.
    const bool enabled =
        cards->count() >= 2 && getUserCoins(TelCom::shared()->getUserInfo()) >= m_combineCost;
    if (m_startButton) {
        m_startButton->setAnchorPoint(CCPoint(0, 1));
        m_startButton->setPositionInPixels(CCPoint(320, top - 465));
        m_startButton->setIsEnabled(enabled);
    }
    // This has to follow the panels: buildMaterialPanel may have set the first slot as the arrow's
    // target, and the start button now takes its place. viewDidAppear draws the arrow afterwards.
    if (enabled && isNoviceActive() && m_startButton) {
        m_arrowTarget = m_startButton;
        DAlert::show("",
                     getLocalizedString("主幻兽和素材幻兽已选定！点击【开始合成】按钮确定进行合成！").c_str(),
                     nullptr, nullptr, false, DAlert::kMiddle);
    }
    // The gain is a 64-bit figure while the setting holds an int, so a larger gain is stored as
    // the int limit instead of wrapping.
    writeCurrentExp(saturateToInt(m_expPreview));
}

void Cardupgrade::buildMasterPanel() {
    // Null for a missing selection, and also when entry 0 is empty or names a card no longer in
    // the collection.
    CardAttributes* master =
        m_selection && m_selection->count() ? findCardByIndex(m_selection->getObjectAtIndex(0)) : nullptr;
    CCSprite* panel = picture("public_card_info_bg_batch.png");
    if (panel) {
        panel->setAnchorPoint(CCPoint(0, 1));
        panel->setPositionInPixels(CCPoint(22, m_contentItem->getContentSizeInPixels().height + 10));
        m_contentItem->addChild(panel, 1);
    }
    // The material panel is built on this path too, so the slots can still be tapped when there is
    // no master to show or the panel picture is missing.
    if (!panel || !master) {
        if (!master)
            CCLOGERROR("combine page: the master card is not the player's");
        buildMaterialPanel();
        return;
    }
    // y runs upwards from the panel's bottom edge, so h - n lies n pixels below its top.
    const float h = panel->getContentSizeInPixels().height;
    addIfMade(panel, caption("主幻兽", CCPoint(0, 1), CCPoint(16, h - 8), kYellow));
    if (Cardsprite* card = createCardPicture(master, false)) {
        card->setCardIndex(cardAttribute(master, "card_index"));
        card->setTapHandler(this, callfuncO_selector(Cardupgrade::onMasterTapped));
        card->setPositionInPixels(CCPoint(70, h - 100));
        panel->addChild(card, 3);
    }
    const bool skill = cardAttributeInt(master, "skill") > 0;
    if (CCSprite* icon = picture(skill ? "public_show_skill.png" : "public_none_skill.png")) {
        icon->setAnchorPoint(CCPoint(1, 0.5f));
        icon->setPositionInPixels(CCPoint(70, h - 170));
        panel->addChild(icon, 3);
    }
    // This icon is anchored on its left edge and the skill icon on its right, so the two meet at x
    // = 70, directly under the centre of the card picture.
    if (CCSprite* icon = picture(cardAttributeInt(master, "passiveSkill") > 0 ? "public_show_lskill.png"
                                                                              : "public_none_lskill.png")) {
        icon->setAnchorPoint(CCPoint(0, 0.5f));
        icon->setPositionInPixels(CCPoint(70, h - 170));
        panel->addChild(icon, 3);
    }
    if (CCNode* stars = createRarityStars(cardRarity(master))) {
        stars->setAnchorPoint(CCPoint(0, 1));
        stars->setPositionInPixels(CCPoint(210, h - 7));
        // The stars are scaled to a height of 28 px, so a 56 px row is halved. A height of 0 is
        // left unscaled to avoid dividing by it.
        const float starsHeight = stars->getContentSizeInPixels().height;
        if (starsHeight > 0)
            stars->setScale(28 / starsHeight);
        panel->addChild(stars);
    }

    // At the top level the LV row reads MAX, and the maximum mark takes the place of the EXP still
    // needed and of both bars. The bar pointers then stay null.
    const bool atTop = cardAttributeInt(master, "LEVEL") >= cardAttributeInt(master, "maxLevel");
    struct Row {
        const char* key;
        std::string value;
        ccColor3B captionColour, valueColour;
        float boxWidth;
    };
    std::vector<Row> rows;
    rows.push_back(
        {"LV:", atTop ? getLocalizedString("MAX") : shownCardFigure(master, "LEVEL", FigureKind::CardLevel),
         kYellow, kYellow, 100});
    if (skill)
        rows.push_back(
            {"技能LV:", shownCardFigure(master, "card_SkillLevel", FigureKind::CardLevel), kSky, kSky, 200});
    rows.push_back({"HP:", shownCardFigure(master, "HP", FigureKind::CardStat), kLime, kGreen, 100});
    rows.push_back({"攻击:", shownCardFigure(master, "ATK", FigureKind::CardStat), kYellow, kYellow, 100});
    rows.push_back({"回复:", shownCardFigure(master, "RESTORE", FigureKind::CardStat), kSky, kSky, 100});
    // Rows go down in steps of 29 px from h - 44. Four rows end at h - 131; with the skill row
    // there are five and the last is at h - 160, so a further row needs room below that.
    float y = h - 44;
    for (const Row& row : rows) {
        addIfMade(panel, caption(row.key, CCPoint(0, 1), CCPoint(138, y), row.captionColour));
        addIfMade(panel, number(row.value, CCSize(row.boxWidth, 24), CCPoint(286, y), row.valueColour));
        y -= 29;
    }

    const double exp = attributeNumber(master, "card_exp");
    const double start = attributeNumber(master, "STARTEXP");
    const double next = attributeNumber(master, "NEXTEXP");
    addIfMade(panel, caption("现在的经验值:", CCPoint(0, 1), CCPoint(316, h - 44), kLime));
    addIfMade(panel, number(figureText(wholeFigure(exp), kCombineBoxDigits), CCSize(120, 24),
                            CCPoint(560, h - 44), kGreen));
    if (atTop) {
        if (CCNode* mark = Cardmanager::createLevelMaxMark()) {
            mark->setPositionInPixels(CCPoint(350, h - 110));
            panel->addChild(mark, 2);
        }
    } else {
        addIfMade(panel, caption("升级还需:", CCPoint(0, 1), CCPoint(316, h - 78), kSky));
        addIfMade(panel, number(figureText(wholeFigure(next - exp), kCombineBoxDigits), CCSize(120, 24),
                                CCPoint(560, h - 78), kSky));
        if (CCSprite* background = picture("public_needexp_barbg.png")) {
            background->setAnchorPoint(CCPoint(0, 1));
            background->setPositionInPixels(CCPoint(316, h - 143));
            panel->addChild(background, 2);
            // Below: where the EXP will stand after the combine; above: now.
            m_previewBar = bar("public_chargeexp_bar.png", expPercent(exp + m_expPreview, start, next));
            m_nowBar = bar("public_needexp_bar.png", expPercent(exp, start, next));
            const CCSize size = background->getContentSizeInPixels();
            for (CCProgressTimer* timer : {m_previewBar, m_nowBar})
                if (timer) {
                    const CCSize inner = timer->getContentSizeInPixels();
                    timer->setPositionInPixels(
                        CCPoint((size.width - inner.width) / 2, (size.height - inner.height) / 2));
                    // The bar for the present EXP must lie on top, since the other one is at least
                    // as long. With start 1000, next 2000, exp 1250 and a gain of 500 the bars
                    // stand at 25 and 75, and the stretch between them shows the gain.
                    background->addChild(timer, timer == m_nowBar ? 1 : 0);
                }
        }
    }
    addIfMade(panel, caption("消耗:", CCPoint(0, 0.5f), CCPoint(380, h - 191), kYellow));
    // The number hangs from its top edge while its caption is centred on h - 191. With a box 24 px
    // high, a top at h - 179 puts both on the same middle line.
    m_costLabel =
        number(figureText(m_combineCost, kCombineBoxDigits), CCSize(120, 24), CCPoint(540, h - 179), kYellow);
    if (m_costLabel) {
        panel->addChild(m_costLabel);
        // The only word that the coins are short: the cost blinks red.
        if (getUserCoins(TelCom::shared()->getUserInfo()) < m_combineCost)
            m_costLabel->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
                CCSequence::actionOneTwo(CCTintTo::actionWithDuration(0.25f, 255, 0, 0),
                                         CCTintTo::actionWithDuration(0.25f, 255, 255, 0)))));
    }
    buildMaterialPanel();
}

void Cardupgrade::buildMaterialPanel() {
    CCSprite* panel = picture("material_card_bg.png");
    if (!panel)
        return;
    panel->setAnchorPoint(CCPoint(0, 1));
    panel->setPositionInPixels(CCPoint(35, m_contentItem->getContentSizeInPixels().height - 200));
    m_contentItem->addChild(panel, 1);
    const CCSize size = panel->getContentSizeInPixels();
    addIfMade(panel, caption("素材幻兽:", CCPoint(0, 0), CCPoint(15, 218), kSky));
    addIfMade(panel, caption("所得EXP:", CCPoint(1, 0), CCPoint(460, 218), kLime));
    addIfMade(panel, number(figureText(m_expPreview, kCombineWideBoxDigits), CCSize(140, 33),
                            CCPoint(550, size.height - 27), kGreen));

    const bool lesson = isNoviceActive() && isNoviceMainStep4();
    for (int g = 0; g < 10; ++g) {
        // Slot g shows entry g + 1, because entry 0 is the master. A selection that is missing or
        // too short gives an empty slot.
        CCString* entry = m_selection && m_selection->count() > static_cast<unsigned int>(g + 1)
                              ? m_selection->getObjectAtIndex(static_cast<unsigned int>(g + 1))
                              : nullptr;
        // An entry whose card is no longer in the collection is drawn like an empty slot. A card
        // that is owned but cannot be spent is still drawn, though m_expPreview does not count it.
        CardAttributes* card = entry && entry->str() != kEmpty ? findCardByIndex(entry) : nullptr;
        Cardsprite* slot = nullptr;
        if (card) {
            slot = createCardPicture(card, true);
            if (slot)
                slot->setCardIndex(entry);
        } else {
            slot = Cardsprite::create(getResourcePath("public_selectcard_bg.png").c_str(), false);
        }
        m_slots[g] = slot;
        if (!slot)
            continue;
        // The tag is the slot's entry in the selection, which onMaterialSlotTapped hands to the
        // warehouse as the place to fill.
        slot->setTag(g + 1);
        slot->setTapHandler(this, callfuncO_selector(Cardupgrade::onMaterialSlotTapped));
        // Two rows of five, 115 px apart across and 105 px down. Slot g = 7 is column 2 of the
        // second row, at x = 286 and y = 58.
        slot->setPositionInPixels(
            CCPoint(static_cast<float>((g % 5) * 115 + 56), static_cast<float>(163 - (g / 5) * 105)));
        panel->addChild(slot, 3);
        // m_arrowPlaced outlives clearContent, so the arrow is led to the first slot once in the
        // life of the page and later rebuilds leave it out.
        if (g == 0 && lesson && !m_arrowPlaced) {
            m_arrowTarget = slot;
            m_arrowPlaced = true;
        }
    }
}

void Cardupgrade::viewDidAppear() {
    // The target is a child made by viewWillAppear, so this must run after it. It stays null when
    // the tutorial has nothing to point at.
    if (m_arrowTarget)
        showGuideArrowAtNode(m_arrowTarget);
    showCardsHeaderTip("合成是提升幻兽能力的唯一途径。合成将消耗素材幻兽和一定金币。");
}

// These pointers do not own what they point to; the content item does. All of them are reset here
// together with the removal, so a new element pointer needs its own line, or it would be left
// pointing at a destroyed node.
void Cardupgrade::clearContent() {
    m_arrowTarget = nullptr;
    m_startButton = nullptr;
    m_batchButton = nullptr;
    m_costLabel = nullptr;
    m_nowBar = nullptr;
    m_previewBar = nullptr;
    std::fill(std::begin(m_slots), std::end(m_slots), nullptr);
    // Cleanup also stops running actions, among them the endless blinking of the cost label.
    if (m_contentItem)
        m_contentItem->removeAllChildrenWithCleanup(true);
}

// The arrow is taken away first, while the element it points at still exists.
void Cardupgrade::viewWillDisappear() {
    hideGuideArrow();
    clearContent();
}

void Cardupgrade::viewWillExit() {
    // The materials stay chosen for the next master.
    if (m_selection && m_selection->count() > 0)
        m_selection->replaceObjectAtIndex(0, text(kEmpty));
    if (m_observing) {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, kCardDetailClosedNotification);
        // Cleared so that the destructor does not remove the observer a second time.
        m_observing = false;
    }
}

// ---- taps ----

void Cardupgrade::onBatchSelect(CCObject*) {
    // The selection must not change while a request is out: applyCombine empties its material
    // entries, and onReply takes its entry 0 as the master that was sent.
    if (isNoviceActive() || m_pending)
        return;
    if (Cardbrowse* page =
            Cardbrowse::createWithSelection(m_selection, m_group, Cardbrowse::kMaterials, kBatchSlot))
        page->push();
}

void Cardupgrade::onMaterialSlotTapped(CCObject* object) {
    auto* slot = dynamic_cast<CCNode*>(object);
    if (!slot || m_pending)
        return;
    // In the tutorial a slot reacts only while the arrow has a target. During main step 4 it must
    // also carry the target's tag, so the other slots stay closed.
    if (isNoviceActive()) {
        if (!m_arrowTarget)
            return;
        if (isNoviceMainStep4() && slot->getTag() != m_arrowTarget->getTag())
            return;
    }
    if (Cardbrowse* page =
            Cardbrowse::createWithSelection(m_selection, m_group, Cardbrowse::kMaterials, slot->getTag()))
        page->push();
}

void Cardupgrade::onDetailClosed(CCObject*) {
    // The detail view hid the tutorial's arrow.
    viewDidAppear();
}

void Cardupgrade::onMasterTapped(CCObject* object) {
    auto* card = dynamic_cast<Cardsprite*>(object);
    if (!card)
        return;
    if (Carddetialinfo* detail = Carddetialinfo::createWithCardIndex(card->getCardIndex(), this, false, true))
        detail->show();
}

void Cardupgrade::onStartCombine(CCObject*) {
    // One request at a time: a second tap before the reply does nothing.
    if (m_pending)
        return;
    // The list and the cost are worked out again rather than taken from m_combineCost, since the
    // team, the collection or the coins may have changed after the page was drawn.
    CCMutableArray<CCString*>* cards = spendableCards(m_selection);
    if (cards->count() < 2 || getUserCoins(TelCom::shared()->getUserInfo()) < getCombineCost(cards))
        return;
    if (isNoviceActive() && isNoviceMainStep4())
        Novice::sharedNovice()->nextSingleStep();
    // The card_id texts have to be collected before sending: once the reply's bag is stored, spent
    // materials can no longer be looked up, and the animation needs these texts.
    m_materialCardIds.clear();
    for (unsigned int i = 1; i < cards->count(); ++i)
        m_materialCardIds.push_back(attributeText(findCardByIndex(cards->getObjectAtIndex(i)), "card_id"));
    // The parameters are fixed here. The first send and every retry go through onCombineRetry and
    // read them from m_combine, so later changes to the selection do not reach a repeated combine.
    m_combine = PaidAct("bags/cardNormalCombine", combineParams(cards));
    onCombineRetry(nullptr);
}

void Cardupgrade::onCombineRetry(CCObject*) {
    // An empty act means that no combine has been prepared yet, so there is nothing to send.
    if (m_pending || m_combine.act().empty())
        return;
    HLProgressHUD::shared()->show();
    auto* request = new CardCom();
    request->act = m_combine.act();
    request->setParams(m_combine.params());
    request->delegate = this;
    // Set before send, so that a reply arriving during that call would be cleared by onReply and
    // not marked as pending again afterwards.
    m_pending = request;
    TelCom::shared()->send(request);
}

void Cardupgrade::onFiguresAfterCombine() {
    // The figures came after the player left the page: nothing to show.
    if (!getParent() || !m_selection)
        return;
    // The materials the server spent are gone from the collection; those it
    // did not spend stay chosen.
    for (unsigned int i = 1; i < m_selection->count(); ++i)
        if (!findCardByIndex(m_selection->getObjectAtIndex(i)))
            m_selection->replaceObjectAtIndex(i, text(kEmpty));
    // The same steps as covering the page and showing it again, so every element and figure is
    // taken anew from the collection and the coins just read. Entry 0 was left alone above.
    viewWillDisappear();
    viewWillAppear();
    viewDidAppear();
}

// ---- the reply ----

void Cardupgrade::showRefusal(long long status) {
    CCLOGWARN("combine page: bags/cardNormalCombine refused with status %lld", status);
    const char* message =
        status == kStatusCoins ? "金币不足，不能进行合成！" : "所选的幻兽现在不能合成，请重新选择！";
    if (CCPopBox* box = CCPopBox::create(getLocalizedString("合成失败").c_str(),
                                         getLocalizedString(message).c_str(), nullptr, "", CCPopBox::kPlain))
        box->show();
}

void Cardupgrade::onReply(int, JSONNode& root) {
    // Cleared before anything else: every path below may let the player start or repeat a combine,
    // and both are ignored while m_pending is set.
    m_pending = nullptr;
    HLProgressHUD::shared()->hide();
    JSONNode data = root.find("retData");
    // A lost reply is handled before a refusal because the cards may already have been combined;
    // only Done goes on to the bag.
    const PaidAct::Outcome outcome = PaidAct::outcomeOf(root, "bags/cardNormalCombine");
    if (outcome == PaidAct::Outcome::Lost) {
        lostCombine(root);
        return;
    }
    if (outcome != PaidAct::Outcome::Done) {
        // Nothing was combined: the selection stays. A retry's first send
        // may have combined: the page shows what the figures read bring.
        if (m_combine.refused())
            PlayerFigures::whenRead(this, callfunc_selector(Cardupgrade::onFiguresAfterCombine));
        if (!showReplyFailure(root))
            showRefusal(replyInt(data.find("status"), "bags/cardNormalCombine status", 0, INT_MIN, INT_MAX));
        return;
    }
    // The new bag must hold the master: without it nothing is known combined.
    JSONNode bag = data.find("bagsData");
    const long long masterIndex = masterIndexOf(data.find("other"));
    bool hasMaster = false;
    // Among the cards the collection keeps of it.
    for (JSONNode card : ReplyList(bag, "bags/cardNormalCombine bagsData", Cardmanager::kMostCards)) {
        // An unreadable card_index falls back to -1, outside the permitted range, so it cannot
        // equal masterIndex, which is never below 0.
        hasMaster = replyInt(card.find("card_index"), "bags/cardNormalCombine card_index", -1, 0, INT_MAX) ==
                    masterIndex;
        if (hasMaster)
            break;
    }
    if (!hasMaster) {
        CCLOGERROR("combine page: the reply's bag lacks the master %lld; the cards may have been combined",
                   masterIndex);
        lostCombine(root);
        return;
    }
    // A retry's answer is the first one: what it cost is in the figures read.
    const bool figuresReadAgain = m_combine.done();
    // The old master is looked up while the collection still holds it as it was; applyCombine
    // copies it before storing the new bag.
    applyCombine(data, findCardByIndex(m_selection->getObjectAtIndex(0)), !figuresReadAgain);
}

void Cardupgrade::lostCombine(const JSONNode& root) {
    // m_combine keeps its act and parameters, which is what lets the alert's retry send the same
    // combine.
    m_combine.lost(this, callfunc_selector(Cardupgrade::onFiguresAfterCombine));
    showLostReplyAlert(root, m_combine, this, menu_selector(Cardupgrade::onCombineRetry));
}

void Cardupgrade::applyCombine(JSONNode& data, CardAttributes* oldMaster, bool payHere) {
    // The master as it was, for the animation, before the store changes.
    auto* snapshot = new CardAttributes();
    snapshot->autorelease();
    // Attributes the old master does not have are skipped, so the snapshot may hold fewer keys
    // than the list.
    for (const char* key : kSnapshotKeys)
        if (CCString* value = cardAttribute(oldMaster, key))
            snapshot->setObject(value, key);

    // oldMaster is not read from here on, because its card belonged to the collection now being
    // replaced. Anything more the animation needs of it has to be copied above.
    Cardmanager::sharedCardmanager()->setCards(data.find("bagsData"));
    JSONNode other = data.find("other");
    JSONNode player = TelCom::shared()->getUserInfo();
    // What the combine cost is checked, and so is what it leaves, before the
    // coins are stored; a refused figure leaves them as they were.
    const long long pay = replyInt(other.find("pay"), "bags/cardNormalCombine pay", 0, 0, INT_MAX);
    // With 5000 coins and a pay of 3600 the new balance is 1400. For a retry's reply the value is
    // empty, and the stored coins stay as they are.
    if (const std::optional<long long> coins =
            payHere ? checkedReplySum(getUserCoins(player), -pay, "bags/cardNormalCombine pay", 0, INT_MAX)
                    : std::nullopt) {
        // The old entry is taken out before the new one is added, so that the record holds a
        // single balance.
        player.erase("userInfo_Coins");
        player.push_back("userInfo_Coins", JSONNode(*coins));
        TelCom::shared()->setUserInfo(player);
        if (Userinfo::hasSharedUserinfo())
            Userinfo::sharedUserinfo()->setCoins(static_cast<int>(*coins));
    }
    const int bigSuccess = static_cast<int>(
        replyInt(other.find("big_success"), "bags/cardNormalCombine big_success", 0, INT_MIN, INT_MAX));
    // For a gain of 301 this stores 301 + 150 = 451 in place of the plain gain. It has to happen
    // before the page is rebuilt, since viewWillAppear sets m_expPreview and the stored value
    // anew.
    if (bigSuccess == 1)
        writeCurrentExp(saturateToInt(addFigures(m_expPreview, m_expPreview / 2)));

    CCString* masterIndex = text(std::to_string(masterIndexOf(other)));
    snapshot->setObject(masterIndex, "card_index");
    // Slots are marked empty rather than removed, which keeps the selection at its full length for
    // the warehouse pages sharing it.
    for (unsigned int i = 1; i < m_selection->count(); ++i)
        m_selection->replaceObjectAtIndex(i, text(kEmpty));
    m_selection->replaceObjectAtIndex(0, masterIndex);
    // Posted once the collection, the coins and the selection have all been updated, so observers
    // that read them find the new state.
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kUserDataChanged);

    viewWillDisappear();
    CardUpgradeAnimation* animation =
        CardUpgradeAnimation::create(snapshot, m_materialCardIds, bigSuccess, data.find("cardData"));
    // Without an animation nobody would report its close, so the page is rebuilt at once;
    // otherwise it would stay empty.
    if (!animation) {
        onUpgradeFinished();
        return;
    }
    // An earlier animation still held is detached before it is replaced, so that its close cannot
    // rebuild the page while the new one plays.
    if (m_animation) {
        m_animation->setDelegate(nullptr);
        m_animation->release();
    }
    m_animation = animation;
    // This reference is given back in onUpgradeFinished, in the destructor or when another
    // animation replaces this one.
    m_animation->retain();
    animation->setDelegate(this);
    animation->show();
}

// Also called directly by applyCombine when no animation could be made, so m_animation may be
// null. It is let go before the rebuild, which then draws the master that applyCombine put in
// entry 0.
void Cardupgrade::onUpgradeFinished() {
    if (m_animation) {
        m_animation->setDelegate(nullptr);
        m_animation->release();
        m_animation = nullptr;
    }
    viewWillAppear();
    viewDidAppear();
}
