// The sale from the warehouse (mode 6) against the local game server: the
// price in the panel, one confirmation or two with a rare card, the coins
// credited and the cards gone (also after a relaunch), the team's cards not
// for sale, double taps sending one request, a refusal that keeps the
// selection without a word, a sale whose reply was lost after the world sold,
// and a price written with a fraction.
#include <gtest/gtest.h>

#include "common/popups/HLModelView.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/labels/CCLabelTTF.h"
#include "net/session/TelCom.h"
#include "tests/cards/WarehouseFixture.h"
#include "tests/support/LostReplies.h"

namespace {

using cardscreen::WarehouseScreenTest;

class CardSaleGLTest : public WarehouseScreenTest {
protected:
    // A team card, a common card (kind 1, price 20) at level 3 and a rare one
    // (kind 3, price 100, rarity 3) at level 2; the sale page open.
    Cardbrowse* salePage() {
        makePlayer();
        sql("DELETE FROM cards");
        teamCard = addCard(5, 1, 0);
        common = oneCard(1, 3);
        rare = oneCard(3, 2);
        spare = oneCard(2, 1);
        sql("UPDATE players SET coins = 1000");
        return dynamic_cast<Cardbrowse*>(openWarehouse("出售幻兽"));
    }
    void tapOk(Cardbrowse* page) {
        tap(page->getOkButton());
        advance(0.5);
    }
    long long teamCard = 0, common = 0, rare = 0, spare = 0;
};

TEST_F(CardSaleGLTest, RareCardNeedsTwoConfirmationsAndTheCoinsComeFromTheServer) {
    Cardbrowse* page = salePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getMode(), Cardbrowse::kSell);
    EXPECT_FALSE(page->getOkButton()->getIsEnabled()) << "nothing chosen yet";
    tapCard(page, teamCard);
    EXPECT_TRUE(strings(page->getSelection()).empty()) << "the team's cards are not for sale";
    tapCard(page, common);
    tapCard(page, rare);
    EXPECT_EQ(strings(page->getSelection()), (std::vector<std::string>{text(common), text(rare)}));
    EXPECT_STREQ(page->getCoinLabel()->getString(), "260"); // 20 x 3 + 100 x 2
    EXPECT_STREQ(page->getSelectedCountLabel()->getString(), "2");
    EXPECT_TRUE(page->getOkButton()->getIsEnabled());
    EXPECT_TRUE(expectFrame("cards/warehouse_sale_panel"));

    tapOk(page);
    tapOk(page); // a second tap while the box is up changes nothing
    std::vector<std::string> texts = boxTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "** 警告！**"), texts.end())
        << testing::PrintToString(texts);
    EXPECT_TRUE(expectFrame("cards/warehouse_rare_warning"));
    openBox()->onOk(nullptr);
    advance(0.5);
    texts = boxTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "确认要卖吗？"), texts.end())
        << testing::PrintToString(texts);
    openBox()->onOk(nullptr);
    EXPECT_TRUE(page->isSaleRunning());
    ASSERT_TRUE(settleMenus());

    EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_Coins").asInt(), 1260);
    EXPECT_EQ(playerValue("coins"), 1260);
    EXPECT_TRUE(strings(page->getSelection()).empty());
    EXPECT_FALSE(page->getOkButton()->getIsEnabled());
    EXPECT_STREQ(page->getCoinLabel()->getString(), "0");
    EXPECT_STREQ(page->getSelectedCountLabel()->getString(), "0");
    EXPECT_EQ(page->cellOrder(), (std::vector<std::string>{text(teamCard), text(spare)}));
    EXPECT_NE(std::find(sounds().begin(), sounds().end(), "effect 8.mp3"), sounds().end())
        << testing::PrintToString(sounds());

    // A relaunch reads the same bag.
    takeLogin();
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardCount(), 2u);
}

TEST_F(CardSaleGLTest, CommonCardsNeedOneConfirmationAndDeselectingDisablesThePanel) {
    Cardbrowse* page = salePage();
    ASSERT_NE(page, nullptr);
    tapCard(page, common);
    tapCard(page, spare);
    tapCard(page, spare);
    EXPECT_EQ(strings(page->getSelection()), std::vector<std::string>{text(common)});
    tapCard(page, common);
    EXPECT_FALSE(page->getOkButton()->getIsEnabled()) << "the last card deselected";
    tapCard(page, common);
    tapOk(page);
    std::vector<std::string> texts = boxTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "确认要卖吗？"), texts.end())
        << testing::PrintToString(texts);
    // Two taps on the confirmation's OK: one request.
    CCPopBox* box = openBox();
    box->onOk(nullptr);
    box->onOk(nullptr);
    page->startSale();
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 1u);
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(playerValue("coins"), 1060);
}

// Whatever status the server refuses a sale with (its own, for a card sold
// elsewhere meanwhile; or a code of a server's own), nothing was sold and
// nothing is said: the box gone, the selection and the panel as they were,
// its OK ready for another try, the coins and the cards unchanged.
TEST_F(CardSaleGLTest, AnyRefusalKeepsTheSelectionWithoutAWord) {
    Cardbrowse* page = salePage();
    ASSERT_NE(page, nullptr);
    struct Case {
        const char* what;
        long long forcedStatus; // 0: the world's own refusal
    };
    std::vector<Case> cases;
    for (const long long status : lostreplies::refusalStatuses())
        cases.push_back({"refused", status});
    cases.push_back({"sold elsewhere", 0}); // last: the card is gone from the world
    tapCard(page, common);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.forcedStatus));
        if (c.forcedStatus != 0)
            http->misbehave("bags/cardSale", FixtureMisbehaviour::Refusal, c.forcedStatus, 1);
        else
            sql("DELETE FROM cards WHERE card_index = " + text(common));
        tapOk(page);
        ASSERT_NE(openBox(), nullptr);
        tap(findLabel("OK", openBox()));
        ASSERT_TRUE(settleMenus());
        EXPECT_EQ(openBox(), nullptr) << testing::PrintToString(boxTexts());
        EXPECT_EQ(queuedAlert(), nullptr) << testing::PrintToString(queuedAlertTexts());
        EXPECT_EQ(strings(page->getSelection()), std::vector<std::string>{text(common)});
        EXPECT_STREQ(page->getCoinLabel()->getString(), "60");
        EXPECT_STREQ(page->getSelectedCountLabel()->getString(), "1");
        EXPECT_TRUE(page->getOkButton()->getIsEnabled());
        EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_Coins").asInt(), 1000);
        EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardCount(), 4u);
        EXPECT_EQ(playerValue("coins"), 1000) << "nothing sold";
    }
}

// A sale of two cards the world made, its reply lost, and the box's Cancel:
// the warehouse as the world holds it (the sold cards gone, the count
// read again), the header on the world's coins, and the panel made from
// what is chosen now: nothing, its price and count 0, its buttons off. The
// next sale is a sale of its own.
TEST_F(CardSaleGLTest, ASaleLostThenCancelledShowsTheWorldAndAnEmptyPanel) {
    Cardbrowse* page = salePage();
    ASSERT_NE(page, nullptr);
    tapCard(page, common);
    tapCard(page, spare);
    ASSERT_STREQ(page->getCoinLabel()->getString(), "110"); // 20 x 3 + 50 x 1
    http->misbehave("bags/cardSale", FixtureMisbehaviour::CutBody, 0, 1);
    tapOk(page);
    ASSERT_NE(openBox(), nullptr);
    tap(findLabel("OK", openBox()));
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(queuedAlertButton("Cancel"), nullptr) << testing::PrintToString(queuedAlertTexts());
    const long long coins = playerValue("coins");
    ASSERT_GT(coins, 1000) << "the world sold";
    tap(queuedAlertButton("Cancel"));
    ASSERT_TRUE(settleMenus());
    loadAll(page);
    EXPECT_EQ(queuedAlert(), nullptr);
    EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_Coins").asInt(), coins);
    const std::vector<std::string> cells = page->cellOrder();
    for (const long long sold : {common, spare})
        EXPECT_EQ(std::find(cells.begin(), cells.end(), text(sold)), cells.end())
            << "card " << sold << " gone";
    EXPECT_TRUE(strings(page->getSelection()).empty());
    EXPECT_STREQ(page->getCoinLabel()->getString(), "0");
    EXPECT_STREQ(page->getSelectedCountLabel()->getString(), "0");
    EXPECT_FALSE(page->getOkButton()->getIsEnabled());
    EXPECT_EQ(std::string(page->getCountLabel()->getString()),
              std::to_string(cardsOwned()) + "/" + std::to_string(playerValue("bag_max")));

    // The rare card sold now is a new sale, credited in full.
    tapCard(page, rare);
    tapOk(page);
    for (int box = 0; box < 2 && openBox(); ++box) {
        tap(findLabel("OK", openBox()));
        advance(0.5);
    }
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(playerValue("coins"), coins + 200);
    EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_Coins").asInt(), coins + 200);
}

// A price written with a fraction sells for its whole part a level.
TEST_F(CardSaleGLTest, APriceWrittenWithAFractionIsItsWholePart) {
    Cardbrowse* page = salePage();
    ASSERT_NE(page, nullptr);
    Cardmanager* collection = Cardmanager::sharedCardmanager();
    JSONNode bag = JSONNode::array();
    for (unsigned int i = 0; collection->getCardJson(i).exists(); ++i) {
        JSONNode card = collection->getCardJson(i).duplicate();
        if (card.find("card_index").asString() == text(common))
            card.find("cardData").replace("sellingPrice", *JSONNode::parse("1.50"));
        bag.push_back(card);
    }
    collection->setCards(bag);
    page->viewWillDisappear();
    page->viewWillAppear();
    loadAll(page);
    tapCard(page, common);
    EXPECT_STREQ(page->getCoinLabel()->getString(), "3"); // 1 x level 3
    EXPECT_EQ(cardAttributeInt(collection->getCardDictionary()->objectForKey(text(common)), "sellingPrice"),
              1);
}

// A sale the world made, its reply lost on the way back in each shape the
// tester met: the box offers "重新连接"; the figures read again meanwhile
// put the world's coins in the header and the warehouse built anew without
// the sold card, nothing chosen; the retry, under the same id, is answered
// with the sale made: the coins are credited once.
TEST_F(CardSaleGLTest, ASaleWhoseReplyWasLostEndsOnTheWorldsCardsAndCoinsPaidOnce) {
    Cardbrowse* page = salePage();
    ASSERT_NE(page, nullptr);
    for (const lostreplies::Shape& shape : lostreplies::everyShape()) {
        SCOPED_TRACE(shape.name);
        const long long coins = playerValue("coins");
        const long long sold = oneCard(1, 3);
        // The page built again with the new card in it.
        takeLogin();
        page->viewWillDisappear();
        page->viewWillAppear();
        loadAll(page);
        tapCard(page, sold);
        ASSERT_EQ(strings(page->getSelection()), std::vector<std::string>{text(sold)});
        http->misbehave("bags/cardSale", shape.how, shape.amount, 1);
        page->startSale();
        ASSERT_TRUE(settleMenus());
        const std::vector<std::string> box = queuedAlertTexts();
        ASSERT_NE(std::find(box.begin(), box.end(), "重新连接"), box.end()) << testing::PrintToString(box);
        EXPECT_EQ(playerValue("coins"), coins + 60) << "the world sold";
        EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_Coins").asInt(), coins + 60);
        EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardDictionary()->objectForKey(text(sold)), nullptr);
        loadAll(page);
        const std::vector<std::string> cells = page->cellOrder();
        EXPECT_EQ(std::find(cells.begin(), cells.end(), text(sold)), cells.end()) << "the sold card gone";
        EXPECT_TRUE(strings(page->getSelection()).empty());

        static_cast<CCMenuItem*>(queuedAlert()->getItems()->objectAtIndex(0))->activate();
        ASSERT_TRUE(settleMenus());
        EXPECT_EQ(queuedAlert(), nullptr) << "the retry answered";
        EXPECT_EQ(playerValue("coins"), coins + 60) << "sold once";
        EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_Coins").asInt(), coins + 60);
    }
}

// What a sale brings, tampered with: whatever is no whole number, lies past
// an int or would take the coins past an int or below zero is refused in one
// error line naming the field, and the coins stay as they were.
TEST_F(CardSaleGLTest, TamperedSaleCoinsAreRefusedAndTheCoinsStay) {
    const struct {
        const char* updateCoins;
        long long coins; // after the reply (1000 before)
    } cases[] = {
        {"60", 1060},
        {"\"60\"", 1060},
        {"2147482647", 2147483647},
        {"-2147483649", 1000},
        {"9223372036854775807", 1000},
        {"2147482648", 1000},
        {"-1001", 1000},
        {"null", 1000},
        {"1.5", 1000},
        {"1e308", 1000},
        {"\"60 coins\"", 1000},
    };
    Cardbrowse* page = salePage();
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.updateCoins);
        JSONNode player = TelCom::shared()->getUserInfo();
        player.erase("userInfo_Coins");
        player.push_back("userInfo_Coins", JSONNode(1000));
        TelCom::shared()->setUserInfo(player);
        const size_t errorsBefore = log().count(CCLogLevel::Error, "update_coins");
        JSONNode reply =
            *JSONNode::parse(std::string(R"({"retCode":0,"retData":{"status":0,"update_coins":)") +
                             c.updateCoins + R"(,"bagsData":[]}})");
        page->onReply(0, reply);
        advance(1);
        EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_Coins").asInt(), c.coins);
        EXPECT_EQ(log().count(CCLogLevel::Error, "update_coins") - errorsBefore, c.coins == 1000 ? 1u : 0u);
    }
}

TEST_F(CardSaleGLTest, ParamsHoldTheIndexesAsNumbers) {
    makePlayer();
    auto* list = new CCMutableArray<CCString*>();
    list->autorelease();
    for (const char* index : {"12", "7"}) {
        auto* s = new CCString(index);
        list->addObject(s);
        s->release();
    }
    EXPECT_EQ(Cardbrowse::saleParams(list).write(), R"({"card_idx":[12,7]})");
}

} // namespace
