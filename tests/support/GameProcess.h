#pragma once
// The built game run as its own process, the way a player or CI starts it:
// headless arguments, its own documents and caches in a folder, pointed at a
// game server by the environment (the caller's display and QM_ settings left
// out). What it printed and logged is kept in the folder and returned.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/GoldenImage.h"

extern char** environ;

namespace gameprocess {

struct GameRun {
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string output;
    std::string log;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs `executable` with `args` (its own arguments, without the program name)
// in `dir`, with "--documents-dir" and "--caches-dir" inside it, against the
// game and notice server at serverHost.
inline GameRun runGame(const std::string& executable, const std::vector<std::string>& args,
                       const std::string& dir, const std::string& serverHost) {
    std::vector<std::string> argvText = {executable};
    argvText.insert(argvText.end(), args.begin(), args.end());
    argvText.insert(argvText.end(), {"--documents-dir", dir + "/documents", "--caches-dir", dir + "/caches"});
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string name = std::string(*entry).substr(0, std::string(*entry).find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name.rfind("QM_", 0) != 0)
            env.push_back(*entry);
    }
    env.push_back("QM_CONFIG_GAME_SERVER_HOST=" + serverHost);
    env.push_back("QM_CONFIG_NOTICE_SERVER_HOST=" + serverHost);
    std::vector<char*> argv, envp;
    for (std::string& arg : argvText)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string outputFile = dir + "/stdout.txt", logFile = dir + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    GameRun run;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.log = std::string("could not start ") + argv[0] + ": " + std::strerror(spawned);
        return run;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.output = readFile(outputFile);
    run.log = readFile(logFile);
    return run;
}

// A picture a player would see something in: a PNG whose most common colour
// covers less than nine tenths of it. A copy is kept as `kept` to be looked at.
inline ::testing::AssertionResult isARealPicture(const std::filesystem::path& file,
                                                 const std::filesystem::path& kept) {
    const std::string path = file.string();
    golden::Picture picture;
    if (!golden::readPNG(path, &picture))
        return ::testing::AssertionFailure() << path << " is missing or not a PNG";
    std::map<uint32_t, size_t> colours;
    size_t most = 0;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        const uint32_t colour = picture.rgba[i] | picture.rgba[i + 1] << 8 | picture.rgba[i + 2] << 16;
        most = std::max(most, ++colours[colour]);
    }
    std::error_code ignored;
    std::filesystem::create_directories(kept.parent_path(), ignored);
    std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing, ignored);
    const size_t pixels = picture.rgba.size() / 4;
    if (pixels == 0 || most * 10 >= pixels * 9)
        return ::testing::AssertionFailure()
               << path << " (" << picture.width << " x " << picture.height << ") is blank: one colour covers "
               << most << " of " << pixels << " pixels";
    return ::testing::AssertionSuccess();
}

} // namespace gameprocess
