#include "tools/game-server/WorldFiles.h"

#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed before a name counts as a loop, as SQLite counts them.
constexpr int kMostLinks = 200;

// The absolute name built so far ("" is the root) and the links met on the way.
struct NameWalk {
    std::string name;
    int links = 0;
    bool loops = false;
};

void appendPath(NameWalk& walk, std::string_view path);

void appendElement(NameWalk& walk, std::string_view element) {
    if (element == ".")
        return;
    if (element == "..") {
        // Up from what the name has become, links followed: "link/.." is
        // the folder holding the link's target.
        walk.name.erase(walk.name.empty() ? 0 : walk.name.rfind('/'));
        return;
    }
    const size_t before = walk.name.size();
    walk.name += '/';
    walk.name += element;
    struct stat entry {};
    if (::lstat(walk.name.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode))
        return;
    if (++walk.links > kMostLinks) {
        walk.loops = true;
        return;
    }
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t got = ::readlink(walk.name.c_str(), target.data(), target.size() - 1);
    if (got <= 0) {
        walk.loops = true;
        return;
    }
    const std::string_view link(target.data(), static_cast<size_t>(got));
    walk.name.resize(link.front() == '/' ? 0 : before);
    appendPath(walk, link);
}

void appendPath(NameWalk& walk, std::string_view path) {
    while (!path.empty() && !walk.loops) {
        const size_t slash = path.find('/');
        const std::string_view element = path.substr(0, slash);
        if (!element.empty())
            appendElement(walk, element);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
}

// Nobody may write it: no write permission at all (which root would pass
// over), or none for this process, or a read-only file system. A name with
// nothing at it is not read-only: what opens it says what is wrong.
bool isReadOnly(const std::string& name) {
    struct stat entry {};
    if (::stat(name.c_str(), &entry) != 0)
        return false;
    if ((entry.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
}

} // namespace

std::string worldJournalBase(const std::string& path) {
    if (path.empty())
        return path;
    NameWalk walk;
    if (path.front() != '/') {
        std::vector<char> here(PATH_MAX + 1);
        if (!::getcwd(here.data(), here.size()))
            return path;
        appendPath(walk, here.data());
    }
    appendPath(walk, path);
    if (walk.loops)
        return path;
    return walk.name.empty() ? "/" : walk.name;
}

std::string worldReadOnlyReason(const std::string& path) {
    const std::string file = worldJournalBase(path);
    if (isReadOnly(file))
        return "the file is read-only";
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    if (isReadOnly(folder))
        return "its folder is read-only";
    return {};
}

void removeEmptyJournalsLeftAt(const std::string& journalBase) {
    const std::string journal = journalBase + "-wal", index = journalBase + "-shm";
    struct stat entry {};
    if (::lstat(journal.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode) || entry.st_size != 0)
        return;
    ::unlink(journal.c_str());
    if (::lstat(index.c_str(), &entry) == 0 && S_ISREG(entry.st_mode))
        ::unlink(index.c_str());
}
