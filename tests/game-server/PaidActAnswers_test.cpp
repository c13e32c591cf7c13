// A paid act asked again with the game's own id ("reqId") after its reply was
// lost: the server answers as it did the first time and acts no more, also
// after a restart; an id is the player's own and its act's; the newest
// answers are kept.
#include <functional>

#include "tests/game-server/GameServerTestSupport.h"
#include "tools/game-server/GameDatabase.h"

using namespace gametest;

namespace {

class PaidActAnswersTest : public WorldTest {
protected:
    // The params' text with the id added (params an object's text).
    static std::string withId(const std::string& params, const std::string& id) {
        return params.substr(0, params.size() - 1) + (params.size() > 2 ? "," : "") + R"("reqId":")" + id +
               "\"}";
    }
    long long status(const ActReply& reply) { return reply.retData.find("status").asInt(); }
    long long count(const std::string& sqlText) {
        GameStatement query(*db, sqlText.c_str());
        return query.step() ? query.integer(0) : -1;
    }
    long long cardOf(int cardId) {
        const JSONNode cards = userCards();
        for (size_t i = 0; i < cards.size(); ++i)
            if (cards.at(i).find("card_id").asInt() == cardId)
                return cards.at(i).find("card_index").asInt();
        return -1;
    }
    long long giveGift(const std::string& kind, long long amount) {
        GameStatement add(*db, "INSERT INTO gifts (player_id, kind, val, text, time, title) "
                               "SELECT id, ?, ?, 'words', 1, 'title' FROM players WHERE uuid = 'p1'");
        add.bind(1, kind).bind(2, amount).run();
        return db->lastInsertId();
    }
};

// Every act that spends or grants, its first answer taken, then asked again
// twice with its id, the second time in a world opened again (a restarted
// server): the same answer, and not one row of the world changed.
TEST_F(PaidActAnswersTest, ARetryWithTheSameIdGetsTheFirstAnswerAndNothingIsActedTwice) {
    struct Case {
        const char* name;
        const char* act;
        std::function<std::string()> params; // after the player is made
    };
    const std::vector<Case> cases = {
        {"a revive", "user/useGems", [] { return R"({"count":6,"missionId":10001,"isClear":0})"; }},
        {"a gem summon", "gacha/get", [] { return R"({"type":0})"; }},
        {"the free daily summon", "gacha/get", [] { return R"({"type":2})"; }},
        {"storage", "buy/item", [] { return R"({"id":"1"})"; }},
        {"stamina", "buy/item",
         [this] {
             EXPECT_EQ(status(act("task/begin", R"({"type":0,"codenum":10001})")), 0);
             return R"({"id":"0"})";
         }},
        {"a sale", "bags/cardSale", [this] { return R"({"card_idx":[)" + std::to_string(cardOf(1)) + "]}"; }},
        {"a combine", "bags/cardNormalCombine",
         [this] {
             return R"({"master":)" + std::to_string(cardOf(5)) + R"(,"slaver":[)" +
                    std::to_string(cardOf(25)) + "]}";
         }},
        {"an evolution", "bags/cardSpecialCombine",
         [this] {
             // The fire hatchling at its top level, with both its materials (1 and 2).
             GameStatement(*db, "UPDATE cards SET level = 10 WHERE card_id = 5").run();
             GameStatement(
                 *db, "INSERT INTO cards (player_id, card_index, card_id, got_time) VALUES (1, 900, 2, 0)")
                 .run();
             return R"({"master":)" + std::to_string(cardOf(5)) + "}";
         }},
        {"a gift", "gift/awardMyGifts",
         [this] { return R"({"giftid":)" + std::to_string(giveGift("gems", 3)) + "}"; }},
        {"a result", "task/portend",
         [this] {
             EXPECT_EQ(status(act("task/begin", R"({"type":0,"codenum":10001})")), 0);
             return R"({"type":0,"codenum":10001,"port":3})";
         }},
        {"the day's reward", "user/login",
         [this] {
             clock += 86400;
             return "{}";
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openFresh(1700000000);
        createPlayer();
        const std::string params = withId(c.params(), "act-" + std::to_string(++n));
        const ActReply first = act(c.act, params);
        ASSERT_EQ(first.retCode, 0);
        ASSERT_EQ(status(first), 0) << first.retData.write();
        if (std::string(c.act) == "user/login") {
            ASSERT_EQ(first.retData.find("loginGift").find("hasGift").asInt(), 1);
        }
        const std::string after = snapshot(*db);
        for (int retry = 0; retry < 2; ++retry) {
            SCOPED_TRACE(retry);
            if (retry == 1)
                open();
            const ActReply again = act(c.act, params);
            EXPECT_EQ(again.retCode, 0);
            EXPECT_EQ(again.retData.write(), first.retData.write());
            EXPECT_EQ(snapshot(*db), after) << "acted again";
        }
    }
}

// An id answers only its own player's act of that kind; any other request
// acts as a new one: without an id, with another one, another act under the
// same id, another player's id, or an id that is no short text (ignored, as a
// server that does not know it would).
TEST_F(PaidActAnswersTest, OnlyTheSamePlayersSameActUnderTheSameIdIsARetry) {
    createPlayer();
    createPlayer("p2");
    const std::string revive = R"({"count":1,"missionId":10001,"isClear":0})";
    const long long gems = user().find("userInfo_Gems").asInt();
    ASSERT_EQ(status(act("user/useGems", withId(revive, "r1"))), 0);
    const struct {
        const char* name;
        const char* act;
        std::string params;
        const char* uuid;
        long long gemsSpent; // by p1
    } cases[] = {
        {"no id", "user/useGems", revive, "p1", 1},
        {"another id", "user/useGems", withId(revive, "r2"), "p1", 1},
        {"another act under the id", "gacha/get", withId(R"({"type":0})", "r1"), "p1", 3},
        {"another player's retry", "user/useGems", withId(revive, "r1"), "p2", 0},
        {"an id past its bytes", "user/useGems", withId(revive, std::string(65, 'x')), "p1", 1},
        {"an empty id", "user/useGems", withId(revive, ""), "p1", 1},
        {"an id that is no text", "user/useGems", R"({"count":1,"missionId":10001,"isClear":0,"reqId":1})",
         "p1", 1},
    };
    long long spent = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(status(act(c.act, c.params, c.uuid)), 0);
        spent += c.gemsSpent;
        EXPECT_EQ(user().find("userInfo_Gems").asInt(), gems - spent);
    }
    EXPECT_EQ(user("p2").find("userInfo_Gems").asInt(), gems - 1) << "p2's own revive";
}

// What is refused changes nothing and is kept nowhere: the same id acts once
// the act can be done. A login that paid no reward is not kept either.
TEST_F(PaidActAnswersTest, RefusalsAndLoginsWithoutARewardAreNotKept) {
    createPlayer();
    GameStatement(*db, "UPDATE players SET gems = 2").run();
    const std::string summon = withId(R"({"type":0})", "s1");
    EXPECT_EQ(status(act("gacha/get", summon)), -1);
    GameStatement(*db, "UPDATE players SET gems = 10").run();
    EXPECT_EQ(status(act("gacha/get", summon)), 0);
    EXPECT_EQ(user().find("userInfo_Gems").asInt(), 7);
    ASSERT_EQ(act("user/login", withId("{}", "l1")).retData.find("loginGift").find("hasGift").asInt(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM paid_acts WHERE act = 'user/login'"), 0);
}

// Each player keeps the newest answers only.
TEST_F(PaidActAnswersTest, OnlyTheNewestAnswersOfAPlayerAreKept) {
    createPlayer();
    GameStatement(*db, "UPDATE players SET gems = 1000").run();
    const int acts = GameWorld::kKeptAnswers + 5;
    for (int i = 0; i < acts; ++i) {
        ++clock;
        ASSERT_EQ(status(act("user/useGems", withId(R"({"count":1,"missionId":10001,"isClear":0})",
                                                    "r" + std::to_string(i)))),
                  0);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM paid_acts"), GameWorld::kKeptAnswers);
    EXPECT_EQ(count("SELECT COUNT(*) FROM paid_acts WHERE req_id = 'r0'"), 0) << "the oldest went";
    EXPECT_EQ(count("SELECT COUNT(*) FROM paid_acts WHERE req_id = 'r" + std::to_string(acts - 1) + "'"), 1);
}

} // namespace
