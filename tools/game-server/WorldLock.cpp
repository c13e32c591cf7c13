#include "tools/game-server/WorldLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/game-server/GameDatabase.h"

namespace {
// A lock file removed by a server ending between another's open and its lock
// is opened again; this many times before giving up.
constexpr int kTries = 8;
} // namespace

WorldLock::WorldLock(const std::string& databasePath) : m_path(databasePath + ".lock") {
    for (int tries = 0; tries < kTries; ++tries) {
        // A link at the lock's name is never followed.
        const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            throw GameDbError("cannot lock the database " + databasePath + ": cannot open " + m_path + " (" +
                              std::strerror(errno) + ")");
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                throw GameDbError("the database " + databasePath +
                                  " is in use by another game server (it holds " + m_path + ")");
            throw GameDbError("cannot lock the database " + databasePath + ": " + std::strerror(error));
        }
        // The lock holds only if the file locked is still the one at the name
        // (the server before may have removed it meanwhile).
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(m_path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
    throw GameDbError("cannot lock the database " + databasePath + ": " + m_path + " keeps changing");
}

WorldLock::~WorldLock() {
    // Removed while still held, so that no other server locks the file
    // removed (it looks again at the name once it holds the lock).
    ::unlink(m_path.c_str());
    ::close(m_fd);
}
