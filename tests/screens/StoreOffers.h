#pragma once
// The store's offer pages on a screen fixture: a row of the store tapped, and
// the purchase box an offer page holds. Mixed into the fixture it needs
// (`StoreOffers<ShopScreenTest>`), as the shop's and the start's fixtures
// both open offers.
#include <gtest/gtest.h>

#include <vector>

#include "screens/BuyOtherItem.h"
#include "screens/BuyOtherScene.h"
#include "screens/BuySceneItem.h"
#include "screens/StoreScene.h"

template <class Fixture> class StoreOffers : public Fixture {
public:
    // The store's row of that kind tapped: its offer page on top.
    BuyOtherScene* openOffer(int kind) {
        auto* store = dynamic_cast<StoreScene*>(this->topPage());
        EXPECT_NE(store, nullptr);
        if (!store)
            return nullptr;
        for (NavigatorItem* row : this->rowsOf(store))
            if (static_cast<BuySceneItem*>(row)->getKind() == kind)
                this->tap(row);
        EXPECT_TRUE(this->settleMenus());
        return dynamic_cast<BuyOtherScene*>(this->topPage());
    }
    // The offer page's one row, its purchase box; null when it holds another.
    BuyOtherItem* popupOf(NavigatorView* page) {
        std::vector<NavigatorItem*> rows = this->rowsOf(page);
        return rows.size() == 1 ? dynamic_cast<BuyOtherItem*>(rows[0]) : nullptr;
    }
};
