#pragma once
// Shared by the server-client tests: a fixture game server pointed at by the
// game's settings, a delegate that records what reaches it, and the main-thread
// loop that tests run themselves (the director is not there to drain).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/support/CCMainThreadQueue.h"
#include "net/config/GameConfig.h"
#include "net/http/CurlHttp.h"
#include "net/json/JSONNode.h"
#include "tools/fixture-server/FixtureServer.h"

namespace nettest {

// How long a wait for an event may take before the test calls it a hang: far
// beyond what any machine, however loaded, takes for a loopback request or a
// test's downloads, so that only a request that never ends meets it.
inline constexpr std::chrono::minutes kHangGuard{5};

// Polls `done` until it holds or the hang guard passes; true when done. Each
// round runs `step` first, which returns whether it did any work (no pause
// then).
inline bool waitUntil(
    const std::function<bool()>& done, const std::function<bool()>& step = [] { return false; }) {
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (!step())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs the main-thread queue until `done`; true when done, false at the hang
// guard.
inline bool runMainLoopUntil(const std::function<bool()>& done) {
    return waitUntil(done, [] { return CCMainThreadQueue::sharedQueue()->drain() > 0; });
}

// Every request ends by deleting itself on its worker; wait for all of them.
inline bool waitForRequestsToEnd() {
    return runMainLoopUntil([] { return CurlHttp::getLiveCount() == 0; });
}

// Puts the transfers' time limits back as they were when it was made.
class ScopedTimeouts {
public:
    ScopedTimeouts()
        : m_connectMs(CurlHttp::getConnectTimeoutMs()), m_totalMs(CurlHttp::getTotalTimeoutMs()),
          m_stallSeconds(CurlHttp::getDownloadStallSeconds()) {}
    ~ScopedTimeouts() {
        CurlHttp::setTimeouts(m_connectMs, m_totalMs);
        CurlHttp::setDownloadStallSeconds(m_stallSeconds);
    }
    ScopedTimeouts(const ScopedTimeouts&) = delete;
    ScopedTimeouts& operator=(const ScopedTimeouts&) = delete;

private:
    long m_connectMs;
    long m_totalMs;
    long m_stallSeconds;
};

// A loopback port nobody listens on (bound, then released).
inline int refusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Records every call in order, as short texts ("delegate reply 3 -7",
// "registry end"). Several recorders may share one log to show the order in
// which they were told. onRequestEnd arrives on worker threads, hence the lock.
class EventLog {
public:
    void add(std::string event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // The events without the registry's error notices.
    std::vector<std::string> withoutErrors() {
        std::vector<std::string> kept;
        for (std::string& event : events())
            if (event.find(" error ") == std::string::npos)
                kept.push_back(event);
        return kept;
    }
    bool contains(const std::string& event) {
        for (const std::string& e : events())
            if (e == event)
                return true;
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

class RecordingDelegate : public CurlHttpDelegate {
public:
    explicit RecordingDelegate(std::string name = "delegate", EventLog* log = nullptr)
        : m_name(std::move(name)), m_log(log ? log : &m_ownLog) {}

    void onReply(int tag, JSONNode& root) override {
        m_log->add(m_name + " reply " + std::to_string(tag) + " " + root.find("retCode").asString());
        replies.push_back(root);
        if (onReplyHook)
            onReplyHook(tag, root);
    }
    void onRequestEnd(CurlHttp*) override { m_log->add(m_name + " end"); }
    void onError(const std::string& act, const std::string& code) override {
        m_log->add(m_name + " error " + act + " " + code);
    }
    void onFileDownloaded(int tag, const std::string& path) override {
        m_log->add(m_name + " file " + std::to_string(tag) + " " + path);
    }
    void onProgress(int tag, CurlHttp* request) override {
        ++progressReports;
        lastProgress = request->dlNow;
        if (std::this_thread::get_id() != mainThread)
            progressOffMainThread = true;
    }

    EventLog& log() { return *m_log; }
    size_t replyCount() const { return replies.size(); }

    std::vector<JSONNode> replies; // main thread only
    std::function<void(int, JSONNode&)> onReplyHook;
    int progressReports = 0;
    double lastProgress = 0;
    bool progressOffMainThread = false;
    std::thread::id mainThread = std::this_thread::get_id();

private:
    std::string m_name;
    EventLog m_ownLog;
    EventLog* m_log;
};

// A running fixture server that the game's settings point at.
class FixtureServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        useHost(server.host());
    }
    void TearDown() override {
        if (!waitForRequestsToEnd()) {
            // A request still running would tell delegates the test frees
            // next: stop here, in the test that left it.
            ADD_FAILURE() << "requests still alive at the end of the test";
            std::fflush(stdout);
            std::abort();
        }
        server.stop();
        GameConfig::shared().clearOverride(GameConfig::kGameServerHost);
        GameConfig::shared().clearOverride(GameConfig::kNoticeServerHost);
    }
    // A delegate kept until the test's requests have ended, also when the
    // test stops early at a failed assertion (a local one would be gone while
    // its request may still reply).
    template <class Delegate = RecordingDelegate, class... Args> Delegate* keepDelegate(Args&&... args) {
        auto delegate = std::make_unique<Delegate>(std::forward<Args>(args)...);
        Delegate* kept = delegate.get();
        m_delegates.push_back(std::move(delegate));
        return kept;
    }
    static void useHost(const std::string& host) {
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, host);
        GameConfig::shared().setOverride(GameConfig::kNoticeServerHost, host);
    }

    FixtureServer server;

private:
    // The transfers' time limits a test sets are put back after it.
    ScopedTimeouts m_keepTimeouts;
    std::vector<std::unique_ptr<CurlSharedDelegate>> m_delegates;
};

} // namespace nettest
