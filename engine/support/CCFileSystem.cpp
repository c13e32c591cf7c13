#include "engine/support/CCFileSystem.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPropertyList.h"
#include "engine/support/CCString.h"

namespace {

bool pathExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Start of the file name: just after the last "/" (0 when there is none).
size_t fileNameStart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string CCFileSystem::fullPathFromRelativePath(const char* relativePath) {
    if (!relativePath) return {};
    std::string candidate = relativePath;
    if (candidate.empty()) return candidate;
    if (candidate[0] != '/') {
        std::string inBundle = CCFileRoots::bundleDir() + candidate;
        if (!pathExists(inBundle)) return candidate;
        candidate = inBundle;
    }
    return candidate;
}

const char* CCFileSystem::fullPathFromRelativeFile(const char* fileName, const char* relativeFile) {
    std::string folder = fullPathFromRelativePath(relativeFile);
    folder.resize(fileNameStart(folder));
    CCString* result = CCString::stringWithString(folder + (fileName ? fileName : ""));
    return result->getCString();
}

unsigned char* CCFileSystem::getFileData(const char* path, const char* mode, unsigned long* size) {
    if (size) *size = 0;
    std::unique_ptr<FILE, int (*)(FILE*)> file(path && mode ? std::fopen(path, mode) : nullptr, &std::fclose);
    struct stat info;
    // A folder opens like a file on Linux but has no bytes to give.
    if (file && ::fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode) &&
        std::fseek(file.get(), 0, SEEK_END) == 0) {
        long length = std::ftell(file.get());
        if (length >= 0 && std::fseek(file.get(), 0, SEEK_SET) == 0) {
            auto* buffer = new unsigned char[static_cast<size_t>(length) + 1];
            size_t read = std::fread(buffer, 1, static_cast<size_t>(length), file.get());
            if (size) *size = read;
            return buffer;
        }
    }
    ccLog("Notification: Get data from file(%s) failed!", path ? path : "(null)");
    return nullptr;
}

CCMutableDictionary<std::string, CCObject*>* CCFileSystem::dictionaryWithContentsOfFile(const char* path) {
    return ccReadPropertyListFile(path);
}

std::string CCFileSystem::getWritablePath() { return CCFileRoots::documentsDir(); }
