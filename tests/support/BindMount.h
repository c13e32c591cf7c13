#pragma once
// Folders mounted where the game keeps its files, as a player's own FUSE or
// sandbox mount, or root, would put them there: a folder bind-mounted at
// another, or a tmpfs. Made in a mount namespace of a child's own, so that
// nothing outside that child ever sees them and they end with the child:
// root's own mount namespace, or, for any other user, a user namespace in
// which the user is root, with a mount namespace of its own. Where the system
// lets neither be made a test skips, saying why.
//
//   if (const std::string why = bindmount::unavailable(); !why.empty())
//       GTEST_SKIP() << why;
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bindmount {

// A mount a child makes before its work.
struct Mount {
    std::string source; // the folder bound there; "" for a tmpfs
    std::string target; // an existing folder
    std::string tmpfsMode = "1777";
    std::string tmpfsSize; // a tmpfs's bytes ("": the system's default)
};

inline Mount bindAt(const std::string& source, const std::string& target) {
    return {source, target, "", ""};
}
inline Mount tmpfsAt(const std::string& target, const std::string& mode = "1777") {
    return {"", target, mode, ""};
}
// A disk of `bytes` in memory at `target`, as a nearly full disk a player's
// world may lie on.
inline Mount smallDiskAt(const std::string& target, size_t bytes) {
    return {"", target, "1777", std::to_string(bytes)};
}

namespace detail {

inline bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// Puts this process (one thread, a child) in a mount namespace of its own,
// where it may mount: "" or why not.
inline std::string enterMountNamespace() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        // As root of a user namespace of its own, the user's files its own.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("unshare(CLONE_NEWUSER | CLONE_NEWNS): ") + std::strerror(errno);
        if (!writeText("/proc/self/setgroups", "deny") ||
            !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            return std::string("the user namespace's maps cannot be written: ") + std::strerror(errno);
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    }
    // Private first: a mount made under a shared one would reach the
    // namespace the child came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("the mounts cannot be made private: ") + std::strerror(errno);
    return "";
}

inline std::string mountAll(const std::vector<Mount>& mounts) {
    for (const Mount& mount : mounts) {
        const int made =
            mount.source.empty()
                ? ::mount("tmpfs", mount.target.c_str(), "tmpfs", 0,
                          ("mode=" + mount.tmpfsMode +
                           (mount.tmpfsSize.empty() ? std::string() : ",size=" + mount.tmpfsSize))
                              .c_str())
                : ::mount(mount.source.c_str(), mount.target.c_str(), nullptr, MS_BIND, nullptr);
        if (made != 0)
            return "cannot mount " + (mount.source.empty() ? std::string("a tmpfs") : mount.source) + " at " +
                   mount.target + ": " + std::strerror(errno);
    }
    return "";
}

} // namespace detail

// What `work` returns, run in a child process in which `mounts` are made in
// order; nothing when they cannot be made (the reason in *why). The child is
// this process as it is (no thread of it runs there): let no other thread of
// the test be halfway through anything meanwhile.
inline std::optional<std::string> inChild(const std::vector<Mount>& mounts,
                                          const std::function<std::string()>& work,
                                          std::string* why = nullptr) {
    int ends[2];
    if (::pipe(ends) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string failure = detail::enterMountNamespace();
        if (failure.empty())
            failure = detail::mountAll(mounts);
        // The first byte says whether the mounts were made.
        const std::string said = failure.empty() ? "+" + work() : "-" + failure;
        const bool written = ::write(ends[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(got));
    ::close(ends[0]);
    int status = 0;
    const bool ended = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                       WEXITSTATUS(status) == 0 && !said.empty();
    if (!ended || said[0] != '+') {
        if (why)
            *why = ended ? said.substr(1) : "the child did not end well";
        return std::nullopt;
    }
    return said.substr(1);
}

// What `work` returns, run in a child process on a disk of `bytes` in memory
// at the folder `target`; nothing when it cannot be made.
inline std::optional<std::string> onSmallDisk(const std::string& target, size_t bytes,
                                              const std::function<std::string()>& work) {
    return inChild({smallDiskAt(target, bytes)}, work);
}

// Why no folder can be mounted here; "" when one can.
inline std::string unavailable() {
    static const std::string why = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-mount-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return std::string("no folder to try a mount on");
        std::string failure;
        const bool mounted = inChild(
                                 {tmpfsAt(pattern)}, [] { return std::string(); }, &failure)
                                 .has_value();
        std::error_code ignored;
        std::filesystem::remove(pattern, ignored);
        return mounted ? std::string()
                       : "this system lets no mount namespace of its own be made here (" + failure + ")";
    }();
    return why;
}

// A program, a shell script written at `script`, that runs `program` with
// the arguments it is given in a mount namespace of its own in which the
// folder `source` is bind-mounted at the folder `target`; the mount ends with
// the last process of it. Its path.
inline std::string wrapper(const std::string& script, const std::string& program, const std::string& source,
                           const std::string& target) {
    const auto quoted = [](const std::string& text) {
        std::string out = "'";
        for (const char c : text)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
    std::filesystem::create_directories(std::filesystem::path(script).parent_path());
    // Another user than root is root of a user namespace of its own there.
    const char* user = ::geteuid() == 0 ? "" : "--map-root-user ";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "exec unshare " << user << "--mount --propagation private sh -c "
                          << quoted("mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"") << " sh "
                          << quoted(source) << " " << quoted(target) << " " << quoted(program) << " \"$@\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

} // namespace bindmount
