#pragma once
// The local game server program (`fixture-server --game`) run as a process of
// its own on a fresh world in a temporary folder, for the benches that
// measure the server apart from its clients: its memory is read from /proc,
// and it can be stopped or killed as a player's machine would.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

class ServerProcess {
public:
    // PROGRAM is the server program; NAME names the temporary folder, which
    // holds the world ("w.db") and the resource folder ("res", served with
    // --res unless `resources` names another one).
    ServerProcess(std::string program, const std::string& name, std::string resources = {})
        : m_program(std::move(program)) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("qm-" + name + "-XXXXXX")).string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        std::filesystem::create_directory(dir + "/res");
        m_resources = resources.empty() ? dir + "/res" : std::move(resources);
    }
    ~ServerProcess() {
        kill(SIGKILL);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the program on the world (a new one with `reset`); false when it
    // did not say where it listens within 30 s.
    bool start(bool reset = true) {
        int out[2];
        if (::pipe(out) != 0)
            return false;
        std::vector<std::string> args = {m_program, "--game", "--db",  dir + "/w.db",
                                         "--port",  "0",      "--res", m_resources};
        if (reset)
            args.push_back("--reset");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 2);
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            _exit(127);
        }
        ::close(out[1]);
        std::string said;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd entry{out[0], POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            char buffer[256];
            const ssize_t got = ::read(out[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            said.append(buffer, static_cast<size_t>(got));
        }
        ::close(out[0]);
        const size_t colon = said.rfind(':');
        port = colon == std::string::npos ? -1 : std::atoi(said.c_str() + colon + 1);
        return port > 0;
    }
    // A field of the server's /proc status in MB ("VmHWM", "VmRSS").
    double megabytes(const char* field) const {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        const std::string prefix = std::string(field) + ":";
        for (std::string line; std::getline(status, line);)
            if (line.compare(0, prefix.size(), prefix) == 0)
                return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
        return 0;
    }
    // Starts the server's peak resident size again from the present one.
    void resetPeak() const { std::ofstream("/proc/" + std::to_string(m_pid) + "/clear_refs") << "5"; }
    // Sends the signal and waits for the process to end; the seconds it took.
    double kill(int signal) {
        if (m_pid <= 0)
            return 0;
        const auto start = std::chrono::steady_clock::now();
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        port = -1;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::string dir;
    int port = -1;

private:
    std::string m_program;
    std::string m_resources;
    pid_t m_pid = -1;
};
