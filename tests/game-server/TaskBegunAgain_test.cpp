#include <vector>

#include "tests/game-server/GameServerTestSupport.h"

using namespace gametest;

namespace {

// task/begin asked again for the run already begun: a game ended between the
// server's charge and its reply comes back to the same battle, charged once.
class TaskBegunAgainTest : public WorldTest {
protected:
    static constexpr const char* kBegin = R"({"type":0,"codenum":10001})";
    static constexpr const char* kAgain = R"({"type":0,"codenum":10001,"again":1})";
    static constexpr const char* kReport = R"({"type":0,"codenum":10001,"port":3})";

    long long status(const ActReply& reply) { return reply.retData.find("status").asInt(); }
    long long power() { return user().find("userInfo_Power").asInt(); }
    long long coins() { return user().find("userInfo_Coins").asInt(); }
    // The open run's drops ("" when there is no run).
    std::string runDrops() {
        GameStatement query(*db, "SELECT drops FROM runs");
        return query.step() ? query.text(0) : "";
    }
};

TEST_F(TaskBegunAgainTest, TheBegunRunAnswersItsOwnRoundsChargedOnceAndPaysOnce) {
    createPlayer();
    const long long full = power();
    const ActReply first = act("task/begin", kBegin);
    ASSERT_EQ(status(first), 0);
    const long long charged = power();
    ASSERT_LT(charged, full);

    // Asked twice, in a world opened again (the server restarted too).
    open();
    for (int ask = 0; ask < 2; ++ask) {
        SCOPED_TRACE(ask);
        const ActReply again = act("task/begin", kAgain);
        ASSERT_EQ(status(again), 0);
        EXPECT_EQ(again.retData.find("lst").write(), first.retData.find("lst").write());
        EXPECT_EQ(power(), charged) << "no second charge";
    }

    // The run is reported once: a second report and a later ask are refused.
    const long long before = coins();
    ASSERT_EQ(status(act("task/portend", kReport)), 0);
    const long long paid = coins();
    EXPECT_GT(paid, before);
    EXPECT_EQ(status(act("task/portend", kReport)), -2);
    EXPECT_EQ(status(act("task/begin", kAgain)), GameWorld::kStatusNoBegunRun);
    EXPECT_EQ(coins(), paid);
}

TEST_F(TaskBegunAgainTest, WithoutThatRunItIsRefusedAndNothingIsCharged) {
    const struct {
        const char* name;
        const char* before; // a begin the server recorded first, if any
        const char* asked;
    } cases[] = {
        {"nothing begun", nullptr, kAgain},
        {"another task begun", R"({"type":0,"codenum":100})", kAgain},
        {"the run of another type", kBegin, R"({"type":1,"codenum":10001,"again":1})"},
        {"a task that does not exist", nullptr, R"({"type":0,"codenum":12345,"again":1})"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uuid = "p" + std::to_string(++n);
        createPlayer(uuid);
        if (c.before) {
            ASSERT_EQ(act("task/begin", c.before, uuid).retData.find("status").asInt(), 0);
        }
        const JSONNode was = user(uuid);
        EXPECT_EQ(act("task/begin", c.asked, uuid).retData.find("status").asInt(),
                  GameWorld::kStatusNoBegunRun);
        EXPECT_EQ(user(uuid).write(), was.write());
    }
}

// A run whose battle cannot be made again (recorded without its rounds, as a
// world from before they were kept, or with rounds that do not read) ends, and
// its stamina comes back, once.
TEST_F(TaskBegunAgainTest, ARunThatCannotBeMadeAgainGivesItsStaminaBack) {
    for (const char* rounds : {"", "[", "[]", "{}"}) {
        SCOPED_TRACE(rounds);
        openFresh(clock);
        createPlayer();
        const long long full = power();
        ASSERT_EQ(status(act("task/begin", kBegin)), 0);
        ASSERT_LT(power(), full);
        GameStatement(*db, "UPDATE runs SET rounds = ?").bind(1, rounds).run();

        const ActReply again = act("task/begin", kAgain);
        EXPECT_EQ(status(again), GameWorld::kStatusRunGivenBack);
        EXPECT_FALSE(again.retData.has("lst"));
        EXPECT_EQ(power(), full);
        EXPECT_EQ(status(act("task/begin", kAgain)), GameWorld::kStatusNoBegunRun);
        EXPECT_EQ(status(act("task/portend", kReport)), -2) << "a run given back pays nothing";
        EXPECT_EQ(power(), full);
    }
}

// A begin under the game's id is charged once whichever of its tries reaches
// the server first: its retry before the original held on its way, or a
// retry asking "again" before or after it. Asked again before any try came,
// it finds no run and keeps nothing, so the begin the game then sends under
// the same id, or the original arriving late, is the one charged, and every
// try after it gets its run. The run keeps the drops of the begin that was
// charged, its result pays exactly them, and a try arriving after the result
// opens no run.
TEST_F(TaskBegunAgainTest, ABeginUnderItsIdIsChargedOnceWhicheverOfItsTriesComesFirst) {
    const std::string begin = R"({"type":0,"codenum":10001,"reqId":"the-begin"})";
    const std::string again = R"({"type":0,"codenum":10001,"again":1,"reqId":"the-begin"})";
    const struct {
        const char* name;
        std::vector<std::string> tries; // in the order they arrive
        size_t charged;                 // the try that begins the run
    } cases[] = {
        {"its retry, then the original held on its way", {begin, begin}, 0},
        {"the original, then asked again, then a retry", {begin, again, begin}, 0},
        {"asked again before the original came, then it, then the game's retry", {again, begin, begin}, 1},
        {"asked again before the original came, the game's retry, then the original",
         {again, begin, again},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openFresh(clock);
        createPlayer();
        const long long full = power();
        // Draws that drop two cards in this task (of one in four each).
        GameStatement(*db, "UPDATE players SET rng_state = 2").run();
        for (size_t i = 0; i < c.charged; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(status(act("task/begin", c.tries[i])), GameWorld::kStatusNoBegunRun);
            EXPECT_EQ(power(), full) << "charged before the begin came";
        }
        const ActReply first = act("task/begin", c.tries[c.charged]);
        ASSERT_EQ(status(first), 0);
        const long long charged = power();
        EXPECT_LT(charged, full);
        const std::string drops = runDrops();
        ASSERT_EQ(parse(drops).size(), 2u) << drops;
        for (size_t i = c.charged + 1; i < c.tries.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(act("task/begin", c.tries[i]).retData.write(), first.retData.write());
            EXPECT_EQ(power(), charged);
            EXPECT_EQ(runDrops(), drops);
        }
        const ActReply result = act("task/portend", kReport);
        ASSERT_EQ(status(result), 0);
        EXPECT_EQ(result.retData.find("return").find("gotCards").size(), parse(drops).size());
        const long long afterResult = power();
        EXPECT_EQ(act("task/begin", begin).retData.write(), first.retData.write())
            << "a try after the result";
        EXPECT_EQ(runDrops(), "") << "a run opened again";
        EXPECT_EQ(power(), afterResult);
    }
}

} // namespace
