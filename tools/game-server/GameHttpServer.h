#pragma once
// The game server on HTTP, on 127.0.0.1 only:
//   POST /quilmoraServerVyn/    one act (GameService)
//   GET  /dlcVyn/res/meta.json  the resource index of the resource folder (name -> MD5,
//                               ResourceIndex.h: made again only when the folder changes)
//   GET  /dlcVyn/res/<name>     one resource file, sent from the open file
//   GET  /notice.php?page=N     one page of <content>/notice.json (N out of range: the nearest)
//   GET  /cn/lookup?id=...      the store lookup: the published version
//
// Connections and requests are bounded as BoundedServer.h tells: a body past
// its path's limit (kMaxRequestBodyBytes, RequestCodec.h, for an act;
// kMaxOtherBodyBytes on every other path), however it is framed, is answered
// 413 and read no further; a request must arrive whole within the arrival
// limit from its first byte; a connection waiting for its next request holds
// no worker and waits at most the idle limit. Acts have workers of their own:
// no other request keeps one waiting. The acts being read share the server's
// memory for them (BoundedServer::kMaxReadingBytes): one past it is answered
// 503 at once, to be sent again. A stop drops the acts' bodies still being
// decoded or read (GameService::handleBody) rather than wait for them.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <thread>

#include "tools/fixture-server/Misbehaviours.h"
#include "tools/fixture-server/ReplyPatience.h"
#include "tools/fixture-server/RequestMemory.h"
#include "tools/game-server/GameService.h"

namespace httplib {
class Server;
}

class ResourceIndex;

class GameHttpServer {
public:
    // `resourceDir` is the folder served under /dlcVyn/res/ (its plain files, not
    // its subfolders); empty serves <content>/res, which offers nothing when
    // the content has no such folder (the shipped content has none).
    GameHttpServer(GameService& service, const GameContent& content, std::string resourceDir = {});
    ~GameHttpServer();
    GameHttpServer(const GameHttpServer&) = delete;
    GameHttpServer& operator=(const GameHttpServer&) = delete;

    static constexpr std::chrono::milliseconds kRequestArrivalLimit{5000};
    // The body limit of every path but the acts' (which take none).
    static constexpr size_t kMaxOtherBodyBytes = 8u << 10;
    static constexpr std::chrono::milliseconds kIdleLimit{5000};

    // The time a request has to arrive whole (kRequestArrivalLimit unless
    // changed); for the next start().
    void setRequestArrivalLimit(std::chrono::milliseconds limit) { m_arrivalLimit = limit; }
    // The time a kept-open connection may wait for its next request
    // (kIdleLimit unless changed); for the next start().
    void setIdleLimit(std::chrono::milliseconds limit) { m_idleLimit = limit; }
    // How long a client that takes none of its reply keeps its connection
    // (ReplyPatience::kGrace unless changed), and the clock its taking is
    // timed on (the steady clock unless a test gives its own); for the next
    // start().
    void setReplyPatience(std::chrono::milliseconds patience) { m_replyPatience = patience; }
    void setReplyClock(std::function<std::chrono::steady_clock::time_point()> clock) {
        m_replyClock = std::move(clock);
    }
    // An act's replies misbehave so (Misbehaviours.h) after the world has
    // acted on it: a reply lost on its way back, for the first `times`
    // replies (0: every one). A refusal (FixtureMisbehaviour::Refusal) is
    // answered before the world acts: nothing done, nothing kept.
    void misbehave(const std::string& act, FixtureMisbehaviour how, long long amount = 0,
                   long long times = 0) {
        m_misbehaviours.set(act, how, amount, times);
    }
    void behave(const std::string& act) { m_misbehaviours.clear(act); }
    // Port 0: a free one. False when the port cannot be bound.
    bool start(int port = 0);
    void stop();
    int port() const { return m_port; }
    // The most the requests being read have held at once since start()
    // (BoundedServer::kMaxReadingBytes at most).
    size_t mostReadAtOnce() const { return m_reading ? m_reading->mostHeld() : 0; }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    GameService& m_service;
    const GameContent& m_content;
    std::string m_resourceDir;
    std::unique_ptr<ResourceIndex> m_index;
    Misbehaviours m_misbehaviours;
    std::chrono::milliseconds m_arrivalLimit = kRequestArrivalLimit;
    std::chrono::milliseconds m_idleLimit = kIdleLimit;
    std::chrono::milliseconds m_replyPatience = ReplyPatience::kGrace;
    std::function<std::chrono::steady_clock::time_point()> m_replyClock;
    std::unique_ptr<httplib::Server> m_server;
    const RequestMemory* m_reading = nullptr; // m_server's, while it runs
    std::thread m_thread;
    int m_port = -1;
    std::atomic<bool> m_stopping{false}; // set by stop(): bodies being read are dropped
};
