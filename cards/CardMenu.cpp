/*
 * Fills the cards page from a fixed table of rows and steers the player through it. A tap passes
 * the table entry to onItem, which calls that row's method; each method checks the tutorial state
 * first and then pushes its page on the group. On appearing, the work is split in two:
 * viewWillAppear picks the tutorial target and sets the skip flag, and viewDidAppear reads both to
 * show the arrow, push an alert or open the team editor. The appearance count and the alert
 * factory are shared by all pages until the world is purged.
 */
#include "cards/CardMenu.h"

#include "cards/Cardbrowse.h"
#include "cards/Cardqueueview.h"
#include "cards/CardsHeaderTip.h"
#include "common/Cardmanager.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorMenu.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/widgets/QMSprite.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"
#include "game/tutorial/Novice.h"
#include "net/resources/LocalizedStrings.h"
#include "services/PlatformServices.h"

namespace {

constexpr unsigned int kAllTabs = 255;

int s_appearances = 0;
bool s_purgeRegistered = false;

CardMenu::TutorialAlertFactory& tutorialAlertFactory() {
    static CardMenu::TutorialAlertFactory factory;
    return factory;
}

void registerPurge() {
    if (s_purgeRegistered)
        return;
    s_purgeRegistered = true;
    // Clears the registration flag along with the state, so the next create or
    // setTutorialAlertFactory registers the purge again.
    ccRegisterWorldPurge("CardMenu", kCCPurgeScreens, [] {
        s_purgeRegistered = false;
        s_appearances = 0;
        tutorialAlertFactory() = nullptr;
    });
}

using Action = void (CardMenu::*)();
struct Row {
    const char* icon;
    const char* label;
    Action action;
};
// Rows are added to the page in this order. The labels are keys for getLocalizedString, and
// buildContent recognises special rows by their action, so reordering the table does not break it.
const Row kRows[] = {
    {"button_cardmanage.png", "战队管理", &CardMenu::openTeamEditor},
    {"button_cardsynthetize.png", "合成幻兽", &CardMenu::onCombine},
    {"button_evolvesynthetize.png", "进化幻兽", &CardMenu::onEvolve},
    {"button_sellcard.png", "出售幻兽", &CardMenu::onSell},
    {"button_cardwarehouse.png", "幻兽仓库", &CardMenu::onWarehouse},
};

// Makes an autoreleased list of the given number of "-1" strings, the mark for an unfilled entry.
// Combining starts with eleven of them, selling with an empty list.
CCMutableArray<CCString*>* newSelection(int entries) {
    auto* selection = new CCMutableArray<CCString*>();
    selection->autorelease();
    for (int i = 0; i < entries; ++i) {
        auto* empty = new CCString("-1");
        selection->addObject(empty);
        // The array keeps its own reference, so the one from new is given up here.
        empty->release();
    }
    return selection;
}

} // namespace

CardMenu* CardMenu::create(NavigatorViewGroup* group) {
    registerPurge();
    auto* page = new CardMenu();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

NavigatorView* CardMenu::createRootView(NavigatorViewGroup* group) {
    return create(group);
}

void CardMenu::setTutorialAlertFactory(TutorialAlertFactory factory) {
    // The factory may be set before a page exists, so the purge that clears it is registered here
    // as well.
    registerPurge();
    tutorialAlertFactory() = std::move(factory);
}

int CardMenu::getAppearances() {
    return s_appearances;
}

void CardMenu::resetAppearances() {
    s_appearances = 0;
}

void CardMenu::buildContent() {
    setTitle(getLocalizedString("幻兽管理").c_str(), kDefaultTitleColour);
    for (const Row& row : kRows) {
        NavigatorItem* item = NavigatorItem::create();
        // An item that fails to set up is left out, and its member pointer stays null; the later
        // code tests m_badge and the tutorial target for that.
        if (!item->initWithDefaultBackground(this))
            continue;
        // The row's action travels as the call-back's data: a pointer to its table entry.
        item->setCallback(CCCallFunc0::actionWithTarget(this, callfunc0_selector(CardMenu::onItem),
                                                        const_cast<Row*>(&row)));
        CCSprite* icon = CCSprite::spriteWithSpriteFrame(getSpriteFrameWithPlist(row.icon, "HomePage.plist"));
        item->addIconAndLabel(icon, getLocalizedString(row.label).c_str(), ccc3(255, 228, 113), 36);
        addItem(item);
        if (row.action == &CardMenu::openTeamEditor)
            m_teamItem = item;
        else if (row.action == &CardMenu::onCombine)
            m_combineItem = item;
        else if (row.action == &CardMenu::onWarehouse) {
            m_badge = QMSprite::create();
            if (m_badge) {
                const CCSize size = item->getContentSizeInPixels();
                // Hangs the badge on the row's top right corner: 70 % of its width lies left of
                // the corner and 85 % of its height below it.
                m_badge->setAnchorPoint(CCPoint(0.7f, 0.85f));
                m_badge->setPositionInPixels(CCPoint(size.width, size.height));
                item->addChild(m_badge);
            }
        }
    }
}

NavigatorItem* CardMenu::getItemAt(int row) const {
    CCMutableArray<CCObject*>* items = getItems();
    return items ? dynamic_cast<NavigatorItem*>(items->getObjectAtIndex(static_cast<unsigned int>(row)))
                 : nullptr;
}

// The pointer stays good for the page's whole life because the row table is static.
void CardMenu::onItem(void* data) {
    (this->*(static_cast<const Row*>(data)->action))();
}

bool CardMenu::teamOverCostLimit() {
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    // A team that costs exactly the limit passes; only one above it counts as over.
    return cards->getTeamStats()["spend"] > cards->getCostLimit();
}

void CardMenu::openTeamEditor() {
    // Outside the tutorial the row is open to everyone; while it runs, only main step 2 gets
    // through. The automatic jump from viewDidAppear passes this test too.
    if (isNoviceActive() && !isNoviceMainStep2())
        return;
    if (Cardqueueview* editor = Cardqueueview::create(m_group))
        editor->push();
}

void CardMenu::onCombine() {
    if (isNoviceActive() && !isNoviceMainStep4())
        return;
    if (Cardbrowse* page =
            Cardbrowse::createWithSelection(newSelection(11), m_group, Cardbrowse::kCombineMaster, 0))
        page->push();
}

void CardMenu::onEvolve() {
    if (isNoviceActive())
        return;
    if (Cardbrowse* page = Cardbrowse::create(Cardbrowse::kEvolvePick, m_group, 0))
        page->push();
}

void CardMenu::onSell() {
    if (isNoviceActive())
        return;
    if (Cardbrowse* page = Cardbrowse::createWithSelection(newSelection(0), m_group, Cardbrowse::kSell, 0))
        page->push();
}

void CardMenu::onWarehouse() {
    if (isNoviceActive())
        return;
    if (Cardbrowse* page = Cardbrowse::create(Cardbrowse::kBrowse, m_group, 0))
        page->push();
}

void CardMenu::viewWillAppear() {
    // Chosen afresh on each appearance, since the tutorial may have moved on while another page
    // was on top.
    m_tutorialTarget = nullptr;
    if (isNoviceMainStep2())
        m_tutorialTarget = m_teamItem;
    else if (isNoviceMainStep4())
        m_tutorialTarget = m_combineItem;
    // Reads the count before it is raised: 0 on the first appearance skips ahead to the alert, 1
    // on the second stays with the arrow, 2 skips again. The skip flag is also how viewDidAppear
    // learns that it has to move on.
    if (isNoviceActive() && s_appearances % 2 == 0)
        setSkipAnimation(true);
    ++s_appearances;
    // The badge only copies the tab bar's text at this moment; it does not follow later changes
    // until the page appears again.
    if (Navigator::exists() && Navigator::shared()->getMenu() && m_badge)
        if (QMSprite* tabBadge = Navigator::shared()->getMenu()->getNewCardBadge())
            m_badge->setText(tabBadge->getText());
    // Straight on to the editor.
    if (teamOverCostLimit())
        setSkipAnimation(true);
}

void CardMenu::viewDidAppear() {
    // Locks scrolling and the tabs so that the marked row is the way forward. This also happens on
    // appearances that go on to push the alert.
    if (isNoviceActive() && m_tutorialTarget) {
        setScrollEnabled(false);
        if (Navigator::exists())
            Navigator::shared()->setDisabledTabs(kAllTabs);
        showGuideArrowAtNode(m_tutorialTarget);
    }
    showCardsHeaderTip("对已拥有的幻兽进行管理。可以管理战队、合成 / 进化幻兽,浏览、售卖幻兽。");
    if (!isSkippingAnimation())
        return;
    // The tutorial is tested before the cost limit, so a team over the limit does not open the
    // editor while it runs. At steps other than 2 and 4 the type is 0, and without a factory there
    // is no alert either, so the page simply stays.
    if (isNoviceActive()) {
        const int type = isNoviceMainStep2() ? 1 : isNoviceMainStep4() ? 2 : 0;
        NavigatorView* alert =
            type && tutorialAlertFactory() ? tutorialAlertFactory()(m_group, type) : nullptr;
        if (alert)
            alert->push();
        return;
    }
    CCLOGDEBUG("card menu: the team's COST is over the limit");
    openTeamEditor();
}

void CardMenu::viewWillDisappear() {
    // Takes the arrow away before another page, such as the alert, covers this one; viewDidAppear
    // puts it back if the tutorial still needs it.
    hideGuideArrow();
}
