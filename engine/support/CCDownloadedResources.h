#pragma once
// The resources the game downloaded after release (the resource update) live
// in "Resource/" in the caches folder and stand in for the bundle's files of
// the same names. A downloaded copy can still be unusable (cut short, or
// published broken): the loaders of pictures, sprite sheets and data files then
// set it aside and take the bundle's copy of that name instead.
//
// Set aside, a copy is moved into "ResourceDamaged/" beside the download
// folder (the latest copy of each name is kept there to be looked at) and named
// in one error line. The download folder then lacks it, so the lookup takes
// the bundle's copy and the next resource update fetches the file again. When
// it can be neither moved nor removed, it is remembered as damaged for the rest
// of the process and the lookup passes it by all the same.
//
// Main thread only.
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
    // aside) or found damaged. A caller holding such a path loads the bundle's
    // copy without trying it.
    static bool isUnusable(const std::string& path);
    // Whether the downloaded file at path was found damaged and is still there.
    static bool isDamaged(const std::string& path);
    // Sets a damaged downloaded file aside; `why` completes the error line
    // ("<file> ..."). Nothing for a path outside the download folder or a file
    // no longer there.
    static void setAside(const std::string& path, const char* why);

    // Forgets the damaged files remembered (a world reset).
    static void reset();

    // The folder damaged copies are moved to, beside the download folder.
    static std::string setAsideFolder();
};
