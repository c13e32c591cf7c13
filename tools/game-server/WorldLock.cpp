#include "tools/game-server/WorldLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/game-server/GameDatabase.h"
#include "tools/game-server/WorldFiles.h"

namespace {

const char* const kNameLockSuffix = "-lock";
// A lock file removed by the server letting it go just as this one opened it
// is opened again; only servers starting and stopping over and over on one
// world could make it change this often.
constexpr int kNameLockAttempts = 16;

// Never waits on a FIFO or device at the name.
constexpr int kOpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Opens, making it when missing, for its owner only as the game's settings
// are (SQLite makes the journals with the database's mode); a file it cannot
// write is still locked, so that what is wrong with it is named by the check
// that finds it.
int openToLock(const std::string& path, int extraFlags) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kOpenFlags | extraFlags, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | kOpenFlags | extraFlags);
    return fd;
}

bool isPlainFile(int fd) {
    struct stat file {};
    return ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode);
}

// Whether `path` names the very file open as `fd`.
bool namesFile(const std::string& path, int fd) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

std::string inUse(const std::string& path) {
    return "the database " + path + " is in use by another game server";
}

// Opens `path` (see openToLock) and locks it for this server: the open file.
// Throws GameDbError naming the database `database`, and the file as
// `subject`, when it cannot be opened, is no plain file or another server
// holds it; nothing stays open then.
int openLocked(const std::string& database, const std::string& path, int extraFlags,
               const std::string& subject) {
    const int fd = openToLock(path, extraFlags);
    if (fd < 0)
        throw GameDbError("cannot lock the database " + database + ": cannot open " + subject + " (" +
                          std::strerror(errno) + ")");
    if (!isPlainFile(fd)) {
        ::close(fd);
        throw GameDbError("cannot lock the database " + database + ": " + subject + " is not a plain file");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw GameDbError(inUse(database));
        throw GameDbError("cannot lock the database " + database + ": " + std::strerror(error));
    }
    return fd;
}

} // namespace

WorldLock::WorldLock(const std::string& databasePath, bool afresh)
    : m_path(databasePath), m_journalBase(worldJournalBase(databasePath)) {
    // Refused before anything is made beside it.
    struct stat named {};
    if (::stat(m_path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        throw GameDbError("cannot lock the database " + m_path + ": it is not a plain file");
    if (const std::string reason = worldReadOnlyReason(m_path); !reason.empty())
        throw GameDbError("the database " + m_path + " cannot be written (" + reason +
                          ") and was left as it is");
    lockName();
    try {
        // Only now, with the name locked, are journals at it no running
        // server's own.
        if (!afresh)
            refuseLeftJournals();
        lockFile();
    } catch (...) {
        ::unlink((m_journalBase + kNameLockSuffix).c_str());
        ::close(m_nameFd);
        throw;
    }
}

WorldLock::~WorldLock() {
    // The world's database is closed by now; journals it left at a name the
    // world no longer goes by go while the name is still locked.
    if (m_fileFd >= 0 && !namesFile(m_journalBase, m_fileFd))
        removeEmptyJournalsLeftAt(m_journalBase);
    ::close(m_fileFd);
    // Removed while still locked, and only when it is still this lock's file:
    // a server that opened it meanwhile finds it gone and makes a new one.
    const std::string name = m_journalBase + kNameLockSuffix;
    if (namesFile(name, m_nameFd))
        ::unlink(name.c_str());
    ::close(m_nameFd);
}

void WorldLock::lockName() {
    const std::string name = m_journalBase + kNameLockSuffix;
    for (int attempt = 0; attempt < kNameLockAttempts; ++attempt) {
        const int fd = openLocked(m_path, name, O_NOFOLLOW, name);
        if (namesFile(name, fd)) {
            m_nameFd = fd;
            return;
        }
        ::close(fd);
    }
    throw GameDbError("cannot lock the database " + m_path + ": " + name + " keeps being replaced");
}

void WorldLock::refuseLeftJournals() const {
    struct stat file {};
    const bool missing = ::stat(m_path.c_str(), &file) != 0;
    if (!missing && file.st_size > 0)
        return;
    // A server keeps its world in WAL mode, so the acts since the last
    // checkpoint are in this journal (the index beside it is made again).
    const std::string journal = m_journalBase + "-wal";
    struct stat left {};
    if (::stat(journal.c_str(), &left) == 0 && S_ISREG(left.st_mode) && left.st_size > 0)
        throw GameDbError(
            "the database " + m_path + (missing ? " is missing" : " is empty") + " but " + journal +
            " holds the last acts of a world (one moved or deleted while its server ran, the "
            "server then killed): move its journals beside that world's file under its name, or "
            "remove them; nothing was made");
}

void WorldLock::lockFile() {
    struct stat named {};
    const bool missing = ::stat(m_path.c_str(), &named) != 0 && errno == ENOENT;
    m_fileFd = openLocked(m_path, m_path, 0, "it");
    m_made = missing;
}

void WorldLock::removeMadeFile() {
    // By the name the file was made at (the end of any link to it), and only
    // while that name still leads to the very file made.
    if (m_made && namesFile(m_journalBase, m_fileFd))
        ::unlink(m_journalBase.c_str());
    m_made = false;
}

void WorldLock::resetWorld(const std::function<std::string()>& alongside) {
    // A reset that fails leaves no world where there was none.
    const auto failed = [this](const std::string& why) {
        removeMadeFile();
        return GameDbError("cannot reset the database " + m_path + ": " + why);
    };
    if (alongside)
        if (const std::string why = alongside(); !why.empty())
            throw failed(why + "; the world was left as it was");
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string journal = m_journalBase + suffix;
        if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
            throw failed("its journal " + journal + " cannot be removed (" + std::strerror(errno) + ")");
    }
    if (::ftruncate(m_fileFd, 0) != 0)
        throw failed(std::strerror(errno));
}
