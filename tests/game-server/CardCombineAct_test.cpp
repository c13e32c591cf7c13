// bags/cardNormalCombine: materials spent for the master's experience.
#include "tests/game-server/CardBagTest.h"

namespace {

// Kind 6 (element 1, 8 (L - 1)^2 experience a level, top level 20) and kinds 1
// and 25 (forCombineExp 180, elements 1 and 2).
class CardCombineActTest : public gametest::CardBagTest {
protected:
    // Call it after createPlayer: the UPDATE changes rows that exist, and on an empty table it
    // would do nothing. It has no WHERE clause, so it gives the amount to every player in the
    // database.
    void setCoins(long long coins) {
        GameStatement(*db, "UPDATE players SET coins = ?").bind(1, coins).run();
    }
};

TEST_F(CardCombineActTest, MaterialsGiveExperienceTheMasterLevelsUpAndThePlayerPays) {
    createPlayer();
    setCoins(1000);
    addCard(900, 6, 1);
    addCard(901, 1, 1);  // the master's element: 180 x 1.5
    addCard(904, 25, 2); // another element: 180 x 2
    // Counted after the three cards are added, so the bag in the reply must be exactly two
    // smaller: both materials leave and the master stays.
    const size_t owned = userCards().size();
    const ActReply reply = act("bags/cardNormalCombine", R"({"master":900,"slaver":[901,904]})");
    ASSERT_EQ(reply.retCode, 0);
    ASSERT_EQ(status(reply), 0) << reply.retData.write();
    const JSONNode other = reply.retData.find("other");
    const bool big = other.find("big_success").asInt() == 1;
    // The materials give 270 + 360 = 630, and a big success makes that 945. The draw isn't fixed
    // here, so the test reads which case came up and checks the numbers for it.
    const long long exp = big ? 945 : 630;
    // For 630, level 9 needs 8 x 64 = 512 and level 10 needs 648, so the master stops at 9. For
    // 945, level 11 needs 800 and level 12 needs 968, so it stops at 11.
    const int level = big ? 11 : 9; // 8 (L - 1)^2 <= exp
    EXPECT_EQ(other.find("pay").asInt(), 200) << "level 1 x 2 materials x 100";
    EXPECT_EQ(other.find("master_idx").asInt(), 900);
    EXPECT_EQ(reply.retData.find("cardData").size(), static_cast<size_t>(level)) << "levels 1 to the new one";
    EXPECT_EQ(reply.retData.find("bagsData").size(), owned - 2);
    // Stored: the next login sees the same.
    const JSONNode master = card(900);
    EXPECT_EQ(master.find("card_exp").asInt(), exp);
    EXPECT_EQ(master.find("cardData").find("LEVEL").asInt(), level);
    EXPECT_FALSE(card(901).exists());
    EXPECT_FALSE(card(904).exists());
    // 1000 less the 200 paid.
    EXPECT_EQ(user().find("userInfo_Coins").asInt(), 800);
}

// About one combine in ten is a big success, drawn from the player's
// generator; it gives exactly half as much again.
TEST_F(CardCombineActTest, ABigSuccessIsDrawnNowAndThenAndGivesHalfAgain) {
    createPlayer();
    setCoins(100000);
    int big = 0;
    for (int i = 0; i < 60; ++i) {
        // Even indexes are masters and odd ones materials, so no round reuses a card of an earlier
        // round. A fresh level 1 master each time keeps the gain readable as the card's whole
        // experience.
        addCard(1000 + 2 * i, 6, 1);
        addCard(1001 + 2 * i, 1, 1);
        const std::string params = "{\"master\":" + std::to_string(1000 + 2 * i) + ",\"slaver\":[" +
                                   std::to_string(1001 + 2 * i) + "]}";
        const ActReply reply = act("bags/cardNormalCombine", params);
        ASSERT_EQ(status(reply), 0) << reply.retData.write();
        const bool lucky = reply.retData.find("other").find("big_success").asInt() == 1;
        big += lucky;
        // One material of the master's element gives 180 x 1.5 = 270, and half again makes 405.
        EXPECT_EQ(card(1000 + 2 * i).find("card_exp").asInt(), lucky ? 405 : 270);
    }
    // Sixty draws at one in ten give about six. The bounds are wide on purpose: they catch a
    // success that never comes or comes far too often, not a small shift in the rate.
    EXPECT_GT(big, 0);
    EXPECT_LT(big, 20);
}

TEST_F(CardCombineActTest, AMasterAtItsTopLevelKeepsItsLevelAndStillPays) {
    createPlayer();
    setCoins(5000);
    // 8 x 19 x 19 = 2888 is exactly what level 20 asks for, so the master starts with no
    // experience to spare.
    addCard(900, 6, 20, 8 * 19 * 19);
    addCard(901, 1, 1);
    const ActReply reply = act("bags/cardNormalCombine", R"({"master":900,"slaver":[901]})");
    ASSERT_EQ(status(reply), 0) << reply.retData.write();
    EXPECT_EQ(reply.retData.find("cardData").size(), 1u) << "no level-up";
    EXPECT_EQ(card(900).find("card_exp").asInt(), 8 * 19 * 19) << "no experience past the top level";
    // The price follows the master's level even when nothing is gained: 20 x 1 material x 100 =
    // 2000 out of 5000.
    EXPECT_EQ(user().find("userInfo_Coins").asInt(), 3000);
}

// Each refusal answers a status and changes nothing.
TEST_F(CardCombineActTest, RefusalsChangeNothing) {
    createPlayer();
    // Enough for two materials at 100 each but not for three at 300, so only the last case, whose
    // cards are all valid, answers 2. The eleven materials would be too dear as well, yet they
    // must answer -1: the list is judged before the coins.
    setCoins(250);
    addCard(900, 6, 1);
    addCard(901, 1, 1);
    addCard(902, 1, 1);
    addCard(903, 1, 1);
    const std::string member = std::to_string(teamCard());
    ASSERT_NE(member, "-1");
    struct Case {
        const char* what;
        std::string params;
        int status;
    };
    const Case cases[] = {
        {"no materials", R"({"master":900})", -1},
        {"an empty list", R"({"master":900,"slaver":[]})", -1},
        {"eleven materials", R"({"master":900,"slaver":[901,902,903,904,905,906,907,908,909,910,911]})", -1},
        {"a card the player does not own", R"({"master":900,"slaver":[901,12345]})", -1},
        {"a master the player does not own", R"({"master":12345,"slaver":[901]})", -1},
        {"a team member", R"({"master":900,"slaver":[901,)" + member + "]}", -1},
        {"the master as a material", R"({"master":900,"slaver":[900]})", -1},
        {"the same card twice", R"({"master":900,"slaver":[901,901]})", -1},
        {"an index as text", R"({"master":900,"slaver":["901"]})", -1},
        {"too few coins", R"({"master":900,"slaver":[901,902,903]})", 2},
    };
    // Taken once before the loop, so every case is held against the same state and a change left
    // by one refusal also shows in those after it.
    const long long coins = user().find("userInfo_Coins").asInt();
    const size_t owned = userCards().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ActReply reply = act("bags/cardNormalCombine", c.params);
        EXPECT_EQ(reply.retCode, 0);
        EXPECT_EQ(status(reply), c.status);
        EXPECT_FALSE(reply.retData.find("bagsData").exists());
        EXPECT_EQ(user().find("userInfo_Coins").asInt(), coins);
        EXPECT_EQ(userCards().size(), owned);
        EXPECT_EQ(card(900).find("card_exp").asInt(), 0);
    }
}

} // namespace
