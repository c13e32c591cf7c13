#pragma once
// StoreScene: the shop tab's root page. Two rows (BuySceneItem), the stamina
// refill above the storage expansion; a tap pushes that offer's page
// (BuyOtherScene) with its "buy_item" entry. An offer the login configuration
// lacks has no row.
//
// Main thread only.
#include "common/pages/NavigatorView.h"

class BuySceneItem;

class StoreScene : public NavigatorView {
public:
    // A new autoreleased page on the group; null when init fails.
    static StoreScene* create(NavigatorViewGroup* group);
    // The shop tab's root page factory.
    static NavigatorView* createRootPage(NavigatorViewGroup* group);
    static void registerRootPage();

    void buildContent() override;
    // Shows the store's tip in the header (the list keeps its place).
    void viewWillAppear() override;
    // The rows' tap call-back, with the row as data.
    void onItemTap(void* row);

private:
    StoreScene() = default;
};
