#pragma once
// Shared by the game server's tests: a private folder with a fresh database,
// the shipped content, a world on a settable clock, and a snapshot of every
// table to prove that a refused act changed nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tools/game-server/GameService.h"
#include "tools/game-server/GameWorld.h"

namespace gametest {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-game-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(path.empty());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

inline const GameContent& shippedContent() {
    static const GameContent content = GameContent::load(GameContent::defaultDir());
    return content;
}

// Every row of every table, as text: equal snapshots mean an unchanged world.
inline std::string snapshot(GameDatabase& db) {
    std::string out;
    GameStatement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (tables.step()) {
        const std::string table = tables.text(0);
        out += "[" + table + "]\n";
        // Table names come from the schema itself, never from outside. Rows
        // in the order of their first two columns (a table may have one).
        const std::string all = "SELECT * FROM \"" + table + "\"";
        const int columns = GameStatement(db, (all + " LIMIT 0").c_str()).columnCount();
        GameStatement rows(db, (all + (columns > 1 ? " ORDER BY 1, 2" : " ORDER BY 1")).c_str());
        while (rows.step()) {
            for (int c = 0; c < rows.columnCount(); ++c)
                out += rows.text(c) + "|";
            out += "\n";
        }
    }
    return out;
}

// A world on a fresh database in a temporary folder, at a settable time.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void open() {
        world.reset();
        db.reset();
        db = std::make_unique<GameDatabase>(folder.path + "/game.db");
        world = std::make_unique<GameWorld>(shippedContent(), *db, 16, [this] { return clock; });
    }
    // A new world on a fresh database, made at `when`.
    void openFresh(long long when) {
        world.reset();
        db.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(folder.path + "/game.db" + suffix);
        clock = when;
        open();
    }
    JSONNode parse(const std::string& text) {
        std::optional<JSONNode> node = JSONNode::parse(text);
        EXPECT_TRUE(node.has_value()) << text;
        return node.value_or(JSONNode());
    }
    ActReply act(const std::string& name, const std::string& params = "null",
                 const std::string& uuid = "p1") {
        return world->answer(uuid, name, parse(params));
    }
    // A player who has a nickname ("测试者", then the uuid for any other
    // player: nicknames are one player's each) and an element (fire), as after
    // creation, logged in once since (the day's login reward taken).
    void createPlayer(const std::string& uuid = "p1") {
        ASSERT_EQ(act("user/login", "null", uuid).retCode, 0);
        const std::string nick = uuid == "p1" ? "测试者" : uuid;
        ASSERT_EQ(act("user/setNick", R"({"nick":")" + nick + R"("})", uuid).retData.find("status").asInt(),
                  0);
        ASSERT_EQ(act("user/setClass", R"({"class":1})", uuid).retData.find("status").asInt(), 0);
        // The first login of the named player, which takes the day's reward.
        ASSERT_EQ(act("user/login", "null", uuid).retCode, 0);
    }
    JSONNode user(const std::string& uuid = "p1") {
        return act("user/login", "null", uuid).retData.find("userData");
    }
    JSONNode userCards(const std::string& uuid = "p1") {
        return act("user/login", "null", uuid).retData.find("userCards");
    }
    // A simulated player made a friend of every player at once (friend/add
    // only leaves a request).
    void befriend(const std::string& uid) {
        GameStatement(*db, "INSERT INTO friends (player_id, friend_uid, since) SELECT id, ?, 0 FROM players")
            .bind(1, uid)
            .run();
    }
    // Begins and reports a task (a won battle).
    ActReply win(int codenum, int type = 0) {
        const std::string params =
            R"({"type":)" + std::to_string(type) + R"(,"codenum":)" + std::to_string(codenum);
        EXPECT_EQ(act("task/begin", params + "}").retData.find("status").asInt(), 0) << codenum;
        const TaskSpec* task = shippedContent().task(codenum);
        return act("task/portend", params + R"(,"port":)" + std::to_string(task->rounds.size()) + "}");
    }

    TempFolder folder;
    long long clock = 1700000000; // a Tuesday, 22:13 UTC
    std::unique_ptr<GameDatabase> db;
    std::unique_ptr<GameWorld> world;
};

} // namespace gametest
