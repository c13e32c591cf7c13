#include "engine/support/CCDownloadedResources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {

// Downloaded files found damaged that could not be moved out of the way.
std::set<std::string>& damagedFiles() {
    static std::set<std::string>* files = new std::set<std::string>();
    return *files;
}

// Whether anything (a file, a link, a FIFO) is at path; a link is not followed.
bool isThere(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

const char* const kLink = "is a link, which is never followed";
const char* const kNotRegular = "is no regular file";

// The opened file when it is a regular one, else -1 with `failure` set.
int keepIfRegular(int descriptor, const char** failure) {
    struct stat info;
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode))
        return descriptor;
    ::close(descriptor);
    *failure = kNotRegular;
    return -1;
}

const char* openFailure(int error) {
    return error == ELOOP ? kLink : "cannot be opened";
}

// A download, walked to from the caches folder one name at a time: neither the
// "Resource" folder nor the file may be a link, and opening never waits for a
// writer (O_NONBLOCK) before the file is known to be a regular one.
int openDownload(const std::string& name, const char** failure) {
    const int caches = ::open(CCFileRoots::cachesDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (caches < 0) {
        *failure = openFailure(errno);
        return -1;
    }
    const int folder = ::openat(caches, "Resource", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int folderError = errno;
    ::close(caches);
    if (folder < 0) {
        *failure = openFailure(folderError);
        return -1;
    }
    const int file = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int fileError = errno;
    ::close(folder);
    if (file < 0) {
        *failure = openFailure(fileError);
        return -1;
    }
    return keepIfRegular(file, failure);
}

// A file of the bundle (or any path outside the download folder).
int openOther(const std::string& path, const char** failure) {
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        *failure = "cannot be opened";
        return -1;
    }
    return keepIfRegular(file, failure);
}

const char* readWith(int descriptor, const std::string& path, const CCDownloadedResources::Reader& reader) {
    const char* failure = reader(descriptor, path);
    ::close(descriptor);
    return failure;
}

} // namespace

std::string CCDownloadedResources::folder() {
    return CCFileRoots::cachesDir() + "Resource/";
}

std::string CCDownloadedResources::setAsideFolder() {
    return CCFileRoots::cachesDir() + "ResourceDamaged/";
}

bool CCDownloadedResources::contains(const std::string& path) {
    const std::string downloads = folder();
    if (downloads == CCFileRoots::bundleDir())
        return false;
    return path.size() > downloads.size() && path.compare(0, downloads.size(), downloads) == 0 &&
           path.find('/', downloads.size()) == std::string::npos;
}

std::string CCDownloadedResources::bundlePathOf(const std::string& path) {
    if (!contains(path))
        return path;
    return CCFileRoots::bundleDir() + path.substr(folder().size());
}

bool CCDownloadedResources::isUnusable(const std::string& path) {
    return contains(path) && (isDamaged(path) || !isThere(path));
}

bool CCDownloadedResources::isRegularDownload(const std::string& path) {
    struct stat info;
    if (!contains(path) || ::lstat(path.c_str(), &info) != 0 || isDamaged(path))
        return false;
    if (S_ISREG(info.st_mode))
        return true;
    if (!S_ISDIR(info.st_mode))
        setAside(path, S_ISLNK(info.st_mode) ? kLink : kNotRegular);
    return false;
}

bool CCDownloadedResources::isDamaged(const std::string& path) {
    return damagedFiles().count(path) != 0;
}

void CCDownloadedResources::setAside(const std::string& path, const char* why) {
    if (!contains(path) || isDamaged(path) || !isThere(path))
        return;
    ccRegisterWorldPurge("CCDownloadedResources", kCCPurgeEngine + 90, &CCDownloadedResources::reset);
    const std::string aside = setAsideFolder();
    const std::string name = path.substr(folder().size());
    if (::mkdir(aside.c_str(), 0700) != 0 && errno != EEXIST) {
        CCLOGWARN("cannot create %s: %s", aside.c_str(), std::strerror(errno));
    }
    const char* fate = "set aside in ResourceDamaged/";
    if (std::rename(path.c_str(), (aside + name).c_str()) != 0) {
        const int renameError = errno;
        if (std::remove(path.c_str()) == 0) {
            fate = "removed";
        } else {
            damagedFiles().insert(path);
            fate = "left in place but no longer used";
            CCLOGWARN("cannot move or remove %s: %s", path.c_str(), std::strerror(renameError));
        }
    }
    CCLOGERROR("downloaded resource %s %s; %s, the bundle's copy is used and the next resource update "
               "fetches it again",
               name.c_str(), why, fate);
}

std::string CCDownloadedResources::read(const std::string& path, const char* what, const Reader& reader) {
    const char* failure = nullptr;
    if (contains(path)) {
        if (!isUnusable(path)) {
            const int file = openDownload(path.substr(folder().size()), &failure);
            if (file >= 0)
                failure = readWith(file, path, reader);
            if (!failure)
                return path;
            setAside(path, failure);
        }
        // Looked up like any name of the bundle: its "-hd" form at scale 2.
        return read(CCFileSystem::fullPathFromRelativePath(bundlePathOf(path).c_str()), what, reader);
    }
    const int file = openOther(path, &failure);
    if (file >= 0)
        failure = readWith(file, path, reader);
    if (!failure)
        return path;
    CCLOGERROR("%s %s %s", what, path.c_str(), failure);
    return {};
}

void CCDownloadedResources::reset() {
    damagedFiles().clear();
}
