#include "engine/support/CCDownloadedResources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCCacheFolder.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"
#include "engine/support/CCRegularFile.h"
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

// Whether the download folder is a real folder of the caches (anything else
// at its name is moved out of the way there).
bool downloadsAreAFolder() {
    return !CCCacheFolder::path(CCCacheFolder::kDownloads, CCCacheFolder::Missing::Left).empty();
}

const char* readWith(CCRegularFile& file, const std::string& path,
                     const CCDownloadedResources::Reader& reader) {
    if (!file.isOpen())
        return file.why();
    return reader(file.descriptor(), path);
}

} // namespace

std::string CCDownloadedResources::folder() {
    return CCFileRoots::cachesDir() + CCCacheFolder::kDownloads + "/";
}

std::string CCDownloadedResources::setAsideFolder() {
    return CCFileRoots::cachesDir() + CCCacheFolder::kSetAside + "/";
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
    return contains(path) && (isDamaged(path) || !downloadsAreAFolder() || !isThere(path));
}

bool CCDownloadedResources::isRegularDownload(const std::string& path) {
    struct stat info;
    if (!contains(path) || !downloadsAreAFolder() || ::lstat(path.c_str(), &info) != 0 || isDamaged(path))
        return false;
    if (S_ISREG(info.st_mode))
        return true;
    if (!S_ISDIR(info.st_mode))
        setAside(path, S_ISLNK(info.st_mode) ? "is a link, which is never followed" : "is no regular file");
    return false;
}

bool CCDownloadedResources::isDamaged(const std::string& path) {
    return damagedFiles().count(path) != 0;
}

void CCDownloadedResources::setAside(const std::string& path, const char* why) {
    if (!contains(path) || isDamaged(path))
        return;
    // Both folders are opened as folders of the caches, never through a link,
    // and the file is moved between them by name.
    const int downloads = CCCacheFolder::open(CCCacheFolder::kDownloads, CCCacheFolder::Missing::Left);
    if (downloads < 0)
        return;
    const std::string name = path.substr(folder().size());
    struct stat info;
    if (::fstatat(downloads, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        ::close(downloads);
        return;
    }
    ccRegisterWorldPurge("CCDownloadedResources", kCCPurgeEngine + 90, &CCDownloadedResources::reset);
    const int aside = CCCacheFolder::open(CCCacheFolder::kSetAside, CCCacheFolder::Missing::Made);
    const char* fate = "set aside in ResourceDamaged/";
    if (aside < 0 || ::renameat(downloads, name.c_str(), aside, name.c_str()) != 0) {
        const int renameError = aside < 0 ? ENOTDIR : errno;
        if (::unlinkat(downloads, name.c_str(), 0) == 0) {
            fate = "removed";
        } else {
            damagedFiles().insert(path);
            fate = "left in place but no longer used";
            CCLOGWARN("cannot move or remove %s: %s", ccLogText(path).c_str(), std::strerror(renameError));
        }
    }
    if (aside >= 0)
        ::close(aside);
    ::close(downloads);
    CCLOGERROR("downloaded resource %s %s; %s, the bundle's copy is used and the next resource update "
               "fetches it again",
               ccLogText(name).c_str(), why, fate);
}

std::string CCDownloadedResources::read(const std::string& path, const char* what, const Reader& reader) {
    const char* failure = nullptr;
    if (contains(path)) {
        if (!isUnusable(path)) {
            const int downloads =
                CCCacheFolder::open(CCCacheFolder::kDownloads, CCCacheFolder::Missing::Left);
            CCRegularFile file =
                CCRegularFile::openAt(downloads, path.substr(folder().size()), CCRegularFile::kAnySize);
            if (downloads >= 0)
                ::close(downloads);
            failure = readWith(file, path, reader);
            if (!failure)
                return path;
            setAside(path, failure);
        }
        // Looked up like any name of the bundle: its "-hd" form at scale 2.
        return read(CCFileSystem::fullPathFromRelativePath(bundlePathOf(path).c_str()), what, reader);
    }
    CCRegularFile file = CCRegularFile::openInstalled(path, CCRegularFile::kAnySize);
    failure = readWith(file, path, reader);
    if (!failure)
        return path;
    CCLOGERROR("%s %s %s", what, ccLogText(path).c_str(), failure);
    return {};
}

void CCDownloadedResources::reset() {
    damagedFiles().clear();
}
