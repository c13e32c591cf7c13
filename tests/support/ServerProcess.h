#pragma once
// The built server program as a process of its own, for what only a second
// process shows: a second server on one world, the program's options and exit
// codes, the server's memory apart from its clients', a stop or a kill as a
// player's machine gives it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProgram.h"

// `program` started in `folder` with `args`, in this process's environment
// unless `environment` is the whole of another ("NAME=value" each); what it
// writes to stdout (and to stderr, unless `withErrors` is false: then stderr
// goes nowhere) is read through one pipe. Killed, if still running, when it
// goes.
class ServerProcess {
public:
    ServerProcess(const std::string& program, const std::string& folder, std::vector<std::string> args,
                  bool withErrors = true,
                  const std::optional<std::vector<std::string>>& environment = std::nullopt) {
        args.insert(args.begin(), program);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        const int spawned = childprogram::spawn(
            folder, args, environment ? &*environment : nullptr,
            [&](posix_spawn_file_actions_t& actions) {
                posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
                if (withErrors)
                    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
                else
                    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            },
            &pid);
        if (spawned != 0)
            pid = -1;
        ::close(ends[1]);
        output = ends[0];
    }
    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            ::close(output);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Reads what the program says until `text` appears or its output ends
    // (60 s at most, a bound no run should meet).
    bool waitFor(const std::string& text) {
        return readUntil([&] { return said.find(text) != std::string::npos; });
    }
    // "HOST:PORT" once its "listening on" line is whole; "" when its output
    // ended first (or after 60 s).
    std::string awaitHost() {
        const std::string mark = "listening on ";
        size_t at = std::string::npos;
        if (!readUntil([&] {
                at = said.find(mark);
                return at != std::string::npos && said.find('\n', at) != std::string::npos;
            }))
            return "";
        const size_t from = at + mark.size();
        return said.substr(from, said.find('\n', at) - from);
    }
    // The exit status once the program has ended by itself, read after its
    // output ends; -1 when it did not exit normally. A server that listens
    // never ends by itself: it is killed then, and that is -1 too.
    int exitStatus() {
        waitFor("listening on");
        if (!ended && pid > 0)
            ::kill(pid, SIGKILL);
        int status = 0;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid)
            return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Sends the signal and waits for the program to end; whether it ended by
    // exiting 0 (SIGTERM) or by the signal itself (SIGKILL).
    bool stopWith(int signal) {
        if (pid <= 0 || ::kill(pid, signal) != 0)
            return false;
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid)
            return false;
        pid = -1;
        if (signal == SIGKILL)
            return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // The port of its "listening on 127.0.0.1:PORT" line; 0 before it.
    int port() const {
        const size_t at = said.find("listening on 127.0.0.1:");
        return at == std::string::npos ? 0 : std::atoi(said.c_str() + at + 23);
    }

    pid_t pid = -1;
    int output = -1;
    std::string said;
    bool ended = false; // its output has ended

private:
    // Reads what the program says until `enough` or its output ends (60 s at
    // most); whether `enough` came.
    bool readUntil(const std::function<bool()>& enough) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!enough() && !ended && output >= 0 && std::chrono::steady_clock::now() < end) {
            pollfd entry{output, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            char buffer[512];
            const ssize_t got = ::read(output, buffer, sizeof buffer);
            if (got <= 0)
                ended = true;
            else
                said.append(buffer, static_cast<size_t>(got));
        }
        return enough();
    }
};
