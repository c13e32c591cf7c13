#include "tools/game-server/NewDevice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/support/CCUserSettings.h"

std::string startTheDeviceAfresh(const std::string& documentsDir) {
    const std::string file = documentsDir + CCUserSettings::kFileName;
    // The backup first: the game restores a missing file from it, so a
    // removal that stops halfway leaves the settings as they were.
    for (const std::string& path : {file + CCUserSettings::kBackupSuffix, file}) {
        struct stat found {};
        if (::lstat(path.c_str(), &found) != 0)
            continue;
        if (!S_ISREG(found.st_mode) && !S_ISLNK(found.st_mode))
            continue;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return "the game's settings " + path + " cannot be removed (" + std::strerror(errno) + ")";
    }
    return "";
}
