#pragma once
// The built server program as a process of its own, for what only a second
// process shows (a second server on one world, the program's options and exit
// codes). QM_SERVER_PROGRAM names the program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "net/codec/RequestCodec.h"
#include "net/codec/UrlUnescape.h"
#include "net/json/JSONNode.h"

extern char** environ;

namespace gametest {

// Started in `folder` with `args`; what it writes to stdout (and to stderr,
// unless `withErrors` is false: then stderr goes nowhere) is read through one
// pipe. Killed, if still running, when it goes.
class ServerProcess {
public:
    ServerProcess(const std::string& folder, std::vector<std::string> args, bool withErrors = true) {
        args.insert(args.begin(), QM_SERVER_PROGRAM);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        if (withErrors)
            posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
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
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (said.find(text) == std::string::npos && !ended && std::chrono::steady_clock::now() < end) {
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
        return said.find(text) != std::string::npos;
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
};

// A device's login through a game server program at `port`, as the game sends
// it: the reply's retCode, -100 when none came or it could not be read. A new
// device is a new player, written to the world before the answer.
inline long long loginThrough(int port, const std::string& uuid) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60);
    const std::string body = encodeRequestBody(R"({"act":"user/login","serverTime":0,"params":{},)"
                                               R"("deviceInfo":{"uuid":")" +
                                               uuid + R"("},"appInfo":{"type":1}})");
    const httplib::Result reply = client.Post("/quilmoraServerVyn/", body, "text/plain");
    if (!reply || reply->status != 200)
        return -100;
    const std::optional<JSONNode> root = JSONNode::parse(urlUnescape(decodeResponseBody(reply->body)));
    return root ? root->find("retCode").asInt() : -100;
}

} // namespace gametest
