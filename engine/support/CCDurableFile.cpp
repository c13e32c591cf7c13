#include "engine/support/CCDurableFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::mutex& observerLock() {
    static std::mutex lock;
    return lock;
}

CCDurableFile::StepObserver& observerSlot() {
    static CCDurableFile::StepObserver observer;
    return observer;
}

void observe(CCDurableFile::Step step, const std::string& path) {
    CCDurableFile::StepObserver observer;
    {
        std::lock_guard<std::mutex> guard(observerLock());
        observer = observerSlot();
    }
    if (observer)
        observer(step, path);
}

bool fail(CCDurableFile::Step step, std::string* failure) {
    if (failure)
        *failure = std::string(CCDurableFile::stepName(step)) + " failed: " + std::strerror(errno);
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
    observe(CCDurableFile::Step::SyncFolder, folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Moves without ever replacing a file at `to`, in one step where the file
// system can; else as a link and an unlink (a kill between leaves two names).
bool moveIfFree(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

} // namespace

bool CCDurableFile::replace(const std::string& path, const std::string& bytes, std::string* failure) {
    const std::string temporary = path + ".tmp";
    observe(Step::Create, temporary);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(Step::Create, failure);
    bool written = false;
    observe(Step::Write, temporary);
    if (!writeAll(fd, bytes.data(), bytes.size())) {
        fail(Step::Write, failure);
    } else {
        observe(Step::SyncFile, temporary);
        written = ::fsync(fd) == 0 || fail(Step::SyncFile, failure);
    }
    if (::close(fd) != 0 && written)
        written = fail(Step::Write, failure);
    if (written) {
        observe(Step::Rename, path);
        written = std::rename(temporary.c_str(), path.c_str()) == 0 || fail(Step::Rename, failure);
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

bool CCDurableFile::link(const std::string& path, const std::string& linkPath, std::string* failure) {
    struct stat info;
    if (::lstat(linkPath.c_str(), &info) == 0) {
        observe(Step::Unlink, linkPath);
        if (::unlink(linkPath.c_str()) != 0)
            return fail(Step::Unlink, failure);
    }
    observe(Step::Link, linkPath);
    return ::link(path.c_str(), linkPath.c_str()) == 0 || fail(Step::Link, failure);
}

std::string CCDurableFile::moveToFreeName(const std::string& from, const std::string& name,
                                          std::string* failure) {
    for (int i = 0; i < 1000; ++i) {
        const std::string candidate = i == 0 ? name : name + "." + std::to_string(i);
        observe(Step::Rename, candidate);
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

void CCDurableFile::setStepObserver(StepObserver observer) {
    std::lock_guard<std::mutex> guard(observerLock());
    observerSlot() = std::move(observer);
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
