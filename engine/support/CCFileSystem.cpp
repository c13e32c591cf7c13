#include "engine/support/CCFileSystem.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "engine/platform/CCFileRoots.h"
#include "engine/platform/CCMessageBox.h"
#include "engine/support/CCContentScale.h"
#include "engine/support/CCPropertyList.h"
#include "engine/support/CCString.h"

namespace {

const char* const kHDMarker = "-hd";

bool isHighResolution() {
    return CCContentScale::factor() == 2.0f;
}

bool pathExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Start of the file name: just after the last "/" (0 when there is none).
size_t fileNameStart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's point inside the file name, or npos.
size_t extensionPoint(const std::string& path, size_t nameStart) {
    size_t point = path.find_last_of('.');
    return point == std::string::npos || point < nameStart ? std::string::npos : point;
}

// The "-hd" variant of path, or an empty string when path has no extension or
// already names a high-resolution file.
std::string highResolutionPath(const std::string& path) {
    size_t nameStart = fileNameStart(path);
    size_t point = extensionPoint(path, nameStart);
    if (point == std::string::npos)
        return {};
    std::string base = path.substr(0, point);
    if (base.find(kHDMarker, nameStart) != std::string::npos)
        return {};
    std::string extension = path.substr(point + 1);
    if (extension == "ccz" || extension == "gz") {
        // bg.pvr.ccz: the marker goes before the inner extension.
        size_t inner = extensionPoint(base, nameStart);
        if (inner != std::string::npos) {
            extension = base.substr(inner + 1) + "." + extension;
            base.resize(inner);
        }
    }
    return base + kHDMarker + "." + extension;
}

} // namespace

std::string CCFileSystem::fullPathFromRelativePath(const char* relativePath) {
    if (!relativePath)
        return {};
    std::string candidate = relativePath;
    if (candidate.empty())
        return candidate;
    if (candidate[0] != '/') {
        std::string inBundle = CCFileRoots::bundleDir() + candidate;
        if (!pathExists(inBundle))
            return candidate;
        candidate = inBundle;
    }
    if (isHighResolution()) {
        std::string hd = highResolutionPath(candidate);
        if (!hd.empty() && pathExists(hd))
            return hd;
    }
    return candidate;
}

void CCFileSystem::removeHDSuffix(std::string& path) {
    if (!isHighResolution())
        return;
    size_t at = fileNameStart(path);
    while ((at = path.find(kHDMarker, at)) != std::string::npos)
        path.erase(at, 3);
}

const char* CCFileSystem::fullPathFromRelativeFile(const char* fileName, const char* relativeFile) {
    std::string folder = fullPathFromRelativePath(relativeFile);
    folder.resize(fileNameStart(folder));
    CCString* result = CCString::stringWithString(folder + (fileName ? fileName : ""));
    return result->getCString();
}

unsigned char* CCFileSystem::getFileData(const char* path, const char* mode, unsigned long* size) {
    if (size)
        *size = 0;
    std::unique_ptr<FILE, int (*)(FILE*)> file(path && mode ? std::fopen(path, mode) : nullptr, &std::fclose);
    struct stat info;
    // A folder opens like a file on Linux but has no bytes to give.
    if (file && ::fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode) &&
        std::fseek(file.get(), 0, SEEK_END) == 0) {
        long length = std::ftell(file.get());
        if (length >= 0 && std::fseek(file.get(), 0, SEEK_SET) == 0) {
            auto* buffer = new unsigned char[static_cast<size_t>(length) + 1];
            size_t read = std::fread(buffer, 1, static_cast<size_t>(length), file.get());
            if (size)
                *size = read;
            return buffer;
        }
    }
    // The player is told as well as the log: a missing resource shows.
    std::string message = std::string("Get data from file(") + (path ? path : "(null)") + ") failed!";
    ccMessageBox(message.c_str(), "Notification");
    return nullptr;
}

CCMutableDictionary<std::string, CCObject*>* CCFileSystem::dictionaryWithContentsOfFile(const char* path) {
    return ccReadPropertyListFile(path);
}

std::string CCFileSystem::getWritablePath() {
    return CCFileRoots::documentsDir();
}
