#include "engine/support/CCFileSystemPlace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A mount as a line of the mount table shows it.
struct Mount {
    unsigned long long id = 0;
    unsigned long long device = 0;
    fs::path root;  // of the mount, in its file system
    fs::path point; // where it is shown
};

// The table writes a space, a tab, a newline and a backslash in a path as
// "\ooo".
std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\' && at + 3 < text.size() &&
            std::all_of(text.begin() + static_cast<long>(at) + 1, text.begin() + static_cast<long>(at) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            out += static_cast<char>(std::strtol(text.substr(at + 1, 3).c_str(), nullptr, 8));
            at += 3;
        } else {
            out += text[at];
        }
    }
    return out;
}

std::vector<Mount> mountTable() {
    std::vector<Mount> mounts;
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point))
            continue;
        const size_t colon = device.find(':');
        if (colon == std::string::npos)
            continue;
        Mount mount;
        mount.id = std::strtoull(id.c_str(), nullptr, 10);
        mount.device = std::strtoull(device.substr(0, colon).c_str(), nullptr, 10) << 32 |
                       std::strtoull(device.substr(colon + 1).c_str(), nullptr, 10);
        mount.root = unescaped(root);
        mount.point = unescaped(point);
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

// Whether `path` is `folder` or lies in it, name by name.
bool within(const fs::path& path, const fs::path& folder) {
    const auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return inFolder == folder.end() || (std::next(inFolder) == folder.end() && inFolder->empty());
}

std::string plain(const fs::path& path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

bool CCFileSystemPlace::liesIn(const CCFileSystemPlace& folder) const {
    return device == folder.device && within(fs::path(path), fs::path(folder.path));
}

std::optional<CCFileSystemPlace> CCFileSystemPlace::of(const std::string& path) {
    std::error_code error;
    const fs::path led = fs::weakly_canonical(path, error);
    if (error || !led.is_absolute())
        return std::nullopt;
    // The deepest folder of it that stands; the names after it are kept as
    // they are written.
    fs::path standing = led;
    std::vector<fs::path> after;
    struct statx info {};
    while (::statx(AT_FDCWD, standing.c_str(), 0, STATX_MNT_ID, &info) != 0) {
        if (standing == standing.parent_path())
            return std::nullopt;
        after.push_back(standing.filename());
        standing = standing.parent_path();
    }
    const std::vector<Mount> mounts = mountTable();
    const Mount* on = nullptr;
    if ((info.stx_mask & STATX_MNT_ID) != 0) {
        for (const Mount& mount : mounts)
            if (mount.id == info.stx_mnt_id)
                on = &mount;
    } else {
        // Without the mount's id: the deepest mount point on its way, the
        // last one mounted there.
        for (const Mount& mount : mounts)
            if (within(standing, mount.point) &&
                (!on || std::distance(mount.point.begin(), mount.point.end()) >=
                            std::distance(on->point.begin(), on->point.end())))
                on = &mount;
    }
    if (!on || !within(standing, on->point))
        return std::nullopt;
    fs::path inside = on->root / standing.lexically_relative(on->point);
    for (auto name = after.rbegin(); name != after.rend(); ++name)
        inside /= *name;
    return CCFileSystemPlace{on->device, plain(inside)};
}
