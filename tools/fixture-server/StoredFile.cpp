/*
 * Judges a file by its open descriptor, not by a path, so the answer holds for the very file that
 * descriptor reads: first its type, then the magic number of the file system it lies on.
 */
#include "tools/fixture-server/StoredFile.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <iterator>

namespace {
// The file systems whose files are made as they are read.
constexpr long kMadeUpFileSystems[] = {PROC_SUPER_MAGIC,    SYSFS_MAGIC,      DEBUGFS_MAGIC,
                                       TRACEFS_MAGIC,       SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC,
                                       CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC,     EFIVARFS_MAGIC};
} // namespace

bool isStoredFile(int fd, struct stat& info) {
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    struct statfs system {};
    // A file system that cannot be identified counts as not stored.
    if (::fstatfs(fd, &system) != 0)
        return false;
    return std::find(std::begin(kMadeUpFileSystems), std::end(kMadeUpFileSystems),
                     static_cast<long>(system.f_type)) == std::end(kMadeUpFileSystems);
}
