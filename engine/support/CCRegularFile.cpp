/*
 * Opens a file, checks the open descriptor and reads it within a byte bound. The three open
 * functions differ in flags and name checks, then hand the descriptor and errno to opened(), which
 * either keeps the descriptor or closes it and records a refusal. Checking the descriptor and not
 * the path means that the file examined is the very one read later. Reads go through readPieces(),
 * which can still turn an accepted file into a refused one.
 */
#include "engine/support/CCRegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace {

// O_NOCTTY keeps a terminal at the path from becoming the controlling one, and O_CLOEXEC keeps the
// descriptor out of programs started by exec.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr size_t kPiece = 64 * 1024;

CCRegularFile::Refusal refusalOfOpenError(int error) {
    switch (error) {
    // ENOTDIR means that something above the last name is no folder, so nothing can exist at the
    // name.
    case ENOENT:
    case ENOTDIR:
        return CCRegularFile::Refusal::Missing;
    case ELOOP:
        return CCRegularFile::Refusal::Link;
    default:
        return CCRegularFile::Refusal::Unreadable;
    }
}

// A regular file's reads may block like any file's.
bool makeBlocking(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

} // namespace

// Takes over the descriptor: it ends up in the returned object or is closed here. openError counts
// only when descriptor is negative.
CCRegularFile CCRegularFile::opened(int descriptor, int openError, uint64_t maxBytes) {
    CCRegularFile file;
    file.m_bound = maxBytes;
    if (descriptor < 0) {
        file.m_refusal = refusalOfOpenError(openError);
        return file;
    }
    struct stat info;
    if (::fstat(descriptor, &info) != 0) {
        file.m_refusal = Refusal::Unreadable;
    } else if (!S_ISREG(info.st_mode) || info.st_size < 0) {
        file.m_refusal = Refusal::NotRegular;
    } else {
        // Stored before the bound is checked, so size() can report it for a file refused as too
        // large.
        file.m_size = static_cast<uint64_t>(info.st_size);
        if (file.m_size > maxBytes) {
            file.m_refusal = Refusal::TooLarge;
        } else if (!makeBlocking(descriptor)) {
            file.m_refusal = Refusal::Unreadable;
        } else {
            file.m_fd = descriptor;
            return file;
        }
    }
    ::close(descriptor);
    return file;
}

CCRegularFile CCRegularFile::open(const std::string& path, uint64_t maxBytes) {
    const int descriptor = ::open(path.c_str(), kOpenFlags | O_NOFOLLOW);
    // The open stands in its own statement because the order in which arguments are evaluated is
    // not fixed; errno must be read after it.
    return opened(descriptor, errno, maxBytes);
}

CCRegularFile CCRegularFile::openAt(int folder, const std::string& name, uint64_t maxBytes) {
    // These names would lead out of the folder or to a folder itself. They are reported as Missing
    // without a system call.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return opened(-1, ENOENT, maxBytes);
    const int descriptor = ::openat(folder, name.c_str(), kOpenFlags | O_NOFOLLOW);
    return opened(descriptor, errno, maxBytes);
}

// Without O_NOFOLLOW the descriptor belongs to the link's target, so a link to a folder is still
// refused as NotRegular.
CCRegularFile CCRegularFile::openInstalled(const std::string& path, uint64_t maxBytes) {
    const int descriptor = ::open(path.c_str(), kOpenFlags);
    return opened(descriptor, errno, maxBytes);
}

CCRegularFile::CCRegularFile(CCRegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size), m_bound(other.m_bound),
      m_refusal(other.m_refusal) {}

CCRegularFile& CCRegularFile::operator=(CCRegularFile&& other) noexcept {
    // Moving an object onto itself would otherwise close the descriptor it is meant to keep.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_bound = other.m_bound;
        m_refusal = other.m_refusal;
    }
    return *this;
}

CCRegularFile::~CCRegularFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

const char* CCRegularFile::kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISLNK(mode))
        return "a link";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "no regular file";
}

const char* CCRegularFile::why() const {
    switch (m_refusal) {
    case Refusal::None:
        return "";
    case Refusal::Missing:
        return "does not exist";
    case Refusal::Link:
        return "is a link, which is never followed";
    case Refusal::NotRegular:
        return "is no regular file";
    case Refusal::TooLarge:
        return "is larger than it may be";
    case Refusal::Unreadable:
        return "cannot be read";
    }
    return "cannot be read";
}

bool CCRegularFile::readPieces(const std::function<bool(const char* data, size_t size)>& piece) {
    if (m_fd < 0)
        return false;
    std::vector<char> buffer(kPiece);
    uint64_t total = 0;
    for (;;) {
        // One byte past the bound is asked for, to learn that there is more.
        const uint64_t room = m_bound - total;
        // With a bound of 10 the first read asks for 11 bytes. A 10-byte file gives 10, then room
        // is 0 and a read of 1 byte returns 0: the end. A longer file that yields 11 is refused,
        // and that piece is not handed on.
        const size_t want = room >= kPiece ? kPiece : static_cast<size_t>(room) + 1;
        // The offset is explicit, so the descriptor's own position is neither used nor moved and a
        // second call starts at byte 0 again.
        const ssize_t got = ::pread(m_fd, buffer.data(), want, static_cast<off_t>(total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_refusal = Refusal::Unreadable;
            return false;
        }
        if (got == 0)
            return true;
        if (static_cast<uint64_t>(got) > room) {
            m_refusal = Refusal::TooLarge;
            return false;
        }
        total += static_cast<uint64_t>(got);
        // Stopping at the callback's wish leaves m_refusal as it was.
        if (!piece(buffer.data(), static_cast<size_t>(got)))
            return false;
    }
}

bool CCRegularFile::readAll(std::string* bytes) {
    bytes->clear();
    bytes->reserve(static_cast<size_t>(std::min<uint64_t>(m_size, m_bound)));
    const bool whole = readPieces([bytes](const char* data, size_t size) {
        bytes->append(data, size);
        return true;
    });
    // A partial read is thrown away, so the caller never sees half a file.
    if (!whole)
        bytes->clear();
    return whole;
}
