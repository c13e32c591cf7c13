// Statements of one text are prepared once and used again: each new one
// starts from its first row with no parameter of the one before.
#include <memory>
#include <string>

#include "tests/game-server/GameServerTestSupport.h"

using namespace gametest;

namespace {

TEST(GameDatabaseTest, StatementsOfOneTextCarryNothingOver) {
    TempFolder folder;
    GameDatabase db(folder.path + "/game.db");
    db.exec("CREATE TABLE t (k INTEGER NOT NULL UNIQUE, v TEXT)");
    const char* insert = "INSERT INTO t (k, v) VALUES (?, ?)";
    const char* select = "SELECT k FROM t ORDER BY k";
    for (int k = 1; k <= 3; ++k)
        GameStatement(db, insert).bind(1, k).bind(2, "v" + std::to_string(k)).run();

    // Left after one row of three: the next runs from the first row.
    {
        GameStatement left(db, select);
        ASSERT_TRUE(left.step());
    }
    {
        // Two of one text alive at once walk their own rows.
        GameStatement a(db, select), b(db, select);
        ASSERT_TRUE(a.step() && a.step() && b.step());
        EXPECT_EQ(a.integer(0), 2);
        EXPECT_EQ(b.integer(0), 1);
    }

    // A parameter left unbound is null, not the last statement's value.
    GameStatement(db, insert).bind(1, 4).run();
    GameStatement unbound(db, "SELECT v IS NULL FROM t WHERE k = 4");
    ASSERT_TRUE(unbound.step());
    EXPECT_EQ(unbound.integer(0), 1);

    // A statement whose step failed leaves the text usable.
    EXPECT_THROW(GameStatement(db, insert).bind(1, 1).bind(2, "again").run(), GameDbError);
    GameStatement(db, insert).bind(1, 5).bind(2, "v5").run();
    GameStatement count(db, "SELECT COUNT(*), MAX(k) FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), 5);
    EXPECT_EQ(count.integer(1), 5);
    EXPECT_THROW(GameStatement(db, "SELECT nothing FROM nowhere"), GameDbError);

    // The caller's text may go before its statement does.
    auto text = std::make_unique<std::string>("SELECT COUNT(*) FROM t");
    {
        GameStatement counted(db, text->c_str());
        text.reset();
        ASSERT_TRUE(counted.step());
    }
    GameStatement again(db, "SELECT COUNT(*) FROM t");
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.integer(0), 5);
}

// A file from a newer server is refused, and its connection closed although
// reading its version left a statement kept (the leak check sees it).
TEST(GameDatabaseTest, ANewerSchemaIsRefusedAndTheFileLetGo) {
    TempFolder folder;
    const std::string path = folder.path + "/game.db";
    {
        GameDatabase db(path);
        db.exec(("PRAGMA user_version=" + std::to_string(GameDatabase::kSchemaVersion + 1)).c_str());
    }
    EXPECT_THROW(GameDatabase{path}, GameDbError);
}

} // namespace
