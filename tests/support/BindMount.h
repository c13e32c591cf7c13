#pragma once
// A folder bind-mounted where the game keeps its files, as a player's own
// FUSE or sandbox mount, or root, would put it there, or a small disk in
// memory: made in a mount namespace of a child's own, so that nothing outside
// that child ever sees it and it ends with the child. Only a process that may
// mount (root, where the system lets it) can make one; elsewhere a test
// skips, saying why.
//
//   if (const std::string why = bindmount::unavailable(); !why.empty())
//       GTEST_SKIP() << why;
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace bindmount {

// Why no bind mount can be made here; "" when one can.
inline std::string unavailable() {
    if (::geteuid() != 0)
        return "only root can bind-mount a folder";
    if (std::system("unshare --mount --propagation private mount --bind / / >/dev/null 2>&1") != 0)
        return "this system lets no mount namespace of its own be made (unshare --mount)";
    return "";
}

// What `work` returns, run in a child process with a mount namespace of its
// own in which `mount` has mounted what it mounts (false: it could not);
// nothing when the mount cannot be made. The child is this process as it is
// (no thread of it runs there): let no other thread of the test be halfway
// through anything meanwhile.
inline std::optional<std::string> inOwnNamespace(const std::function<bool()>& mount,
                                                 const std::function<std::string()>& work) {
    int ends[2];
    if (::pipe(ends) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // Private first: a mount made under a shared one would reach the
        // namespace the child came from.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !mount())
            ::_exit(1);
        const std::string said = work();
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
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return said;
}

// The same with the folder `source` bind-mounted at the folder `target`.
inline std::optional<std::string> inChild(const std::string& source, const std::string& target,
                                          const std::function<std::string()>& work) {
    return inOwnNamespace(
        [&] { return ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0; }, work);
}

// The same with a disk of `bytes` in memory (tmpfs) at the folder `target`,
// as a nearly full disk a player's world may lie on.
inline std::optional<std::string> onSmallDisk(const std::string& target, size_t bytes,
                                              const std::function<std::string()>& work) {
    const std::string size = "size=" + std::to_string(bytes);
    return inOwnNamespace([&] { return ::mount("tmpfs", target.c_str(), "tmpfs", 0, size.c_str()) == 0; },
                          work);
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
    std::ofstream(script) << "#!/bin/sh\n"
                          << "exec unshare --mount --propagation private sh -c "
                          << quoted("mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"") << " sh "
                          << quoted(source) << " " << quoted(target) << " " << quoted(program) << " \"$@\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

} // namespace bindmount
