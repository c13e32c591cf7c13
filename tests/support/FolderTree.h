#pragma once
// What a folder holds, to compare before and after: every name under it
// (the folder itself first), links never followed, each with its type, mode
// and, for a file, its size, one a line in order. A file removed, a folder
// emptied or a mode changed shows as a changed line.
//
//   const std::string before = foldertree::of(player);
//   ...
//   EXPECT_EQ(foldertree::of(player), before);
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace foldertree {

inline std::string lineOf(const std::filesystem::path& path, const std::string& name) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return name + " (gone)";
    const char type = S_ISDIR(info.st_mode)    ? 'd'
                      : S_ISREG(info.st_mode)  ? 'f'
                      : S_ISLNK(info.st_mode)  ? 'l'
                      : S_ISFIFO(info.st_mode) ? 'p'
                                               : 'o';
    char mode[32];
    std::snprintf(mode, sizeof mode, " %c %04o", type, static_cast<unsigned>(info.st_mode & 07777));
    return name + mode + (type == 'f' ? " " + std::to_string(info.st_size) : "");
}

// The lines of `folder`; a name under it that `skipped` is or lies in (a
// path, "" for none) is left out.
inline std::string of(const std::string& folder, const std::string& skipped = "") {
    namespace fs = std::filesystem;
    std::vector<std::string> lines = {lineOf(folder, ".")};
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!skipped.empty() && (it->path() == skipped || it->path().string().rfind(skipped + "/", 0) == 0)) {
            if (it->is_directory(error) && !it->is_symlink(error))
                it.disable_recursion_pending();
            continue;
        }
        lines.push_back(lineOf(it->path(), it->path().lexically_relative(folder).string()));
    }
    if (error)
        lines.push_back("(cannot be read: " + error.message() + ")");
    std::sort(lines.begin() + 1, lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// How many files (no folders) `folder` holds, however deep.
inline size_t filesIn(const std::string& folder) {
    namespace fs = std::filesystem;
    size_t count = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        count += it->is_directory(error) && !it->is_symlink(error) ? 0 : 1;
    return count;
}

} // namespace foldertree
