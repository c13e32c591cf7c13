#pragma once
// What the local server programs (fixture mode and game mode) and their
// request handlers share: the small files they read, their "--name value"
// options, the whole bodies of their POST requests, and the stop signal they
// serve until.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "tools/fixture-server/RequestMemory.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib
class BoundedServer;

namespace serverprogram {

// The whole file, or nothing when it cannot be read (for small files: a
// resource is sent from the open file, BoundedServer::replyWithFile).
std::optional<std::string> readFile(const std::filesystem::path& path);

// Walks argv: each name in `flags` stands alone (value ""), every other
// option takes the next argument as its value. onOption answers "" for an
// option it takes, else what is wrong with it (see unknownOption and
// wrongValue). "" when every option was taken, else the first thing wrong, in
// words for the player (an option without its value among them).
std::string
readOptions(int argc, char** argv, const std::vector<std::string>& flags,
            const std::function<std::string(const std::string& name, const std::string& value)>& onOption);
// "unknown option '--name'".
std::string unknownOption(const std::string& name);
// "--name wants WANTED, not 'value'".
std::string wrongValue(const std::string& name, const std::string& wanted, const std::string& value);
// Exit status 2 for options refused: "PROGRAM: why", a blank line and the
// usage, on stderr.
int refuseOptions(const char* program, const std::string& why, const char* usage);

// A port number 0..65535 written in full; false for anything else.
bool parsePort(const std::string& text, int* port);
// A whole number of digits only (no sign), within unsigned long long.
bool parseWholeNumber(const std::string& text, unsigned long long* number);

// Serves POST requests to `pattern` with their whole body in the request the
// handler gets, whatever content type they carry: the library takes a body
// sent as form data (curl's default, which the game's requests keep) only up
// to 8 KiB, below the server's own body limit. A body past the path's limit,
// however it is framed, is read no further than the limit and answered 413.
// The request's copy is held in a share of the server's requests' memory
// (BoundedServer::requestMemory), which the handler gets to read the body
// within; one the memory has no room for is answered 503 unread.
void postWholeBodies(
    BoundedServer& server, const std::string& pattern,
    std::function<void(const httplib::Request&, httplib::Response&, RequestMemory::Share&)> handler);

// Binds `server` to 127.0.0.1 (port 0: any free port), serves on `thread` and
// waits until it runs (5 s at most). The port, or -1 when it could not bind
// or start (nothing is left running then). `afterBind`, when given, runs
// between the bind and the first accept (to tune the listening socket).
int serveOnLoopback(httplib::Server& server, int port, std::thread& thread,
                    const std::function<void()>& afterBind = {});
// Stops a server started by serveOnLoopback and joins its thread.
void stopServing(httplib::Server& server, std::thread& thread);

// SIGINT and SIGTERM blocked on the calling thread (call before any server
// thread starts, so none of them sees the signal) and SIGPIPE ignored;
// waitForStop then returns when one of them arrives.
class StopSignals {
public:
    StopSignals();
    void waitForStop();

private:
    sigset_t m_signals;
};

} // namespace serverprogram
