#pragma once
// One game server per world, by its file and by its name, held while this
// object lives (the kernel lets both locks go when the process dies, however
// it dies):
// - the database file itself is locked, so a second server is refused whatever
//   path it names the file by (a link, a hard link, a relative path, one
//   through "..");
// - so is the name its journals go by (see WorldFiles.h), through a lock file
//   beside them ("<name>-lock"): a server on a path whose world was renamed,
//   deleted or replaced under a running server is refused too, before it opens
//   or makes anything there, as SQLite would take the running server's journals
//   for its own.
// Both are flock()s, which SQLite's own locks never meet. The lock file goes
// when the lock is let go (one left by a killed server is taken over).
//
// A world whose file is missing or empty while a write-ahead journal with
// something in it is left at its name is refused too, unless it is to start
// afresh: it holds the last acts of a world moved or deleted while its server
// ran, left there when that server was killed, and a new world made at the
// name would take it in and lose them.
#include <functional>
#include <string>

class WorldLock {
public:
    // Locks the world's name, then opens (making it, empty, when missing) and
    // locks its file. Throws GameDbError naming the database when another
    // server holds either, when the world cannot be written (WorldFiles.h),
    // when it is no plain file, when it cannot be opened, or (unless `afresh`:
    // it is to be reset) when it is missing or empty while such a journal is
    // left at its name, naming it; nothing is made then.
    explicit WorldLock(const std::string& databasePath, bool afresh = false);
    // Lets both locks go. Made before the world's database and let go after
    // it: a world that no longer goes by its name (renamed or deleted while
    // its server ran) has the empty journals it left at that name removed
    // first (see removeEmptyJournalsLeftAt in WorldFiles.h).
    ~WorldLock();
    WorldLock(const WorldLock&) = delete;
    WorldLock& operator=(const WorldLock&) = delete;

    // Starts the world afresh. What goes with the world (`alongside`, when
    // given: "" once removed, else why not) goes first, so that a reset it
    // refuses leaves the world as it was. Then its journals (a journal left
    // behind would be replayed into the new world), then the locked file is
    // emptied (the very one locked, so the lock still holds it). Throws
    // GameDbError, naming what it could not remove, and leaves the file as it
    // was when that or a journal cannot be removed: a file this lock made,
    // where there was none, is removed again.
    void resetWorld(const std::function<std::string()>& alongside = nullptr);

    const std::string& path() const { return m_path; }

private:
    void lockName();
    void refuseLeftJournals() const;
    void lockFile();
    void removeMadeFile();

    std::string m_path;
    std::string m_journalBase;
    int m_nameFd = -1;
    int m_fileFd = -1;
    bool m_made = false; // the file was made by this lock
};
