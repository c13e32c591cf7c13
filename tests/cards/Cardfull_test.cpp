// The warehouse-full page: how many cards are over, the two ways out (the
// card tab; the expansion offer, or the limit box at the largest size), and
// leaving at once, unseen, when there is room again.
#include <gtest/gtest.h>

#include "cards/Cardbrowse.h"
#include "cards/Cardfull.h"
#include "common/popups/CCPopBox.h"
#include "screens/BuyOtherScene.h"
#include "tests/cards/CardsFixture.h"

namespace {

using cardscreen::CardsScreenTest;

class CardfullGLTest : public CardsScreenTest {
protected:
    // A player whose bag holds `over` cards more than it may, with the
    // warehouse buyable up to maxBuy more; the page pushed on the shop tab.
    Cardfull* fullPage(int over, int buyable) {
        makePlayer();
        for (int i = 0; i < over; ++i)
            addCard(1, 1);
        const long long owned = cardsOwned();
        sql("UPDATE players SET bag_max = " + std::to_string(owned - over) +
            ", bag_max_buy = " + std::to_string(owned - over + buyable));
        takeLogin();
        NavigatorView* root = showMenus(kNavigatorTabShop);
        EXPECT_NE(root, nullptr);
        Cardfull* page = Cardfull::create(root->getGroup());
        page->push();
        EXPECT_TRUE(settleMenus());
        return page;
    }
    NavigatorViewGroup* group() { return Navigator::shared()->currentGroup(); }
};

TEST_F(CardfullGLTest, SaysHowManyCardsAreOverTheCapacity) {
    fullPage(5, 20);
    EXPECT_EQ(Cardfull::overCountText(), "您的幻兽仓库已满，已超出5只。\n请整理幻兽或扩大仓库。");
    EXPECT_NE(findLabel(Cardfull::overCountText()), nullptr);
    EXPECT_NE(findLabel("仓库容量已满"), nullptr);
    EXPECT_TRUE(expectFrame("cards/warehouse_full"));
}

TEST_F(CardfullGLTest, ExpandingOffersTheStorageOnceAndBringsThePlayerBackWithRoom) {
    Cardfull* page = fullPage(0, 20);
    CCNode* expand = findLabel("扩大仓库");
    ASSERT_NE(expand, nullptr);
    tap(expand);
    tap(expand);
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(group()->viewCount(), 3) << "one offer, whatever the taps";
    auto* offer = dynamic_cast<BuyOtherScene*>(group()->topView());
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getKind(), BuyOtherScene::kStorageExpansion);
    EXPECT_EQ(offer->getOffer().find("id").asInt(), 1);

    // Bought against the server: five more places for the entry's gems, then
    // back on the page, which goes at once.
    const long long size = playerValue("bag_max");
    const long long gems = playerValue("gems");
    tap(findLabel("OK"));
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(playerValue("bag_max"), size + 5);
    EXPECT_EQ(playerValue("gems"), gems - offer->getOffer().find("gems").asInt());
    EXPECT_EQ(TelCom::shared()->getUserInfo().find("userBag_cardMaxSize").asInt(), size + 5);
    EXPECT_NE(findLabel(std::to_string(size + 5) + "个"), nullptr);
    tap(findLabel("OK"));
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(group()->viewCount(), 1);
    EXPECT_NE(group()->topView(), page);
}

TEST_F(CardfullGLTest, AtTheLargestSizeExpandingOnlySaysSo) {
    fullPage(3, 0);
    tap(findLabel("扩大仓库"));
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(group()->viewCount(), 2);
    EXPECT_NE(findLabel("背包达到上限"), nullptr);
    EXPECT_NE(findLabel("不能再扩展"), nullptr);
    tap(findLabel("OK"));
    EXPECT_TRUE(settleMenus());
}

TEST_F(CardfullGLTest, ManagingCardsOpensTheWarehouseOnTheCardTab) {
    fullPage(1, 10);
    tap(findLabel("幻兽管理"));
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabCards);
    auto* warehouse = dynamic_cast<Cardbrowse*>(group()->topView());
    ASSERT_NE(warehouse, nullptr);
    EXPECT_EQ(warehouse->getMode(), Cardbrowse::kBrowse);
    EXPECT_EQ(group()->viewCount(), 2) << "over the card menu";
}

} // namespace
