#pragma once
// Where a path lies within its file system, as the system's mount table
// (/proc/self/mountinfo) tells it: the file system's device and the path from
// that file system's own root. A folder shown elsewhere by a bind mount has
// one place under every name it is shown by, and so has all it holds: a
// folder bound from deep inside another is found inside it, wherever the
// mount shows it, which neither its path nor its parents' device and inode
// tell.
//
// Any thread; reads the mount table each time, keeps nothing.
#include <optional>
#include <string>

struct CCFileSystemPlace {
    // The file system, as the mount table names it (major << 32 | minor).
    unsigned long long device = 0;
    // From the file system's root: "/" first, no "/" at its end but the root's.
    std::string path;

    // Whether this place is `folder`'s, or lies inside it.
    bool liesIn(const CCFileSystemPlace& folder) const;

    // The place of `path` (made or not, relative to the working folder or
    // absolute; the links on its way followed): the place of the deepest
    // folder of it that stands, with the names after it that do not. Nothing
    // where the mount table cannot be read or does not show where it lies.
    static std::optional<CCFileSystemPlace> of(const std::string& path);
};
