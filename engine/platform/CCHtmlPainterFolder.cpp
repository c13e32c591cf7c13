#include "engine/platform/CCHtmlPainterFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/support/CCDurableFile.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"

namespace {

constexpr int kPainterFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Moves what stands at `path` out of the way; false when it is still there.
bool movePainterFolderAside(const std::string& path, const char* what) {
    std::string failure;
    const std::string kept = CCDurableFile::moveToFreeName(path, path + ".bad", &failure);
    if (kept.empty()) {
        CCLOGERROR("html painter: the drawing process's folder %s %s and cannot be moved out of the way (%s)",
                   ccLogText(path).c_str(), what, failure.c_str());
        return false;
    }
    CCLOGERROR("html painter: the drawing process's folder %s %s; moved to %s, a folder of its own is made",
               ccLogText(path).c_str(), what, ccLogText(kept).c_str());
    return true;
}

// The names in the folder `fd`, without "." and ".."; false when they cannot
// all be read or there are more than `most`.
bool namesIn(int fd, size_t most, std::vector<std::string>* names) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    DIR* folder = ::fdopendir(copy);
    if (!folder) {
        ::close(copy);
        return false;
    }
    bool whole = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry) {
            whole = errno == 0;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (names->size() == most) {
            whole = false;
            break;
        }
        names->emplace_back(entry->d_name);
    }
    ::closedir(folder);
    return whole;
}

// Removes everything in the folder `fd`, going `depth` folders down at most,
// never through a link; *removed counts the names removed. False when
// something is left.
bool emptyFolder(int fd, int depth, size_t* removed) {
    std::vector<std::string> names;
    if (!namesIn(fd, CCHtmlPainterFolder::kMostRemoved - *removed, &names))
        return false;
    for (const std::string& name : names) {
        if (::unlinkat(fd, name.c_str(), 0) != 0) {
            if (errno != EISDIR || depth == 0)
                return false;
            const int inner = ::openat(fd, name.c_str(), kPainterFolderFlags);
            if (inner < 0)
                return false;
            const bool emptied = emptyFolder(inner, depth - 1, removed);
            ::close(inner);
            if (!emptied || ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0)
                return false;
        }
        if (++*removed > CCHtmlPainterFolder::kMostRemoved)
            return false;
    }
    return true;
}

// Makes the open folder the process's own: 0700 and empty. What is wrong
// with it when that cannot be done, or null.
const char* makeOwn(int fd, const std::string& path, bool existed) {
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return "cannot be looked at";
    if (info.st_uid != ::geteuid())
        return "belongs to another user";
    const mode_t mode = info.st_mode & 07777;
    if (mode != 0700) {
        if (::fchmod(fd, 0700) != 0)
            return "cannot be set to mode 0700";
        // A folder just made may only have met the umask.
        if (existed)
            CCLOGWARN("html painter: the drawing process's folder %s was at mode %04o; set to 0700",
                      ccLogText(path).c_str(), static_cast<unsigned>(mode));
    }
    size_t removed = 0;
    if (!emptyFolder(fd, CCHtmlPainterFolder::kDeepest, &removed))
        return "holds what cannot be removed";
    if (removed > 0)
        CCLOGWARN("html painter: %zu names in the drawing process's folder %s were not its own; removed",
                  removed, ccLogText(path).c_str());
    return nullptr;
}

} // namespace

int CCHtmlPainterFolder::open(const std::string& path) {
    // Twice at most: what is wrong is moved out of the way once, and the
    // folder made afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat info;
        bool existed = ::lstat(path.c_str(), &info) == 0;
        if (!existed && errno != ENOENT)
            return -1;
        if (existed && !S_ISDIR(info.st_mode)) {
            if (!movePainterFolderAside(path, S_ISLNK(info.st_mode) ? "is a link, which is never followed"
                                                                    : "is no folder"))
                return -1;
            existed = false;
        }
        if (!existed && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return -1;
        const int fd = ::open(path.c_str(), kPainterFolderFlags);
        if (fd < 0)
            return -1;
        const char* wrong = makeOwn(fd, path, existed);
        if (!wrong)
            return fd;
        ::close(fd);
        if (!movePainterFolderAside(path, wrong))
            return -1;
    }
    return -1;
}
