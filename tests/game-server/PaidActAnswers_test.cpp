// A paid act asked again with the game's own id ("reqId") after its reply was
// lost: the server answers as it did the first time and acts no more, also
// after a restart; an id is the player's own and its act's, with its params;
// a login's is its day's.
#include <functional>

#include "tests/game-server/PaidActTest.h"

using namespace gametest;

namespace {

using PaidActAnswersTest = PaidActTest;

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
        {"a begin", "task/begin", [] { return R"({"type":0,"codenum":10001})"; }},
        {"a begin asked again", "task/begin",
         [this] {
             EXPECT_EQ(status(act("task/begin", R"({"type":0,"codenum":10001})")), 0);
             return R"({"type":0,"codenum":10001,"again":1})";
         }},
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

// A known id that comes with other params is neither a retry nor a new act: it
// is refused as a broken request (retCode -1) and nothing is done. What only
// says how the game asks (the members' order, a begin asked again, a login's
// error log, which grows between tries) leaves it the same act.
TEST_F(PaidActAnswersTest, AKnownIdWithOtherParamsIsRefusedAndNothingIsDone) {
    const struct {
        const char* name;
        const char* act;
        const char* first; // the params, without the id
        const char* then;
        bool sameAct;
    } cases[] = {
        {"a sale of another card", "bags/cardSale", R"({"card_idx":[900]})", R"({"card_idx":[901]})", false},
        {"a sale of one card more", "bags/cardSale", R"({"card_idx":[900]})", R"({"card_idx":[900,901]})",
         false},
        {"a revive in another task", "user/useGems", R"({"count":6,"missionId":10001,"isClear":0})",
         R"({"count":6,"missionId":100,"isClear":0})", false},
        {"another summon", "gacha/get", R"({"type":0})", R"({"type":1})", false},
        {"a member more", "gacha/get", R"({"type":0})", R"({"type":0,"free":1})", false},
        {"a begin of another task", "task/begin", R"({"type":0,"codenum":10001})",
         R"({"type":0,"codenum":10002})", false},
        {"the other purchase", "buy/item", R"({"id":"1"})", R"({"id":"0"})", false},
        {"the members in another order", "user/useGems", R"({"count":6,"missionId":10001,"isClear":0})",
         R"({"isClear":0,"missionId":10001,"count":6})", true},
        {"a begin asked again", "task/begin", R"({"type":0,"codenum":10001})",
         R"({"type":0,"codenum":10001,"again":1})", true},
        {"a login with more in its error log", "user/login", R"({"lastError":{"a":"1"}})",
         R"({"lastError":{"a":"1","b":"2"}})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openFresh(1700000000);
        createPlayer();
        for (const auto& [index, cardId] : {std::pair{900, 1}, std::pair{901, 3}})
            GameStatement(*db,
                          "INSERT INTO cards (player_id, card_index, card_id, got_time) VALUES (1, ?, ?, 0)")
                .bind(1, index)
                .bind(2, cardId)
                .run();
        clock += 86400; // a login of a new day pays, and is kept
        const ActReply first = act(c.act, withId(c.first, "the-act"));
        ASSERT_EQ(first.retCode, 0);
        ASSERT_EQ(status(first), 0) << first.retData.write();
        ASSERT_TRUE(kept("the-act"));
        const std::string after = snapshot(*db);

        const ActReply then = act(c.act, withId(c.then, "the-act"));
        if (c.sameAct) {
            EXPECT_EQ(then.retCode, 0);
            EXPECT_EQ(then.retData.write(), first.retData.write());
        } else {
            EXPECT_EQ(then.retCode, -1);
            EXPECT_TRUE(then.retData.isNull()) << then.retData.write();
        }
        EXPECT_EQ(snapshot(*db), after) << "acted";
    }
}

// The day of a login is the server's: under the id of a login kept on an
// earlier day it is today's login, the day's reward paid once and its answer
// then kept under the id; on the same day, or with the clock set back, the
// kept answer, nothing paid.
TEST_F(PaidActAnswersTest, ALoginUnderTheIdOfAnEarlierDaysIsTodaysLogin) {
    createPlayer();
    const std::string login = withId("{}", "the-login");
    const struct {
        const char* name;
        long long clockStep;
        bool newDay;
    } steps[] = {
        {"the next day", 86400, true},    {"a minute later", 60, false},
        {"the day after", 86400, true},   {"the clock set back a day", -86400, false},
        {"two days on", 2 * 86400, true},
    };
    std::string answered;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        clock += step.clockStep;
        // Read from the world: a login without the id would take the day's reward.
        const long long days = count("SELECT login_days FROM players");
        const std::string before = snapshot(*db);
        const ActReply reply = act("user/login", login);
        ASSERT_EQ(reply.retCode, 0);
        if (step.newDay) {
            EXPECT_EQ(reply.retData.find("loginGift").find("hasGift").asInt(), 1);
            EXPECT_EQ(reply.retData.find("userData").find("userInfo_loginDays").asInt(), days + 1);
            EXPECT_NE(reply.retData.write(), answered) << "an earlier day's answer";
            answered = reply.retData.write();
            EXPECT_EQ(act("user/login", login).retData.write(), answered) << "its retry";
            EXPECT_EQ(count("SELECT login_days FROM players"), days + 1) << "paid once";
        } else {
            EXPECT_EQ(reply.retData.write(), answered);
            EXPECT_EQ(snapshot(*db), before) << "acted";
        }
    }
}

} // namespace
