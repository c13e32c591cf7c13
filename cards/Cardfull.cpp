/*
 * Stops the player with a panel while the owned cards reach or pass the capacity, and leaves again
 * once there is room. viewWillAppear makes the decision and records it as the skip-animation mark;
 * viewDidAppear reads that mark and either goes back or builds the panel, so the two hooks have to
 * run in that order. The counts are read from Cardmanager at each use and none is kept here. From
 * the panel, one button leads to the card warehouse and the other to the storage offer.
 */
#include "cards/Cardfull.h"

#include <algorithm>
#include <climits>

#include "game/ScreenSeams.h"
#include "cards/Cardbrowse.h"
#include "cards/CardsHeaderTip.h"
#include "net/resources/LocalizedFormat.h"
#include "common/Cardmanager.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/popups/CCPopBox.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/support/CCLog.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"

// The page enters the autorelease pool only after init succeeded, so a failed one can be deleted
// directly without the pool releasing it again.
Cardfull* Cardfull::create(NavigatorViewGroup* group) {
    auto* page = new Cardfull();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

// Reaching the capacity already counts as full: with room for 50, 50 cards are full and 49 are
// not.
bool Cardfull::isWarehouseFull() {
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    return int(cards->getCardCount()) >= cards->getCardMaxSize();
}

std::string Cardfull::overCountText() {
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    // The difference is taken in long long and then clamped, so it fits the int handed to the
    // format. 53 cards with room for 50 give 3; exactly 50 give 0, although the warehouse counts
    // as full.
    const int over = static_cast<int>(std::clamp<long long>(
        static_cast<long long>(cards->getCardCount()) - cards->getCardMaxSize(), INT_MIN, INT_MAX));
    return formatString(localizedFormat("背包已满", "d").c_str(), over);
}

void Cardfull::buildContent() {
    NavigatorView::setTitle("", kDefaultTitleColour);
    if (getTitleItem())
        getTitleItem()->setIsVisible(false);
    setScrollEnabled(false);
}

void Cardfull::viewWillAppear() {
    NavigatorView::viewWillAppear();
    showCardsHeaderTip(
        "注意：当仓库满了时不能进行与幻兽相关的任何操作，所以保证仓库有充足的容量是很有必要的。");
    // Has to be set before viewDidAppear, which takes this mark as the sign to go back instead of
    // building the panel.
    if (!isWarehouseFull())
        setSkipAnimation(true);
}

void Cardfull::viewDidAppear() {
    NavigatorView::viewDidAppear();
    if (isSkippingAnimation())
        goBack();
    else
        buildPanel();
}

void Cardfull::viewDidDisappear() {
    removeAllItems();
    NavigatorView::viewDidDisappear();
}

void Cardfull::buildPanel() {
    removeAllItems(); // one panel, whatever order the hooks came in
    NavigatorItem* item = NavigatorItem::create();
    if (!item->initWithSize(this, CCSize(640, 450)))
        return;
    // The row joins the page before the picture is loaded, so a missing picture leaves an empty
    // row and a log line, without text or buttons.
    addItem(item);
    CCSprite* panel = CCSprite::spriteWithFile(getResourcePath("bg_Main.png").c_str());
    if (!panel) {
        CCLOGERROR("warehouse-full page: no panel picture bg_Main.png");
        return;
    }
    panel->setAnchorPoint(CCPoint(0.5f, 0.5f));
    panel->setPositionInPixels(CCPoint(320, 250));
    item->addChild(panel);
    const CCSize size = panel->getContentSizeInPixels();
    // Font sizes and label boxes are given in points and divided by this; the InPixels calls take
    // the numbers as they are. At a factor of 2, the title's 30 becomes 15 points.
    const float scale = CC_CONTENT_SCALE_FACTOR();

    // A cursor for the top edge of the next label. On a panel 400 high the title's top is at 340;
    // a title 36 high moves the cursor to 340 - 36 - 20 = 284 for the text. Without a title the
    // text takes its place.
    CCPoint textTop(size.width / 2, size.height - 60);
    if (CCLabelTTF* title = CCLabelTTF::labelWithString(getLocalizedString("仓库容量已满").c_str(),
                                                        "Helvetica", 30 / scale)) {
        title->setColor(ccc3(255, 186, 0));
        title->setAnchorPoint(CCPoint(0.5f, 1));
        title->setPositionInPixels(textTop);
        panel->addChild(title);
        textTop.y -= title->getContentSizeInPixels().height + 20;
    }
    if (CCLabelTTF* text =
            CCLabelTTF::labelWithString(overCountText().c_str(), CCSize(360 / scale, 250 / scale),
                                        CCTextAlignmentCenter, "Helvetica-Bold", 24 / scale)) {
        text->setAnchorPoint(CCPoint(0.5f, 1));
        text->setPositionInPixels(textTop);
        panel->addChild(text);
    }

    // Both buttons are put on this one point. The anchors part them: the first has its bottom
    // right corner there, the second its bottom left, so they stand side by side.
    const CCPoint buttons(size.width / 2 + 10, 80);
    CCMenuItemBT* manage = CCMenuItemBT::createWithFile(
        getResourcePath("btn_210X84_blue.png").c_str(), getLocalizedString("幻兽管理").c_str(), this,
        menu_selector(Cardfull::onManageCards), 30 / scale, -1, 1.f);
    CCMenuItemBT* expand = CCMenuItemBT::createWithFile(
        getResourcePath("btn_210X84_green.png").c_str(), getLocalizedString("扩大仓库").c_str(), this,
        menu_selector(Cardfull::onExpandWarehouse), 30 / scale, -1, 1.f);
    CCMenu* menu = CCMenu::node();
    // With the menu at the panel's origin, the button positions count as panel coordinates.
    menu->setPosition(CCPoint(0, 0));
    if (manage) {
        manage->setAnchorPoint(CCPoint(1, 0));
        manage->setPositionInPixels(buttons);
        menu->addChild(manage);
    }
    if (expand) {
        expand->setAnchorPoint(CCPoint(0, 0));
        expand->setPositionInPixels(buttons);
        menu->addChild(expand);
    }
    panel->addChild(menu);
}

void Cardfull::onManageCards(CCObject* sender) {
    if (!Navigator::exists())
        return;
    // The warehouse, on the cards tab's root.
    Navigator* navigator = Navigator::shared();
    // On the cards tab the warehouse goes onto this page's own group, so this page stays in the
    // stack and checks the room again when it next appears.
    if (navigator->currentTabIndex() == kNavigatorTabCards) {
        if (Cardbrowse* warehouse = Cardbrowse::create(Cardbrowse::kBrowse, m_group, 0))
            warehouse->push();
        return;
    }
    NavigatorViewGroup* cards = navigator->groupAt(kNavigatorTabCards);
    // Without a cards group, or when the page can't be made, the tab switch is still asked for,
    // with a null page.
    Cardbrowse* warehouse = cards ? Cardbrowse::create(Cardbrowse::kBrowse, cards, 0) : nullptr;
    navigator->switchTo(kNavigatorTabCards, warehouse);
}

void Cardfull::onExpandWarehouse(CCObject* sender) {
    // Only the page on top offers: a second tap while the offer slides in does nothing.
    if (!m_group || m_group->topView() != this)
        return;
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    // Compares the present capacity with the largest that can be bought: 100 of 200 opens the
    // offer, 200 of 200 shows the box.
    if (cards->getCardMaxSize() < cards->getCardMaxBuySize()) {
        if (NavigatorView* offer = seamBuyOfferPage(m_group, kOfferStorageExpansion))
            offer->push();
        return;
    }
    if (CCPopBox* box =
            CCPopBox::create(getLocalizedString("背包达到上限").c_str(),
                             getLocalizedString("不能再扩展").c_str(), nullptr, "", CCPopBox::kPlain))
        box->show();
}
