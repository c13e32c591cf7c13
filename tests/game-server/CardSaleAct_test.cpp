// bags/cardSale: cards out of the warehouse for coins.
#include "tests/game-server/CardBagTest.h"

namespace {

class CardSaleActTest : public gametest::CardBagTest {
protected:
    // Two cards outside the team: a level-3 kind 1 (price 20) and a level-2
    // kind 3 (price 100, rare); returns their indexes.
    std::pair<long long, long long> addSpareCards() {
        // Both calls leave the experience at its default of 0; the sale price checked below
        // depends on kind and level alone.
        addCard(900, 1, 3);
        addCard(901, 3, 2);
        return {900, 901};
    }
};

TEST_F(CardSaleActTest, SellsTheCardsForPriceTimesLevel) {
    createPlayer();
    const auto [cheap, rare] = addSpareCards();
    // Counted with the spare cards already in the bag, so a sale of both must leave two fewer.
    const size_t before = userCards().size();
    const long long coins = user().find("userInfo_Coins").asInt();
    const ActReply sold = act("bags/cardSale", R"({"card_idx":[900,901]})");
    ASSERT_EQ(sold.retCode, 0);
    ASSERT_EQ(status(sold), 0) << sold.retData.write();
    // 60 for the level 3 card and 200 for the level 2 one. The reply's update_coins is the gain of
    // 260, not the new balance, which is checked further down against the coins held before.
    EXPECT_EQ(sold.retData.find("update_coins").asInt(), 20 * 3 + 100 * 2);
    const JSONNode bag = sold.retData.find("bagsData");
    EXPECT_EQ(bag.size(), before - 2);
    EXPECT_FALSE(cardIn(bag, cheap).exists());
    EXPECT_FALSE(cardIn(bag, rare).exists());
    // Stored: the next login sees the same.
    EXPECT_EQ(user().find("userInfo_Coins").asInt(), coins + 260);
    EXPECT_EQ(userCards().size(), before - 2);
}

// Each refusal answers a status and changes nothing.
TEST_F(CardSaleActTest, RefusalsChangeNothing) {
    createPlayer();
    addSpareCards();
    // An index from the team is spliced into the JSON below as text. Without a team the helper
    // gives -1, and the team member case would then only repeat the one of a card not owned, so
    // the test stops here.
    const std::string member = std::to_string(teamCard());
    ASSERT_NE(member, "-1");
    struct Case {
        const char* what;
        std::string params;
    };
    // Several lists pair card 900, which could be sold by itself, with an entry that must be
    // refused. A sale that took the good card before meeting the bad one would show in the coins
    // or the card count. The fraction 900.5 must not be cut down to 900 either.
    const Case cases[] = {
        {"an empty list", R"({"card_idx":[]})"},
        {"no list", R"({})"},
        {"a card the player does not own", R"({"card_idx":[900,12345]})"},
        {"a team member", R"({"card_idx":[900,)" + member + "]}"},
        {"the same card twice", R"({"card_idx":[900,900]})"},
        {"an index as text", R"({"card_idx":["900"]})"},
        {"a fraction", R"({"card_idx":[900.5]})"},
        {"params not an object", R"([900])"},
    };
    const long long coins = user().find("userInfo_Coins").asInt();
    const size_t owned = userCards().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ActReply reply = act("bags/cardSale", c.params);
        EXPECT_EQ(reply.retCode, 0);
        // Any status but 0 will do here; the test doesn't fix which code each refusal gives.
        EXPECT_NE(status(reply), 0);
        EXPECT_FALSE(reply.retData.find("bagsData").exists());
        EXPECT_EQ(user().find("userInfo_Coins").asInt(), coins);
        EXPECT_EQ(userCards().size(), owned);
    }
}

} // namespace
