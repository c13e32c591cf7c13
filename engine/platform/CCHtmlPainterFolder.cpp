#include "engine/platform/CCHtmlPainterFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCCacheFolder.h"
#include "engine/support/CCDurableFile.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"
#include "engine/support/CCRegularFile.h"

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr const char* kRunPrefix = "run-";
constexpr const char* kMarkText =
    "The notice drawing process's folder of a run of quilmora; the game removes it once no run holds it.\n";

// A file by what it is: its device and inode.
struct Identity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const Identity&) const = default;
    auto operator<=>(const Identity&) const = default;
};

// Where a file lies: what it is, and its mount where the system tells it (a
// folder bind-mounted from the same file system has the same device).
struct Place {
    Identity identity;
    unsigned long long mount = 0; // 0 where the system tells none
    bool mountRoot = false;       // where the system tells it
    bool folder = false;
};

Place placeOf(const struct statx& info) {
    Place place;
    place.identity = {static_cast<unsigned long long>(info.stx_dev_major) << 32 | info.stx_dev_minor,
                      info.stx_ino};
    place.mount = (info.stx_mask & STATX_MNT_ID) != 0 ? info.stx_mnt_id : 0;
    place.mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                      (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    place.folder = S_ISDIR(info.stx_mode);
    return place;
}

// The place of `name` in the folder `fd` ("" for the folder itself), its
// last name's link not followed; false when it cannot be looked at.
bool placeOf(int fd, const char* name, Place* place) {
    struct statx info {};
    const int flags = AT_SYMLINK_NOFOLLOW | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(fd, name, flags, STATX_TYPE | STATX_INO | STATX_MNT_ID, &info) == 0) {
        *place = placeOf(info);
        return true;
    }
    // A system without statx (or one that forbids it): by the device alone.
    struct stat plain;
    if (::fstatat(fd, name, &plain, flags) != 0)
        return false;
    *place = Place();
    place->identity = {static_cast<unsigned long long>(major(plain.st_dev)) << 32 | minor(plain.st_dev),
                       plain.st_ino};
    place->folder = S_ISDIR(plain.st_mode);
    return true;
}

// Whether what has the place `inner`, met in a folder at `top`, is mounted
// there rather than of the folder's own mount. A file's device may differ
// from its folder's on a stacked file system: a file is told by its mount.
bool mountedIn(const Place& inner, const Place& top) {
    if (inner.mountRoot || (inner.mount != 0 && top.mount != 0 && inner.mount != top.mount))
        return true;
    return inner.folder && inner.identity.device != top.identity.device;
}

// The folders the game keeps elsewhere, by what they are: the documents
// folder, the caches folder and its download folders. Never removed nor
// emptied, wherever a mount shows one.
std::set<Identity> keptFolders() {
    std::set<Identity> kept;
    const std::string caches = CCFileRoots::chosenCachesDir();
    const std::string folders[] = {CCFileRoots::chosenDocumentsDir(), caches,
                                   caches + CCCacheFolder::kDownloads, caches + CCCacheFolder::kSetAside,
                                   caches + CCCacheFolder::kIncoming};
    for (const std::string& folder : folders) {
        struct stat info;
        if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            kept.insert({static_cast<unsigned long long>(major(info.st_dev)) << 32 | minor(info.st_dev),
                         info.st_ino});
    }
    return kept;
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
    // The copy shares the folder's place in its listing: from the start, a
    // folder listed before as it is listed again.
    ::rewinddir(folder);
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

// Closes a descriptor when it goes.
struct Closed {
    int fd;
    ~Closed() {
        if (fd >= 0)
            ::close(fd);
    }
};

// What a folder holds that keeps it from being removed.
enum class Held { Nothing, AMount, AKeptFolder, TooMuch, Stuck };

const char* heldWhy(Held held) {
    switch (held) {
    case Held::Nothing:
        break;
    case Held::AMount:
        return "holds something mounted there";
    case Held::AKeptFolder:
        return "holds the documents folder or a folder of the caches";
    case Held::TooMuch:
        return "holds more than a drawing process leaves";
    case Held::Stuck:
        return "holds what cannot be removed";
    }
    return "";
}

// Goes through everything in the folder `fd` (at `top`), `depth` folders
// down at most, never through a link nor into a mount or a kept folder: only
// looks when `remove` is false, and says what would keep anything from being
// removed; removes it all when true (the mark, `skipped` at this level, left).
// *count counts the names met.
Held goThrough(int fd, int depth, const Place& top, const std::set<Identity>& kept, bool remove,
               const char* skipped, size_t* count) {
    std::vector<std::string> names;
    if (!namesIn(fd, CCHtmlPainterFolder::kMostRemoved - *count, &names))
        return Held::TooMuch;
    for (const std::string& name : names) {
        if (skipped && name == skipped)
            continue;
        if (++*count > CCHtmlPainterFolder::kMostRemoved)
            return Held::TooMuch;
        Place place;
        if (!placeOf(fd, name.c_str(), &place))
            return Held::Stuck;
        if (mountedIn(place, top))
            return Held::AMount;
        if (place.folder) {
            if (kept.count(place.identity) != 0)
                return Held::AKeptFolder;
            if (depth == 0)
                return Held::TooMuch;
            const Closed inner{::openat(fd, name.c_str(), kFolderFlags)};
            Place opened;
            if (inner.fd < 0 || !placeOf(inner.fd, "", &opened) || opened.identity != place.identity)
                return Held::Stuck;
            if (mountedIn(opened, top))
                return Held::AMount;
            const Held held = goThrough(inner.fd, depth - 1, top, kept, remove, nullptr, count);
            if (held != Held::Nothing)
                return held;
        }
        if (remove && ::unlinkat(fd, name.c_str(), place.folder ? AT_REMOVEDIR : 0) != 0)
            return errno == EBUSY ? Held::AMount : Held::Stuck;
    }
    return Held::Nothing;
}

bool isRunName(const std::string& name) {
    const size_t prefix = std::strlen(kRunPrefix);
    if (name.compare(0, prefix, kRunPrefix) != 0)
        return false;
    const size_t dash = name.find('-', prefix);
    const auto digits = [&](size_t from, size_t to) {
        return to > from && to - from <= 20 &&
               std::all_of(name.begin() + static_cast<long>(from), name.begin() + static_cast<long>(to),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string::npos && digits(prefix, dash) && digits(dash + 1, name.size());
}

// Removes `name` from the folder `parent` (at `top`) when it is what a
// drawing process of the game left there; what keeps it there otherwise, or
// null (removed, or held by a game that runs).
const char* removeLeftover(int parent, const std::string& name, const Place& top,
                           const std::set<Identity>& kept) {
    constexpr const char* kNotTheGames = "is of no drawing process's making";
    if (!isRunName(name))
        return kNotTheGames;
    const Closed folder{::openat(parent, name.c_str(), kFolderFlags)};
    Place place;
    struct stat info;
    if (folder.fd < 0 || !placeOf(folder.fd, "", &place) || ::fstat(folder.fd, &info) != 0)
        return kNotTheGames;
    if (mountedIn(place, top))
        return "is a mount point";
    if (kept.count(place.identity) != 0)
        return "is the documents folder or a folder of the caches";
    if (info.st_uid != ::geteuid())
        return kNotTheGames;
    CCRegularFile mark = CCRegularFile::openAt(folder.fd, CCHtmlPainterFolder::kMark, std::strlen(kMarkText));
    std::string text;
    if (!mark.readAll(&text) || text != kMarkText)
        return kNotTheGames;
    if (::flock(mark.descriptor(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? nullptr : "cannot be locked";
    // All of it looked at before anything of it is removed.
    size_t count = 0;
    if (const Held held = goThrough(folder.fd, CCHtmlPainterFolder::kDeepest, place, kept, false,
                                    CCHtmlPainterFolder::kMark, &count);
        held != Held::Nothing)
        return heldWhy(held);
    count = 0;
    if (const Held held = goThrough(folder.fd, CCHtmlPainterFolder::kDeepest, place, kept, true,
                                    CCHtmlPainterFolder::kMark, &count);
        held != Held::Nothing)
        return heldWhy(held);
    ::unlinkat(folder.fd, CCHtmlPainterFolder::kMark, 0);
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0)
        return "cannot be removed";
    return nullptr;
}

// Removes what drawing processes of earlier runs left in the folder
// `parent`; one error line for everything else there, left as it is.
void removeLeftovers(int parent, const std::string& path, const Place& top) {
    std::vector<std::string> names;
    const bool whole = namesIn(parent, CCHtmlPainterFolder::kMostRemoved, &names);
    const std::set<Identity> kept = keptFolders();
    size_t left = 0;
    std::string first;
    const char* why = nullptr;
    for (const std::string& name : names) {
        if (const char* keeps = removeLeftover(parent, name, top, kept)) {
            if (left++ == 0) {
                first = name;
                why = keeps;
            }
        }
    }
    if (left > 0) {
        CCLOGERROR("html painter: %s%zu %s in the drawing process's folder %s, never removed: \"%s\" %s",
                   whole ? "" : "at least ", left,
                   left == 1 ? "name is left as it is" : "names are left as they are",
                   ccLogText(path).c_str(), ccLogText(first).c_str(), why);
    } else if (!whole) {
        CCLOGERROR(
            "html painter: the drawing process's folder %s holds more than %zu names; the rest are left "
            "as they are",
            ccLogText(path).c_str(), CCHtmlPainterFolder::kMostRemoved);
    }
}

// Moves what stands at `path` out of the way; false, with why in *why, when
// it is still there.
bool moveAside(const std::string& path, const char* what, std::string* why) {
    std::string failure;
    const std::string kept = CCDurableFile::moveToFreeName(path, path + ".bad", &failure);
    if (kept.empty()) {
        *why = std::string(what) + " and cannot be moved out of the way (" + failure + ")";
        return false;
    }
    CCLOGERROR("html painter: the drawing process's folder %s %s; moved to %s, a folder of its own is made",
               ccLogText(path).c_str(), what, ccLogText(kept).c_str());
    return true;
}

// The folder the run's folders are made in, as the header says, opened; -1
// with why in *why when none can be had.
int openParent(const std::string& path, std::string* why) {
    // Twice at most: what is wrong is moved out of the way once, and the
    // folder made afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat info;
        bool existed = ::lstat(path.c_str(), &info) == 0;
        if (!existed && errno != ENOENT) {
            *why = std::string("cannot be looked at (") + std::strerror(errno) + ")";
            return -1;
        }
        if (existed && !S_ISDIR(info.st_mode)) {
            if (!moveAside(
                    path, S_ISLNK(info.st_mode) ? "is a link, which is never followed" : "is no folder", why))
                return -1;
            existed = false;
        }
        if (!existed && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = std::string("cannot be made (") + std::strerror(errno) + ")";
            return -1;
        }
        const int fd = ::open(path.c_str(), kFolderFlags);
        if (fd < 0) {
            *why = std::string("cannot be opened (") + std::strerror(errno) + ")";
            return -1;
        }
        // A mount there, or a folder kept elsewhere shown there, is no
        // folder of the game's: nothing is made, changed or removed in it.
        Place place, above;
        const Closed up{::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (!placeOf(fd, "", &place) || ::fstat(fd, &info) != 0) {
            ::close(fd);
            *why = "cannot be looked at";
            return -1;
        }
        const bool mounted =
            place.mountRoot || (up.fd >= 0 && placeOf(up.fd, "", &above) && mountedIn(place, above));
        if (mounted || keptFolders().count(place.identity) != 0) {
            ::close(fd);
            *why = mounted ? "is a mount point, whose files are never removed nor changed"
                           : "is the documents folder or a folder of the caches, shown there";
            return -1;
        }
        if (info.st_uid != ::geteuid()) {
            ::close(fd);
            if (!moveAside(path, "belongs to another user", why))
                return -1;
            continue;
        }
        const mode_t mode = info.st_mode & 07777;
        if (mode != 0700) {
            if (::fchmod(fd, 0700) != 0) {
                ::close(fd);
                *why = "cannot be set to mode 0700";
                return -1;
            }
            // A folder just made may only have met the umask.
            if (existed)
                CCLOGWARN("html painter: the drawing process's folder %s was at mode %04o; set to 0700",
                          ccLogText(path).c_str(), static_cast<unsigned>(mode));
        }
        return fd;
    }
    *why = "cannot be made";
    return -1;
}

// The run's own folder, as it was made.
struct RunFolder {
    std::string parent;      // the path it is made in
    Identity parentIdentity; // the folder that path led to
    std::string name;        // "" until made
    Identity identity;
    int mark = -1; // held open and locked while the game runs
};

RunFolder& runFolder() {
    static RunFolder folder;
    return folder;
}

void forgetRunFolder() {
    RunFolder& run = runFolder();
    if (run.mark >= 0)
        ::close(run.mark);
    run = RunFolder();
}

// Makes the run's folder in `parent`: its descriptor, or -1 with why.
int makeRunFolder(int parent, std::string* why) {
    RunFolder& run = runFolder();
    std::string name;
    for (int n = 0;; ++n) {
        name = kRunPrefix + std::to_string(::getpid()) + "-" + std::to_string(n);
        if (::mkdirat(parent, name.c_str(), 0700) == 0)
            break;
        if (errno != EEXIST || n == 99) {
            *why = std::string("a folder of its own cannot be made in it (") + std::strerror(errno) + ")";
            return -1;
        }
    }
    const int fd = ::openat(parent, name.c_str(), kFolderFlags);
    Place place;
    const int mark = fd < 0 ? -1
                            : ::openat(fd, CCHtmlPainterFolder::kMark,
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const size_t length = std::strlen(kMarkText);
    if (mark < 0 || ::flock(mark, LOCK_EX | LOCK_NB) != 0 ||
        ::write(mark, kMarkText, length) != static_cast<ssize_t>(length) || ::fchmod(fd, 0700) != 0 ||
        !placeOf(fd, "", &place)) {
        *why = std::string("a folder of its own cannot be made in it (") + std::strerror(errno) + ")";
        if (mark >= 0) {
            ::close(mark);
            ::unlinkat(fd, CCHtmlPainterFolder::kMark, 0);
        }
        if (fd >= 0)
            ::close(fd);
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
        return -1;
    }
    run.name = name;
    run.identity = place.identity;
    run.mark = mark;
    return fd;
}

// The folders no folder can be had in this run, each told once.
std::set<std::string>& refusedParents() {
    static std::set<std::string> refused;
    return refused;
}

} // namespace

int CCHtmlPainterFolder::open(const std::string& parent, std::string* path) {
    if (refusedParents().count(parent) != 0)
        return -1;
    std::string why;
    int fd = -1;
    const int parentFd = openParent(parent, &why);
    Place top;
    if (parentFd >= 0 && placeOf(parentFd, "", &top)) {
        RunFolder& run = runFolder();
        if (run.parent != parent || run.parentIdentity != top.identity) {
            // The first look this run: what earlier runs left goes.
            forgetRunFolder();
            run.parent = parent;
            run.parentIdentity = top.identity;
            removeLeftovers(parentFd, parent, top);
        }
        if (!run.name.empty()) {
            fd = ::openat(parentFd, run.name.c_str(), kFolderFlags);
            Place place;
            if (fd >= 0 && (!placeOf(fd, "", &place) || place.identity != run.identity)) {
                ::close(fd);
                fd = -1;
            }
            if (fd < 0) {
                // Gone from under the game: another is made.
                ::close(run.mark);
                run.mark = -1;
                run.name.clear();
            }
        }
        if (fd < 0)
            fd = makeRunFolder(parentFd, &why);
        if (fd >= 0)
            *path = parent + "/" + run.name;
    }
    if (parentFd >= 0)
        ::close(parentFd);
    if (fd < 0) {
        refusedParents().insert(parent);
        CCLOGERROR(
            "html painter: the drawing process's folder %s %s; the notices are shown as text until the "
            "game starts again",
            ccLogText(parent).c_str(), why.empty() ? "cannot be looked at" : why.c_str());
    }
    return fd;
}
