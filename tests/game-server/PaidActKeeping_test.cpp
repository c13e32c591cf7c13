// How long the answers of paid acts are kept for their retries: in the order
// they were made whatever the world's clock says, every answer of the last
// days, the newest ones whatever their age, a revive as long as its battle,
// and never more than a bound per player.
#include "tests/game-server/PaidActTest.h"

using namespace gametest;

namespace {

constexpr long long kDay = 86400;

class PaidActKeepingTest : public PaidActTest {
protected:
    // A new world with a player who has gems to spare.
    void freshWorld() {
        openFresh(1700000000);
        createPlayer();
        GameStatement(*db, "UPDATE players SET gems = 100000").run();
    }
    // `n` revives under the ids prefix-0, prefix-1, ..., a second apart.
    void revives(const std::string& prefix, int n) {
        for (int i = 0; i < n; ++i) {
            ++clock;
            ASSERT_EQ(status(revive(prefix + std::to_string(i))), 0);
        }
    }
    // Asked again with its id: its first answer, and nothing acted.
    void expectAnsweredAgain(const char* act, const std::string& params, const ActReply& first) {
        const std::string before = snapshot(*db);
        const ActReply again = this->act(act, params);
        EXPECT_EQ(again.retCode, 0);
        EXPECT_EQ(again.retData.write(), first.retData.write());
        EXPECT_EQ(snapshot(*db), before) << "acted again";
    }
};

// Answers kept on a clock ahead of the system's (the offset then dropped), or
// before the clock was set back or leapt forward, neither outrank the answers
// made after them nor leave sooner: a summon lost after the step is answered
// again after more acts and once the days kept have passed, and so is the
// last act before the step.
TEST_F(PaidActKeepingTest, AnswersAreKeptInTheOrderTheyWereMadeWhateverTheClock) {
    const struct {
        const char* name;
        long long step;
    } cases[] = {
        {"the clock as it ran", 0},
        {"a day's offset dropped", -kDay},
        {"the system clock set back a year", -365 * kDay},
        {"the clock set forward past the days kept", 30 * kDay},
    };
    const int before = GameWorld::kNewestAnswersKept + 8;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld();
        revives("before-", before);
        const ActReply lastRevive = revive("before-last");
        clock += c.step;
        const std::string summon = withId(R"({"type":0})", "summon");
        const ActReply summoned = act("gacha/get", summon);
        ASSERT_EQ(status(summoned), 0);
        revives("after-", 8);
        clock += (GameWorld::kKeptAnswerDays + 1) * kDay;
        ASSERT_EQ(status(revive("days-on")), 0);
        expectAnsweredAgain("gacha/get", summon, summoned);
        expectAnsweredAgain("user/useGems",
                            withId(R"({"count":1,"missionId":10001,"isClear":0})", "before-last"),
                            lastRevive);
    }
}

// Every answer of the last days is kept however many there are; past the
// newest few, older ones go; a player back after weeks finds them all.
TEST_F(PaidActKeepingTest, EveryAnswerOfTheLastDaysAndTheNewestWhateverTheirAgeAreKept) {
    const struct {
        const char* name;
        int made;     // on the first day
        long long on; // then the clock moves on, and one act more
        int kept;     // of all of them
    } cases[] = {
        {"many on one day", 150, 0, 151},
        {"many, all of them days ago", 150, GameWorld::kKeptAnswerDays * kDay - 3600, 151},
        {"many, older than the days kept", 150, (GameWorld::kKeptAnswerDays + 1) * kDay,
         GameWorld::kNewestAnswersKept},
        {"a few, and the player back after weeks", 20, 60 * kDay, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld();
        revives("r", c.made);
        clock += c.on;
        ASSERT_EQ(status(revive("last")), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM paid_acts WHERE act = 'user/useGems'"), c.kept);
        EXPECT_TRUE(kept("last"));
        EXPECT_TRUE(kept("r" + std::to_string(c.made - 1)));
        EXPECT_EQ(kept("r0"), c.kept > c.made) << "the oldest";
    }
}

// However many answers a player makes in a day, no more than the bound are
// kept, the oldest going first.
TEST_F(PaidActKeepingTest, NoPlayerKeepsMoreThanTheBound) {
    freshWorld();
    revives("r", 3);
    // As many answers again as the bound, made after them that day.
    GameStatement(*db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO paid_acts (player_id, req_id, act, answer, time, params_digest, for_run, "
                       "seq) SELECT 1, 'more-' || i, 'user/useGems', '{}', ?, '', 0, 3 + i FROM n")
        .bind(1, GameWorld::kMostKeptAnswers)
        .bind(2, clock)
        .run();
    ASSERT_EQ(status(revive("last")), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM paid_acts"), GameWorld::kMostKeptAnswers);
    EXPECT_TRUE(kept("last"));
    EXPECT_TRUE(kept("more-2"));
    for (const char* oldest : {"r0", "r1", "r2", "more-1"})
        EXPECT_FALSE(kept(oldest)) << oldest;
}

// A revive bought in a battle is asked again whenever the revive is offered
// again in that battle, however many other paid acts and days came between:
// its answer lasts until the battle ends (its result, or a new begin), and
// then as long as any other answer.
TEST_F(PaidActKeepingTest, ARevivesAnswerLastsAsLongAsItsBattle) {
    const struct {
        const char* name;
        int others; // gifts collected between the revive and its retry
        int days;   // over that many days
        const char* ending;
        bool keptAfter;
    } cases[] = {
        {"forty acts on the day, then its result", 40, 0, "task/portend", true},
        {"a hundred acts over days, then its result", 100, GameWorld::kKeptAnswerDays + 1, "task/portend",
         false},
        {"a hundred acts over days, then a new begin", 100, GameWorld::kKeptAnswerDays + 1, "task/begin",
         false},
    };
    const std::string begin = R"({"type":0,"codenum":10001})";
    const std::string revived = withId(R"({"count":6,"missionId":10001,"isClear":0})", "the-revive");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld();
        ASSERT_EQ(status(act("task/begin", begin)), 0);
        const ActReply first = act("user/useGems", revived);
        ASSERT_EQ(status(first), 0);
        for (int i = 0; i < c.others; ++i) {
            clock += c.days * kDay / c.others;
            const std::string gift = R"({"giftid":)" + std::to_string(giveGift("coins", 1)) + "}";
            ASSERT_EQ(status(act("gift/awardMyGifts", withId(gift, "gift-" + std::to_string(i)))), 0);
        }
        expectAnsweredAgain("user/useGems", revived, first);

        const std::string ending =
            std::string(c.ending) == "task/begin" ? begin : R"({"type":0,"codenum":10001,"port":3})";
        ASSERT_EQ(status(act(c.ending, withId(ending, "the-ending"))), 0);
        EXPECT_EQ(kept("the-revive"), c.keptAfter);
    }
}

// A world whose answers an older server kept (no order, no params) opens with
// them: their retries are answered as before, charged once, and new answers
// are kept after them.
TEST_F(PaidActKeepingTest, AnswersKeptByAnOlderServerStillAnswerTheirRetries) {
    freshWorld();
    const std::string old = withId(R"({"count":6,"missionId":10001,"isClear":0})", "old");
    const ActReply first = act("user/useGems", old);
    ASSERT_EQ(status(first), 0);
    db->exec("DROP INDEX paid_acts_order");
    for (const char* column : {"seq", "params_digest", "for_run"})
        db->exec((std::string("ALTER TABLE paid_acts DROP COLUMN ") + column).c_str());
    db->exec("PRAGMA user_version=9");
    open();
    ASSERT_EQ(db->schemaVersion(), GameDatabase::kSchemaVersion);

    expectAnsweredAgain("user/useGems", old, first);
    const ActReply summoned = act("gacha/get", withId(R"({"type":0})", "new"));
    ASSERT_EQ(status(summoned), 0);
    expectAnsweredAgain("gacha/get", withId(R"({"type":0})", "new"), summoned);
    expectAnsweredAgain("user/useGems", old, first);
}

} // namespace
