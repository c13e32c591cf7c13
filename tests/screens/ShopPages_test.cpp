// The store page and its gem offers against the game server: the rows, each
// offer with enough and with no gems, buying (once, whatever the taps), the
// server's refusals and broken replies, which spend nothing.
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

TEST_F(ShopPagesGLTest, TooFewGemsForThePriceIsRefusedByTheServerAndSpendsNothing) {
    // One gem, the expansion costs five: the device sends, the server refuses.
    openTab(kNavigatorTabShop, 1, -1, 60);
    BuyOtherScene* page = openOffer(11);
    ASSERT_NE(page, nullptr);
    tap(findLabel("OK"));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(queuedAlertTexts(), (std::vector<std::string>{"GEMS不足！", "OK"}));
    pressQueuedAlertButton();
    EXPECT_EQ(playerValue("gems"), 1);
    EXPECT_EQ(recordValue("userInfo_Gems"), 1);
    EXPECT_EQ(recordValue("userBag_cardMaxSize"), 60);
    EXPECT_EQ(topPage(), page) << "the offer stays";
    EXPECT_EQ(popupOf(page)->getKind(), BuyOtherScene::kStorageExpansion);
}

// Replies the device cannot use: nothing stored, the indicator gone, the
// player told, the offer still there.
TEST_F(ShopPagesGLTest, BrokenRepliesSpendNothingAndSaySo) {
    openTab(kNavigatorTabShop, 10, 3);
    GameConfig::shared().setOverride(GameConfig::kGameServerHost, server().host());
    struct Case {
        const char* what;
        const char* reply; // null: the connection drops
        std::string alert;
    };
    const Case cases[] = {
        {"no userData", R"({"retCode":0,"retData":{"status":0}})", "购买失败"},
        {"unknown status", R"({"retCode":0,"retData":{"status":7,"userData":{"userInfo_Gems":0}}})",
         "购买失败"},
        {"status not a number", R"({"retCode":0,"retData":{"status":"ok","userData":{"userInfo_Gems":0}}})",
         "购买失败"},
        {"no reply", nullptr, "网络错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reply)
            server().setReply("buy/item", *JSONNode::parse(c.reply));
        else
            server().misbehave("buy/item", FixtureMisbehaviour::DropConnection);
        BuyOtherScene* page = openOffer(10);
        ASSERT_NE(page, nullptr);
        tap(findLabel("OK"));
        ASSERT_TRUE(settleMenus());
        EXPECT_FALSE(HLProgressHUD::shared()->isUp());
        std::vector<std::string> texts = queuedAlertTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.alert), texts.end())
            << testing::PrintToString(texts);
        pressQueuedAlertButton();
        EXPECT_EQ(recordValue("userInfo_Gems"), 10);
        EXPECT_LT(recordValue("userInfo_Power"), recordValue("userInfo_powerMax"));
        EXPECT_EQ(topPage(), page);
        server().behave("buy/item");
        page->goBack();
        EXPECT_TRUE(settleMenus());
    }
}

} // namespace
