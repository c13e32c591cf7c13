#include "tools/game-server/GameDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "tools/game-server/WorldFiles.h"

namespace {
// Version 1: the whole world of one player and the logs. Later versions add
// their steps after it; a database is moved one step at a time.
const char* const kSchemaV1 = R"sql(
CREATE TABLE players (
  id            INTEGER PRIMARY KEY,
  uuid          TEXT NOT NULL UNIQUE,
  uid           TEXT NOT NULL UNIQUE,
  nick          TEXT NOT NULL DEFAULT '',
  class         INTEGER NOT NULL DEFAULT 0,
  level         INTEGER NOT NULL DEFAULT 1,
  exp           INTEGER NOT NULL DEFAULT 0,
  coins         INTEGER NOT NULL DEFAULT 0,
  gems          INTEGER NOT NULL DEFAULT 0,
  power         INTEGER NOT NULL DEFAULT 0,
  power_time    INTEGER NOT NULL DEFAULT 0,
  bag_max       INTEGER NOT NULL DEFAULT 0,
  bag_max_buy   INTEGER NOT NULL DEFAULT 0,
  friends_max   INTEGER NOT NULL DEFAULT 0,
  pt            INTEGER NOT NULL DEFAULT 0,
  login_days    INTEGER NOT NULL DEFAULT 0,
  login_day     INTEGER NOT NULL DEFAULT -1,
  gift_pending  INTEGER NOT NULL DEFAULT 0,
  last_login    INTEGER NOT NULL DEFAULT 0,
  mission_idx   INTEGER NOT NULL DEFAULT 0,
  gacha_count   INTEGER NOT NULL DEFAULT 0,
  rng_state     INTEGER NOT NULL,
  next_card     INTEGER NOT NULL DEFAULT 0,
  settings      TEXT NOT NULL DEFAULT '{}',
  created       INTEGER NOT NULL
);
CREATE TABLE cards (
  player_id   INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  card_index  INTEGER NOT NULL,
  card_id     INTEGER NOT NULL,
  level       INTEGER NOT NULL DEFAULT 1,
  exp         INTEGER NOT NULL DEFAULT 0,
  skill_level INTEGER NOT NULL DEFAULT 1,
  team_idx    INTEGER,
  got_time    INTEGER NOT NULL,
  PRIMARY KEY (player_id, card_index)
);
CREATE TABLE got_cards (
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  card_id   INTEGER NOT NULL,
  state     INTEGER NOT NULL,
  PRIMARY KEY (player_id, card_id)
);
CREATE TABLE task_progress (
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  codenum   INTEGER NOT NULL,
  done      INTEGER NOT NULL,
  clears    INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (player_id, codenum)
);
CREATE TABLE series_progress (
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  codenum   INTEGER NOT NULL,
  done      INTEGER NOT NULL,
  PRIMARY KEY (player_id, codenum)
);
CREATE TABLE runs (
  player_id  INTEGER PRIMARY KEY REFERENCES players(id) ON DELETE CASCADE,
  codenum    INTEGER NOT NULL,
  type       INTEGER NOT NULL,
  helper_uid TEXT NOT NULL DEFAULT '',
  began      INTEGER NOT NULL,
  exp        INTEGER NOT NULL,
  coins      INTEGER NOT NULL,
  drops      TEXT NOT NULL
);
CREATE TABLE helpers_used (
  player_id  INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  helper_uid TEXT NOT NULL,
  used_time  INTEGER NOT NULL,
  PRIMARY KEY (player_id, helper_uid)
);
CREATE TABLE friends (
  player_id  INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  friend_uid TEXT NOT NULL,
  since      INTEGER NOT NULL,
  PRIMARY KEY (player_id, friend_uid)
);
CREATE TABLE friend_requests (
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  other_uid TEXT NOT NULL,
  outgoing  INTEGER NOT NULL,
  time      INTEGER NOT NULL,
  PRIMARY KEY (player_id, other_uid, outgoing)
);
CREATE TABLE gifts (
  id        INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  kind      TEXT NOT NULL,
  val       INTEGER NOT NULL,
  text      TEXT NOT NULL DEFAULT '',
  time      INTEGER NOT NULL,
  taken     INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE notes (
  id        INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  from_uid  TEXT NOT NULL,
  text      TEXT NOT NULL,
  time      INTEGER NOT NULL
);
CREATE TABLE gacha_taken (
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  type      INTEGER NOT NULL,
  day       INTEGER NOT NULL,
  PRIMARY KEY (player_id, type)
);
CREATE TABLE share_gift_taken (
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  occasion  INTEGER NOT NULL,
  day       INTEGER NOT NULL,
  PRIMARY KEY (player_id, occasion)
);
CREATE TABLE share_log (
  id        INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  type      INTEGER NOT NULL,
  time      INTEGER NOT NULL
);
CREATE TABLE playtime_log (
  id        INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  seconds   INTEGER NOT NULL,
  time      INTEGER NOT NULL
);
)sql";
// Version 2: the gift box and the message boards. A note stands on the
// player's own board ('') or on a simulated player's board as this player's
// world keeps it; the own board's notes are unread until the board is opened.
// What the server handed out on its own (a day's gift, a friend's note) is
// listed once per source, so it is never handed out twice.
const char* const kSchemaV2 = R"sql(
ALTER TABLE gifts ADD COLUMN title TEXT NOT NULL DEFAULT '';
ALTER TABLE notes ADD COLUMN board_uid TEXT NOT NULL DEFAULT '';
ALTER TABLE notes ADD COLUMN unread INTEGER NOT NULL DEFAULT 0;
CREATE TABLE mail_delivered (
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  source    TEXT NOT NULL,
  PRIMARY KEY (player_id, source)
);
)sql";

// Version 3: who named whom as referrer, and the ids of removed players, so a
// player made after a removal never takes the removed one's id.
const char* const kSchemaV3 = R"sql(
CREATE TABLE referrals (
  player_id    INTEGER PRIMARY KEY REFERENCES players(id) ON DELETE CASCADE,
  referrer_uid TEXT NOT NULL,
  time         INTEGER NOT NULL
);
CREATE TABLE removed_players (
  id      INTEGER PRIMARY KEY,
  uid     TEXT NOT NULL,
  removed INTEGER NOT NULL
);
)sql";

// Version 6: the simulated players who named a player as their referrer (the
// player's invitees besides the real players in referrals).
const char* const kSchemaV6 = R"sql(
CREATE TABLE sim_invitees (
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  uid       TEXT NOT NULL,
  time      INTEGER NOT NULL,
  PRIMARY KEY (player_id, uid)
);
)sql";

// Version 7: what belongs to the world rather than to a player: the local day
// it was made on, from which the round of helpers and the day's gifts are
// counted (one row; a world made before it gets its day when the server first
// opens it).
const char* const kSchemaV7 = R"sql(
CREATE TABLE world (
  first_day INTEGER NOT NULL
);
)sql";

// Version 8: what a run was begun with, so a begin asked again (the game was
// ended before its reply came) gets the same rounds, or its stamina back.
// Runs recorded before it have no rounds ('') and cost nothing to give back.
const char* const kSchemaV8 = R"sql(
ALTER TABLE runs ADD COLUMN rounds TEXT NOT NULL DEFAULT '';
ALTER TABLE runs ADD COLUMN cost INTEGER NOT NULL DEFAULT 0;
)sql";

// Version 9: what the server answered to a paid act the game named by its
// own id ("reqId"), so a retry of that act after a lost reply gets the same
// answer instead of a second charge.
const char* const kSchemaV9 = R"sql(
CREATE TABLE paid_acts (
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  req_id    TEXT NOT NULL,
  act       TEXT NOT NULL,
  answer    TEXT NOT NULL,
  time      INTEGER NOT NULL,
  PRIMARY KEY (player_id, req_id)
);
)sql";

// Version 10: kept answers in the order they were made ("seq", per player,
// the clock may be set back), with the digest of the params each act came
// with (null for those kept before: nothing to compare with), and whether it
// is a revive kept while its run lasts.
const char* const kSchemaV10 = R"sql(
ALTER TABLE paid_acts ADD COLUMN seq INTEGER NOT NULL DEFAULT 0;
ALTER TABLE paid_acts ADD COLUMN params_digest TEXT;
ALTER TABLE paid_acts ADD COLUMN for_run INTEGER NOT NULL DEFAULT 0;
UPDATE paid_acts SET seq = rowid;
CREATE INDEX paid_acts_order ON paid_acts (player_id, seq);
)sql";
} // namespace

// The schema steps in order: the version each one brings a file to.
struct SchemaStep {
    int version;
    const char* sql;
};
const SchemaStep kSchemaSteps[] = {{1, kSchemaV1}, {2, kSchemaV2}, {3, kSchemaV3}, {6, kSchemaV6},
                                   {7, kSchemaV7}, {8, kSchemaV8}, {9, kSchemaV9}, {10, kSchemaV10}};

// How many lines of what the check found a refusal quotes (the check is
// asked for one more).
constexpr int kQuotedCheckLines = 5;

using TableColumns = std::map<std::string, std::set<std::string>>;

// Every table of the connection with its columns (SQLite's own left out).
TableColumns tablesOf(sqlite3* db) {
    TableColumns tables;
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT m.name, c.name FROM sqlite_schema AS m, pragma_table_info(m.name) AS c "
                       "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%'",
                       -1, &names, nullptr);
    while (names && sqlite3_step(names) == SQLITE_ROW)
        tables[reinterpret_cast<const char*>(sqlite3_column_text(names, 0))].insert(
            reinterpret_cast<const char*>(sqlite3_column_text(names, 1)));
    sqlite3_finalize(names);
    return tables;
}

// The tables a sound file of schema `version` holds: the steps up to it, run
// on an empty database in memory.
TableColumns expectedTables(int version) {
    sqlite3* memory = nullptr;
    TableColumns tables;
    if (sqlite3_open(":memory:", &memory) == SQLITE_OK) {
        for (const SchemaStep& step : kSchemaSteps)
            if (step.version <= version)
                sqlite3_exec(memory, step.sql, nullptr, nullptr, nullptr);
        tables = tablesOf(memory);
    }
    sqlite3_close(memory);
    return tables;
}

GameStatement::GameStatement(GameDatabase& db, const char* sql)
    : m_db(db), m_sql(sql), m_stmt(db.takeStatement(sql)) {}

GameStatement::~GameStatement() {
    m_db.keepStatement(std::move(m_sql), m_stmt);
}

GameStatement& GameStatement::bind(int index, long long value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        m_db.fail("bind");
    return *this;
}

GameStatement& GameStatement::bind(int index, std::string_view text) {
    if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        m_db.fail("bind");
    return *this;
}

GameStatement& GameStatement::bindNull(int index) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        m_db.fail("bind");
    return *this;
}

bool GameStatement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db.fail("step");
}

void GameStatement::run() {
    while (step()) {
    }
}

long long GameStatement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string GameStatement::text(int column) const {
    const unsigned char* bytes = sqlite3_column_text(m_stmt, column);
    if (!bytes)
        return "";
    return std::string(reinterpret_cast<const char*>(bytes),
                       static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

int GameStatement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

bool GameStatement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

bool GameDbError::outOfSpace() const {
    return (m_code & 0xff) == SQLITE_FULL;
}

GameDatabase::GameDatabase(const std::string& path) : m_path(path) {
    // Root may write what nobody may: a world without any write permission
    // would be served (and a missing one made in a read-only folder).
    if (const std::string reason = worldReadOnlyReason(path); !reason.empty())
        throw GameDbError("the database " + path + " cannot be written (" + reason +
                          ") and was left as it is");
    // Reading a file in WAL mode makes its journal and index beside it; a
    // refused file is left as it was found, without them.
    const std::string journalBase = worldJournalBase(path);
    std::vector<std::string> madeHere;
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code error;
        if (!std::filesystem::exists(journalBase + suffix, error) && !error)
            madeHere.push_back(journalBase + suffix);
    }
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw GameDbError("cannot open " + path + ": " + message);
    }
    // Until the file has passed its check, closing must not write to it (a
    // checkpoint would carry the journal into a damaged file).
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    try {
        checkUsable(path);
        sqlite3_busy_timeout(m_db, kBusyWaitMs);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        exec("PRAGMA journal_mode=WAL");
        // In WAL mode NORMAL keeps every commit atomic and survives a killed
        // process; only a power cut may lose the last commits (never half of one).
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
        // Left to itself the journal grows to a thousand pages before it is
        // carried into the file, and stays that size on disk: a disk filled by
        // the journal had no room left for the file to take it in.
        exec(("PRAGMA wal_autocheckpoint=" + std::to_string(kJournalPages)).c_str());
        exec(("PRAGMA journal_size_limit=" + std::to_string(kJournalPages * 4096)).c_str());
        migrate();
        checkpointSaying("at start");
    } catch (const GameDbError& failure) {
        close();
        for (const std::string& made : madeHere) {
            std::error_code ignored;
            std::filesystem::remove(made, ignored);
        }
        const std::string what = failure.what();
        throw GameDbError(what.find(path) == std::string::npos ? path + ": " + what : what);
    } catch (...) {
        close();
        throw;
    }
}

void GameDatabase::checkUsable(const std::string& path) {
    const std::string left = " and was left as it is";
    if (sqlite3_db_readonly(m_db, "main") == 1)
        throw GameDbError("the database " + path + " cannot be written (the file is read-only)" + left);
    // Holding the write lock while checking: nothing changes the file meanwhile,
    // and a file another process holds is found here rather than at the first act.
    sqlite3_busy_timeout(m_db, kStartBusyWaitMs);
    const int begun = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) & 0xff;
    const std::string beginError = sqlite3_errmsg(m_db);
    if (begun == SQLITE_BUSY || begun == SQLITE_LOCKED)
        throw GameDbError("the database " + path + " is locked by another process (" + beginError + ")" +
                          left);
    // A file that is not a database at all fails here already; the check
    // below says what it is.
    if (begun != SQLITE_OK && begun != SQLITE_NOTADB && begun != SQLITE_CORRUPT)
        throw GameDbError("the database " + path + " cannot be written (" + beginError + ")" + left);
    const std::string damage = findDamage();
    std::string writeError;
    if (begun == SQLITE_OK) {
        // The header written again as it is: the journal (or a folder that
        // cannot hold one) is met now. The rollback leaves the file as it was.
        const std::string same = "PRAGMA user_version=" + std::to_string(schemaVersion());
        if (damage.empty() && sqlite3_exec(m_db, same.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            writeError = sqlite3_errmsg(m_db);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (!damage.empty())
        throw GameDbError("the database " + path + " is damaged" + left + ": " + damage);
    if (!writeError.empty())
        throw GameDbError("the database " + path + " cannot be written (" + writeError + ")" + left);
}

std::string GameDatabase::findDamage() {
    std::string found;
    const auto note = [&found](const std::string& line) { found += (found.empty() ? "" : "; ") + line; };
    try {
        // One line more than is quoted tells that there is more.
        GameStatement check(*this, "PRAGMA quick_check(6)");
        for (int lines = 0; check.step() && check.text(0) != "ok"; ++lines) {
            if (lines == kQuotedCheckLines) {
                note("...");
                break;
            }
            // The check writes a page's findings under a heading line.
            std::string line = check.text(0);
            std::replace(line.begin(), line.end(), '\n', ' ');
            note(line);
        }
        if (!found.empty())
            return found;
        // A table or column the file's version should have and has not: every
        // act that touches it would fail.
        const int version = schemaVersion();
        if (version > kSchemaVersion)
            return {}; // refused by the migration, with its own message
        const TableColumns has = tablesOf(m_db);
        for (const auto& [table, columns] : expectedTables(version)) {
            const auto kept = has.find(table);
            if (kept == has.end()) {
                note("table " + table + " is missing");
                continue;
            }
            for (const std::string& column : columns)
                if (!kept->second.count(column))
                    note("column " + table + "." + column + " is missing");
        }
    } catch (const GameDbError& failure) {
        // A file too broken to check at all ("file is not a database").
        note(failure.what());
    }
    return found;
}

GameDatabase::~GameDatabase() {
    // Everything the journal holds goes into the file now: SQLite does so on
    // closing only while the file still has the name it was opened by, so a
    // world renamed or deleted under the server would otherwise keep its last
    // acts in a journal left at the old name.
    checkpointSaying("at stop");
    close();
}

std::string GameDatabase::checkpoint() {
    if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK)
        return {};
    return sqlite3_errmsg(m_db);
}

void GameDatabase::checkpointSaying(const char* when) {
    // The acts it holds are safe in it: the next start carries them in.
    if (const std::string why = checkpoint(); !why.empty())
        std::fprintf(
            stderr,
            "game-server: the journal of %s could not be carried into it %s (%s); it is kept beside it\n",
            m_path.c_str(), when, why.c_str());
}

void GameDatabase::close() {
    // SQLite keeps a connection open while any of its statements lives.
    for (auto& [sql, statement] : m_kept)
        sqlite3_finalize(statement);
    m_kept.clear();
    sqlite3_close(m_db);
    m_db = nullptr;
}

sqlite3_stmt* GameDatabase::takeStatement(const char* sql) {
    const auto kept = m_kept.find(sql);
    if (kept != m_kept.end()) {
        sqlite3_stmt* statement = kept->second;
        m_kept.erase(kept);
        return statement;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(std::string("prepare: ") + sql);
    }
    return statement;
}

void GameDatabase::keepStatement(std::string sql, sqlite3_stmt* statement) {
    if (!statement)
        return;
    // A failed step's error was thrown already; the reset only ends the run.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (m_kept.size() < kKeptStatements)
        m_kept.emplace(std::move(sql), statement);
    else
        sqlite3_finalize(statement);
}

void GameDatabase::fail(const std::string& what) {
    throw GameDbError(what + ": " + (m_db ? sqlite3_errmsg(m_db) : "no database"),
                      m_db ? sqlite3_extended_errcode(m_db) : 0);
}

void GameDatabase::exec(const char* sql) {
    char* error = nullptr;
    if (const int result = sqlite3_exec(m_db, sql, nullptr, nullptr, &error); result != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw GameDbError(message, result);
    }
}

long long GameDatabase::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

int GameDatabase::schemaVersion() {
    GameStatement query(*this, "PRAGMA user_version");
    return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

std::string GameDatabase::integrityCheck() {
    GameStatement query(*this, "PRAGMA integrity_check");
    std::string result;
    while (query.step()) {
        if (!result.empty())
            result += '\n';
        result += query.text(0);
    }
    return result;
}

void GameDatabase::migrate() {
    const int version = schemaVersion();
    if (version > kSchemaVersion)
        throw GameDbError("database schema version " + std::to_string(version) +
                          " is newer than this server (" + std::to_string(kSchemaVersion) + ")");
    if (version == kSchemaVersion)
        return;
    GameTransaction transaction(*this);
    for (const SchemaStep& step : kSchemaSteps)
        if (version < step.version)
            exec(step.sql);
    exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    transaction.commit();
}

GameTransaction::GameTransaction(GameDatabase& db) : m_db(db) {
    m_db.exec("BEGIN IMMEDIATE");
}

GameTransaction::~GameTransaction() {
    if (!m_done) {
        try {
            m_db.exec("ROLLBACK");
        } catch (const GameDbError&) {
            // The transaction is gone already (SQLite rolled it back itself).
        }
    }
}

void GameTransaction::commit() {
    m_db.exec("COMMIT");
    m_done = true;
}
