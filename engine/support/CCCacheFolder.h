#pragma once
// The folders the resource update keeps in the caches folder: "Resource"
// (the downloads in use), "ResourceDamaged" (downloads set aside) and
// "ResourceIncoming" (downloads on their way). Each is used only when it is a
// real folder directly in the caches folder, looked at without following a
// link every time it is used. Anything else at its name (a link, which would
// lead downloads and set-aside files outside the caches; a file; a FIFO) is
// moved out of the way as "<name>.bad", or the first free ".N" after it, with
// one error line, and a real folder is made in its place.
//
// Main thread (the caches folder is found there), except openPath().
#include <string>

class CCCacheFolder {
public:
    static constexpr const char* kDownloads = "Resource";
    static constexpr const char* kSetAside = "ResourceDamaged";
    static constexpr const char* kIncoming = "ResourceIncoming";

    // Left: a missing folder stays missing; Made: it is made (mode 0700).
    // Where something else was moved out of its way it is made either way.
    enum class Missing { Left, Made };

    // "<caches>/<name>/" when a real folder stands there (made first when it
    // was missing and `missing` says so); "" when none does.
    static std::string path(const char* name, Missing missing);
    // The folder opened as a folder without following a link (the caller
    // closes it); -1 when none stands there.
    static int open(const char* name, Missing missing);

    // The folder at `folderPath` (a path as path() gives it, its "/" optional)
    // opened without following a link at its last name; -1 when there is no
    // folder there. Any thread.
    static int openPath(const std::string& folderPath);

    // The folder in the caches folder in which the notice drawing process's
    // own folders are made (CCHtmlPainterFolder); never emptied: what a
    // drawing process of the game left there is all that is removed.
    static constexpr const char* kNoticePainter = "notice-painter";

    // The name of the folder of the caches whose files the game replaces or
    // removes (one of the three above, or the drawing process's) that `path`
    // (absolute, made or not) is or lies inside: by the path as it is written,
    // by where the links on its way lead, by device and inode (the same
    // folder shown elsewhere by a bind mount), and by its place in its file
    // system (a folder bound from inside one of them, however deep). Null
    // when it is none. A folder of the player's there would lose its files to
    // a resource update's downloads, or share the drawing process's folder.
    // The caches folder is looked at as cachesDir() would give it, and not
    // made.
    static const char* holding(const std::string& path);
    // A folder holding() names and what befalls its files, for a message:
    // "the caches' download folder Resource/, whose files a resource update
    // replaces".
    static std::string described(const char* name);
};
