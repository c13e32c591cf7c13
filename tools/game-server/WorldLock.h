#pragma once
// One game server per world database: an exclusive lock on the database file
// itself, held while this object lives (the kernel lets it go when the process
// dies, however it dies). The lock belongs to the file, not to its name: a
// second server is refused whatever path it names the file by (a link, a hard
// link, a relative path, one through ".."), before it opens, resets or serves
// anything. The lock is a flock(), which SQLite's own locks never meet.
#include <string>

class WorldLock {
public:
    // Opens (making it, empty, when missing) and locks the database file.
    // Throws GameDbError naming the database when another server holds it,
    // when it is no plain file, or when it cannot be opened.
    explicit WorldLock(const std::string& databasePath);
    // Lets the lock go.
    ~WorldLock();
    WorldLock(const WorldLock&) = delete;
    WorldLock& operator=(const WorldLock&) = delete;

    // Starts the world afresh: empties the locked file (the very one locked,
    // so the lock still holds it) and removes its journal files beside each
    // name it goes by here. Throws GameDbError when it cannot.
    void resetWorld();

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
};
