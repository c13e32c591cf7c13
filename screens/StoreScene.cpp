/*
 * Lists the configured shop offers as rows and opens the matching purchase page on a tap. The kind
 * stored on a row when the list is built is what the tap handler reads back to choose the page.
 */
#include "screens/StoreScene.h"

#include "common/header/Userinfo.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorViewGroup.h"
#include "engine/actions/CCActionInstant.h"
#include "net/resources/LocalizedStrings.h"
#include "screens/BuyOtherScene.h"
#include "screens/BuySceneItem.h"

StoreScene* StoreScene::create(NavigatorViewGroup* group) {
    auto* page = new StoreScene();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

NavigatorView* StoreScene::createRootPage(NavigatorViewGroup* group) {
    return create(group);
}

void StoreScene::registerRootPage() {
    NavigatorViewGroup::setRootViewFactory(kNavigatorTabShop, &StoreScene::createRootPage);
}

void StoreScene::buildContent() {
    setTitle(getLocalizedString("商店").c_str(), kDefaultTitleColour);
    // The order of this list is the order of the rows on the page.
    for (int kind : {BuyOtherScene::kStaminaRefill, BuyOtherScene::kStorageExpansion}) {
        if (!BuyOtherScene::hasOffer(kind, BuyOtherScene::configuredOffer(kind)))
            continue;
        BuySceneItem* row = BuySceneItem::create();
        if (!row->initWithDefaultBackground(this))
            continue;
        // The row itself travels as the call-back's data, so one handler serves both kinds.
        row->setClickCallback(
            CCCallFunc0::actionWithTarget(this, callfunc0_selector(StoreScene::onItemTap), row));
        addItem(row);
        row->setKind(kind);
    }
}

void StoreScene::viewWillAppear() {
    showHeaderTip(getLocalizedString("补充Gems、恢复体力、扩大幻兽仓库的快捷途径。").c_str(), 0);
}

void StoreScene::onItemTap(void* data) {
    auto* row = static_cast<BuySceneItem*>(data);
    const int kind = row ? row->getKind() : 0;
    // Only the two kinds that buildContent gives to rows may open a page.
    if (kind != BuyOtherScene::kStaminaRefill && kind != BuyOtherScene::kStorageExpansion)
        return;
    // The offer is looked up again at the tap instead of being kept from the time the row was
    // built. A page that cannot be created is not pushed.
    if (BuyOtherScene* page = BuyOtherScene::create(getGroup(), kind, BuyOtherScene::configuredOffer(kind)))
        page->push();
}
