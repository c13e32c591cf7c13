#include "engine/platform/CCHtmlPainterFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Where an open folder lies: its device, and its mount where the system tells
// it (a folder bind-mounted from the same file system has the same device).
struct Place {
    unsigned long long device = 0;
    unsigned long long mount = 0; // 0 where the system tells none
    bool operator==(const Place&) const = default;
};

bool placeOf(int fd, Place* place) {
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) == 0) {
        place->device = static_cast<unsigned long long>(info.stx_dev_major) << 32 | info.stx_dev_minor;
        place->mount = (info.stx_mask & STATX_MNT_ID) != 0 ? info.stx_mnt_id : 0;
        return true;
    }
    // A system without statx (or one that forbids it): by the device alone.
    struct stat plain;
    if (::fstat(fd, &plain) != 0)
        return false;
    place->device = static_cast<unsigned long long>(major(plain.st_dev)) << 32 | minor(plain.st_dev);
    place->mount = 0;
    return true;
}

// What emptying a folder left in it.
enum class Left { Nothing, Something, AMount };

// Removes everything in the folder `fd`, going `depth` folders down at most,
// never through a link nor into a folder of another mount than `top` (a
// player's own files, mounted there); *removed counts the names removed.
Left emptyFolder(int fd, int depth, const Place& top, size_t* removed) {
    std::vector<std::string> names;
    if (!namesIn(fd, CCHtmlPainterFolder::kMostRemoved - *removed, &names))
        return Left::Something;
    for (const std::string& name : names) {
        if (::unlinkat(fd, name.c_str(), 0) != 0) {
            if (errno == EBUSY)
                return Left::AMount; // a file mounted there
            if (errno != EISDIR || depth == 0)
                return Left::Something;
            const int inner = ::openat(fd, name.c_str(), kPainterFolderFlags);
            if (inner < 0)
                return Left::Something;
            Place place;
            Left left = Left::AMount;
            if (placeOf(inner, &place) && place == top)
                left = emptyFolder(inner, depth - 1, top, removed);
            ::close(inner);
            if (left != Left::Nothing)
                return left;
            if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0)
                return errno == EBUSY ? Left::AMount : Left::Something;
        }
        if (++*removed > CCHtmlPainterFolder::kMostRemoved)
            return Left::Something;
    }
    return Left::Nothing;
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
    Place top;
    if (!placeOf(fd, &top))
        return "cannot be looked at";
    size_t removed = 0;
    switch (emptyFolder(fd, CCHtmlPainterFolder::kDeepest, top, &removed)) {
    case Left::Nothing:
        break;
    case Left::Something:
        return "holds what cannot be removed";
    case Left::AMount:
        return "holds something mounted there, which is never emptied";
    }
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
