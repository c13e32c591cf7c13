// buy/item: the stamina refill and the storage expansion for gems.
#include "tests/game-server/GameServerTestSupport.h"

namespace {

using gametest::WorldTest;

// Runs the buy/item action for a fresh player p1, where id "0" refills the stamina and id "1"
// enlarges the card storage, both paid in gems. The successful purchases are checked twice, in the
// answer's userData and in the record that user() reads afterwards. Refusals are checked by
// comparing snapshots of the database around the request. setPlayer writes the player's row
// directly to set up gems, stamina and storage, so createPlayer must have run first.
class BuyItemActTest : public WorldTest {
protected:
    // The entry is the same number the request sends as text in its id.
    long long price(int entry) {
        return gametest::shippedContent().login.buyItem.at(entry).find("gems").asInt();
    }
    // A column name can't be bound as an SQL parameter, so it is pasted into the statement: pass
    // only literals.
    void setPlayer(const char* column, long long value) {
        GameStatement update(
            *db, (std::string("UPDATE players SET ") + column + " = ? WHERE uuid = 'p1'").c_str());
        update.bind(1, value).run();
    }
    int status(const ActReply& reply) { return static_cast<int>(reply.retData.find("status").asInt()); }
};

TEST_F(BuyItemActTest, RefillFillsTheStaminaForTheConfiguredPrice) {
    createPlayer();
    const JSONNode before = user();
    const long long max = before.find("userInfo_powerMax").asInt();
    // Beginning a task uses up stamina; at full stamina the refill would be refused with -2.
    ASSERT_EQ(act("task/begin", R"({"type":0,"codenum":10001})").retData.find("status").asInt(), 0);
    const ActReply bought = act("buy/item", R"({"id":"0"})");
    ASSERT_EQ(bought.retCode, 0) << bought.retData.write();
    ASSERT_EQ(status(bought), 0);
    const JSONNode data = bought.retData.find("userData");
    EXPECT_EQ(data.find("userInfo_Power").asInt(), max);
    EXPECT_EQ(data.find("userInfo_Gems").asInt(), before.find("userInfo_Gems").asInt() - price(0));
    // Stored, not only answered.
    EXPECT_EQ(user().find("userInfo_Power").asInt(), max);
    EXPECT_EQ(user().find("userInfo_Gems").asInt(), before.find("userInfo_Gems").asInt() - price(0));
}

TEST_F(BuyItemActTest, ExpansionAddsTheEntrysPlacesUpToTheBuyableMaximum) {
    createPlayer();
    const JSONNode before = user();
    const long long size = before.find("userBag_cardMaxSize").asInt();
    const long long grow = gametest::shippedContent().login.buyItem.at(1).find("val").asInt();
    // The last step below relies on this: only a growth above 2 overshoots the maximum.
    ASSERT_EQ(grow, 5);
    const ActReply bought = act("buy/item", R"({"id":"1"})");
    ASSERT_EQ(status(bought), 0);
    EXPECT_EQ(bought.retData.find("userData").find("userBag_cardMaxSize").asInt(), size + grow);
    EXPECT_EQ(user().find("userBag_cardMaxSize").asInt(), size + grow);
    EXPECT_EQ(user().find("userInfo_Gems").asInt(), before.find("userInfo_Gems").asInt() - price(1));

    // Two places short of the maximum: the last step stops at it.
    setPlayer("bag_max", before.find("userBag_cardMaxBuySize").asInt() - 2);
    // Enough gems again, so that the price can't be what stops this purchase.
    setPlayer("gems", 100);
    ASSERT_EQ(status(act("buy/item", R"({"id":"1"})")), 0);
    // From maximum - 2, a full step of 5 would end at maximum + 3.
    EXPECT_EQ(user().find("userBag_cardMaxSize").asInt(), before.find("userBag_cardMaxBuySize").asInt());
}

// Each refusal answers its status with the unchanged record and changes
// nothing in the world.
TEST_F(BuyItemActTest, RefusalsChangeNothing) {
    createPlayer();
    const long long buyable = user().find("userBag_cardMaxBuySize").asInt();
    struct Case {
        const char* what;
        const char* params;
        long long gems;
        bool spendStamina;
        long long bagMax; // -1: as created
        int status;
    };
    // The -4 rows have empty stamina and plenty of gems, which leaves the id as the only ground
    // for refusal.
    const Case cases[] = {
        {"stamina already full", R"({"id":"0"})", 100, false, -1, -2},
        {"too few gems for the refill", R"({"id":"0"})", 0, true, -1, -1},
        {"too few gems for the expansion", R"({"id":"1"})", 4, false, -1, -1},
        {"storage at its maximum", R"({"id":"1"})", 100, false, buyable, -3},
        {"unknown id", R"({"id":"2"})", 100, true, -1, -4},
        {"id as a number", R"({"id":0})", 100, true, -1, -4},
        {"no id", R"({})", 100, true, -1, -4},
        {"params not an object", R"(["0"])", 100, true, -1, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPlayer("gems", c.gems);
        setPlayer("power", c.spendStamina ? 0 : 999);
        if (c.bagMax >= 0)
            setPlayer("bag_max", c.bagMax);
        // Taken after the row's setup, so a difference can come only from the request.
        const std::string world = gametest::snapshot(*db);
        const ActReply reply = act("buy/item", c.params);
        EXPECT_EQ(reply.retCode, 0);
        EXPECT_EQ(status(reply), c.status);
        EXPECT_EQ(gametest::snapshot(*db), world);
        if (c.status != -4) {
            EXPECT_EQ(reply.retData.find("userData").find("userInfo_Gems").asInt(), c.gems);
        }
        // The rows share one player: without this, the full storage of one row would carry over
        // into the next.
        setPlayer("bag_max", 0 + gametest::shippedContent().login.bagMax);
    }
}

} // namespace
