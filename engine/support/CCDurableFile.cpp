#include "engine/support/CCDurableFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"
#include "engine/support/CCRegularFile.h"

namespace {

// A path in a log line: long enough for any real folder, cut past that.
constexpr size_t kDurablePathLogBytes = 1024;

std::mutex& observerLock() {
    static std::mutex lock;
    return lock;
}

CCDurableFile::StepObserver& observerSlot() {
    static CCDurableFile::StepObserver observer;
    return observer;
}

CCDurableFile::StepFault& faultSlot() {
    static CCDurableFile::StepFault fault;
    return fault;
}

// Tells the observer of the step about to be taken and asks the fault seam;
// false, with errno set, when the step is to fail.
bool mayTake(CCDurableFile::Step step, const std::string& path) {
    CCDurableFile::StepObserver observer;
    CCDurableFile::StepFault fault;
    {
        std::lock_guard<std::mutex> guard(observerLock());
        observer = observerSlot();
        fault = faultSlot();
    }
    if (observer)
        observer(step, path);
    const int error = fault ? fault(step, path) : 0;
    if (error == 0)
        return true;
    errno = error;
    return false;
}

bool fail(CCDurableFile::Step step, std::string* failure) {
    if (failure)
        *failure = std::string(CCDurableFile::stepName(step)) + " failed: " + std::strerror(errno);
    return false;
}

bool failReading(const std::string& path, const CCRegularFile& file, std::string* failure) {
    if (failure)
        *failure = "reading " + path + " failed: it " + file.why();
    return false;
}

bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A rename or a new link reaches the disk only with its folder. A folder that
// cannot be synced (some file systems refuse) changes nothing about the file.
void syncFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (!mayTake(CCDurableFile::Step::SyncFolder, folder))
        return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Moves without ever replacing a file at `to`, in one step where the file
// system can; else as a link and an unlink (a kill between leaves two names).
bool moveIfFree(const std::string& from, const std::string& to) {
    if (mayTake(CCDurableFile::Step::Rename, to) &&
        ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (!mayTake(CCDurableFile::Step::Link, to) || ::link(from.c_str(), to.c_str()) != 0)
        return false;
    if (mayTake(CCDurableFile::Step::Unlink, from))
        ::unlink(from.c_str());
    return true;
}

// Moves what is no file of ours out of a temporary name, once, with one
// error line; false (errno set) when it is still there.
bool setAsideFromTemporaryName(const std::string& temporary, const struct stat& info) {
    std::string failure;
    const std::string kept = CCDurableFile::moveToFreeName(temporary, temporary + ".bad", &failure);
    if (kept.empty())
        return false;
    CCLOGERROR("%s was %s at the name a file is written under for a moment; moved to %s",
               ccLogText(temporary, kDurablePathLogBytes).c_str(), CCRegularFile::kindOf(info.st_mode),
               ccLogText(kept, kDurablePathLogBytes).c_str());
    return true;
}

// A new file of our own at `temporary`, open for writing; -1 (errno set) when
// it cannot be made. A file a killed save left at the name is removed
// unopened. Anything else there is none of ours and is moved aside (see
// above), never opened, followed or emptied: writing through a link would
// change a file outside, the rename would then put the link in the settings'
// place, and a folder (empty or not) would fail every write for good.
int createFresh(const std::string& temporary) {
    if (!mayTake(CCDurableFile::Step::Create, temporary))
        return -1;
    struct stat info;
    if (::lstat(temporary.c_str(), &info) == 0) {
        if (S_ISREG(info.st_mode)) {
            if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
                return -1;
        } else if (!setAsideFromTemporaryName(temporary, info)) {
            return -1;
        }
    } else if (errno != ENOENT) {
        return -1;
    }
    return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

class FileCloser {
public:
    explicit FileCloser(int fd) : m_fd(fd) {}
    ~FileCloser() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int m_fd;
};

constexpr size_t kChunk = 64 * 1024;

// How many names a file kept aside may try: name, name.1, ... name.999.
constexpr int kNames = 1000;

std::string freeNameCandidate(const std::string& name, int i) {
    return i == 0 ? name : name + "." + std::to_string(i);
}

// Up to size bytes at offset; fewer only at the end of the file. -1 on an
// error.
ssize_t readAt(int fd, char* bytes, size_t size, uint64_t offset) {
    size_t total = 0;
    while (total < size) {
        const ssize_t got = ::pread(fd, bytes + total, size - total, static_cast<off_t>(offset + total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(total);
}

// Whether the file at `path` holds the bytes `in` holds. Only a file of its
// own counts: a link (whose target may change, or be anything) or a pipe,
// never opened as a file, is no copy.
bool holdsTheSameBytes(CCRegularFile& in, const std::string& path) {
    CCRegularFile other = CCRegularFile::open(path, in.size());
    if (!other.isOpen() || other.size() != in.size())
        return false;
    std::vector<char> theirs(kChunk);
    uint64_t offset = 0;
    const bool same = in.readPieces([&](const char* mine, size_t size) {
        const ssize_t got = readAt(other.descriptor(), theirs.data(), size, offset);
        offset += size;
        return got == static_cast<ssize_t>(size) && std::memcmp(mine, theirs.data(), size) == 0;
    });
    // Nothing more in theirs either.
    char past;
    return same && readAt(other.descriptor(), &past, 1, offset) == 0;
}

// The bytes of `in` into a new file at `temporary`, synced.
bool copyInto(CCRegularFile& in, const std::string& from, const std::string& temporary,
              std::string* failure) {
    const int out = createFresh(temporary);
    if (out < 0)
        return fail(CCDurableFile::Step::Create, failure);
    FileCloser closer(out);
    if (!mayTake(CCDurableFile::Step::Write, temporary))
        return fail(CCDurableFile::Step::Write, failure);
    bool writeFailed = false;
    const bool copied = in.readPieces([&](const char* bytes, size_t size) {
        writeFailed = !writeAll(out, bytes, size);
        return !writeFailed;
    });
    if (writeFailed)
        return fail(CCDurableFile::Step::Write, failure);
    if (!copied)
        return failReading(from, in, failure);
    if (!mayTake(CCDurableFile::Step::SyncFile, temporary) || ::fsync(out) != 0)
        return fail(CCDurableFile::Step::SyncFile, failure);
    return true;
}

} // namespace

bool CCDurableFile::replace(const std::string& path, const std::string& bytes, std::string* failure) {
    const std::string temporary = path + ".tmp";
    const int fd = createFresh(temporary);
    if (fd < 0)
        return fail(Step::Create, failure);
    bool written = false;
    if (!mayTake(Step::Write, temporary) || !writeAll(fd, bytes.data(), bytes.size())) {
        fail(Step::Write, failure);
    } else {
        written = (mayTake(Step::SyncFile, temporary) && ::fsync(fd) == 0) || fail(Step::SyncFile, failure);
    }
    if (::close(fd) != 0 && written)
        written = fail(Step::Write, failure);
    if (written) {
        written = (mayTake(Step::Rename, path) && std::rename(temporary.c_str(), path.c_str()) == 0) ||
                  fail(Step::Rename, failure);
    }
    if (!written) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    syncFolder(path);
    return true;
}

std::string CCDurableFile::copyToFreeName(const std::string& from, const std::string& name, uint64_t maxBytes,
                                          std::string* failure, int firstNumber) {
    CCRegularFile in = CCRegularFile::open(from, maxBytes);
    if (!in.isOpen()) {
        failReading(from, in, failure);
        return "";
    }
    const std::string temporary = name + ".copying";
    auto candidate = [&](int i) { return freeNameCandidate(name, i); };
    // The first free name, unless one before it already holds these bytes.
    int first = firstNumber;
    for (struct stat taken; first < kNames && ::lstat(candidate(first).c_str(), &taken) == 0; ++first) {
        if (holdsTheSameBytes(in, candidate(first))) {
            ::unlink(temporary.c_str()); // what a copy killed on its way left
            return candidate(first);
        }
    }
    bool copied = copyInto(in, from, temporary, failure);
    for (int i = first; copied && i < kNames; ++i) {
        if (moveIfFree(temporary, candidate(i))) {
            syncFolder(candidate(i));
            return candidate(i);
        }
        if (errno != EEXIST)
            copied = fail(Step::Rename, failure);
    }
    if (copied) {
        errno = EEXIST;
        fail(Step::Rename, failure);
    }
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return "";
}

std::string CCDurableFile::moveToFreeName(const std::string& from, const std::string& name,
                                          std::string* failure, int firstNumber) {
    for (int i = firstNumber; i < kNames; ++i) {
        const std::string candidate = freeNameCandidate(name, i);
        if (moveIfFree(from, candidate)) {
            syncFolder(candidate);
            return candidate;
        }
        if (errno != EEXIST) {
            fail(Step::Rename, failure);
            return "";
        }
    }
    fail(Step::Rename, failure);
    return "";
}

bool CCDurableFile::isNoSpace(int error) {
    return error == ENOSPC || error == EDQUOT;
}

void CCDurableFile::setStepObserver(StepObserver observer) {
    std::lock_guard<std::mutex> guard(observerLock());
    observerSlot() = std::move(observer);
}

void CCDurableFile::setStepFault(StepFault fault) {
    std::lock_guard<std::mutex> guard(observerLock());
    faultSlot() = std::move(fault);
}

const char* CCDurableFile::stepName(Step step) {
    switch (step) {
    case Step::Create:
        return "create";
    case Step::Write:
        return "write";
    case Step::SyncFile:
        return "sync";
    case Step::Rename:
        return "rename";
    case Step::SyncFolder:
        return "folder sync";
    case Step::Link:
        return "link";
    case Step::Unlink:
        return "unlink";
    }
    return "?";
}
