#include "engine/support/CCDownloadedResources.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {

// Downloaded files found damaged that could not be moved out of the way.
std::set<std::string>& damagedFiles() {
    static std::set<std::string>* files = new std::set<std::string>();
    return *files;
}

bool isFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string CCDownloadedResources::folder() {
    return CCFileRoots::cachesDir() + "Resource/";
}

std::string CCDownloadedResources::setAsideFolder() {
    return CCFileRoots::cachesDir() + "ResourceDamaged/";
}

bool CCDownloadedResources::contains(const std::string& path) {
    const std::string downloads = folder();
    if (downloads == CCFileRoots::bundleDir())
        return false;
    return path.size() > downloads.size() && path.compare(0, downloads.size(), downloads) == 0 &&
           path.find('/', downloads.size()) == std::string::npos;
}

std::string CCDownloadedResources::bundlePathOf(const std::string& path) {
    if (!contains(path))
        return path;
    return CCFileRoots::bundleDir() + path.substr(folder().size());
}

bool CCDownloadedResources::isUnusable(const std::string& path) {
    return contains(path) && (isDamaged(path) || !isFile(path));
}

bool CCDownloadedResources::isDamaged(const std::string& path) {
    return damagedFiles().count(path) != 0;
}

void CCDownloadedResources::setAside(const std::string& path, const char* why) {
    if (!contains(path) || isDamaged(path) || !isFile(path))
        return;
    ccRegisterWorldPurge("CCDownloadedResources", kCCPurgeEngine + 90, &CCDownloadedResources::reset);
    const std::string aside = setAsideFolder();
    const std::string name = path.substr(folder().size());
    if (::mkdir(aside.c_str(), 0700) != 0 && errno != EEXIST) {
        CCLOGWARN("cannot create %s: %s", aside.c_str(), std::strerror(errno));
    }
    const char* fate = "set aside in ResourceDamaged/";
    if (std::rename(path.c_str(), (aside + name).c_str()) != 0) {
        const int renameError = errno;
        if (std::remove(path.c_str()) == 0) {
            fate = "removed";
        } else {
            damagedFiles().insert(path);
            fate = "left in place but no longer used";
            CCLOGWARN("cannot move or remove %s: %s", path.c_str(), std::strerror(renameError));
        }
    }
    CCLOGERROR("downloaded resource %s %s; %s, the bundle's copy is used and the next resource update "
               "fetches it again",
               name.c_str(), why, fate);
}

void CCDownloadedResources::reset() {
    damagedFiles().clear();
}
