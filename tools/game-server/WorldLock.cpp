#include "tools/game-server/WorldLock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/game-server/GameDatabase.h"

namespace fs = std::filesystem;

namespace {
// Never waits on a FIFO or device at the name; a file it cannot write is
// still locked, so that the database's own check names what is wrong.
int openWorld(const std::string& path) {
    const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | flags);
    return fd;
}
} // namespace

WorldLock::WorldLock(const std::string& databasePath) : m_path(databasePath) {
    const int fd = openWorld(m_path);
    if (fd < 0)
        throw GameDbError("cannot lock the database " + m_path + ": cannot open it (" + std::strerror(errno) +
                          ")");
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        ::close(fd);
        throw GameDbError("cannot lock the database " + m_path + ": it is not a plain file");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw GameDbError("the database " + m_path + " is in use by another game server");
        throw GameDbError("cannot lock the database " + m_path + ": " + std::strerror(error));
    }
    m_fd = fd;
}

WorldLock::~WorldLock() {
    ::close(m_fd);
}

void WorldLock::resetWorld() {
    if (::ftruncate(m_fd, 0) != 0)
        throw GameDbError("cannot reset the database " + m_path + ": " + std::strerror(errno));
    // SQLite names its journal files after the path it opened, with links
    // followed.
    std::error_code error;
    const fs::path real = fs::canonical(m_path, error);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::remove(m_path + suffix, error);
        if (!real.empty())
            fs::remove(real.string() + suffix, error);
    }
}
