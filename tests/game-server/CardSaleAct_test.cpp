// bags/cardSale: cards out of the warehouse for coins.
#include "tests/game-server/GameServerTestSupport.h"

namespace {

using gametest::WorldTest;

class CardSaleActTest : public WorldTest {
protected:
    // Two cards outside the team: a level-3 kind 1 (price 20) and a level-2
    // kind 3 (price 100, rare); returns their indexes.
    std::pair<long long, long long> addSpareCards() {
        GameStatement(*db, "INSERT INTO cards (player_id, card_index, card_id, level, got_time) "
                           "VALUES (1, 900, 1, 3, 0), (1, 901, 3, 2, 0)")
            .run();
        return {900, 901};
    }
    int status(const ActReply& reply) { return static_cast<int>(reply.retData.find("status").asInt()); }
    bool owns(const JSONNode& bag, long long index) {
        for (size_t i = 0; i < bag.size(); ++i)
            if (bag.at(i).find("card_index").asInt() == index)
                return true;
        return false;
    }
    long long teamCard() {
        const JSONNode bag = userCards();
        for (size_t i = 0; i < bag.size(); ++i)
            if (bag.at(i).find("teamIdx").exists() && bag.at(i).find("teamIdx").asInt() >= 0)
                return bag.at(i).find("card_index").asInt();
        return -1;
    }
};

TEST_F(CardSaleActTest, SellsTheCardsForPriceTimesLevel) {
    createPlayer();
    const auto [cheap, rare] = addSpareCards();
    const size_t before = userCards().size();
    const long long coins = user().find("userInfo_Coins").asInt();
    const ActReply sold = act("bags/cardSale", R"({"card_idx":[900,901]})");
    ASSERT_EQ(sold.retCode, 0);
    ASSERT_EQ(status(sold), 0) << sold.retData.write();
    EXPECT_EQ(sold.retData.find("update_coins").asInt(), 20 * 3 + 100 * 2);
    const JSONNode bag = sold.retData.find("bagsData");
    EXPECT_EQ(bag.size(), before - 2);
    EXPECT_FALSE(owns(bag, cheap));
    EXPECT_FALSE(owns(bag, rare));
    // Stored: the next login sees the same.
    EXPECT_EQ(user().find("userInfo_Coins").asInt(), coins + 260);
    EXPECT_EQ(userCards().size(), before - 2);
}

// Each refusal answers a status and changes nothing.
TEST_F(CardSaleActTest, RefusalsChangeNothing) {
    createPlayer();
    addSpareCards();
    const std::string member = std::to_string(teamCard());
    ASSERT_NE(member, "-1");
    struct Case {
        const char* what;
        std::string params;
    };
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
        EXPECT_NE(status(reply), 0);
        EXPECT_FALSE(reply.retData.find("bagsData").exists());
        EXPECT_EQ(user().find("userInfo_Coins").asInt(), coins);
        EXPECT_EQ(userCards().size(), owned);
    }
}

} // namespace
