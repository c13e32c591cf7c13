#pragma once
// The drawing process's own folder (its TMPDIR, and where it runs when the
// game's working folder cannot be had): a real folder of the game's own
// user, mode 0700, and empty, since the process keeps no file of its own
// there and nothing in the caches may configure it.
// It is looked at again, without following a link, each time a process is
// started:
//  - missing: made;
//  - a link, a file or anything but a folder, or a folder of another user:
//    moved out of the way as "<folder>.bad" (or the first free ".N" after it)
//    with one error line, and made afresh;
//  - open to others (any mode but 0700): set to 0700, with one warning line;
//  - anything in it: removed, with one warning line saying how much; when
//    something cannot be removed, or there is more than a working folder ever
//    holds (kMostRemoved names, kDeepest folders down), the folder is moved
//    out of the way as above instead;
//  - a folder or file mounted in it (say a player's folder bind-mounted
//    there): never gone into nor removed, so the mount's files are kept, and
//    the folder is moved out of the way as above, the mount with it.
//
// Main thread.
#include <cstddef>
#include <string>

class CCHtmlPainterFolder {
public:
    static constexpr size_t kMostRemoved = 4096;
    static constexpr int kDeepest = 16;

    // The folder at `path` as above, opened as a folder (the caller closes
    // it); -1 when no such folder can be had there.
    static int open(const std::string& path);
};
