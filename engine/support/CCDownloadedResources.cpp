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

// How many names a thing set aside may try: name, name.1, ... name.999.
constexpr int kAsideNames = 1000;

// Moves `name` of the open folder `from` into the open set-aside folder under
// the first free name of `name`, `name.1`, ... (from `name.1` when `from` is
// the set-aside folder itself), replacing nothing. The name taken, or ""
// (errno set) when it stays where it was.
std::string moveToAFreeAsideName(int from, const std::string& name, int aside, bool fromAside) {
    for (int i = fromAside ? 1 : 0; i < kAsideNames; ++i) {
        const std::string candidate = i == 0 ? name : name + "." + std::to_string(i);
        if (::renameat2(from, name.c_str(), aside, candidate.c_str(), RENAME_NOREPLACE) == 0)
            return candidate;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system that cannot refuse to replace: the name is
            // looked at first.
            struct stat taken;
            if (::fstatat(aside, candidate.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
                continue;
            if (::renameat(from, name.c_str(), aside, candidate.c_str()) == 0)
                return candidate;
        }
        if (errno != EEXIST && errno != ENOTEMPTY && errno != EINVAL && errno != ENOSYS)
            return "";
    }
    errno = EEXIST;
    return "";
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
    setAside(path, S_ISLNK(info.st_mode)   ? "is a link, which is never followed"
                   : S_ISDIR(info.st_mode) ? "is a folder"
                                           : "is no regular file");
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
    // A file takes the place of the copy set aside before it (the latest of
    // each name is kept), once whatever is no file there is out of its way;
    // anything else (a folder, a link) takes the first free name.
    std::string keptAs;
    int renameError = ENOTDIR;
    if (aside >= 0 && S_ISREG(info.st_mode)) {
        if (clearName(CCCacheFolder::kSetAside, name) &&
            ::renameat(downloads, name.c_str(), aside, name.c_str()) == 0)
            keptAs = name;
        renameError = errno;
    } else if (aside >= 0) {
        keptAs = moveToAFreeAsideName(downloads, name, aside, false);
        renameError = errno;
    }
    std::string fate = "set aside as " + std::string(CCCacheFolder::kSetAside) + "/" + ccLogText(keptAs);
    if (keptAs.empty()) {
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
               ccLogText(name).c_str(), why, fate.c_str());
}

bool CCDownloadedResources::clearName(const char* folderName, const std::string& name) {
    const int folder = CCCacheFolder::open(folderName, CCCacheFolder::Missing::Left);
    if (folder < 0)
        return true; // no folder, so nothing at the name either
    struct stat info;
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(info.st_mode)) {
        ::close(folder);
        return true;
    }
    const bool fromAside = std::strcmp(folderName, CCCacheFolder::kSetAside) == 0;
    const int aside =
        fromAside ? folder : CCCacheFolder::open(CCCacheFolder::kSetAside, CCCacheFolder::Missing::Made);
    const std::string keptAs = aside < 0 ? "" : moveToAFreeAsideName(folder, name, aside, fromAside);
    const int moveError = aside < 0 ? ENOTDIR : errno;
    if (aside >= 0 && aside != folder)
        ::close(aside);
    ::close(folder);
    if (keptAs.empty()) {
        CCLOGERROR("%s/%s, a download's name, is %s and cannot be set aside (%s); no file can take the name",
                   folderName, ccLogText(name).c_str(), CCRegularFile::kindOf(info.st_mode),
                   std::strerror(moveError));
        return false;
    }
    CCLOGERROR("%s/%s, a download's name, was %s; set aside as %s/%s so that a file can take the name",
               folderName, ccLogText(name).c_str(), CCRegularFile::kindOf(info.st_mode),
               CCCacheFolder::kSetAside, ccLogText(keptAs).c_str());
    return true;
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
