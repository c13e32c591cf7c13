#pragma once
// The drawing process's own folder (its TMPDIR, and where it runs when the
// game's working folder cannot be had): a folder the game makes afresh for
// each run inside the folder it is given (the caches' "notice-painter",
// Settings::folder), named "run-<pid>-<n>", mode 0700, marked as the game's by
// a file in it (kMark) that the game holds locked for as long as it runs.
// The game removes only what it made: the folder it is given is never
// emptied, and nothing in it is removed but what a drawing process of the
// game left there.
//
// The folder it is given is looked at, without following a link, each time
// a process is started:
//  - missing: made (mode 0700);
//  - a link, a file or anything but a folder, or a folder of another user:
//    moved out of the way as "<folder>.bad" (or the first free ".N" after it)
//    with one error line, and made afresh;
//  - open to others (any mode but 0700): set to 0700, with one warning line;
//  - a mount point (a player's folder or a tmpfs mounted there), or the
//    documents folder or one of the caches' folders shown there (by device
//    and inode): left as it is, nothing made, changed or removed in it.
// The first time it is looked at in a run, what an earlier run's drawing
// process left in it is removed: a folder of the game's name and mark that no
// running game holds, all of it looked at before anything of it is removed,
// and removed only when it holds no mount point, no folder that is the
// documents folder or one of the caches' (by device and inode, wherever it is
// bound), nothing that cannot be removed, at most kMostRemoved names and
// kDeepest folders down. Everything else there is left as it is, one error
// line for all of it.
//
// Where no folder can be had (the one it is given left as it is, or none can
// be made there), one error line says so and why, the first time; the
// process is then not started again in this run for that folder, and nothing
// more is said of it.
//
// Main thread.
#include <cstddef>
#include <string>

class CCHtmlPainterFolder {
public:
    static constexpr size_t kMostRemoved = 4096;
    static constexpr int kDeepest = 16;
    // The name of the file that marks a folder as the drawing process's.
    static constexpr const char* kMark = ".notice-painter-folder";

    // The run's own folder inside `parent` as above, opened as a folder (the
    // caller closes it), its path in *path; -1 when none can be had.
    static int open(const std::string& parent, std::string* path);
};
