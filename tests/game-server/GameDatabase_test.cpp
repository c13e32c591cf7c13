// Statements of one text are prepared once and used again: each new one
// starts from its first row with no parameter of the one before. A damaged
// file, one that cannot be written and one another process holds are refused
// at start, named, and left as they were with nothing new beside them.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <sqlite3.h>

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

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A world's file as the server leaves it, with some players in it.
void makeWorldFile(const std::string& path) {
    GameDatabase db(path);
    GameWorld world(shippedContent(), db, 16, [] { return 1700000000LL; });
    for (const char* uuid : {"a", "b", "c"})
        world.answer(uuid, "user/login", JSONNode());
}

TEST(GameDatabaseTest, ADamagedFileIsRefusedWithItsNameAndWhatWasFoundAndLeftAsItWas) {
    struct Case {
        const char* what;
        void (*damage)(const std::string& path);
        const char* found; // in the refusal
    };
    const Case cases[] = {
        {"page 2 overwritten",
         [](const std::string& path) {
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(4096);
             const std::string junk(4096, '\x5A');
             file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         },
         "Page 2"},
        {"a table dropped from the schema",
         [](const std::string& path) {
             sqlite3* raw = nullptr;
             sqlite3_open(path.c_str(), &raw);
             sqlite3_exec(raw, "PRAGMA writable_schema=ON; DELETE FROM sqlite_schema WHERE name = 'gifts'",
                          nullptr, nullptr, nullptr);
             sqlite3_close(raw);
         },
         "is never used"},
        {"a table renamed in the file",
         [](const std::string& path) {
             std::string bytes = fileBytes(path);
             for (size_t at = 0; (at = bytes.find("gifts", at)) != std::string::npos; at += 5)
                 bytes.replace(at, 5, "giftz");
             std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
         },
         "table gifts is missing"},
        {"not a database at all",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
         },
         "not a database"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder.path + "/game.db";
        makeWorldFile(path);
        c.damage(path);
        const std::string before = fileBytes(path);
        try {
            GameDatabase db(path);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const GameDbError& refusal) {
            const std::string what = refusal.what();
            EXPECT_NE(what.find(path), std::string::npos) << c.what << ": " << what;
            EXPECT_NE(what.find(c.found), std::string::npos) << c.what << ": " << what;
        }
        EXPECT_EQ(fileBytes(path), before) << c.what;
        for (const char* beside : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(path + beside)) << c.what << ": " << beside;
    }
}

// The refusal of opening the file, "" when it opens; by an ordinary user
// when `ordinaryUser` and the tests run as root.
std::string refusalOf(const std::string& path, bool ordinaryUser) {
    if (!ordinaryUser || ::geteuid() != 0) {
        try {
            GameDatabase db(path);
        } catch (const GameDbError& refusal) {
            return refusal.what();
        }
        return "";
    }
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string what = "the user could not be changed";
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            try {
                GameDatabase db(path);
                what = "";
            } catch (const GameDbError& refusal) {
                what = refusal.what();
            }
        }
        const ssize_t written = ::write(pipeEnds[1], what.data(), what.size());
        ::_exit(written == static_cast<ssize_t>(what.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string what;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        what.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return what;
}

// A file or folder nobody may write is refused whoever opens it: root too,
// whom the system would let write it.
TEST(GameDatabaseTest, AFileThatCannotBeWrittenOrIsHeldIsRefusedWithItsPathAndLeftAsItWas) {
    struct Case {
        const char* what;
        mode_t folderMode, fileMode;
        bool held; // another connection holds an exclusive transaction on it
        const char* found;
    };
    const Case cases[] = {
        {"a read-only file", 0777, 0444, false, "read-only"},
        {"a read-only folder", 0555, 0666, false, "cannot be written"},
        {"a file held by another process", 0700, 0600, true, "locked by another process"},
    };
    for (const Case& c : cases)
        for (const bool ordinaryUser : {false, true}) {
            if (c.held && ordinaryUser)
                continue; // the other process's lock is met by whoever opens it
            const std::string what = std::string(c.what) + (ordinaryUser ? ", an ordinary user" : "");
            TempFolder folder;
            const std::string path = folder.path + "/game.db";
            makeWorldFile(path);
            const std::string before = fileBytes(path);
            sqlite3* holder = nullptr;
            if (c.held) {
                ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            }
            ::chmod(path.c_str(), c.fileMode);
            ::chmod(folder.path.c_str(), c.folderMode);
            const std::string refusal = refusalOf(path, ordinaryUser);
            ::chmod(folder.path.c_str(), 0700);
            if (holder) {
                sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(holder);
            }
            EXPECT_NE(refusal.find(path), std::string::npos) << what << ": " << refusal;
            EXPECT_NE(refusal.find(c.found), std::string::npos) << what << ": " << refusal;
            EXPECT_EQ(fileBytes(path), before) << what;
            for (const char* beside : {"-wal", "-shm", "-journal"})
                EXPECT_FALSE(std::filesystem::exists(path + beside)) << what << ": " << beside;
        }
}

TEST(GameDatabaseTest, ASoundFileOpensAgainUnchanged) {
    TempFolder folder;
    const std::string path = folder.path + "/game.db";
    makeWorldFile(path);
    GameDatabase db(path);
    GameStatement players(db, "SELECT COUNT(*) FROM players");
    ASSERT_TRUE(players.step());
    EXPECT_EQ(players.integer(0), 3);
}

} // namespace
