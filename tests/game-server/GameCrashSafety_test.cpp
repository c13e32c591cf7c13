// A server killed at any moment leaves a database that opens, passes SQLite's
// integrity check, holds every act whole or not at all, and keeps every act it
// answered.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "tests/game-server/GameServerTestSupport.h"

using namespace gametest;

namespace {

// Task 100, the tutorial's first battle: no stamina cost, four enemies of 30
// coins and 12 experience each, and the first one always drops its card.
constexpr const char* kTaskParams = R"({"type":0,"codenum":100,"port":2})";
constexpr long long kRunCoins = 120;
constexpr long long kRunExp = 48;

// Reads a byte for each report the acting process answered, until `wanted`
// have come or it ends (60 s at most, a bound no run should meet): how many came.
int readAnswers(int from, int wanted) {
    int got = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((wanted < 0 || got < wanted) && std::chrono::steady_clock::now() < end) {
        pollfd entry{from, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        char bytes[64];
        const ssize_t read =
            ::read(from, bytes, wanted < 0 ? sizeof bytes : std::min<size_t>(sizeof bytes, wanted - got));
        if (read <= 0)
            break;
        got += static_cast<int>(read);
    }
    return got;
}

TEST(GameCrashSafetyTest, KilledAmidItsActsItKeepsEachWholeOrAbsentAndEveryOneItAnswered) {
    TempFolder folder;
    const std::string path = folder.path + "/game.db";
    const GameContent& content = shippedContent();
    long long baseCoins = 0, baseCards = 0;
    {
        GameDatabase db(path);
        GameWorld world(content, db, 16, [] { return 1700000000LL; });
        world.answer("p", "user/login", JSONNode());
        world.answer("p", "user/setClass", *JSONNode::parse(R"({"class":1})"));
        const JSONNode login = world.answer("p", "user/login", JSONNode()).retData;
        baseCoins = login.find("userData").find("userInfo_Coins").asInt();
        baseCards = static_cast<long long>(login.find("userCards").size());
        // Room for every card the reports bring, so that none is refused.
        GameStatement(db, "UPDATE players SET bag_max = 1000000").run();
    }

    std::mt19937 random(16);
    long long kept = 0; // reports the world holds after the kills so far
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int answers[2];
        ASSERT_EQ(::pipe(answers), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Begins and reports the task again and again until it is killed,
            // telling of each report answered.
            ::close(answers[0]);
            GameDatabase db(path);
            GameWorld world(content, db, 16, [] { return 1700000000LL; });
            const JSONNode params = *JSONNode::parse(kTaskParams);
            for (;;) {
                world.answer("p", "task/begin", params);
                if (world.answer("p", "task/portend", params).retData.find("status").asInt() != 0)
                    _exit(3);
                if (::write(answers[1], "r", 1) != 1)
                    _exit(4);
            }
        }
        ::close(answers[1]);
        // Killed once it has answered a few reports, as it goes on acting.
        const int wanted = 1 + static_cast<int>(random() % 40);
        const int before = readAnswers(answers[0], wanted);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const long long answered = before + readAnswers(answers[0], -1);
        ::close(answers[0]);
        ASSERT_EQ(before, wanted) << "it stopped acting before the kill";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "it ended by itself (" << WEXITSTATUS(status) << ") before the kill";

        GameDatabase db(path);
        ASSERT_EQ(db.integrityCheck(), "ok");
        GameStatement progress(db, "SELECT clears FROM task_progress WHERE player_id = 1 AND codenum = 100");
        const long long clears = progress.step() ? progress.integer(0) : 0;
        // Each report answered is kept, and at most the one under way at the kill beside them.
        EXPECT_GE(clears, kept + answered);
        EXPECT_LE(clears, kept + answered + 1);
        kept = clears;
        GameStatement player(db, "SELECT coins, exp FROM players WHERE id = 1");
        ASSERT_TRUE(player.step());
        GameStatement cards(db, "SELECT COUNT(*) FROM cards WHERE player_id = 1");
        ASSERT_TRUE(cards.step());
        // Every report gave its coins, its experience and its card together.
        EXPECT_EQ(player.integer(0), baseCoins + clears * kRunCoins) << clears << " clears";
        EXPECT_EQ(player.integer(1), clears * kRunExp) << clears << " clears";
        EXPECT_EQ(cards.integer(0), baseCards + clears) << clears << " clears";
    }
}

} // namespace
