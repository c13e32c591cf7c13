/*
 * Shows the player's cards as a grid five cells wide, where the mode decides what a tap does: open
 * details, fill a team slot, pick a combine master, an evolve card or materials, or mark cards for
 * sale. viewWillAppear cleans the selection, sizes the grid and calls reloadCards, which sorts the
 * cards for layoutCells; loadNextCell finishes a long list one cell per frame. m_cellMap ties a
 * card index to its cell, so a re-sort moves cells instead of rebuilding them. Tap handlers edit
 * the shared selection array or the live team. viewWillDisappear discards the cells, and the next
 * appearance rebuilds them.
 */
#include "cards/Cardbrowse.h"
#include "cards/SelectionEntries.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "cards/CardOverview.h"
#include "cards/Carddetialinfo.h"
#include "cards/CardsHeaderTip.h"
#include "cards/Cardupgrade.h"
#include "common/Cardmanager.h"
#include "common/cards/Cardsprite.h"
#include "common/cards/RarityStars.h"
#include "common/CardPictureFile.h"
#include "common/header/Userinfo.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorDetailView.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorViewInnerPanel.h"
#include "common/pages/NavigatorMenu.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/popups/CPAlert.h"
#include "common/popups/DAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "common/ShownFigures.h"
#include "common/SoundManager.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/QMSprite.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "game/tutorial/Novice.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyFigures.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "services/PlatformServices.h"

namespace {

// Makes a list entry from a text; the code below uses it for the "-1" that marks an emptied slot.
constexpr auto text = cardselection::entry;
using cardselection::isEmptyEntry;

// Notifications are matched by this exact text, odd spelling included, so it cannot be respelled
// here alone.
constexpr const char* kUserDataChanged = "kkNotificaitonNameUserDataChanged";
constexpr const char* kNewCardKey = "kGetNewCardKey";
// Delay of one frame at 60 frames a second, used to spread cell building and decoration over time.
constexpr float kFrame = 1.f / 60.f;
constexpr int kLoaderTag = 0x4c4f4144; // "LOAD"
// A cell finds its card picture by the tag the two share, so the tags of a cell's other children
// must never equal a card tag.
constexpr int kGlowTag = 0x474c4f57;   // "GLOW"
constexpr int kNewBadgeTag = 0x4e455721;
// The sort lines over every other child of the title bar.
constexpr int kSortLabelZ = 10;
// The selection panel's buttons, from its foot: clear of the tip bar under it.
constexpr float kPanelButtonY = 4;

// key is the card attribute that is compared and also the name given to getSortedCardIndexes; text
// is the label, looked up in the localized strings before it is drawn.
struct SortEntry {
    const char* key;
    const char* text;
};
constexpr SortEntry kSortKeys[] = {{"attrNo", "属性"}, {"ATK", "攻击"},     {"HP", "HP"},
                                   {"LEVEL", "LV."},   {"RESTORE", "回复"}, {"rarityNo", "稀有度"}};
// Must equal the number of entries in kSortKeys: the tap count is taken modulo this value and then
// used as an index into the table.
constexpr int kSortKeyCount = 6;

// The run's sort order: lasts until the process ends (or the world reset).
int s_sortTaps = 0;
// Derived from the tap count as s_sortTaps % kSortKeyCount. After 7 taps it is 1, which is the ATK
// entry.
int s_sortKey = 0;

// Callers take a null result to mean that the player does not own this card, for instance after it
// was sold or used up.
CardAttributes* ownedCard(const std::string& index) {
    return Cardmanager::sharedCardmanager()->getCardDictionary()->objectForKey(index);
}

// The summed "spend" of a team, in the same unit as getCostLimit, with which the callers compare
// it.
long long teamCost(CCMutableArray<CCString*>* team) {
    return Cardmanager::sharedCardmanager()->getTeamStats(team)["spend"];
}

// The batch panel's figures: 120 px boxes of 20 px Courier hold ten digits.
constexpr int kBatchPanelDigits = 10;
// The count's place, "count/room", holds nine of its characters: the four
// digits a side every screen shows, more than a real warehouse needs
// (Cardmanager::kMostCards).

CCLabelTTF* makeLabel(const std::string& value, const char* font, float size, const CCSize& box,
                      CCTextAlignment alignment) {
    // Callers give sizes in pixels while the label wants points, so everything is divided by the
    // content scale: at scale 2, a 24 pixel font is asked for as 12. A box of zero width makes a
    // label of its text's own size, and the alignment is then ignored.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    if (box.width > 0)
        return CCLabelTTF::labelWithString(value.c_str(), CCSize(box.width / scale, box.height / scale),
                                           alignment, font, size / scale);
    return CCLabelTTF::labelWithString(value.c_str(), font, size / scale);
}

bool s_purgeRegistered = false;

// Called for each page made, but the flag lets just the first call add the purge callback, so
// pages opened later do not pile up more of them.
void registerSortPurge() {
    if (s_purgeRegistered)
        return;
    s_purgeRegistered = true;
    ccRegisterWorldPurge("Cardbrowse", kCCPurgeScreens, [] {
        // Clearing the flag inside the purge lets the first page after a world reset register
        // again.
        s_purgeRegistered = false;
        Cardbrowse::resetSortOrder();
    });
}

} // namespace

// ---- the run's settings ----

int Cardbrowse::getSortTaps() {
    return s_sortTaps;
}

const char* Cardbrowse::getCurrentSortKey() {
    return kSortKeys[s_sortKey].key;
}

void Cardbrowse::resetSortOrder() {
    // Both values are reset together because the key is computed from the taps; resetting one
    // alone would make the next tap jump to an unexpected key.
    s_sortTaps = 0;
    s_sortKey = 0;
}

// ---- making ----

Cardbrowse::Cardbrowse() {
    // Maps a card index to its cell and is owned by the page from here to the destructor. It holds
    // card cells but neither the cancel cell nor the empty places.
    m_cellMap = new CCMutableDictionary<std::string, CCSprite*>();
}

Cardbrowse::~Cardbrowse() {
    // The box can outlive this page, and its delegate and callback lead back here, so both are cut
    // before the page gives up its reference.
    if (m_openBox) {
        m_openBox->setDelegate(nullptr);
        m_openBox->setOkCallback(nullptr);
        m_openBox->release();
    }
    // Normally viewWillDisappear has done this already. The flag covers a page destroyed without
    // disappearing, so that the centre keeps no pointer to a dead object.
    if (m_observing) {
        CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
        centre->removeObserver(this, kCardOverviewCanceledNotification);
        centre->removeObserver(this, kCardDetailClosedNotification);
    }
    CC_SAFE_RELEASE(m_confirmIndex);
    CC_SAFE_RELEASE(m_selection);
    CC_SAFE_RELEASE(m_cellMap);
    CC_SAFE_RELEASE(m_pendingCards);
}

// Returns an autoreleased page, or null when its init fails. The selection array is shared with
// the caller and not copied, so the taps made here change the caller's list too.
Cardbrowse* Cardbrowse::make(int mode, CCMutableArray<CCString*>* selection, NavigatorViewGroup* group,
                             int slot) {
    registerSortPurge();
    auto* page = new Cardbrowse();
    // Mode, selection and slot are set ahead of the init because buildContent reads them to choose
    // the title, the footer's height and the panel.
    page->setMode(mode);
    if (selection)
        page->setSelection(selection);
    page->setSlot(slot);
    if (!page->initWithGroup(group)) {
        // The page is not autoreleased yet, so it is deleted directly; the destructor then
        // releases the selection taken above.
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

// Leaves the selection null. The handlers that edit a selection return early in that case, so this
// suits the modes that work without one, such as browsing and team picking.
Cardbrowse* Cardbrowse::create(int mode, NavigatorViewGroup* group, int slot) {
    return make(mode, nullptr, group, slot);
}

Cardbrowse* Cardbrowse::createWithSelection(CCMutableArray<CCString*>* selection, NavigatorViewGroup* group,
                                            int mode, int slot) {
    return make(mode, selection, group, slot);
}

void Cardbrowse::setSelection(CCMutableArray<CCString*>* selection) {
    // Retained before the old one is released, so that passing the array already held does not
    // destroy it in between.
    CC_SAFE_RETAIN(selection);
    CC_SAFE_RELEASE(m_selection);
    m_selection = selection;
}

void Cardbrowse::setPendingCards(CCMutableArray<CCString*>* cards) {
    CC_SAFE_RETAIN(cards);
    CC_SAFE_RELEASE(m_pendingCards);
    m_pendingCards = cards;
}

// Scans the whole card list and compares card_index as a number, for callers that hold an int
// instead of the text. Gives the first match, or null when no card has that index.
CardAttributes* Cardbrowse::findCardByIndexNumber(int n) {
    for (CardAttributes* card : *Cardmanager::sharedCardmanager()->getCards())
        if (CCString* index = card->objectForKey("card_index"))
            if (index->toInt() == n)
                return card;
    return nullptr;
}

// ---- content ----

void Cardbrowse::buildContent() {
    // During tutorial steps 2 and 4 the page is guided: the sort button is hidden, tutorialAllows
    // limits the taps to one card, and the page listens for the closing of the overview and detail
    // views to put the arrow back.
    const bool guided = isNoviceActive() && (isNoviceMainStep2() || isNoviceMainStep4());
    if (guided) {
        CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
        centre->addObserver(this, callfuncO_selector(Cardbrowse::onGuideViewClosed),
                            kCardOverviewCanceledNotification, nullptr);
        centre->addObserver(this, callfuncO_selector(Cardbrowse::onGuideViewClosed),
                            kCardDetailClosedNotification, nullptr);
        // Remembers that there is something to remove; viewWillDisappear and the destructor both
        // test it.
        m_observing = true;
    }
    const char* title = "选择幻兽";
    switch (m_mode) {
    case kBrowse:
        title = "幻兽仓库";
        break;
    case kCombineMaster:
        title = "选择主幻兽";
        break;
    case kEvolvePick:
        title = "选择进化幻兽";
        break;
    case kMaterials:
        title = "选择素材幻兽";
        break;
    case kSell:
        title = "出售幻兽";
        break;
    default:
        break;
    }
    if (guided)
        setTitle(getLocalizedString(title).c_str(), false, kDefaultTitleColour);
    else
        setTitle(getLocalizedString(title).c_str(), kDefaultTitleColour);

    // The sort button over the title bar's right end; its two lines are the
    // title bar's own, at (title width - 115, title height / 2), so that they
    // stay while a tutorial step hides the button. The button draws over the
    // bar but frames them: its picture leaves them uncovered.
    NavigatorItem* sort = NavigatorItem::create();
    if (sort->initFixedWithFile(this, getResourcePath("public_order_button.png").c_str())) {
        sort->setTag(kSortButtonTag);
        sort->setCallback(
            CCCallFunc0::actionWithTarget(this, callfunc0_selector(Cardbrowse::onSortTapped), nullptr));
        // The button is hidden but still made in a guided step, so the title bar keeps the same
        // layout.
        sort->setIsVisible(!guided);
        addItem(sort);
        if (getFixedLayer())
            getFixedLayer()->reorderChild(sort, 3);
    }
    if (NavigatorItem* titleBar = getTitleItem()) {
        const CCSize bar = titleBar->getContentSizeInPixels();
        const CCPoint at(bar.width - 115, bar.height / 2);
        if (CCLabelTTF* heading =
                makeLabel(getLocalizedString("排列顺序"), "Helvetica-Bold", 22, CCSize(), {})) {
            // This line stands on the shared point with its foot, and the key line below hangs
            // from the same point by its top, so the two meet there without either height being
            // measured.
            heading->setAnchorPoint(CCPoint(0.5f, 0));
            heading->setPositionInPixels(at);
            titleBar->addChild(heading, kSortLabelZ);
        }
        // Kept as a member because reloadCards rewrites it after each tap on the sort button.
        m_sortKeyLabel =
            makeLabel(getLocalizedString(kSortKeys[s_sortKey].text), "Helvetica-Bold", 22, CCSize(), {});
        if (m_sortKeyLabel) {
            m_sortKeyLabel->setColor(ccc3(0, 255, 0));
            m_sortKeyLabel->setAnchorPoint(CCPoint(0.5f, 1));
            m_sortKeyLabel->setPositionInPixels(at);
            titleBar->addChild(m_sortKeyLabel, kSortLabelZ);
        }
    }

    // The footer: owned / capacity, above the panel when there is one.
    const bool panel = (m_mode == kMaterials && m_slot < 0) || m_mode == kSell;
    // A negative slot in kMaterials means that the whole batch is being chosen, which needs the
    // panel; a slot of 1 or more picks one material and goes back. With the panel the count stands
    // at 105 instead of 25, clear of the buttons.
    if (CCSprite* footer = CCSprite::spriteWithFile(getResourcePath("public_card_num_bg.png").c_str())) {
        footer->setAnchorPoint(CCPoint(1, 0));
        footer->setPositionInPixels(CCPoint(640, panel ? 105 : 25));
        addToFooter(footer, 1, 0);
        // The grid ends at the count's top: no cell runs under it (nor under
        // the panel below it).
        getPanel()->setFloor(getFooterItem()->getPositionInPixels().y + footer->getPositionInPixels().y +
                             footer->getContentSizeInPixels().height);
        // Made empty: updateCountLabel fills it when the page appears, because the number of cards
        // can change while the page exists.
        m_countLabel = makeLabel("", "Courier-Bold", 24, CCSize(130, 30), CCTextAlignmentCenter);
        if (m_countLabel) {
            m_countLabel->setColor(ccc3(255, 255, 0));
            m_countLabel->setAnchorPoint(CCPoint(1, 0));
            m_countLabel->setPositionInPixels(CCPoint(270, 5));
            footer->addChild(m_countLabel);
        }
    }
    if (panel)
        buildBatchPanel();

    // The lesson's two hints must come one after the other, so the second is opened by the first
    // one's callback instead of being shown here as well.
    if (isNoviceActive() && isNoviceMainStep4() && m_mode == kCombineMaster)
        DAlert::show(
            "",
            getLocalizedString("选择【主幻兽】进行合成！合成后【主幻兽】的基本属性值都会增加！注意：如果是"
                               "拥有同种技能的幻兽进行合，技能有机会得到升级哦！")
                .c_str(),
            CCCallFunc::actionWithTarget(this, callfunc_selector(Cardbrowse::showMasterTutorialHint)),
            nullptr, false, 1);
}

void Cardbrowse::showMasterTutorialHint() {
    DAlert::show(
        "",
        getLocalizedString("选择进行合成的主幻兽为了提高自己队伍的作战能力，这次我们就拿战队中的队长幻兽来"
                           "练习合成吧！注意：合成需要消耗金币和素材幻兽！")
            .c_str(),
        nullptr, nullptr, false, 1);
}

void Cardbrowse::buildBatchPanel() {
    CCSprite* background = CCSprite::spriteWithFile(getResourcePath("bacth_select_info_bg.png").c_str());
    // Without the background there is no panel at all: its labels and buttons stay null, and the
    // methods that update them test for that.
    if (!background)
        return;
    background->setAnchorPoint(CCPoint(0, 0));
    background->setPositionInPixels(CCPoint(0, 25));
    addToFooter(background, 0, 0);

    // The panel takes every tap that misses its buttons.
    CCSprite* normal = CCSprite::spriteWithFile(getResourcePath("bacth_select_info_bg.png").c_str());
    CCSprite* selected = CCSprite::spriteWithFile(getResourcePath("bacth_select_info_bg.png").c_str());
    if (CCMenuItemSprite* blocker =
            CCMenuItemSprite::itemFromNormalSprite(normal, selected, nullptr, nullptr)) {
        blocker->setAnchorPoint(CCPoint(0, 0));
        blocker->setPositionInPixels(CCPoint(0, 0));
        CCMenu* shield = CCMenu::menuWithItem(blocker);
        shield->setPosition(CCPoint(0, 0));
        background->addChild(shield, -1);
    }

    // The selection without its "-1" places, which is the form that the price, experience and cost
    // figures are computed from. When combining, the master is still the first entry.
    CCMutableArray<CCString*>* chosen = Cardupgrade::withoutEmptySlots(m_selection, "-1");
    const bool sell = m_mode == kSell;
    if (CCSprite* heading = CCSprite::spriteWithFile(
            getResourcePath(sell ? "bacth_sell_text.png" : "bacth_text.png").c_str())) {
        heading->setPositionInPixels(CCPoint(320, 35));
        background->addChild(heading);
    }
    const float boxHeight = sell ? 24 : 20;
    std::string upper, lower;
    if (sell) {
        // The upper line is the sale price and the lower one the number of cards when selling;
        // when combining they are the experience gained and the coins it costs.
        upper = figureText(getSalePrice(chosen), kBatchPanelDigits);
        lower = std::to_string(chosen->count());
    } else {
        upper = figureText(Cardupgrade::getCombineExp(chosen), kBatchPanelDigits);
        lower = figureText(Cardupgrade::getCombineCost(chosen), kBatchPanelDigits);
    }
    CCLabelTTF* first = makeLabel(upper, "Courier-Bold", 20, CCSize(120, boxHeight), CCTextAlignmentRight);
    CCLabelTTF* second = makeLabel(lower, "Courier-Bold", 20, CCSize(120, boxHeight), CCTextAlignmentRight);
    for (auto [label, y] : {std::pair<CCLabelTTF*, float>{first, 40.f}, {second, 8.f}}) {
        if (!label)
            continue;
        label->setAnchorPoint(CCPoint(1, 0));
        label->setPositionInPixels(CCPoint(417, y));
        background->addChild(label, 1);
    }
    if (sell) {
        // The coin label is the upper line when selling but the lower one when combining.
        // refreshPanel relies on this assignment and never on a label's place.
        m_coinLabel = first;
        m_selectedCountLabel = second;
    } else {
        m_expLabel = first;
        m_coinLabel = second;
    }

    // The buttons take their font size in points, so the 30 pixels are converted as in makeLabel.
    const float font = 30 / CC_CONTENT_SCALE_FACTOR();
    m_clearButton = CCMenuItemBT::createWithFile(
        getResourcePath("btn_180X70_blue.png").c_str(), getLocalizedString("选择幻兽").c_str(), this,
        menu_selector(Cardbrowse::clearSelection), font, -1, 1.f,
        CCSprite::spriteWithFile(getResourcePath("btn_180X70_gray.png").c_str()));
    m_okButton = CCMenuItemBT::createWithFile(
        getResourcePath("btn_180X70_green.png").c_str(), getLocalizedString("OK").c_str(), this,
        sell ? menu_selector(Cardbrowse::confirmSale) : menu_selector(Cardbrowse::onPanelOk), font, -1, 1.f,
        CCSprite::spriteWithFile(getResourcePath("btn_180X70_gray.png").c_str()));
    CCMenu* menu = CCMenu::node();
    menu->setPosition(CCPoint(0, 0));
    if (m_clearButton) {
        m_clearButton->setAnchorPoint(CCPoint(0, 0));
        m_clearButton->setPositionInPixels(CCPoint(30, kPanelButtonY));
        menu->addChild(m_clearButton);
    }
    if (m_okButton) {
        m_okButton->setAnchorPoint(CCPoint(1, 0));
        m_okButton->setPositionInPixels(CCPoint(615, kPanelButtonY));
        menu->addChild(m_okButton);
    }
    background->addChild(menu, 1);
    // The same limits as in refreshPanel: a sale needs one card, a combine needs two entries, the
    // master and at least one material.
    setPanelEnabled(sell ? chosen->count() > 0 : chosen->count() >= 2);
}

// ---- appearing ----

std::string Cardbrowse::countText() {
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    return shownFigure(static_cast<long long>(cards->getCardCount()), FigureKind::Cards) + "/" +
           shownFigure(cards->getCardMaxSize(), FigureKind::Cards);
}

// Free places to draw after the cards in the warehouse. With room for 60 and 45 cards owned it
// gives 15. A player who holds more than the room gets 0 instead of a negative count, which would
// shorten the loops that add it to the card count.
int Cardbrowse::emptyCells() {
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    const long long room =
        std::min<long long>(cards->getCardMaxSize(), static_cast<long long>(Cardmanager::kMostCards));
    return static_cast<int>(std::max<long long>(0, room - static_cast<long long>(cards->getCardCount())));
}

// Browsing draws the whole capacity, but never less than what is owned: with room for 50 and 53
// cards, 53 cells are needed or the last three would fall outside the grid.
int Cardbrowse::cellCountFor(int owned) const {
    if (m_mode == kBrowse)
        return std::max(
            static_cast<int>(std::min<long long>(Cardmanager::sharedCardmanager()->getCardMaxSize(),
                                                 static_cast<long long>(Cardmanager::kMostCards))),
            owned);
    // One place more for the cancel cell. It is reserved even where layoutCells shows none, as for
    // team slot 0.
    if (m_mode == kTeamPick || m_mode == kMaterials)
        return owned + 1;
    return owned;
}

// Rows are rounded up: 13 cells need 3 rows, so the height is 3 * 120 + 25 = 385, or 435 in the
// material and sale modes, which add 50 at the foot. The first call makes the grid; later calls
// resize it and move what it holds.
void Cardbrowse::resizeGrid(int cells) {
    const int rows = cells / 5 + (cells % 5 ? 1 : 0);
    const int extra = (m_mode == kMaterials || m_mode == kSell) ? 50 : 0;
    const CCSize size(640, rows * 120 + extra + 25);
    if (!m_grid) {
        m_grid = NavigatorItem::create();
        if (!m_grid->initWithSize(this, size)) {
            // A null grid is a state the page can live with: layoutCells and loadNextCell both
            // test for it and build nothing.
            m_grid = nullptr;
            return;
        }
        addItem(m_grid);
        return;
    }
    // The cells keep their places from the top.
    const float grow = size.height - m_grid->getContentSizeInPixels().height;
    // Positions count upward from the grid's foot, so when the height changes, each child is moved
    // by the same amount to stay at the same distance from the top.
    m_grid->setContentSizeInPixels(size);
    if (CCArray* children = m_grid->getChildren())
        for (CCObject* child : *children) {
            auto* node = static_cast<CCNode*>(child);
            const CCPoint at = node->getPositionInPixels();
            node->setPositionInPixels(CCPoint(at.x, at.y + grow));
        }
    layoutItems();
}

void Cardbrowse::updateCountLabel() {
    if (m_countLabel) {
        m_countLabel->setString(countText().c_str());
    }
}

// The order matters: the selection is cleaned before cells are marked from it, the grid exists
// before reloadCards fills it, and the tutorial target is set by reloadCards before it is tested
// at the end.
void Cardbrowse::viewWillAppear() {
    NavigatorView::viewWillAppear();
    if (Navigator::exists() && Navigator::shared()->getMenu())
        if (QMSprite* badge = Navigator::shared()->getMenu()->getNewCardBadge())
            badge->setNumber(0);
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    // Opening the page counts as having seen the new cards, so the stored count is cleared along
    // with the menu badge and written out at once.
    settings->setIntegerForKey(kNewCardKey, 0);
    settings->flush();
    CCUserSettings::purgeSharedUserSettings();

    // A card can be sold or used up by another page while this one is covered. Its entry must go
    // before the figures and marks are worked out from the selection.
    dropCardsNoLongerOwned();
    const int owned = static_cast<int>(Cardmanager::sharedCardmanager()->getCardCount());
    // The grid survives a disappearance, because tearDownGrid empties it without removing it, so
    // it is made on the first appearance and reused after that.
    if (!m_grid)
        resizeGrid(cellCountFor(owned));
    updateCountLabel();
    reloadCards(false);
    // The glows are extra decoration and wait 5 seconds so as not to slow the opening. If the
    // frame-by-frame loading ends sooner, it cancels this delay and adds them itself.
    runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(5.f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(Cardbrowse::addRarityGlows))));
    HLProgressHUD::shared()->hide();
    // The lesson points at a fixed place on the screen here, so scrolling is locked to keep the
    // card under the arrow.
    if (m_tutorialTarget && isNoviceActive() && (m_mode == kTeamPick || m_mode == kMaterials)) {
        showGuideArrowAtPoint(270, 345.5f);
        setScrollEnabled(false);
    }
}

void Cardbrowse::viewDidAppear() {
    NavigatorView::viewDidAppear();
    // Pointed at the card itself once the page has settled; the target is null outside the guided
    // steps.
    if (m_tutorialTarget)
        showGuideArrowAtNode(m_tutorialTarget);
}

void Cardbrowse::viewWillDisappear() {
    NavigatorView::viewWillDisappear();
    // The cells are dropped while the page is covered, which frees their pictures and makes the
    // next appearance read the cards afresh.
    tearDownGrid();
    hideGuideArrow();
    if (m_observing) {
        CCNotificationCenter* centre = CCNotificationCenter::sharedNotificationCenter();
        centre->removeObserver(this, kCardOverviewCanceledNotification);
        centre->removeObserver(this, kCardDetailClosedNotification);
        m_observing = false;
    }
}

void Cardbrowse::tearDownGrid() {
    // Comes first so that neither the loader nor the delayed glow call can run against cells that
    // are about to go. It stops both, as both are actions of the page.
    stopAllActions();
    m_loading = false;
    m_cellMap->removeAllObjects();
    if (m_grid)
        m_grid->removeAllChildrenWithCleanup(true);
    // A plain pointer to a picture just removed with its cell; left set, the arrow code would use
    // a dead node.
    m_tutorialTarget = nullptr;
    m_nextPending = 0;
    m_nextCell = 0;
    // Back to zero so that the next layout counts as a first build and may again be spread over
    // several frames.
    m_buildCount = 0;
}

void Cardbrowse::dropCardsNoLongerOwned() {
    if (!m_selection)
        return;
    // Walks from the end so that removing an entry does not shift those still to be checked.
    for (unsigned int i = m_selection->count(); i-- > 0;) {
        CCString* entry = m_selection->getObjectAtIndex(i);
        if (isEmptyEntry(entry) || ownedCard(entry->str()))
            continue;
        CCLOGWARN("card warehouse: card %s is no longer the player's; dropped from the selection",
                  entry->getCString());
        // A sale list is a plain list and closes up. In the other modes the position is the slot
        // number, with 0 for the master, so the entry is replaced by "-1" to keep the later slots
        // in place.
        if (m_mode == kSell)
            m_selection->removeObjectAtIndex(i);
        else
            m_selection->replaceObjectAtIndex(i, text("-1"));
    }
}

// ---- the grid ----

void Cardbrowse::reloadCards(bool fromSortButton) {
    Cardmanager* manager = Cardmanager::sharedCardmanager();
    // The team without its empty slots, each card once.
    auto* firstCards = new CCMutableArray<CCString*>();
    // Owned by the autorelease pool, since it is needed just while the cells are laid out.
    firstCards->autorelease();
    // A card named twice in the team must appear once: m_cellMap holds one cell per index, so a
    // second place for it would merely move that same cell.
    std::set<std::string> seen;
    for (CCString* entry : *manager->getTeam())
        if (!isEmptyEntry(entry) && ownedCard(entry->str()) && seen.insert(entry->str()).second)
            firstCards->addObject(entry);

    // Only a tap on the sort button advances the order; appearing again keeps the player's last
    // choice. The sixth tap gives 6 % 6 = 0 and returns to the first key.
    if (fromSortButton) {
        ++s_sortTaps;
        s_sortKey = s_sortTaps % kSortKeyCount;
    }
    if (m_sortKeyLabel)
        m_sortKeyLabel->setString(getLocalizedString(kSortKeys[s_sortKey].text).c_str());
    const std::string key = kSortKeys[s_sortKey].key;
    // In the tutorial the team keeps its slot order, so that the cell the lesson points at does
    // not depend on card values.
    if (!isNoviceActive()) {
        // Attribute numbers run upward, while strength, level and rarity show the highest first.
        // The comparisons are strict because std::sort requires that equal cards never count as
        // ordered; the entries were filtered above, so both cards exist.
        const bool ascending = key == "attrNo";
        std::sort(firstCards->begin(), firstCards->end(), [&](CCString* a, CCString* b) {
            const int va = cardAttributeInt(ownedCard(a->str()), key);
            const int vb = cardAttributeInt(ownedCard(b->str()), key);
            return ascending ? va < vb : va > vb;
        });
    }
    // Every owned card once (a bag may name an index twice), in the key's order.
    auto* sorted = new CCMutableArray<CCString*>();
    sorted->autorelease();
    std::set<std::string> listed;
    for (CCString* index : *manager->getSortedCardIndexes(key))
        if (index && ownedCard(index->str()) && listed.insert(index->str()).second)
            sorted->addObject(index);

    const char* tip = nullptr;
    // Browsing passes no first cards, so team members are sorted among the others there; the
    // choosing modes show the team ahead of the rest.
    switch (m_mode) {
    case kBrowse:
        layoutCells(false, nullptr, sorted);
        tip = "幻兽仓库有容量上限，点击查看幻兽的详细信息与幻兽放大时的样子。";
        break;
    case kTeamPick:
        // Slot 0 gets no cancel cell, so this page offers no way to leave the team's first place
        // empty.
        layoutCells(m_slot > 0, firstCards, sorted);
        tip = "点击某个幻兽可以将其放入战队相应位置中。点击【CANCEL】图标取下战队相应位置的幻兽。";
        break;
    case kCombineMaster:
        layoutCells(false, firstCards, sorted);
        tip = "请选择想要进行合成将其能力提升的主幻兽。";
        break;
    case kEvolvePick:
        layoutCells(false, firstCards, sorted);
        tip = "请选择想要将其进行进化的幻兽。";
        break;
    case kMaterials:
        layoutCells(true, firstCards, sorted);
        tip = "请选择用于合成消耗的素材幻兽,每次最多可选10个幻兽。";
        break;
    case kSell:
        layoutCells(false, firstCards, sorted);
        tip = "选择想要进行出售的幻兽。注意：某些珍贵的幻兽很难收集，请谨慎选择。";
        break;
    default:
        return;
    }
    // A re-sort does not repeat the tip, except when picking for the team.
    if (tip && (m_mode == kTeamPick || !fromSortButton))
        showCardsHeaderTip(tip);
}

// Five columns 114 apart, rows 120 apart, measured down from the grid's top. In a grid 385 high,
// cell 7 is column 2 of row 1: x = 2 * 114 + 90 = 318 and y = 385 - (120 + 50) = 215. cellOrder
// turns this back into a number, so the two must change together.
CCPoint Cardbrowse::cellPosition(int i) const {
    const float height = m_grid ? m_grid->getContentSizeInPixels().height : 0;
    return CCPoint((i % 5) * 114 + 90, height - ((i / 5) * 120 + 50));
}

CCSprite* Cardbrowse::makeCell(int i) {
    CCSprite* cell = CCSprite::spriteWithFile(getResourcePath("public_card_shadow.png").c_str());
    if (!cell)
        return nullptr;
    cell->setAnchorPoint(CCPoint(0.5f, 0.5f));
    cell->setPositionInPixels(cellPosition(i));
    return cell;
}

// Makes the thumbnail for an owned card, with picture "1" standing in when the card names none.
// The tag tells the tap handlers what kind of cell it is, and the index stored on the picture is
// how they learn which card was touched.
Cardsprite* Cardbrowse::makeCardPicture(CCString* index, int tag) {
    CardAttributes* card = ownedCard(index->str());
    CCString* image = cardAttribute(card, "cardImage");
    Cardsprite* picture =
        Cardsprite::create(getResourcePath(cardThumbnailFile(image ? image->str() : "1")).c_str());
    if (!picture)
        return nullptr;
    // Pictures of different sizes are brought to 100 pixels across: one 200 wide is scaled by 0.5.
    // The test keeps a picture without width from dividing by zero.
    const float width = picture->getContentSizeInPixels().width;
    if (width > 0)
        picture->setScale(100 / width);
    if (CCNode* stars = createRarityStars(cardRarity(card), 0)) {
        stars->setAnchorPoint(CCPoint(1, 0));
        stars->setPositionInPixels(CCPoint(120, 5));
        stars->setScale(0.4f);
        picture->addChild(stars);
    }
    picture->setCardIndex(index);
    picture->setTag(tag);
    return picture;
}

void Cardbrowse::completePicture(Cardsprite* picture, CCSprite* cell) {
    picture->setIsHighPriority(false);
    picture->setAnchorPoint(CCPoint(0.5f, 0.5f));
    picture->setPositionInPixels(CCPoint(55, 55));
    picture->setTapHandler(this, callfuncO_selector(Cardbrowse::onCardTouched));
    // The cell takes its picture's tag, and the picture is later found with
    // getChildByTag(cell->getTag()). Code that changes one of the two tags has to change the other
    // as well, or the picture is lost to that lookup.
    cell->setTag(picture->getTag());
    cell->addChild(picture, 2);
    m_grid->addChild(cell);
}

// A free place gets no tap handler and no entry in m_cellMap, so touching it does nothing and a
// re-sort leaves it where it is.
void Cardbrowse::makeEmptyCell(int i) {
    CCSprite* cell = makeCell(i);
    if (!cell)
        return;
    if (Cardsprite* empty = Cardsprite::create(getResourcePath("empty_card_bg.png").c_str())) {
        empty->setPositionInPixels(CCPoint(55, 55));
        cell->addChild(empty, 2);
    }
    m_grid->addChild(cell);
}

// Fills the grid in the order cancel cell, team cards, other cards, free places. A card that
// already has a cell has it moved, and one without gets a new cell. firstCards may be null, in
// which case sorted supplies all the cards.
void Cardbrowse::layoutCells(bool showCancel, CCMutableArray<CCString*>* firstCards,
                             CCMutableArray<CCString*>* sorted) {
    if (!m_grid)
        return;
    // Is 1 for the first layout after the grid was emptied, which is the one that may hand its
    // tail to the loader. A re-sort raises it and so moves everything in one go.
    ++m_buildCount;
    const bool lessonStep4 = isNoviceActive() && isNoviceMainStep4();
    // Without the cancel cell the cards begin at cell 0, which the lesson's target numbers below
    // are counted from.
    if (lessonStep4)
        showCancel = false;
    std::vector<CCString*> rest(sorted->begin(), sorted->end());
    const int F = firstCards ? static_cast<int>(firstCards->count()) : 0;
    // The team's cards come first: the rest leaves them out.
    if (firstCards)
        for (CCString* b : *firstCards)
            rest.erase(
                std::remove_if(rest.begin(), rest.end(), [&](CCString* r) { return r->str() == b->str(); }),
                rest.end());
    const int N = static_cast<int>(sorted->count());
    const int E = m_mode == kBrowse ? emptyCells() : 0;
    // Read before the loop, because the loop itself fills the map. It keeps a re-sort from adding
    // a second cancel cell or a second set of free places.
    const bool freshGrid = m_cellMap->count() == 0;
    int offset = 0;
    m_tutorialTarget = nullptr;
    // The cell that the lesson lets the player touch: the fifth in step 2, and in step 4 the first
    // for the master and the fifth for a material. -1 matches no cell.
    const int targetCell = isNoviceActive() && isNoviceMainStep2()   ? 4
                           : lessonStep4 && m_mode == kCombineMaster ? 0
                           : lessonStep4 && m_mode == kMaterials     ? 4
                                                                     : -1;
    // offset becomes 1 during the first pass when there is a cancel cell, which also lengthens the
    // loop by one so that the last card is not cut off.
    for (int i = 0; i < N + E + offset; ++i) {
        // A pool for each cell frees the temporary objects at once instead of holding those of the
        // whole grid until the frame ends. Each way out of the loop body has to pop it, including
        // the early return and the continue.
        CCPoolManager::sharedPoolManager()->push();
        Cardsprite* made = nullptr;
        if (m_mode == kBrowse && i >= N) {
            if (freshGrid)
                makeEmptyCell(i);
        } else if (m_mode != kBrowse && i == 0 && showCancel) {
            // Set on a re-sort too, although the cell exists already, because the cards still have
            // to leave the first place free.
            offset = 1;
            if (freshGrid) {
                CCSprite* cell = makeCell(0);
                Cardsprite* cancel = Cardsprite::create(getResourcePath("public_cancel_bg.png").c_str());
                if (cell && cancel) {
                    cancel->setTag(kCancelTag);
                    // The cancel picture carries the empty-slot text as its card, since a tap is
                    // refused for a picture without an index.
                    cancel->setCardIndex(text("-1"));
                    completePicture(cancel, cell);
                    made = cancel;
                }
            }
        } else if (i - offset < F) {
            CCString* b = firstCards->getObjectAtIndex(static_cast<unsigned int>(i - offset));
            if (CCSprite* cell = m_cellMap->objectForKey(b->str())) {
                // A card laid out before keeps its picture and marks, so a re-sort needs only a
                // new position.
                cell->setPositionInPixels(cellPosition(i));
                made = static_cast<Cardsprite*>(cell->getChildByTag(cell->getTag()));
            } else if (Cardsprite* picture = makeCardPicture(b, kTeamCardTag)) {
                if (CCSprite* cell = makeCell(i)) {
                    completePicture(picture, cell);
                    m_cellMap->setObject(cell, b->str());
                    // Shade and team mark come a frame later to shorten the first build. The
                    // action runs on the picture, so it ends with the picture if the grid is
                    // emptied before then.
                    picture->runAction(CCSequence::actionOneTwo(
                        CCDelayTime::actionWithDuration(kFrame),
                        CCCallFuncO::actionWithTarget(this, callfuncO_selector(Cardbrowse::decorateFirstCard),
                                                      picture)));
                    made = picture;
                }
            }
        } else {
            // The place within the remaining cards: with a cancel cell and 5 team cards, cell 8
            // shows rest[2].
            const int j = i - F - offset;
            // On a first build, cards from cell kCellsAtOnce on are left to the loader, so the
            // page opens without waiting for all the pictures.
            if (m_buildCount == 1 && i >= kCellsAtOnce) {
                CCPoolManager::sharedPoolManager()->pop();
                auto* pending = new CCMutableArray<CCString*>();
                for (CCString* r : rest)
                    pending->addObject(r);
                // The setter retains the list, so the reference from new is given up right after
                // it.
                setPendingCards(pending);
                pending->release();
                // The loader goes on from exactly here: the next card in the pending list and the
                // cell where it belongs.
                m_nextPending = j;
                m_nextCell = i;
                m_loading = true;
                // Calls loadNextCell once per frame until that method finds nothing left and stops
                // it.
                CCAction* loader =
                    CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actionOneTwo(
                        CCDelayTime::actionWithDuration(kFrame),
                        CCCallFunc::actionWithTarget(this, callfunc_selector(Cardbrowse::loadNextCell)))));
                loader->setTag(kLoaderTag);
                runAction(loader);
                return;
            }
            // When fewer cards remain than there are places, the surplus places stay blank.
            if (j < 0 || j >= static_cast<int>(rest.size())) {
                CCPoolManager::sharedPoolManager()->pop();
                continue;
            }
            CCString* b = rest[static_cast<size_t>(j)];
            if (CCSprite* cell = m_cellMap->objectForKey(b->str())) {
                cell->setPositionInPixels(cellPosition(i));
                made = static_cast<Cardsprite*>(cell->getChildByTag(cell->getTag()));
            } else if (Cardsprite* picture = makeCardPicture(b, kCardTag)) {
                if (CCSprite* cell = makeCell(i)) {
                    completePicture(picture, cell);
                    m_cellMap->setObject(cell, b->str());
                    // Marked at once so a tap in the first frame already sees
                    // the selection; the new-card badge waits a frame.
                    addSelectionMarks(picture, cell, false);
                    picture->runAction(CCSequence::actionOneTwo(
                        CCDelayTime::actionWithDuration(kFrame),
                        CCCallFuncO::actionWithTarget(this, callfuncO_selector(Cardbrowse::decorateCell),
                                                      picture)));
                    made = picture;
                }
            }
        }
        // Kept without a retain; it is set to null at the start of a layout and whenever the grid
        // is emptied.
        if (i == targetCell && made)
            m_tutorialTarget = made;
        CCPoolManager::sharedPoolManager()->pop();
    }
}

// Makes one cell per call. The counter runs first through the pending cards and then through the
// free places of the warehouse, so with 40 pending cards and 15 free places the call that finds it
// at 55 ends the loading.
void Cardbrowse::loadNextCell() {
    const int E = m_mode == kBrowse ? emptyCells() : 0;
    const int P = m_pendingCards ? static_cast<int>(m_pendingCards->count()) : 0;
    if (m_nextPending >= E + P || !m_grid) {
        // Stops the loader, but also the page's delayed glow call, which is why the glows are
        // added here directly.
        stopAllActions();
        m_loading = false;
        addRarityGlows();
        return;
    }
    CCPoolManager::sharedPoolManager()->push();
    if (m_nextPending < P) {
        CCString* index = m_pendingCards->getObjectAtIndex(static_cast<unsigned int>(m_nextPending));
        // A card that already has a cell is passed over, though both counters still move on, so
        // later cards keep their places.
        if (!m_cellMap->objectForKey(index->str()))
            if (Cardsprite* picture = makeCardPicture(index, kCardTag))
                if (CCSprite* cell = makeCell(m_nextCell)) {
                    completePicture(picture, cell);
                    addSelectionMarks(picture, cell, false);
                    m_cellMap->setObject(cell, index->str());
                }
    } else {
        makeEmptyCell(m_nextCell);
    }
    CCPoolManager::sharedPoolManager()->pop();
    // The two advance together: their difference is the number of team and cancel cells in front
    // of the pending cards.
    ++m_nextPending;
    ++m_nextCell;
}

// A card below its maximum shows its level and one that has reached it shows the MAX mark: level
// 39 of 40 gives the number, 40 of 40 the mark. It is drawn at 7, above the shade at 6, so chosen
// cards stay readable.
void Cardbrowse::addLevelMark(CCSprite* cell, CardAttributes* card) {
    const int level = cardAttributeInt(card, "LEVEL");
    CCNode* mark = level < cardAttributeInt(card, "maxLevel") ? Cardmanager::createLevelMark(level)
                                                              : Cardmanager::createLevelMaxMark();
    if (mark) {
        mark->setAnchorPoint(CCPoint(0.5f, 0.5f));
        mark->setPositionInPixels(CCPoint(55, 0));
        cell->addChild(mark, 7);
    }
}

// Runs a frame after a team card's cell was made. Where a team member cannot be chosen, the shade
// makes that visible; a combine master may come from the team, so nothing is shaded in that mode.
void Cardbrowse::decorateFirstCard(CCObject* object) {
    auto* picture = static_cast<Cardsprite*>(object);
    auto* cell = static_cast<CCSprite*>(picture->getParent());
    if (!cell)
        return;
    const bool unavailable =
        m_mode == kTeamPick || m_mode == kMaterials || m_mode == kSell ||
        (m_mode == kEvolvePick && !Cardmanager::sharedCardmanager()->canEvolve(picture->getCardIndex()));
    // The test avoids stacking two shades under one tag, since removing by tag takes away just one
    // of them.
    if (unavailable && !isShaded(cell))
        addShade(cell, false);
    if (CCSprite* inTeam = CCSprite::spriteWithFile(getResourcePath("public_text_use.png").c_str())) {
        // Stands where the other cells have their level mark; team cells do not go through
        // addSelectionMarks and so have none.
        inTeam->setPositionInPixels(CCPoint(55, 0));
        cell->addChild(inTeam, 7);
    }
}

// Adds the blinking badge to a recently gained card. It counts as new until createTime +
// intervalTime on the server's clock: created at 1000 with an interval of 600, it has the badge
// until 1600. No badge is shown while the server time is unknown, because a clock at 0 would make
// every card look new.
void Cardbrowse::decorateCell(CCObject* object) {
    auto* picture = static_cast<Cardsprite*>(object);
    auto* cell = static_cast<CCSprite*>(picture->getParent());
    if (!cell)
        return;
    CardAttributes* card = ownedCard(picture->getCardIndex()->str());
    CCString* created = cardAttribute(card, "createTime");
    const double serverNow = TelCom::shared()->getServerTime(); // 0: not known yet
    if (created && !created->str().empty() && !cell->getChildByTag(kNewBadgeTag) && serverNow > 0 &&
        TelCom::shared()->getServerTime() <
            static_cast<double>(std::strtoll(created->getCString(), nullptr, 10)) +
                cardAttributeInt(card, "intervalTime")) {
        if (CCSprite* badge = CCSprite::spriteWithFile(getResourcePath("public_getnewcards.png").c_str())) {
            badge->setAnchorPoint(CCPoint(1, 1));
            badge->setPositionInPixels(CCPoint(105, 105));
            badge->setOpacity(0);
            // One round takes 0.6 + 0.5 + 0.6 + 1.75 = 3.45 seconds, about half of it invisible.
            // The badge begins transparent so that the first fade-in does not start with a flash.
            badge->runAction(
                CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
                    CCFadeIn::actionWithDuration(0.6f), CCDelayTime::actionWithDuration(0.5f),
                    CCFadeOut::actionWithDuration(0.6f), CCDelayTime::actionWithDuration(1.75f), nullptr))));
            cell->addChild(badge, 5, kNewBadgeTag);
        }
    }
}

// The level mark, the evolve shade and the selection's marks of a card cell.
void Cardbrowse::addSelectionMarks(Cardsprite* picture, CCSprite* cell, bool) {
    CCString* index = picture->getCardIndex();
    addLevelMark(cell, ownedCard(index->str()));
    if (m_mode == kEvolvePick && !Cardmanager::sharedCardmanager()->canEvolve(index))
        addShade(cell, false);
    if (!m_selection)
        return;
    // Rebuilds the marks from the selection, so that choices made earlier are visible again after
    // the cells were discarded.
    int position = -1;
    for (unsigned int k = 0; k < m_selection->count(); ++k)
        if (CCString* entry = m_selection->getObjectAtIndex(k); entry && entry->str() == index->str()) {
            position = static_cast<int>(k);
            break;
        }
    if (position < 0)
        return;
    if (m_mode == kSell) {
        addShade(cell, true);
    } else if (m_mode == kMaterials) {
        // 11 stands for "in the selection but in none of the slots 1 to 10", which is the case for
        // the master at position 0. A tap on a chosen card clears slots 1 to 10 only, so this
        // number cannot clear the master.
        int slot = 11;
        for (unsigned int s = 1; s <= 10 && s < m_selection->count(); ++s)
            if (m_selection->getObjectAtIndex(s)->str() == index->str()) {
                slot = static_cast<int>(s);
                break;
            }
        const bool master =
            m_selection->count() > 0 && m_selection->getObjectAtIndex(0)->str() == index->str();
        // The master is shaded without a check mark: it cannot be used as a material, but it is
        // not one of the chosen ones either.
        addShade(cell, !master);
        // The slot number is kept in the tag, so a later tap can free the slot without searching
        // the selection. Picture and cell are changed together to keep the lookup by tag working.
        picture->setTag(kCardTag + slot);
        cell->setTag(kCardTag + slot);
    }
}

// The shade is more than decoration: isShaded reads its presence as "already chosen or not
// available". The check mark is a child of the shade, so removing the shade removes both.
void Cardbrowse::addShade(CCNode* cell, bool check) {
    CCSprite* shade = CCSprite::spriteWithFile(getResourcePath("public_card_shade.png").c_str());
    if (!shade)
        return;
    shade->setPositionInPixels(CCPoint(55, 55));
    if (check)
        if (CCSprite* mark = CCSprite::spriteWithFile(getResourcePath("public_select_state.png").c_str())) {
            mark->setAnchorPoint(CCPoint(1, 1));
            mark->setPositionInPixels(CCPoint(100, 100));
            shade->addChild(mark);
        }
    cell->addChild(shade, 6, kShadeTag);
}

// An index without a cell is ignored, which covers a selected card that the loader has not reached
// yet.
void Cardbrowse::removeShade(const std::string& cardIndex) {
    if (CCSprite* cell = m_cellMap->objectForKey(cardIndex))
        cell->removeChildByTag(kShadeTag, true);
}

bool Cardbrowse::isShaded(CCNode* cell) {
    return cell && cell->getChildByTag(kShadeTag) != nullptr;
}

// May be called repeatedly: a cell that has its glow is skipped, so the delayed call and the end
// of loading cannot double it. Cards of rarity 3 and above get one, drawn over the picture but
// under the badge, the shade and the marks.
void Cardbrowse::addRarityGlows() {
    for (const std::string& index : m_cellMap->allKeys()) {
        CCSprite* cell = m_cellMap->objectForKey(index);
        CardAttributes* card = ownedCard(index);
        if (!card || !cell || cell->getChildByTag(kGlowTag))
            continue;
        const int rarity = cardRarity(card);
        if (rarity <= 2)
            continue;
        if (CCSprite* glow = Cardmanager::createRarityGlow(rarity)) {
            glow->setPositionInPixels(CCPoint(55, 55));
            cell->addChild(glow, 3, kGlowTag);
        }
    }
}

void Cardbrowse::onSortTapped(void*) {
    // Hidden while the tutorial guides: the order stays as the lesson shows it.
    if (isNoviceActive() && (isNoviceMainStep2() || isNoviceMainStep4()))
        return;
    onSortButton(nullptr);
}

void Cardbrowse::onSortButton(CCObject* sender) {
    // Only once every card cell exists: a re-sort only moves cells.
    if (m_cellMap->count() >= Cardmanager::sharedCardmanager()->getCardCount() && !m_loading)
        reloadCards(true);
}

CCSprite* Cardbrowse::getCell(const std::string& cardIndex) {
    return m_cellMap->objectForKey(cardIndex);
}

// Gives the card indexes in the order seen on the screen, worked out from the cells' positions. A
// cancel cell is listed too, as "-1", while places without a card index are left out.
std::vector<std::string> Cardbrowse::cellOrder() {
    std::vector<std::pair<int, std::string>> cells;
    if (m_grid && m_grid->getChildren())
        for (CCObject* child : *m_grid->getChildren()) {
            auto* cell = static_cast<CCNode*>(child);
            auto* picture = dynamic_cast<Cardsprite*>(cell->getChildByTag(cell->getTag()));
            if (!picture || !picture->getCardIndex())
                continue;
            const CCPoint at = cell->getPositionInPixels();
            // The reverse of cellPosition; the added 1 keeps a slightly low float from being cut
            // down to the cell before. For x 318 and y 215 in a grid 385 high, row = 121 / 120 = 1
            // and column = 229 / 114 = 2, which gives cell 7 again.
            const int row = static_cast<int>((m_grid->getContentSizeInPixels().height - at.y - 50 + 1) / 120);
            const int column = static_cast<int>((at.x - 90 + 1) / 114);
            cells.emplace_back(row * 5 + column, picture->getCardIndex()->str());
        }
    std::sort(cells.begin(), cells.end());
    std::vector<std::string> out;
    for (auto& [position, index] : cells)
        out.push_back(index);
    return out;
}

// ---- taps ----

bool Cardbrowse::tutorialAllows(Cardsprite* picture) {
    // Outside the guided steps any card may be touched. In them the touched card must be the
    // target's card, and while there is no target every card is refused.
    if (!isNoviceActive() || !(isNoviceMainStep2() || isNoviceMainStep4()))
        return true;
    auto* target = dynamic_cast<Cardsprite*>(m_tutorialTarget);
    return target && target->getCardIndex() && picture->getCardIndex() &&
           target->getCardIndex()->str() == picture->getCardIndex()->str();
}

void Cardbrowse::showCardDetail(CCString* cardIndex) {
    if (Carddetialinfo* detail = Carddetialinfo::createWithCard(findCardByIndex(cardIndex), this, 0, true))
        detail->show();
}

void Cardbrowse::showConfirmation(Cardsprite* picture, SEL_CallFunc0 onConfirm) {
    // The new index is retained first because it may be the very object already stored. The
    // confirm callbacks are not told which card was meant and read it from m_confirmIndex, so it
    // must be set before the overview opens.
    CC_SAFE_RETAIN(picture->getCardIndex());
    CC_SAFE_RELEASE(m_confirmIndex);
    m_confirmIndex = picture->getCardIndex();
    if (CardOverview* overview = CardOverview::createWithIndex(
            this, m_confirmIndex, CCCallFunc0::actionWithTarget(this, onConfirm, nullptr), false))
        overview->show();
}

// Entry point for taps on cards and on the cancel cell. The mode picks the action, and within a
// mode the picture's tag tells the cancel cell, team cards and other cards apart.
void Cardbrowse::onCardTouched(CCObject* object) {
    auto* picture = dynamic_cast<Cardsprite*>(object);
    if (!picture || !picture->getCardIndex() || !tutorialAllows(picture))
        return;
    const int tag = picture->getTag();
    switch (m_mode) {
    case kBrowse:
        showCardDetail(picture->getCardIndex());
        return;
    case kTeamPick: {
        if (tag == kCancelTag) {
            CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
            // Writes to the live team. Slot 0 is left out here as well, matching the missing
            // cancel cell for it.
            if (m_slot > 0 && m_slot < static_cast<int>(team->count()))
                team->replaceObjectAtIndex(static_cast<unsigned int>(m_slot), text("-1"));
            goBack();
            return;
        }
        if (tag == kTeamCardTag) {
            showCardDetail(picture->getCardIndex());
            return;
        }
        CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
        // The cost is worked out on a copy, so that a card which turns out too expensive never
        // enters the live team.
        CCMutableArray<CCString*>* trial = team->copy();
        trial->autorelease();
        if (m_slot >= 0 && m_slot < static_cast<int>(trial->count()))
            trial->replaceObjectAtIndex(static_cast<unsigned int>(m_slot), picture->getCardIndex());
        // A team that costs exactly the limit gives 0 and is accepted; a positive value is the
        // excess.
        const long long over = teamCost(trial) - Cardmanager::sharedCardmanager()->getCostLimit();
        if (over < 1) {
            showConfirmation(picture, callfunc0_selector(Cardbrowse::onTeamCardConfirmed));
            return;
        }
        // The bound named in the message: cards cheaper than x would fit. With limit 100, a trial
        // team of 105 and a touched card of 30, the excess is 5 and x = 30 - 5 + 1 = 26; the
        // others cost 75, so a card of 25 just fits. Below 2 not even a card of cost 1 would fit,
        // so the text says that the limit is reached.
        const long long x = cardAttributeInt(ownedCard(picture->getCardIndex()->str()), "spend") - over + 1;
        const std::string message =
            x >= 2 ? getLocalizedString("召唤魔力不足，不能选择该幻兽！你还可以选择COST低于") +
                         std::to_string(x) + getLocalizedString("的幻兽，请重新选择！")
                   : getLocalizedString("召唤魔力已达上限，请重新选择或者重新配置战队！");
        if (CCPopBox* box = CCPopBox::create(getLocalizedString("选择失败！").c_str(), message.c_str(),
                                             "btn_180X70_green.png", "", CCPopBox::kPlain))
            box->show();
        return;
    }
    case kCombineMaster:
        showConfirmation(picture, callfunc0_selector(Cardbrowse::onMasterConfirmed));
        return;
    case kEvolvePick:
        // A card that cannot evolve can still be looked at, so its tap opens the details instead
        // of the confirmation.
        if (Cardmanager::sharedCardmanager()->canEvolve(picture->getCardIndex()))
            showConfirmation(picture, callfunc0_selector(Cardbrowse::onEvolveConfirmed));
        else
            showCardDetail(picture->getCardIndex());
        return;
    case kMaterials:
        if (tag >= 1 && tag <= 99)
            showCardDetail(picture->getCardIndex());
        else
            onMaterialCardTouched(picture);
        return;
    case kSell:
        onSaleCardTouched(picture);
        return;
    default:
        return;
    }
}

// The slot is tested again because the team could have changed while the overview was open. Its
// cost was settled before the confirmation was offered.
void Cardbrowse::onTeamCardConfirmed(void*) {
    CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
    if (!m_confirmIndex || m_slot < 0 || m_slot >= static_cast<int>(team->count()))
        return;
    team->replaceObjectAtIndex(static_cast<unsigned int>(m_slot), m_confirmIndex);
    goBack();
}

void Cardbrowse::onMasterConfirmed(void*) {
    if (!m_confirmIndex || !m_selection || m_selection->count() == 0)
        return;
    // If the new master is already in the list, its old place is emptied first, since a card
    // cannot be its own material. From "7", "12", "-1", choosing 12 gives "12", "-1", "-1", and
    // card 7 drops out of the selection.
    for (unsigned int k = 0; k < m_selection->count(); ++k)
        if (m_selection->getObjectAtIndex(k)->str() == m_confirmIndex->str()) {
            m_selection->replaceObjectAtIndex(k, text("-1"));
            break;
        }
    m_selection->replaceObjectAtIndex(0, m_confirmIndex);
    // The combine page receives the same array, so the materials already chosen carry over to it.
    if (Cardupgrade* combine = Cardupgrade::create(m_group, m_selection))
        combine->push();
}

void Cardbrowse::onEvolveConfirmed(void*) {
    if (!m_confirmIndex)
        return;
    if (Cardevolution* evolution = Cardevolution::create(m_confirmIndex, m_group)) {
        // The result comes back through onCardEvolved.
        evolution->setDelegate(this);
        evolution->push();
    }
}

// Fills the single slot this page was opened for. Position 0 is refused because it belongs to the
// master, and a null m_confirmIndex means that the slot is to be emptied.
void Cardbrowse::onMaterialConfirmed(void*) {
    if (!m_selection || m_slot < 1 || m_slot >= static_cast<int>(m_selection->count()))
        return;
    m_selection->replaceObjectAtIndex(static_cast<unsigned int>(m_slot),
                                      m_confirmIndex ? m_confirmIndex : text("-1"));
    goBack();
}

void Cardbrowse::onMaterialCardTouched(Cardsprite* picture) {
    // The layout needed here is the master at 0 and the materials at 1 to 10, so a shorter list
    // cannot be indexed below.
    if (!m_selection || m_selection->count() < 11)
        return;
    const std::string index = picture->getCardIndex()->str();
    auto* cell = static_cast<CCSprite*>(picture->getParent());
    if (m_slot >= 1) { // one slot
        if (picture->getTag() == kCancelTag) {
            // Cleared so that onMaterialConfirmed writes "-1"; a card left over from an earlier
            // confirmation would otherwise be put into the slot.
            CC_SAFE_RELEASE(m_confirmIndex);
            m_confirmIndex = nullptr;
            onMaterialConfirmed(nullptr);
        } else if (isShaded(cell)) {
            // A shaded card is already chosen or not available, so it can be looked at but not
            // picked a second time.
            showCardDetail(picture->getCardIndex());
        } else {
            showConfirmation(picture, callfunc0_selector(Cardbrowse::onMaterialConfirmed));
        }
        return;
    }
    if (picture->getTag() == kCancelTag) {
        // In the batch, cancel undoes one choice per tap, starting from the highest filled slot.
        // The loop stops at 1, so the master is never removed and the unsigned counter does not
        // wrap.
        for (unsigned int s = 10; s >= 1; --s) {
            CCString* entry = m_selection->getObjectAtIndex(s);
            if (isEmptyEntry(entry))
                continue;
            if (CCSprite* chosen = m_cellMap->objectForKey(entry->str())) {
                chosen->removeChildByTag(kShadeTag, true);
                chosen->setTag(kCardTag);
                // The cell's tag was just reset, so the picture is looked up by its old tag, which
                // still holds the slot number.
                if (CCNode* inside = chosen->getChildByTag(kCardTag + static_cast<int>(s)))
                    inside->setTag(kCardTag);
            }
            m_selection->replaceObjectAtIndex(s, text("-1"));
            break;
        }
    } else if (!isShaded(cell)) {
        // Takes the lowest free slot, so gaps left by earlier removals are filled first. When all
        // ten are taken the tap changes nothing.
        for (unsigned int s = 1; s <= 10; ++s) {
            if (!isEmptyEntry(m_selection->getObjectAtIndex(s)))
                continue;
            addShade(cell, true);
            picture->setTag(kCardTag + static_cast<int>(s));
            cell->setTag(kCardTag + static_cast<int>(s));
            m_selection->replaceObjectAtIndex(s, picture->getCardIndex());
            break;
        }
    } else if (m_selection->getObjectAtIndex(0)->str() != index) {
        // The slot number is read back from the tag, so this has to happen before the tags are
        // reset below. The master never gets here, as the condition above excludes it.
        const int s = picture->getTag() - kCardTag;
        cell->removeChildByTag(kShadeTag, true);
        picture->setTag(kCardTag);
        cell->setTag(kCardTag);
        if (s >= 1 && s <= 10)
            m_selection->replaceObjectAtIndex(static_cast<unsigned int>(s), text("-1"));
    }
    refreshPanel();
}

void Cardbrowse::onSaleCardTouched(Cardsprite* picture) {
    // The list must not change while its sale is being confirmed or is on its way to the server,
    // or the player would sell something other than what was shown.
    if (!m_selection || picture->getTag() < 20 || m_saleRequest.isRunning() || m_openBox)
        return;
    auto* cell = static_cast<CCSprite*>(picture->getParent());
    const std::string index = picture->getCardIndex()->str();
    if (isShaded(cell)) {
        // A sale list has no slots, so the entry is removed outright and the rest closes up.
        for (unsigned int k = 0; k < m_selection->count(); ++k)
            if (m_selection->getObjectAtIndex(k)->str() == index) {
                m_selection->removeObjectAtIndex(k);
                break;
            }
        cell->removeChildByTag(kShadeTag, true);
    } else {
        addShade(cell, true);
        m_selection->addObject(picture->getCardIndex());
    }
    refreshPanel();
}

// Recomputes the figures from the selection after each change instead of adjusting them, so the
// panel cannot drift away from the list.
void Cardbrowse::refreshPanel() {
    CCMutableArray<CCString*>* chosen = Cardupgrade::withoutEmptySlots(m_selection, "-1");
    if (m_mode == kSell) {
        if (m_coinLabel)
            m_coinLabel->setString(figureText(getSalePrice(chosen), kBatchPanelDigits).c_str());
        if (m_selectedCountLabel)
            m_selectedCountLabel->setString(std::to_string(chosen->count()).c_str());
        setPanelEnabled(chosen->count() > 0);
        return;
    }
    // The master counts as one entry, so two means that at least one material has been chosen.
    setPanelEnabled(chosen->count() >= 2);
    if (m_expLabel)
        m_expLabel->setString(figureText(Cardupgrade::getCombineExp(chosen), kBatchPanelDigits).c_str());
    if (m_coinLabel)
        m_coinLabel->setString(figureText(Cardupgrade::getCombineCost(chosen), kBatchPanelDigits).c_str());
}

void Cardbrowse::setPanelEnabled(bool enabled) {
    if (m_clearButton)
        m_clearButton->setIsEnabled(enabled);
    if (m_okButton)
        m_okButton->setIsEnabled(enabled);
}

void Cardbrowse::zeroPanelLabels() {
    for (CCLabelTTF* label : {m_coinLabel, m_expLabel, m_selectedCountLabel})
        if (label)
            label->setString("0");
}

void Cardbrowse::clearSelection(CCObject* sender) {
    // Blocked for the same reason as a tap on a sale card: the list is in use while the box is
    // open or the request runs.
    if (!m_selection || m_saleRequest.isRunning() || m_openBox)
        return;
    if (m_mode == kMaterials) {
        // Starts at 1 so that the master stays chosen.
        for (unsigned int s = 1; s < m_selection->count(); ++s) {
            CCString* entry = m_selection->getObjectAtIndex(s);
            if (isEmptyEntry(entry))
                continue;
            if (CCSprite* cell = m_cellMap->objectForKey(entry->str())) {
                cell->removeChildByTag(kShadeTag, true);
                // The picture is found by the tag it shares with the cell, so it must be retagged
                // before the cell is.
                if (CCNode* picture = cell->getChildByTag(cell->getTag()))
                    picture->setTag(kCardTag);
                cell->setTag(kCardTag);
            }
            m_selection->replaceObjectAtIndex(s, text("-1"));
        }
    } else if (m_mode == kSell) {
        // The list tells which cells carry a shade, so the shades are removed before it is
        // emptied.
        for (CCString* entry : *m_selection)
            removeShade(entry->str());
        m_selection->removeAllObjects();
    }
    // Right in both modes without counting: after clearing, a sale has no cards and a combine has
    // at most its master, and neither is enough to go on.
    setPanelEnabled(false);
    zeroPanelLabels();
}

// ---- the evolution and the detail view ----

void Cardbrowse::onCardEvolved(int cardIndex) {
    // Posted before the detail view opens, so that observers hear of the changed card first. The
    // card is then looked up anew by its number.
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kUserDataChanged);
    if (Carddetialinfo* detail =
            Carddetialinfo::createWithCard(findCardByIndexNumber(cardIndex), this, 0, true)) {
        detail->setDelegate(this);
        detail->show();
    }
}

// Reaching the limit exactly is allowed, as in the team pick.
bool Cardbrowse::teamOverCostLimit() {
    return teamCost(nullptr) > Cardmanager::sharedCardmanager()->getCostLimit();
}

void Cardbrowse::onCardDetailClosed() {
    if (m_tutorialTarget)
        showGuideArrowAtNode(m_tutorialTarget);
    // If the team costs more than the limit when the detail view closes, the player is taken to
    // the cards tab.
    if (teamOverCostLimit() && Navigator::exists())
        Navigator::shared()->switchTo(kNavigatorTabCards);
}

void Cardbrowse::onGuideViewClosed(CCObject*) {
    // The cards' overview and detail views report their closing here during the lesson, and the
    // arrow returns to the card the player still has to touch.
    if (m_tutorialTarget)
        showGuideArrowAtNode(m_tutorialTarget);
}
