#pragma once
// One game server per world database: an exclusive lock on the file
// "<database>.lock" beside it, held while this object lives (the kernel lets
// it go when the process dies, however it dies). A second server on the same
// database is refused before it opens, resets or serves anything.
#include <string>

class WorldLock {
public:
    // Throws GameDbError naming the database and its lock file when another
    // server holds the lock, or when the lock file cannot be made.
    explicit WorldLock(const std::string& databasePath);
    // Removes the lock file and lets the lock go.
    ~WorldLock();
    WorldLock(const WorldLock&) = delete;
    WorldLock& operator=(const WorldLock&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
};
