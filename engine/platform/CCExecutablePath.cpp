/*
 * Finds the program's file through the /proc/self/exe link and cuts the path at its last slash, so
 * /opt/game/run gives /opt/game; a failed read gives an empty string, not an exception.
 */
#include "engine/platform/CCExecutablePath.h"

#include <filesystem>
#include <system_error>

std::string ccExecutablePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string ccExecutableFolder() {
    const std::string path = ccExecutablePath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
