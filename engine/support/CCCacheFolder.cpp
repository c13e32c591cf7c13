#include "engine/support/CCCacheFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCDurableFile.h"
#include "engine/support/CCFileSystemPlace.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Moves what stands at `at` (no folder) out of the folder's way; false when
// it is still there.
bool moveAside(const std::string& at, const struct stat& info) {
    const char* what = S_ISLNK(info.st_mode) ? "is a link, which is never followed" : "is no folder";
    std::string failure;
    const std::string kept = CCDurableFile::moveToFreeName(at, at + ".bad", &failure);
    if (kept.empty()) {
        CCLOGERROR("caches folder %s %s and cannot be moved out of the way (%s); it is not used",
                   ccLogText(at, 1024).c_str(), what, failure.c_str());
        return false;
    }
    CCLOGERROR("caches folder %s %s; moved to %s, a folder of its own is used", ccLogText(at, 1024).c_str(),
               what, ccLogText(kept, 1024).c_str());
    return true;
}

} // namespace

std::string CCCacheFolder::path(const char* name, Missing missing) {
    const std::string at = CCFileRoots::cachesDir() + name;
    struct stat info;
    if (::lstat(at.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return at + "/";
        if (!moveAside(at, info))
            return "";
        // What stood there was moved aside: the folder takes its place.
        missing = Missing::Made;
    } else if (errno != ENOENT) {
        return "";
    }
    if (missing == Missing::Left)
        return "";
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) {
        CCLOGERROR("caches folder %s cannot be made: %s", ccLogText(at, 1024).c_str(), std::strerror(errno));
        return "";
    }
    // Made now, or by someone else meanwhile: it must still be a folder.
    return ::lstat(at.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? at + "/" : "";
}

int CCCacheFolder::open(const char* name, Missing missing) {
    const std::string folder = path(name, missing);
    return folder.empty() ? -1 : openPath(folder);
}

namespace {

// The path without "." and ".." steps and without a "/" at its end.
std::filesystem::path plainFolderPath(const std::filesystem::path& path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool liesIn(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return inFolder == folder.end();
}

// Whether the real folder at `folder` (not through a link at its name) is
// `path` or a folder `path` lies in, as they stand now: by device and inode,
// so also where a bind mount shows one under another name.
bool isOrHolds(const std::filesystem::path& folder, const std::filesystem::path& path) {
    struct stat held;
    if (::lstat(folder.c_str(), &held) != 0 || !S_ISDIR(held.st_mode))
        return false;
    for (std::filesystem::path at = path; !at.empty(); at = at.parent_path()) {
        struct stat info;
        if (::stat(at.c_str(), &info) == 0 && info.st_dev == held.st_dev && info.st_ino == held.st_ino)
            return true;
        if (at == at.parent_path())
            break;
    }
    return false;
}

// Whether the folder at `folder` (a real folder, or none yet; never a link
// at its name) holds `path` in its file system: where a bind mount shows a
// folder from inside it under another name, however deep.
bool holdsInItsFileSystem(const std::filesystem::path& folder, const std::optional<CCFileSystemPlace>& path) {
    struct stat info;
    if (!path || (::lstat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)))
        return false;
    const std::optional<CCFileSystemPlace> place = CCFileSystemPlace::of(folder.string());
    return place && path->liesIn(*place);
}

} // namespace

const char* CCCacheFolder::holding(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path written = plainFolderPath(path);
    const fs::path led = fs::weakly_canonical(written, error);
    const fs::path caches = plainFolderPath(CCFileRoots::chosenCachesDir());
    const fs::path cachesLed = fs::weakly_canonical(caches, error);
    const std::optional<CCFileSystemPlace> place = CCFileSystemPlace::of(written.string());
    for (const char* name : {kDownloads, kSetAside, kIncoming, kNoticePainter}) {
        for (const fs::path& folder : {caches / name, cachesLed / name}) {
            if (liesIn(written, folder) || (!led.empty() && liesIn(led, folder)))
                return name;
        }
        if (isOrHolds(caches / name, led.empty() ? written : led) ||
            holdsInItsFileSystem(caches / name, place))
            return name;
    }
    return nullptr;
}

std::string CCCacheFolder::described(const char* name) {
    if (std::strcmp(name, kNoticePainter) == 0)
        return std::string("the caches' folder ") + name +
               "/, where the notice drawing process keeps its files";
    return std::string("the caches' download folder ") + name + "/, whose files a resource update replaces";
}

int CCCacheFolder::openPath(const std::string& folderPath) {
    // A "/" at the end would have the link followed.
    std::string at = folderPath;
    while (at.size() > 1 && at.back() == '/')
        at.pop_back();
    return ::open(at.c_str(), kFolderFlags);
}
