// The store page and its gem offers against the game server: the rows, each
// offer with enough and with no gems, buying (once, whatever the taps), the
// server's refusals, which spend nothing, and purchases whose replies were
// lost after the world sold, given and paid once.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/header/Userinfo.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/ZTMarquee.h"
#include "engine/labels/CCLabelTTF.h"
#include "net/config/GameConfig.h"
#include "screens/BuyOtherItem.h"
#include "screens/BuyOtherScene.h"
#include "screens/BuySceneItem.h"
#include "screens/StoreScene.h"
#include "tests/screens/ShopFixture.h"
#include "tests/support/LostReplies.h"

namespace {

using shopscreen::ShopScreenTest;

class ShopPagesGLTest : public ShopScreenTest {
protected:
    // The store's row of that kind tapped: its offer page on top.
    BuyOtherScene* openOffer(int kind) {
        auto* store = dynamic_cast<StoreScene*>(topPage());
        EXPECT_NE(store, nullptr);
        if (!store)
            return nullptr;
        for (NavigatorItem* row : rowsOf(store))
            if (static_cast<BuySceneItem*>(row)->getKind() == kind)
                tap(row);
        EXPECT_TRUE(settleMenus());
        return dynamic_cast<BuyOtherScene*>(topPage());
    }
    BuyOtherItem* popupOf(BuyOtherScene* page) {
        std::vector<NavigatorItem*> rows = rowsOf(page);
        return rows.size() == 1 ? dynamic_cast<BuyOtherItem*>(rows[0]) : nullptr;
    }
    long long recordValue(const char* key) { return TelCom::shared()->getUserInfo().find(key).asInt(); }
    std::string headerGems() {
        return Userinfo::hasSharedUserinfo() ? Userinfo::sharedUserinfo()->getGemsLabel()->getString() : "";
    }
};

TEST_F(ShopPagesGLTest, TheShopTabShowsTheStaminaRowAboveTheStorageRow) {
    openTab(kNavigatorTabShop, 10);
    auto* store = dynamic_cast<StoreScene*>(topPage());
    ASSERT_NE(store, nullptr);
    std::vector<NavigatorItem*> rows = rowsOf(store);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(textsOf(rows[0]), std::vector<std::string>{"恢复体力"});
    EXPECT_EQ(textsOf(rows[1]), std::vector<std::string>{"扩大幻兽仓库"});
    replayTip("补充Gems、恢复体力、扩大幻兽仓库的快捷途径。");
    EXPECT_TRUE(expectFrame("screens/store"));
}

TEST_F(ShopPagesGLTest, AnOfferMissingFromTheConfigurationHasNoRow) {
    openTab(kNavigatorTabShop, 10);
    struct Case {
        const char* what;
        const char* buyItem;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"no list", "null", {}},
        {"only the refill", R"([{"id":0,"gems":1}])", {10}},
        {"storage without val", R"([{"id":0,"gems":1},{"id":1,"gems":5}])", {10}},
        {"refill not an object", R"([7,{"id":1,"gems":5,"val":5}])", {11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TelCom::shared()->setBuyItem(*JSONNode::parse(c.buyItem));
        StoreScene* page = StoreScene::create(group());
        ASSERT_NE(page, nullptr);
        std::vector<int> kinds;
        for (NavigatorItem* row : rowsOf(page))
            kinds.push_back(static_cast<BuySceneItem*>(row)->getKind());
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(BuyOtherScene::create(group(), 11, BuyOtherScene::configuredOffer(11)) != nullptr,
                  std::count(c.kinds.begin(), c.kinds.end(), 11) == 1);
    }
}

// Each offer as the player sees it: with gems and without, and the notes that
// stand in for an offer that cannot be bought.
TEST_F(ShopPagesGLTest, OffersShowThePriceOrWhyNot) {
    struct Case {
        const char* frame;
        int kind;
        long long gems, power, bagMax;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"screens/offer_stamina",
         10,
         10,
         3,
         60,
         {"OK", "Cancel", "恢复体力", "使用1个Gems可以使体力瞬间全部恢复！确定要马上恢复体力吗？"}},
        {"screens/offer_stamina_no_gems", 10, 0, 3, 60, {}},
        {"screens/offer_stamina_full", 10, 10, 20, 60, {"OK", "当前体力已经是满的状态，不需花费Gems恢复！"}},
        {"screens/offer_storage",
         11,
         10,
         20,
         60,
         {"OK", "Cancel", "扩大以后: ", "65个", "当前容量上限:", "60个",
          "使用5个Gems可以使仓库容量上限：+5\n", "扩大仓库容量"}},
        {"screens/offer_storage_no_gems", 11, 0, 20, 60, {}},
        {"screens/offer_storage_max", 11, 10, 20, 200, {"OK", "扩大仓库容量", "仓库容量已经达到最大"}},
    };
    openTab(kNavigatorTabShop, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        sql("UPDATE players SET gems = " + std::to_string(c.gems) + ", power = " + std::to_string(c.power) +
            ", bag_max = " + std::to_string(c.bagMax));
        takeLogin();
        TelCom::shared()->refreshUserinfo(1);
        BuyOtherScene* page = openOffer(c.kind);
        ASSERT_NE(page, nullptr);
        BuyOtherItem* popup = popupOf(page);
        ASSERT_NE(popup, nullptr);
        if (!c.texts.empty()) {
            EXPECT_EQ(textsOf(popup), c.texts);
        }
        if (c.gems == 0) {
            // No gems: told at once, nothing asked of the server.
            tap(findLabel("OK"));
            advance(0.5);
            EXPECT_FALSE(popup->isRequestPending());
            EXPECT_EQ(queuedAlertTexts(), (std::vector<std::string>{"GEMS不足！", "OK"}));
        }
        EXPECT_TRUE(expectFrame(c.frame));
        if (c.gems == 0)
            pressQueuedAlertButton();
        EXPECT_EQ(playerValue("gems"), c.gems);
        page->goBack();
        EXPECT_TRUE(settleMenus());
    }
}

// The tip and the box name what the configuration's entry costs and gives,
// whatever it is: the server charges that price.
TEST_F(ShopPagesGLTest, TheTipAndTheOfferNameTheEntrysPriceAndGrowth) {
    struct Case {
        const char* what;
        int kind;
        const char* entry;
        std::string tip, message, after;
    };
    const Case cases[] = {
        {"the shipped storage offer", 11, R"({"id":1,"gems":5,"val":5})",
         "每使用5个Gems仓库容量上限就往上扩大5个。", "使用5个Gems可以使仓库容量上限：+5\n", "65个"},
        {"another storage offer", 11, R"({"id":1,"gems":3,"val":10})",
         "每使用3个Gems仓库容量上限就往上扩大10个。", "使用3个Gems可以使仓库容量上限：+10\n", "70个"},
        {"a stamina refill of two", 10, R"({"id":0,"gems":2})", "花费2个Gems可以瞬间将体力全部恢复。",
         "使用2个Gems可以使体力瞬间全部恢复！确定要马上恢复体力吗？", ""},
    };
    openTab(kNavigatorTabShop, 10, 3, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuyOtherScene* page = BuyOtherScene::create(group(), c.kind, *JSONNode::parse(c.entry));
        ASSERT_NE(page, nullptr);
        page->retain();
        ASSERT_EQ(Userinfo::sharedUserinfo()->getTipMarquee()->getTexts(), std::vector<std::string>{c.tip});
        BuyOtherItem* popup = popupOf(page);
        ASSERT_NE(popup, nullptr);
        const std::vector<std::string> texts = textsOf(popup);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end()) << texts.size();
        if (!c.after.empty()) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.after), texts.end());
        }
        page->release();
    }
}

TEST_F(ShopPagesGLTest, BuyingARefillFillsTheStaminaOnceAndMovesTheHeader) {
    openTab(kNavigatorTabShop, 10, 3);
    const long long price = TelCom::shared()->getBuyItem().at(0).find("gems").asInt();
    const std::string gemsBefore = headerGems();
    BuyOtherScene* page = openOffer(10);
    ASSERT_NE(page, nullptr);
    BuyOtherItem* popup = popupOf(page);
    popup->onConfirm(nullptr);
    popup->onConfirm(nullptr);
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 1);
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(playerValue("gems"), 10 - price);
    EXPECT_EQ(recordValue("userInfo_Gems"), 10 - price);
    EXPECT_EQ(recordValue("userInfo_Power"), recordValue("userInfo_powerMax"));
    EXPECT_NE(headerGems(), gemsBefore);
    EXPECT_EQ(headerGems(), std::to_string(10 - price));
    EXPECT_NE(dynamic_cast<StoreScene*>(topPage()), nullptr) << "back on the store";
}

TEST_F(ShopPagesGLTest, ExpandingShowsTheServersNewMaximumInPlaceOfTheOffer) {
    openTab(kNavigatorTabShop, 10, -1, 60);
    BuyOtherScene* page = openOffer(11);
    ASSERT_NE(page, nullptr);
    tap(findLabel("OK"));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(playerValue("bag_max"), 65);
    EXPECT_EQ(recordValue("userBag_cardMaxSize"), 65);
    EXPECT_EQ(topPage(), page);
    BuyOtherItem* popup = popupOf(page);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getKind(), BuyOtherItem::kStorageExpanded);
    EXPECT_EQ(textsOf(popup), (std::vector<std::string>{"OK", "扩大仓库成功", "当前容量上限:", "65个"}));
    replayTip("每使用5个Gems仓库容量上限就往上扩大5个。");
    EXPECT_TRUE(expectFrame("screens/offer_storage_expanded"));
    tap(findLabel("OK"));
    EXPECT_TRUE(settleMenus());
    EXPECT_NE(dynamic_cast<StoreScene*>(topPage()), nullptr);
}

// Whatever status the server refuses a purchase with (its own: too few gems
// for the price, a refill the full stamina does not need; or a code of a
// server's own), the purchase failed: "购买失败" without a title, the offer
// stays, nothing paid or stored, and the header keeps its figures.
TEST_F(ShopPagesGLTest, AnyRefusalSaysThePurchaseFailedAndTheOfferStays) {
    struct Case {
        const char* what;
        int kind;
        long long gems, worldPower; // the world's stamina behind the header's (-1: as shown)
        long long forcedStatus;     // 0: the world's own refusal
    };
    std::vector<Case> cases = {
        {"too few gems for the expansion", BuyOtherScene::kStorageExpansion, 1, -1, 0},
        {"a refill the full stamina does not need", BuyOtherScene::kStaminaRefill, 10, 20, 0},
    };
    for (const long long status : lostreplies::refusalStatuses()) {
        cases.push_back({"refused", BuyOtherScene::kStorageExpansion, 10, -1, status});
        cases.push_back({"refused", BuyOtherScene::kStaminaRefill, 10, -1, status});
    }
    openTab(kNavigatorTabShop, 10, 3, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.forcedStatus) +
                     (c.kind == BuyOtherScene::kStaminaRefill ? " (stamina)" : " (storage)"));
        sql("UPDATE players SET power = 3, bag_max = 60, gems = " + std::to_string(c.gems));
        takeLogin();
        const std::string shownGems = headerGems();
        BuyOtherScene* page = openOffer(c.kind);
        ASSERT_NE(page, nullptr);
        if (c.worldPower >= 0) {
            sql("UPDATE players SET power = " + std::to_string(c.worldPower));
            openWorld();
        }
        if (c.forcedStatus != 0)
            http->misbehave("buy/item", FixtureMisbehaviour::Refusal, c.forcedStatus, 1);
        tap(findLabel("OK"));
        ASSERT_TRUE(settleMenus());
        EXPECT_EQ(queuedAlertTexts(), (std::vector<std::string>{"购买失败", "OK"}));
        tap(queuedAlertButton("OK"));
        ASSERT_TRUE(settleMenus());
        EXPECT_EQ(queuedAlert(), nullptr);
        EXPECT_EQ(playerValue("gems"), c.gems) << "nothing paid";
        EXPECT_EQ(playerValue("bag_max"), 60);
        EXPECT_EQ(recordValue("userInfo_Gems"), c.gems);
        EXPECT_EQ(recordValue("userInfo_Power"), 3) << "nothing stored";
        EXPECT_EQ(recordValue("userBag_cardMaxSize"), 60);
        EXPECT_EQ(headerGems(), shownGems);
        EXPECT_EQ(topPage(), page) << "the offer stays";
        ASSERT_NE(popupOf(page), nullptr);
        EXPECT_EQ(popupOf(page)->getKind(), c.kind);
        page->goBack();
        ASSERT_TRUE(settleMenus());
    }
}

// A retry whose first send the world acted on, its reply lost, refused by a
// server that does not know the retry: "购买失败", and the header shows the
// figures read again, the purchase the first send made among them.
TEST_F(ShopPagesGLTest, ARefusedRetryShowsTheFiguresTheWorldHolds) {
    openTab(kNavigatorTabShop, 10, 3, 60);
    BuyOtherScene* page = openOffer(BuyOtherScene::kStorageExpansion);
    ASSERT_NE(page, nullptr);
    http->misbehave("buy/item", FixtureMisbehaviour::CutBody, 0, 1);
    tap(findLabel("OK"));
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(queuedAlertButton("重新连接"), nullptr);
    const long long paid = playerValue("gems");
    ASSERT_LT(paid, 10) << "the world sold";
    http->misbehave("buy/item", FixtureMisbehaviour::Refusal, 1, 1);
    tap(queuedAlertButton("重新连接"));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(queuedAlertTexts(), (std::vector<std::string>{"购买失败", "OK"}));
    tap(queuedAlertButton("OK"));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(playerValue("gems"), paid) << "paid once";
    EXPECT_EQ(recordValue("userInfo_Gems"), paid) << "the figures read again";
    EXPECT_EQ(recordValue("userBag_cardMaxSize"), 65);
    EXPECT_EQ(headerGems(), std::to_string(paid));
}

// A purchase the world made, its reply lost on the way back in each shape
// the tester met: the box offers "重新连接" and the header shows the world's
// gems meanwhile; the retry, under the same id, is answered with the
// purchase made (the storage's new maximum in place of the offer, the
// stamina full and back on the store), paid once. Cancel goes back to the
// store, whose offer shows what the world holds.
TEST_F(ShopPagesGLTest, APurchaseWhoseReplyWasLostIsGivenOnTheRetryAndPaidOnce) {
    openTab(kNavigatorTabShop, 1000, 3, 60);
    // A 502 and a connection closed, as the tester met them, and the shape
    // of a reply that came but cannot be used: no record. Cancel is taken
    // once for each offer.
    std::vector<lostreplies::Shape> shapes = lostreplies::transportShapes();
    shapes.push_back(lostreplies::withoutUserData());
    for (const int kind : {BuyOtherScene::kStorageExpansion, BuyOtherScene::kStaminaRefill})
        for (const lostreplies::Shape& shape : shapes)
            for (const bool retry : {true, false}) {
                if (!retry && &shape != &shapes.front())
                    continue;
                SCOPED_TRACE(std::string(kind == BuyOtherScene::kStaminaRefill ? "stamina, " : "storage, ") +
                             shape.name + (retry ? ", retried" : ", cancelled"));
                sql("UPDATE players SET power = 3, bag_max = 60");
                takeLogin();
                const long long gems = playerValue("gems");
                BuyOtherScene* page = openOffer(kind);
                ASSERT_NE(page, nullptr);
                http->misbehave("buy/item", shape.how, shape.amount, 1);
                tap(findLabel("OK"));
                ASSERT_TRUE(settleMenus());
                std::vector<std::string> texts = queuedAlertTexts();
                ASSERT_NE(std::find(texts.begin(), texts.end(), "重新连接"), texts.end())
                    << testing::PrintToString(texts);
                // The box says what went wrong, that the purchase may stand
                // made, and that "重新连接" never charges twice.
                ASSERT_EQ(texts.size(), 4u) << testing::PrintToString(texts);
                EXPECT_EQ(texts[1], "网络错误");
                EXPECT_NE(texts[0].find("\n操作可能已经完成，重新连接不会重复扣除。"), std::string::npos)
                    << texts[0];
                EXPECT_EQ(texts[2], "重新连接");
                EXPECT_EQ(texts[3], "Cancel");
                const long long paid = playerValue("gems");
                EXPECT_LT(paid, gems) << "the world sold";
                EXPECT_EQ(recordValue("userInfo_Gems"), paid) << "the header shows the world's gems";
                EXPECT_EQ(headerGems(), std::to_string(paid));

                static_cast<CCMenuItem*>(queuedAlert()->getItems()->objectAtIndex(retry ? 0 : 1))->activate();
                ASSERT_TRUE(settleMenus());
                if (!retry) {
                    // Back on the store; the offer shows what the world holds.
                    ASSERT_NE(dynamic_cast<StoreScene*>(topPage()), nullptr);
                    BuyOtherScene* again = openOffer(kind);
                    ASSERT_NE(again, nullptr);
                    const std::vector<std::string> offer = textsOf(popupOf(again));
                    if (kind == BuyOtherScene::kStorageExpansion) {
                        EXPECT_NE(std::find(offer.begin(), offer.end(), "65个"), offer.end()) << "now";
                        EXPECT_NE(std::find(offer.begin(), offer.end(), "70个"), offer.end()) << "after";
                    } else {
                        EXPECT_EQ(popupOf(again)->getKind(), 0) << "the note that the stamina is full";
                    }
                    EXPECT_EQ(playerValue("gems"), paid) << "paid once";
                    again->goBack();
                    ASSERT_TRUE(settleMenus());
                    continue;
                }
                EXPECT_EQ(queuedAlert(), nullptr);
                EXPECT_EQ(playerValue("gems"), paid) << "paid once";
                EXPECT_EQ(recordValue("userInfo_Gems"), paid);
                if (kind == BuyOtherScene::kStorageExpansion) {
                    EXPECT_EQ(playerValue("bag_max"), 65);
                    BuyOtherItem* popup = popupOf(dynamic_cast<BuyOtherScene*>(topPage()));
                    ASSERT_NE(popup, nullptr);
                    EXPECT_EQ(popup->getKind(), BuyOtherItem::kStorageExpanded);
                    EXPECT_EQ(textsOf(popup),
                              (std::vector<std::string>{"OK", "扩大仓库成功", "当前容量上限:", "65个"}));
                    tap(findLabel("OK"));
                    ASSERT_TRUE(settleMenus());
                } else {
                    EXPECT_EQ(recordValue("userInfo_Power"), recordValue("userInfo_powerMax"));
                }
                ASSERT_NE(dynamic_cast<StoreScene*>(topPage()), nullptr) << "back on the store";
            }
}

} // namespace
