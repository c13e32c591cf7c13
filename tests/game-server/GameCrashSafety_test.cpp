// A server killed at any moment leaves a database that opens, passes SQLite's
// integrity check and holds every act whole or not at all.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "tests/game-server/GameServerTestSupport.h"

using namespace gametest;

namespace {

TEST(GameCrashSafetyTest, KilledMidActLeavesEachActWholeOrAbsent) {
    TempFolder folder;
    const std::string path = folder.path + "/game.db";
    const GameContent& content = shippedContent();
    const TaskSpec& task = *content.task(100); // no stamina cost, one certain drop
    long long runCoins = 0, runExp = 0;
    for (const auto& round : task.rounds)
        for (const EnemySpec& enemy : round) {
            runCoins += enemy.coin;
            runExp += enemy.exp;
        }
    long long baseCoins = 0, baseCards = 0;
    {
        GameDatabase db(path);
        GameWorld world(content, db, 16, [] { return 1700000000LL; });
        world.answer("p", "user/login", JSONNode());
        world.answer("p", "user/setClass", *JSONNode::parse(R"({"class":1})"));
        const JSONNode login = world.answer("p", "user/login", JSONNode()).retData;
        baseCoins = login.find("userData").find("userInfo_Coins").asInt();
        baseCards = static_cast<long long>(login.find("userCards").size());
    }

    std::mt19937 random(16);
    for (int round = 0; round < 6; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // 200 acts: begin and report the tutorial task, again and again.
            GameDatabase db(path);
            GameWorld world(content, db, 16, [] { return 1700000000LL; });
            const JSONNode params = *JSONNode::parse(R"({"type":0,"codenum":100,"port":2})");
            for (int i = 0; i < 100; ++i) {
                world.answer("p", "task/begin", params);
                world.answer("p", "task/portend", params);
            }
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 400000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        GameDatabase db(path);
        ASSERT_EQ(db.integrityCheck(), "ok") << "round " << round;
        GameStatement progress(db, "SELECT clears FROM task_progress WHERE player_id = 1 AND codenum = 100");
        const long long clears = progress.step() ? progress.integer(0) : 0;
        GameStatement player(db, "SELECT coins, exp FROM players WHERE id = 1");
        ASSERT_TRUE(player.step());
        GameStatement cards(db, "SELECT COUNT(*) FROM cards WHERE player_id = 1");
        ASSERT_TRUE(cards.step());
        // Every report gave its coins, its experience and its card together.
        const long long expected = baseCoins + clears * runCoins;
        EXPECT_EQ(player.integer(0), expected) << "round " << round << ", " << clears << " clears";
        EXPECT_EQ(player.integer(1), clears * runExp) << "round " << round;
        EXPECT_EQ(cards.integer(0), baseCards + clears) << "round " << round;
    }
}

} // namespace
