#pragma once
// The game world's SQLite database: one connection, the schema and its
// migrations, statements with bound parameters only, and transactions.
//
// Every act runs inside one Transaction: its changes reach the file whole at
// the commit or not at all (a crash, a refusal or an exception rolls back).
// The file is opened in WAL mode: a committed act survives a killed process,
// and a power cut can lose the last acts but never leaves half of one.
//
// The journal is carried into the file every kJournalPages pages and kept to
// about that size, so that on a nearly full disk it never holds the room the
// file needs to take it in; it is carried in whole (and emptied) at start and
// at stop, a failure of either said in one line. On a disk that is full,
// checkpoint() may make room for an act to be tried once more.
//
// Not thread-safe: the owner serialises all use (GameWorld holds one lock).
// Failures of SQLite throw GameDbError with SQLite's message.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class GameDbError : public std::runtime_error {
public:
    // `code`: SQLite's result code, when SQLite failed.
    explicit GameDbError(const std::string& what, int code = 0) : std::runtime_error(what), m_code(code) {}
    // SQLite found no room on the disk for a write.
    bool outOfSpace() const;

private:
    int m_code;
};

class GameDatabase;

// One prepared statement. Parameters are bound by position (1-based), never
// pasted into the text. The database keeps it for the next statement of the
// same text once this one ends (reset, its parameters cleared).
class GameStatement {
public:
    GameStatement(GameDatabase& db, const char* sql);
    ~GameStatement();
    GameStatement(const GameStatement&) = delete;
    GameStatement& operator=(const GameStatement&) = delete;

    GameStatement& bind(int index, long long value);
    GameStatement& bind(int index, int value) { return bind(index, static_cast<long long>(value)); }
    GameStatement& bind(int index, std::string_view text);
    GameStatement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    GameStatement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    GameStatement& bindNull(int index);

    // Runs to the next row; false when there is none left.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Columns of the current row (0-based).
    long long integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;
    int columnCount() const;

private:
    GameDatabase& m_db;
    std::string m_sql; // the key it goes back under (the caller's text may go first)
    sqlite3_stmt* m_stmt = nullptr;
};

class GameDatabase {
public:
    // Opens (creating when missing) the database file, checks it and brings
    // its schema to the current version. Throws GameDbError, naming the file
    // and what was found, when the file cannot be used: a damaged file
    // (SQLite's quick check, or a table or column its version should hold is
    // missing), one that cannot be written (a read-only file or folder) and one
    // another process holds locked. A refused file is left exactly as it was,
    // with nothing new beside it; WAL mode is switched on only after the check.
    explicit GameDatabase(const std::string& path);
    ~GameDatabase();
    GameDatabase(const GameDatabase&) = delete;
    GameDatabase& operator=(const GameDatabase&) = delete;

    static constexpr int kSchemaVersion = 10;
    // The journal's pages between two checkpoints (of 4 KiB each).
    static constexpr int kJournalPages = 128;

    sqlite3* handle() { return m_db; }
    void exec(const char* sql);
    long long lastInsertId() const;
    int schemaVersion();
    // "ok" when the file is sound (PRAGMA integrity_check).
    std::string integrityCheck();
    // Carries the whole journal into the file and empties it; "" when done,
    // else why not (SQLite's message). Outside a transaction only.
    std::string checkpoint();
    [[noreturn]] void fail(const std::string& what);

private:
    friend class GameStatement;
    // A prepared statement of that text: a kept one when there is one free.
    sqlite3_stmt* takeStatement(const char* sql);
    // A statement taken and done with, reset; kept unless the cache is full.
    void keepStatement(std::string sql, sqlite3_stmt* statement);
    // Throws unless the file is sound, writable and free.
    void checkUsable(const std::string& path);
    // What is wrong with the file, "" when it is sound.
    std::string findDamage();
    // How long a statement waits for another connection's lock; at start,
    // a lock held longer than a real act takes is another process's.
    static constexpr int kBusyWaitMs = 5000;
    static constexpr int kStartBusyWaitMs = 1000;
    void migrate();
    // Checkpoints the journal, saying in one line when it could not be done
    // `when` ("at start", "at stop").
    void checkpointSaying(const char* when);
    void close();
    std::string m_path;
    sqlite3* m_db = nullptr;
    // Preparing costs more than most of the acts' statements take to run.
    static constexpr size_t kKeptStatements = 256;
    std::unordered_multimap<std::string, sqlite3_stmt*> m_kept;
};

// Begins an immediate transaction; the destructor rolls back unless commit()
// was called.
class GameTransaction {
public:
    explicit GameTransaction(GameDatabase& db);
    ~GameTransaction();
    void commit();

private:
    GameDatabase& m_db;
    bool m_done = false;
};
