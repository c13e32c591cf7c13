#pragma once
// A built program a test starts as a process of its own: in a folder of its
// own, with its arguments and an environment, its output going where the
// caller says.
#include <signal.h>
#include <spawn.h>

#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace childprogram {

// This process's environment as a started program gets it: without the
// display and the QM_ settings (what a run shows never depends on the
// caller's), then `extra` ("NAME=value" each).
inline std::vector<std::string> ownEnvironment(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string name = std::string(*entry).substr(0, std::string(*entry).find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name.rfind("QM_", 0) != 0)
            env.push_back(*entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Starts `args` (the program first) in `folder` with `environment`
// ("NAME=value" each; this process's when null), the stop signals (SIGINT,
// SIGTERM, SIGHUP) as a terminal leaves them, whatever this process ignores.
// `outputs` says where its standard output and errors go. 0 with the process
// in *pid, or the error the start gave.
inline int spawn(const std::string& folder, std::vector<std::string> args,
                 const std::vector<std::string>* environment,
                 const std::function<void(posix_spawn_file_actions_t&)>& outputs, pid_t* pid) {
    std::vector<std::string> env = environment ? *environment : std::vector<std::string>();
    std::vector<char*> argv, envp;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    outputs(actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int spawned =
        posix_spawn(pid, argv[0], &actions, &attributes, argv.data(), environment ? envp.data() : environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

} // namespace childprogram
