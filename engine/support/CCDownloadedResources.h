#pragma once
// The resources the game downloaded after release (the resource update) live
// in "Resource/" in the caches folder and stand in for the bundle's files of
// the same names. A downloaded copy can still be unusable (cut short, or
// published broken): the loaders of pictures, sprite sheets and data files then
// set it aside and take the bundle's copy of that name instead.
//
// Set aside, a copy is moved into "ResourceDamaged/" beside the download
// folder (the latest copy of each name is kept there to be looked at; what is
// no file, a folder or a link, takes the first free name of NAME, NAME.1, ...
// there) and named in one error line. The download folder then lacks it, so the lookup takes
// the bundle's copy and the next resource update fetches the file again. When
// it can be neither moved nor removed, it is remembered as damaged for the rest
// of the process and the lookup passes it by all the same.
//
// Every loader reads through read() below, the one place that decides which
// copy is read and what a download must be to be read at all: a regular file
// directly in the download folder, opened as CCRegularFile opens the game's
// files (no link followed, a FIFO or a device at a download's name never
// waited on), the loader's own checks passed. The download folder and the
// set-aside folder are used only as real folders of the caches
// (engine/support/CCCacheFolder.h): with anything else at their names no
// download is read and the bundle's copies are used.
//
// Main thread only.
#include <functional>
#include <string>

class CCDownloadedResources {
public:
    // The download folder, with a "/" (found, not created, here).
    static std::string folder();
    // Whether path names a file directly in the download folder (false when
    // the download folder is the bundle's own).
    static bool contains(const std::string& path);
    // The bundle's path of a downloaded file's name; any other path comes back
    // as it is.
    static std::string bundlePathOf(const std::string& path);

    // Whether the downloaded file at path is of no use: absent (already set
    // aside), found damaged, or with no real download folder. A caller holding such a path loads the bundle's
    // copy without trying it.
    static bool isUnusable(const std::string& path);
    // Whether a lookup may give out the download at path: a regular file (a
    // link is not followed), not found damaged. Anything else at its name (a
    // link, a FIFO, a folder) is set aside at once, so callers that open a
    // path themselves never meet it.
    static bool isRegularDownload(const std::string& path);
    // Whether the downloaded file at path was found damaged and is still there.
    static bool isDamaged(const std::string& path);
    // Sets a damaged downloaded file aside; `why` completes the error line
    // ("<file> ..."). Nothing for a path outside the download folder or a file
    // no longer there.
    static void setAside(const std::string& path, const char* why);

    // What a loader does with an opened file: reads it through the descriptor
    // (never by its path again) and answers null, or what is wrong with it to
    // complete an error line ("is not a usable PNG or JPG"). The descriptor is
    // closed by read().
    using Reader = std::function<const char*(int descriptor, const std::string& path)>;
    // Reads the resource at path (a full path, as a lookup gives it) with
    // `reader`. A download is opened in the download folder's descriptor as
    // CCRegularFile opens it, and handed on only when it is a regular file; one refused there or by the
    // reader is set aside and the bundle's copy of its name read in its place (a download already set aside
    // is passed by quietly). Answers the path that was read, or "" when none
    // was: a file outside the download folder that fails is logged as
    // "<what> <path> <failure>". A bundle's file may be a link (an install may
    // link its art in); it is opened without blocking all the same.
    static std::string read(const std::string& path, const char* what, const Reader& reader);

    // Frees `name` in the caches folder `folderName` (one of CCCacheFolder's
    // three) for a file to take it: anything there that is no regular file (a
    // folder, empty or not, a link, a FIFO, a device), which would keep a
    // download or a copy set aside from its name for good, is moved into the
    // set-aside folder under the first free name of `name`, `name.1`, ...
    // (from `name.1` in that folder itself), as it stands, with one error
    // line. A regular file is left for the caller to replace. False (logged)
    // when what stood there could not be moved.
    static bool clearName(const char* folderName, const std::string& name);

    // Forgets the damaged files remembered (a world reset).
    static void reset();

    // The folder damaged copies are moved to, beside the download folder.
    static std::string setAsideFolder();
};
