#pragma once
// The game server on HTTP, on 127.0.0.1 only:
//   POST /quilmoraServerVyn/    one act (GameService)
//   GET  /dlcVyn/res/meta.json  the resource index of <content>/res (name -> MD5)
//   GET  /dlcVyn/res/<name>     one resource file
//   GET  /notice.php?page=N     one page of <content>/notice.json (N out of range: the nearest)
//   GET  /cn/lookup?id=...      the store lookup: the published version
//
// A request body past kMaxRequestBodyBytes (RequestCodec.h) is refused with
// status 413 before it is read. A request must arrive whole within the
// arrival limit (ArrivalBoundServer.h), so slow clients cannot hold every
// worker.
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <thread>

#include "tools/game-server/GameService.h"

namespace httplib {
class Server;
}

class GameHttpServer {
public:
    // `resourceDir` is the folder served under /dlcVyn/res/ (its plain files, not
    // its subfolders); empty serves <content>/res.
    GameHttpServer(GameService& service, const GameContent& content, std::string resourceDir = {});
    ~GameHttpServer();
    GameHttpServer(const GameHttpServer&) = delete;
    GameHttpServer& operator=(const GameHttpServer&) = delete;

    static constexpr std::chrono::milliseconds kRequestArrivalLimit{5000};

    // The time a request has to arrive whole (kRequestArrivalLimit unless
    // changed); for the next start().
    void setRequestArrivalLimit(std::chrono::milliseconds limit) { m_arrivalLimit = limit; }
    // Port 0: a free one. False when the port cannot be bound.
    bool start(int port = 0);
    void stop();
    int port() const { return m_port; }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    GameService& m_service;
    const GameContent& m_content;
    std::string m_resourceDir;
    std::chrono::milliseconds m_arrivalLimit = kRequestArrivalLimit;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
};
