/*
 * Draws the player's team and its totals from the array Cardmanager holds, lets slots be changed
 * or cleared, and posts the result to the server. buildContent cleans that array, snapshots it as
 * the server's copy and builds two panels; after an edit, rebuildPanels throws the panels away and
 * draws them again from the same array. Edits reach the server through sendTeam, called from
 * goBack, viewWillExit or the tutorial, and onReply either adopts the sent copy or puts the
 * snapshot back. m_request doubles as the busy flag: while it is set, taps, reset and the back
 * button do nothing. m_costOk and m_teamChanged decide whether leaving is blocked, sends first or
 * goes straight through.
 */
#include "cards/Cardqueueview.h"
#include "cards/SelectionEntries.h"

#include <climits>
#include <set>
#include <string>

#include "cards/Cardbrowse.h"
#include "cards/Carddetialinfo.h"
#include "cards/CardsHeaderTip.h"
#include "common/Cardmanager.h"
#include "common/ShownFigures.h"
#include "common/UserDataNotifications.h"
#include "common/cards/CardPictures.h"
#include "common/cards/Cardsprite.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/popups/CCPopBox.h"
#include "common/popups/CPAlert.h"
#include "common/popups/DAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "game/tutorial/Novice.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/RetCodeText.h"
#include "net/session/TelCom.h"
#include "services/PlatformServices.h"

namespace {

constexpr auto text = cardselection::entry;
using cardselection::isEmptyEntry;

constexpr unsigned int kAllTabs = 255;
// Every tab but the missions tab: the tutorial's way on after the lesson.
constexpr unsigned int kOnlyMissionsTab = 61;
// Counted from 0 like the picture tags, so this is the fourth slot, centred at x = 108 * 3 + 102 =
// 426.
constexpr int kTutorialSlot = 3;
const ccColor3B kLineColour = ccc3(84, 41, 0);

// Looks up the card a team entry names. An empty entry gives nullptr without a lookup, and callers
// treat nullptr as "draw this slot empty".
CardAttributes* ownedCard(CCString* index) {
    return isEmptyEntry(index)
               ? nullptr
               : Cardmanager::sharedCardmanager()->getCardDictionary()->objectForKey(index->str());
}

// Box and font size come in as pixels and are divided by the content scale, because the label
// takes points: at scale 2 a 118 x 30 box with a 24 px font is created as 59 x 15 with size 12.
CCLabelTTF* boxLabel(const std::string& value, const char* font, float size, const CCSize& box,
                     CCTextAlignment alignment) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    return CCLabelTTF::labelWithString(value.c_str(), CCSize(box.width / scale, box.height / scale),
                                       alignment, font, size / scale);
}

// Red and back, forever.
void blink(CCNode* line) {
    // Dropping earlier actions first leaves a single repeating action on the line, so two tints
    // never compete for its colour. One cycle takes 0.25 + 0.25 = 0.5 s, and isBlinking recognises
    // the state by this running action.
    line->stopAllActions();
    line->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actionOneTwo(
        CCTintTo::actionWithDuration(0.25f, 255, 0, 0),
        CCTintTo::actionWithDuration(0.25f, kLineColour.r, kLineColour.g, kLineColour.b)))));
}

// One figure of the attribute panel: the tag lineNode finds it by, the key into the team totals,
// and the lower left corner of its box in panel pixels.
struct ValueLine {
    int tag;
    const char* key;
    float x, y;
};
// A line's box (118 px of 24 px Courier) holds eight characters: room for a
// team's sums and its COST as every screen shows them.
// The COST total (tag 1234) first; the others by their stats key.
const ValueLine kValueLines[] = {
    {1234, "spend", 165, 157}, {1235, "recover", 165, 109}, {1236, "fire", 165, 61},
    {1239, "light", 165, 13},  {1241, "hp", 445, 157},      {1237, "water", 445, 109},
    {1238, "thuder", 445, 61}, {1240, "dark", 445, 13},
};

// A caption whose text is looked up through getLocalizedString by key; x and y are its lower left
// corner in panel pixels.
struct FixedLabel {
    const char* key;
    float x, y;
};
// Each caption sits 3 px above the y of the value it belongs to, e.g. 160 beside 157. Five of them
// share one text, so only the position ties a caption to its figure; move a row here and in
// kValueLines together.
const FixedLabel kFixedLabels[] = {
    {"总魔力:", 72, 160}, {"回复:", 72, 112},    {"攻击力:", 72, 64},  {"攻击力:", 72, 16},
    {"HP:", 353, 160},    {"攻击力:", 353, 112}, {"攻击力:", 353, 64}, {"攻击力:", 353, 16},
};

} // namespace

// ---- making ----

Cardqueueview::Cardqueueview() {
    // Balanced by uninitSinaShare in the destructor, also when create deletes a page whose init
    // failed.
    initSinaShare();
}

Cardqueueview::~Cardqueueview() {
    uninitSinaShare();
    // A request can still be pending here only if the back button sent it, since the other sends
    // keep the page retained until onReply. Taking it out of the registry prevents a reply to a
    // deleted delegate.
    if (m_request)
        TelCom::shared()->removeRequest(m_request);
    // Covers a page that built its content but is destroyed without viewWillExit, which otherwise
    // removes the observer and clears the flag.
    if (m_observingDetail)
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, kCardDetailClosedNotification);
    CC_SAFE_RELEASE(m_slotSprites);
    CC_SAFE_RELEASE(m_serverTeam);
    CC_SAFE_RELEASE(m_sentTeam);
    CC_SAFE_RELEASE(m_teamAtTap);
}

Cardqueueview* Cardqueueview::create(NavigatorViewGroup* group) {
    auto* page = new Cardqueueview();
    // A failed init deletes the page before it is autoreleased and returns nullptr, so callers
    // have to test the result.
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

void Cardqueueview::setSlotSprites(CCMutableArray<Cardsprite*>* sprites) {
    // The new array is retained before the old one is released; in the other order, passing the
    // array already held could free it in between.
    CC_SAFE_RETAIN(sprites);
    CC_SAFE_RELEASE(m_slotSprites);
    m_slotSprites = sprites;
}

// Copies the array but shares its CCString entries. That is enough for a snapshot because edits
// here replace entries instead of changing their text. The result is autoreleased, so callers that
// keep it retain it.
CCMutableArray<CCString*>* Cardqueueview::copyOf(CCMutableArray<CCString*>* team) {
    auto* copy = new CCMutableArray<CCString*>();
    copy->autorelease();
    for (CCString* entry : *team)
        copy->addObject(entry);
    return copy;
}

// Works in place on the array passed in, which for the page is Cardmanager's own. With cards 7 and
// 9 owned, {7, 9, 7} is padded to {7, 9, 7, -1, -1} and ends as {7, 9, -1, -1, -1}: the first
// mention wins. Entries past the fifth are not looked at.
void Cardqueueview::cleanTeam(CCMutableArray<CCString*>* team) {
    while (team->count() < kSlots)
        team->addObject(text("-1"));
    std::set<std::string> seen;
    for (unsigned int i = 0; i < kSlots; ++i) {
        CCString* entry = team->getObjectAtIndex(i);
        if (isEmptyEntry(entry)) {
            // A null entry becomes the text "-1", because later code calls str() on entries
            // without a null test.
            if (!entry)
                team->replaceObjectAtIndex(i, text("-1"));
            continue;
        }
        // The ownership test runs first, so only owned cards enter the set; insert reports false
        // in second when the text is already there, which marks a repeat.
        if (!ownedCard(entry) || !seen.insert(entry->str()).second) {
            CCLOGWARN("team editor: slot %u names card %s, which is not the player's or named twice; "
                      "the slot shows empty",
                      i, entry->getCString());
            team->replaceObjectAtIndex(i, text("-1"));
        }
    }
}

// ---- content ----

void Cardqueueview::buildContent() {
    // Read once for this build: it decides the observer, the back button and the reset button.
    // buildSlots asks again for itself.
    const bool lesson = isNoviceActive() && isNoviceMainStep2();
    if (lesson) {
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(Cardqueueview::onTutorialDetailClosed), kCardDetailClosedNotification,
            nullptr);
        m_observingDetail = true;
    }
    setTitle(getLocalizedString("战队管理").c_str(), !lesson, kDefaultTitleColour);

    m_slotPanel = NavigatorItem::create();
    if (!m_slotPanel->initWithSize(this, CCSize(640, 490))) {
        // With no panel, rebuildPanels returns at once, and m_serverTeam stays null, which makes
        // restoreServerTeam do nothing as well.
        m_slotPanel = nullptr;
        return;
    }
    addItem(m_slotPanel);

    CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
    // Cleaning comes before the copy, so the snapshot that a refusal restores has five valid
    // entries too. Taking it before any slot can be tapped keeps the player's edits out of it.
    cleanTeam(team);
    CCMutableArray<CCString*>* server = copyOf(team);
    server->retain();
    CC_SAFE_RELEASE(m_serverTeam);
    m_serverTeam = server;
    buildSlots(team);
    buildAttributePanel();

    m_resetItem = NavigatorItem::create();
    if (m_resetItem->initFixedWithFile(this, getResourcePath("button_reset.png").c_str())) {
        m_resetItem->setCallback(
            CCCallFunc0::actionWithTarget(this, callfunc0_selector(Cardqueueview::onResetTapped), nullptr));
        m_resetItem->setIsVisible(!lesson);
        addItem(m_resetItem);
        // Over the title bar, as the other pages' fixed buttons.
        if (getFixedLayer())
            getFixedLayer()->reorderChild(m_resetItem, 3);
    } else {
        m_resetItem = nullptr;
    }

    // Set by buildSlots only in the lesson and only if the picture of slot 3 was made, so without
    // a target there is no guide box. Answering this box leads to showSlotHint.
    if (m_tutorialTarget)
        DAlert::show(
            "",
            getLocalizedString("编辑作战队伍！从所拥有的幻兽中选择幻兽进行组合，作为做任务时作战的队伍"
                               "最多只能选择5个幻兽！")
                .c_str(),
            CCCallFunc::actionWithTarget(this, callfunc_selector(Cardqueueview::showSlotHint)), nullptr,
            false, DAlert::kLow);
    setScrollEnabled(false);
}

void Cardqueueview::showSlotHint() {
    DAlert::show(
        "", getLocalizedString("现在来学习怎么放入幻兽！请点击【幻兽卡槽】向战队中添加更多的幻兽！").c_str(),
        nullptr, nullptr, false, DAlert::kLow);
}

// Creates the slot layer, one picture per slot and the lines under each, and replaces
// m_slotSprites and m_tutorialTarget along the way. An empty slot gets a placeholder picture with
// the same tap handler, so it opens the chooser just like a filled one.
void Cardqueueview::buildSlots(CCMutableArray<CCString*>* team) {
    m_slotLayer = CCSprite::spriteWithFile(getResourcePath("team_card_bg.png").c_str());
    if (!m_slotLayer)
        return;
    const float panelHeight = m_slotPanel->getContentSizeInPixels().height;
    m_slotLayer->setAnchorPoint(CCPoint(0, 1));
    m_slotLayer->setPositionInPixels(CCPoint(22, panelHeight + 10));
    if (CCLabelTTF* leader = createLabel(getLocalizedString("队长").c_str(), "Helvetica-Bold", 22,
                                         CCPoint(0, 0), CCPoint(14, 181), ccc3(255, 255, 0)))
        m_slotLayer->addChild(leader);
    if (CCLabelTTF* helper = createLabel(getLocalizedString("助手随行").c_str(), "Helvetica-Bold", 22,
                                         CCPoint(0, 0), CCPoint(163, 181), ccc3(0, 200, 255)))
        m_slotLayer->addChild(helper);
    m_slotPanel->addChild(m_slotLayer);

    // The array starts with one reference from new and gains one in setSlotSprites; the release
    // leaves the member as its sole owner.
    auto* sprites = new CCMutableArray<Cardsprite*>();
    setSlotSprites(sprites);
    sprites->release();
    m_tutorialTarget = nullptr;
    const bool lesson = isNoviceActive() && isNoviceMainStep2();
    // rebuildPanels comes here without cleanTeam, so the team is padded again to keep the five
    // index reads below in range.
    while (team->count() < kSlots)
        team->addObject(text("-1"));
    for (int i = 0; i < kSlots; ++i) {
        CCString* entry = team->getObjectAtIndex(static_cast<unsigned int>(i));
        CardAttributes* card = ownedCard(entry);
        const float x = slotX(i);
        if (CCSprite* shadow = CCSprite::spriteWithFile(getResourcePath("public_card_shadow.png").c_str())) {
            shadow->setPositionInPixels(CCPoint(x, 120));
            m_slotLayer->addChild(shadow, 1);
        }
        Cardsprite* picture =
            card ? createCardPicture(card, false)
                 : Cardsprite::create(getResourcePath("public_selectcard_bg.png").c_str(), false);
        if (picture) {
            // The tag carries the slot number to onSlotTapped, which has only the picture to go
            // by.
            picture->setTag(i);
            picture->setTapHandler(this, callfuncO_selector(Cardqueueview::onSlotTapped));
            picture->setAnchorPoint(CCPoint(0.5f, 0.5f));
            picture->setCardIndex(card ? entry : text("-1"));
            picture->setPositionInPixels(CCPoint(x, 120));
            m_slotLayer->addChild(picture, 2);
            m_slotSprites->addObject(picture);
            if (lesson && i == kTutorialSlot)
                m_tutorialTarget = picture;
        }
        // No card means no mark. A level below maxLevel gets the numbered mark, anything else the
        // max mark: with maxLevel 30, level 29 shows its number and level 30 the max mark.
        const int level = cardAttributeInt(card, "LEVEL");
        CCNode* mark = !card                                        ? nullptr
                       : level < cardAttributeInt(card, "maxLevel") ? Cardmanager::createLevelMark(level)
                                                                    : Cardmanager::createLevelMaxMark();
        if (mark) {
            mark->setTag(levelMarkTag(i));
            mark->setAnchorPoint(CCPoint(0.5f, 1));
            mark->setPositionInPixels(CCPoint(x, 68));
            m_slotLayer->addChild(mark, 3);
        }
        // Caption and value share the point (x + 20, 40): the caption is anchored at its right
        // edge and the value at its left, so they meet there whatever their widths. In an empty
        // slot the caption is hidden and the value is an empty text.
        if (CCLabelTTF* cost = createLabel(getLocalizedString("COST:").c_str(), "Helvetica-Bold", 22,
                                           CCPoint(1, 1), CCPoint(x + 20, 40), ccc3(0, 255, 0))) {
            cost->setTag(costLabelTag(i));
            cost->setIsVisible(card != nullptr);
            m_slotLayer->addChild(cost, 3);
        }
        const std::string spend =
            card ? shownFigure(cardAttributeInt(card, "spend"), FigureKind::CardLevel) : std::string();
        // Top-aligned with its caption, so the digits stand on the caption's line.
        if (CCLabelTTF* value = createLabel(spend.c_str(), "Courier-Bold", 22, CCPoint(0, 1),
                                            CCPoint(x + 20, 40), ccc3(0, 255, 0))) {
            value->setTag(costValueTag(i));
            m_slotLayer->addChild(value, 3);
        }
    }
}

// Draws the totals, captions and leader lines behind the slot layer (z-order -1). Totals are read
// afresh from Cardmanager, so the team has to be in its final state before this runs.
void Cardqueueview::buildAttributePanel() {
    m_attributePanel = CCSprite::spriteWithFile(getResourcePath("team_attribute_bg.png").c_str());
    if (!m_attributePanel)
        return;
    m_attributePanel->setAnchorPoint(CCPoint(0, 1));
    m_attributePanel->setPositionInPixels(CCPoint(22, m_slotPanel->getContentSizeInPixels().height - 207));
    m_slotPanel->addChild(m_attributePanel, -1);

    Cardmanager* cards = Cardmanager::sharedCardmanager();
    CardTeamStats totals = cards->getTeamStats();
    const int limit = cards->getCostLimit();
    // Reaching the limit exactly is allowed: 40 of 40 passes, 41 does not. It is set before the
    // loop because the COST line's blinking depends on it.
    m_costOk = totals["spend"] <= limit;
    for (const ValueLine& line : kValueLines) {
        const long long value = totals[line.key];
        // The COST line joins two figures, such as "35/40"; the other lines show their sum alone.
        const std::string shown = line.tag == kCostTotalTag ? shownFigure(value, FigureKind::TeamCost) + "/" +
                                                                  shownFigure(limit, FigureKind::TeamCost)
                                                            : shownFigure(value, FigureKind::TeamStat);
        CCLabelTTF* label = boxLabel(shown, "Courier-Bold", 24, CCSize(118, 30), CCTextAlignmentRight);
        if (!label)
            continue;
        label->setTag(line.tag);
        label->setAnchorPoint(CCPoint(0, 0));
        label->setPositionInPixels(CCPoint(line.x, line.y));
        label->setColor(kLineColour);
        m_attributePanel->addChild(label);
        // The COST line blinks when over the limit, every other line when its sum is below 1. A
        // team without cards in any slot therefore has blinking stat lines but a steady COST.
        if (line.tag == kCostTotalTag ? !m_costOk : value < 1)
            blink(label);
    }
    for (const FixedLabel& fixed : kFixedLabels)
        if (CCLabelTTF* label = createLabel(getLocalizedString(fixed.key).c_str(), "Helvetica-Bold", 24,
                                            CCPoint(0, 0), CCPoint(fixed.x, fixed.y), kLineColour))
            m_attributePanel->addChild(label);
    if (CCLabelTTF* heading = createLabel(getLocalizedString("队伍属性纵览").c_str(), "Helvetica-Bold", 22,
                                          CCPoint(0, 0), CCPoint(25, 200), ccc3(0, 200, 255)))
        m_attributePanel->addChild(heading);
    addLeaderLines();
}

// The leader's skill: its name (or "无") and its description; an empty
// leader slot has neither.
void Cardqueueview::addLeaderLines() {
    CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
    CardAttributes* leader = team->count() > 0 ? ownedCard(team->getObjectAtIndex(0)) : nullptr;
    CCString* name = cardAttribute(leader, "leadskillName");
    CCString* description = cardAttribute(leader, "leadskillDesc");
    const float height = m_attributePanel->getContentSizeInPixels().height;
    // A missing name and an empty one are treated alike, so the line never ends at its prefix.
    const std::string nameText = getLocalizedString("LEADSKILL:") +
                                 (name && !name->str().empty() ? name->str() : getLocalizedString("无"));
    if (CCLabelTTF* line = boxLabel(nameText, "Helvetica", 22, CCSize(530, 39), CCTextAlignmentLeft)) {
        line->setTag(kLeaderSkillNameTag);
        line->setAnchorPoint(CCPoint(0, 1));
        line->setPositionInPixels(CCPoint(33, height - 20));
        line->setColor(ccc3(255, 255, 0));
        m_attributePanel->addChild(line);
    }
    if (CCLabelTTF* line = boxLabel(description ? description->str() : "", "Helvetica", 22, CCSize(530, 50),
                                    CCTextAlignmentLeft)) {
        line->setTag(kLeaderSkillTextTag);
        line->setAnchorPoint(CCPoint(0, 1));
        line->setPositionInPixels(CCPoint(33, height - 50));
        m_attributePanel->addChild(line);
    }
}

// Called after every change of the team: a pick, a reset or a restored server team. It replaces
// the slot pictures, so pointers to them taken earlier must not be used afterwards.
void Cardqueueview::rebuildPanels() {
    if (!m_slotPanel)
        return;
    m_slotPanel->removeAllChildrenWithCleanup(true);
    // Both pointers are cleared because their sprites have just been removed and either builder
    // may return early when its background image cannot be loaded; lineNode then finds null
    // instead of a removed node.
    m_slotLayer = nullptr;
    m_attributePanel = nullptr;
    buildSlots(Cardmanager::sharedCardmanager()->getTeam());
    buildAttributePanel();
}

// Tags 1234 to 1243 belong to the attribute panel and everything else to the slot layer. The slot
// formulas begin right after, at 1244 for slot 0, and slot 2 uses 1670 to 1672, so the ranges do
// not overlap.
CCNode* Cardqueueview::lineNode(int tag) const {
    if (tag >= kCostTotalTag && tag <= kLeaderSkillTextTag)
        return m_attributePanel ? m_attributePanel->getChildByTag(tag) : nullptr;
    return m_slotLayer ? m_slotLayer->getChildByTag(tag) : nullptr;
}

// Hidden labels read as "", so the COST caption of an empty slot does too, and so does a tag whose
// node is not a CCLabelTTF.
std::string Cardqueueview::lineText(int tag) const {
    auto* label = dynamic_cast<CCLabelTTF*>(lineNode(tag));
    return label && label->getIsVisible() && label->getString() ? label->getString() : "";
}

bool Cardqueueview::isBlinking(int tag) const {
    CCNode* line = lineNode(tag);
    return line && line->numberOfRunningActions() > 0;
}

// ---- appearing ----

bool Cardqueueview::isTopPage() const {
    // Guards taps and late replies against acting while another page, such as the chooser, lies
    // above this one.
    return m_group && m_group->topView() == this;
}

// Works out m_costOk again from the current team instead of relying on the last panel build.
// Without a Navigator the team still counts as over the limit, but no lock is recorded, so none is
// lifted later.
void Cardqueueview::applyCostLock() {
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    m_costOk = cards->getTeamStats()["spend"] <= cards->getCostLimit();
    if (!m_costOk) {
        if (Navigator::exists()) {
            Navigator::shared()->setDisabledTabs(kAllTabs);
            m_holdsCostLock = true;
        }
        return;
    }
    releaseCostLock();
}

void Cardqueueview::releaseCostLock() {
    // setDisabledTabs(0) opens every tab, so it runs only if this page set the lock. Without that
    // test, leaving the page would also wipe the tab restriction set by onTutorialTeamDone.
    if (m_holdsCostLock && Navigator::exists())
        Navigator::shared()->setDisabledTabs(0);
    m_holdsCostLock = false;
}

void Cardqueueview::showCostWarning() {
    if (CCPopBox* box =
            CCPopBox::create(getLocalizedString("请重新配置战队！").c_str(),
                             getLocalizedString("总Cost使用已超召唤魔力上限，请重新配置战队！召唤魔力上限与"
                                                "等级有关，等级越大，召唤魔力上限越大！")
                                 .c_str(),
                             "btn_180X70_green.png", "", CCPopBox::kPlain))
        box->show();
}

// The base is not asked: the page keeps where it was scrolled.
void Cardqueueview::viewWillAppear() {
    // Runs before viewDidAppear, which reads the m_costOk computed here to decide on the warning.
    applyCostLock();
}

void Cardqueueview::viewDidAppear() {
    NavigatorView::viewDidAppear();
    if (!m_costOk)
        showCostWarning();
    showCardsHeaderTip("编辑管理自己的作战队伍,可实现取下已有的幻兽或用新的幻兽将其替换。");
    // The first appearance sees 0, points the arrow and stops; later ones go on to look for a
    // changed team. viewWillExit resets the count.
    if (m_appearCount++ == 0) {
        if (m_tutorialTarget)
            showGuideArrowAtNode(m_tutorialTarget);
        return;
    }
    // Back from the chooser.
    if (isNoviceActive() && isNoviceMainStep2() && m_tutorialTarget)
        DAlert::show("",
                     getLocalizedString("新的作战队伍已生效，现在马上去感受一下他带给你的震撼吧！").c_str(),
                     CCCallFunc::actionWithTarget(this, callfunc_selector(Cardqueueview::onTutorialTeamDone)),
                     nullptr, false, DAlert::kMiddle);
    // Null unless a slot was tapped since the last check, so returning from anything else rebuilds
    // nothing.
    if (!m_teamAtTap)
        return;
    CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
    // Counts are compared first, which keeps the index valid in both arrays. Entries are compared
    // by text: choosing the same card again counts as no change and sends nothing.
    bool changed = m_teamAtTap->count() != team->count();
    for (unsigned int i = 0; !changed && i < team->count(); ++i)
        changed = team->getObjectAtIndex(i)->str() != m_teamAtTap->getObjectAtIndex(i)->str();
    // The snapshot serves one return from the chooser and is dropped whether or not the team
    // changed.
    CC_SAFE_RELEASE(m_teamAtTap);
    m_teamAtTap = nullptr;
    if (!changed)
        return;
    m_teamChanged = true;
    // Used only to remember that there was a target. The rebuild sets m_tutorialTarget to the new
    // picture, and that is the node the arrow goes to.
    Cardsprite* target = m_tutorialTarget;
    rebuildPanels();
    // The lesson's arrow stays on the slot until its box is answered.
    if (target && m_tutorialTarget)
        showGuideArrowAtNode(m_tutorialTarget);
    applyCostLock();
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kUserDataChangedNotification);
}

void Cardqueueview::viewWillDisappear() {
    NavigatorView::viewWillDisappear();
    hideGuideArrow();
}

void Cardqueueview::viewWillExit() {
    m_appearCount = 0;
    if (m_observingDetail) {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, kCardDetailClosedNotification);
        m_observingDetail = false;
    }
    // Other pages need the tabs again, so the lock must not outlive this page's stay in the scene.
    releaseCostLock();
    // With a request pending the team is already on its way, and an accepted save has cleared
    // m_teamChanged, so leaving after the back button's save does not send twice.
    if (m_teamChanged && !m_request)
        sendTeam(false);
}

// ---- the player's taps ----

void Cardqueueview::onSlotTapped(CCObject* object) {
    auto* picture = dynamic_cast<Cardsprite*>(object);
    if (!picture || m_request || !isTopPage())
        return;
    const int slot = picture->getTag();
    // While the lesson has a target, other slots are ignored. The next test also blocks every slot
    // in any other tutorial step, and in this step once the target is gone.
    if (m_tutorialTarget && slot != kTutorialSlot)
        return;
    if (isNoviceActive() && (!isNoviceMainStep2() || !m_tutorialTarget))
        return;
    CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
    // The copy must be taken before the chooser opens, because the chooser edits the team in
    // place; viewDidAppear compares against this copy on return.
    CCMutableArray<CCString*>* before = copyOf(team);
    before->retain();
    CC_SAFE_RELEASE(m_teamAtTap);
    m_teamAtTap = before;
    if (Cardbrowse* chooser = Cardbrowse::create(Cardbrowse::kTeamPick, m_group, slot))
        chooser->push();
}

void Cardqueueview::onResetTapped(void*) {
    // Repeats the lesson condition that hides the button, so a reset cannot start during the
    // lesson by another route.
    if (m_request || (isNoviceActive() && isNoviceMainStep2()))
        return;
    CCPopBox* box = CCPopBox::create(
        "",
        getLocalizedString(
            "确定要重新配置你的战队吗？如果继续的话将会清空战队中除了领队之外的其他所有位置上的幻兽。"
            "是否继续？")
            .c_str(),
        getResourcePath("bt_OK.png").c_str(), getResourcePath("bt_Cancel.png").c_str(), CCPopBox::kPlain);
    if (!box)
        return;
    box->setOkCallback(
        CCCallFunc::actionWithTarget(this, callfunc_selector(Cardqueueview::onResetConfirmed)));
    box->show();
}

// Starts at index 1 to keep the leader: {4, 8, -1, 6, 2} becomes {4, -1, -1, -1, -1}. Nothing is
// sent yet; m_teamChanged makes goBack or viewWillExit do that.
void Cardqueueview::onResetConfirmed() {
    CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
    for (unsigned int i = 1; i < team->count() && i < kSlots; ++i)
        team->replaceObjectAtIndex(i, text("-1"));
    m_teamChanged = true;
    rebuildPanels();
    applyCostLock();
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kUserDataChangedNotification);
}

// The order of the tests matters: a pending save blocks first, then an over-limit team, and only
// then is a change sent. After sending, the page stays until onReply leaves for it, so a refused
// team keeps the player here.
void Cardqueueview::goBack() {
    if (m_request)
        return;
    if (!m_costOk) {
        showCostWarning();
        return;
    }
    if (m_teamChanged) {
        sendTeam(true);
        return;
    }
    NavigatorView::goBack();
}

// Sends even if the team was not changed, unless a request is already pending. sendTeam(false)
// retains the page, so it may leave the scene before the reply comes.
void Cardqueueview::onTutorialTeamDone() {
    if (!m_request)
        sendTeam(false);
    if (Navigator::exists())
        Navigator::shared()->setDisabledTabs(kOnlyMissionsTab);
    // Clearing the target stops onTutorialDetailClosed from pulling the arrow back to the slot.
    m_tutorialTarget = nullptr;
    showGuideArrowAtPoint(95, 40);
    Novice::sharedNovice()->nextSingleStep();
}

void Cardqueueview::onTutorialDetailClosed(CCObject*) {
    if (m_tutorialTarget)
        showGuideArrowAtNode(m_tutorialTarget);
}

// ---- user/setTeam ----

JSONNode Cardqueueview::setTeamParams(CCMutableArray<CCString*>* members) {
    // The list has five entries whatever comes in: {12, 30} gives 12, 30, -1, -1, -1, a null array
    // gives five times "-1", and entries past the fifth are left out.
    JSONNode list = JSONNode::array();
    for (unsigned int i = 0; i < kSlots; ++i) {
        CCString* entry = members && i < members->count() ? members->getObjectAtIndex(i) : nullptr;
        list.push_back(JSONNode(entry ? entry->str() : std::string("-1")));
    }
    JSONNode params = JSONNode::object();
    params.push_back("members", list);
    return params;
}

// The delegate is set before the request goes out. The returned pointer lets the caller track or
// remove the request and must be dropped once the reply has arrived.
CurlHttp* Cardqueueview::sendSetTeam(CCMutableArray<CCString*>* members, CurlHttpDelegate* delegate) {
    auto* request = new UserCom();
    request->act = "user/setTeam";
    request->setParams(setTeamParams(members));
    request->delegate = delegate;
    TelCom::shared()->send(request);
    return request;
}

void Cardqueueview::sendTeam(bool waitOnPage) {
    CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
    // Only cards the player owns, each once: what the page shows.
    cleanTeam(team);
    // A separate copy, so edits made to the team while the request is under way do not alter what
    // onReply records as the server's team.
    CCMutableArray<CCString*>* sent = copyOf(team);
    sent->retain();
    CC_SAFE_RELEASE(m_sentTeam);
    m_sentTeam = sent;
    m_waitingOnPage = waitOnPage;
    if (waitOnPage) {
        // A waiting page takes no extra reference and relies on the destructor to withdraw the
        // request. A page on its way out retains itself instead, with the flag ensuring a single
        // retain for the single release in onReply.
        HLProgressHUD::shared()->show();
    } else if (!m_retainedForReply) {
        retain();
        m_retainedForReply = true;
    }
    m_request = sendSetTeam(sent, this);
}

// Writes the snapshot back into Cardmanager's array in place, overwriting existing entries and
// adding those it lacks.
void Cardqueueview::restoreServerTeam() {
    if (!m_serverTeam)
        return;
    CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
    for (unsigned int i = 0; i < m_serverTeam->count(); ++i) {
        if (i < team->count())
            team->replaceObjectAtIndex(i, m_serverTeam->getObjectAtIndex(i));
        else
            team->addObject(m_serverTeam->getObjectAtIndex(i));
    }
    // The reply may come after the page has left the scene. Then only the data is restored:
    // rebuilding is pointless, and taking the COST lock would leave the tabs shut with no page to
    // release it.
    if (getParent()) {
        rebuildPanels();
        if (isTopPage())
            applyCostLock();
    }
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kUserDataChangedNotification);
}

void Cardqueueview::onReply(int, JSONNode& root) {
    // Cleared first, so that everything called below, including leaving the page, sees no request
    // pending.
    m_request = nullptr;
    CCLOGDEBUG("team editor: user/setTeam reply %s", root.write().c_str());
    const bool waitedOnPage = m_waitingOnPage;
    m_waitingOnPage = false;
    if (waitedOnPage)
        HLProgressHUD::shared()->hide();
    // Cleared on success and refusal alike, since either way the local team ends up matching the
    // server's copy. It also has to happen before the goBack below, or viewWillExit would send the
    // team again.
    m_teamChanged = false;
    // A reply that is not a JSON object counts as -1 and so takes the refusal path.
    const long long retCode =
        root.isObject() ? replyInt(root.find("retCode"), "user/setTeam retCode", 0, INT_MIN, INT_MAX) : -1;
    const long long status =
        replyInt(root.find("retData").find("status"), "user/setTeam status", 0, INT_MIN, INT_MAX);
    std::string refusal;
    // status is consulted only when retCode is 0, and each has its own text table: retCode 0 with
    // status 3 takes its text from getTeamRetCodeText(3).
    if (retCode != 0)
        refusal = getRetCodeText(static_cast<int>(retCode));
    else if (status != 0)
        refusal = getTeamRetCodeText(static_cast<int>(status));
    if (!refusal.empty()) {
        CCLOGWARN("team editor: user/setTeam refused (retCode %lld, status %lld); the server's team stays",
                  retCode, status);
        restoreServerTeam();
        if (CPAlert* alert = CPAlert::create(getLocalizedString(refusal).c_str(),
                                             getLocalizedString("Fail").c_str(), CPAlert::kOneButton))
            alert->show();
    } else {
        // m_serverTeam and m_sentTeam now hold the same array, each with its own reference, which
        // is why the destructor can release both. Retaining first also covers the case where they
        // were already the same.
        CC_SAFE_RETAIN(m_sentTeam);
        CC_SAFE_RELEASE(m_serverTeam);
        m_serverTeam = m_sentTeam;
        // Calls the base version to leave directly. A page that did not wait, is in the tutorial
        // or is covered by another page stays where it is.
        if (waitedOnPage && !isNoviceActive() && isTopPage())
            NavigatorView::goBack();
    }
    if (m_retainedForReply) {
        // The flag is reset before release, because the members may no longer exist afterwards.
        m_retainedForReply = false;
        release(); // may be the last reference: nothing after this
    }
}
