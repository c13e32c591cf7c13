#include "tools/game-server/GameHttpServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "net/codec/RequestCodec.h"
#include "net/json/JSONFile.h"
#include "tools/fixture-server/BoundedServer.h"
#include "tools/fixture-server/ResourceIndex.h"
#include "tools/fixture-server/ServerProgram.h"

namespace fs = std::filesystem;

namespace {
const char* const kActPath = "/quilmoraServerVyn/";
// A worker is held from a whole request to its reply, so the acts' pool is
// sized for a burst of acts, not for the cores; the other paths' replies
// (the resource index, a file's head) take a worker for moments.
constexpr size_t kActWorkers = 48;
constexpr size_t kOtherWorkers = 32;
// A connection serves this many requests before it is closed.
constexpr size_t kRequestsPerConnection = 100000;
} // namespace

GameHttpServer::GameHttpServer(GameService& service, const GameContent& content, std::string resourceDir)
    : m_service(service), m_content(content), m_resourceDir(std::move(resourceDir)) {}

GameHttpServer::~GameHttpServer() {
    stop();
}

bool GameHttpServer::start(int port) {
    if (m_server)
        return false;
    m_stopping = false;
    m_misbehaviours.start();
    BoundedServer::Limits limits;
    limits.name = "game-server";
    limits.workers = kOtherWorkers;
    limits.ownPath = kActPath;
    limits.ownWorkers = kActWorkers;
    limits.bodyBytes = kMaxRequestBodyBytes;
    limits.otherBodyBytes = kMaxOtherBodyBytes;
    limits.arrival = m_arrivalLimit;
    limits.idle = m_idleLimit;
    limits.patience = m_replyPatience;
    limits.patienceClock = m_replyClock;
    limits.workerIdle = [] { GameService::releaseThreadBuffers(); };
    auto made = std::make_unique<BoundedServer>(limits);
    BoundedServer& bounded = *made;
    m_reading = &bounded.requestMemory();
    m_server = std::move(made);
    m_server->set_keep_alive_max_count(kRequestsPerConnection);
    int listener = -1;
    m_server->set_socket_options([&listener](int fd) {
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        listener = fd;
    });
    const std::string res = m_resourceDir.empty() ? m_content.dir + "/res" : m_resourceDir;
    m_index = std::make_unique<ResourceIndex>(res);
    serverprogram::postWholeBodies(
        bounded, kActPath,
        [this](const httplib::Request& req, httplib::Response& out, RequestMemory::Share& share) {
            std::string act;
            // An act refused on demand is refused before the world acts.
            bool refused = false;
            std::string body =
                m_service.handleBody(req.body, &act, &m_stopping, &share, [&](const std::string& named) {
                    std::optional<long long> status = m_misbehaviours.refusal(named);
                    refused = status.has_value();
                    return status;
                });
            if (share.refused()) {
                std::fprintf(stderr,
                             "game-server: no room beside the requests being read for one of %zu bytes; "
                             "answered 503\n",
                             req.body.size());
                BoundedServer::replyBusy(out);
                return;
            }
            // The act is done: only its reply may be lost.
            if (!act.empty() && !refused &&
                m_misbehaviours.apply(act, req, out, body, "text/plain", m_service.codecKey()))
                return;
            // Moved in, not copied as set_content would.
            out.body = std::move(body);
            out.set_header("Content-Type", "text/plain");
        });
    m_server->Get("/dlcVyn/res/meta.json", [this](const httplib::Request& req, httplib::Response& out) {
        BoundedServer::replyWithShared(req, out, m_index->json(), "application/json");
    });
    m_server->Get(R"(/dlcVyn/res/(.+))", [res](const httplib::Request& req, httplib::Response& out) {
        const std::string name = req.matches[1];
        if (!isOfferedResourceName(name) ||
            !BoundedServer::replyWithFile(req, out, res + "/" + name, "application/octet-stream")) {
            out.status = 404;
            out.set_content("Not Found", "text/plain");
        }
    });
    m_server->Get("/notice.php", [this](const httplib::Request& req, httplib::Response& out) {
        JSONNode pages;
        if (std::optional<JSONNode> notice = readJSONFile((fs::path(m_content.dir) / "notice.json").string()))
            pages = notice->find("pages");
        long long page = req.has_param("page") ? std::atoll(req.get_param_value("page").c_str()) : 0;
        // A page outside the notices answers as the nearest one.
        const long long count = pages.isArray() ? static_cast<long long>(pages.size()) : 0;
        page = count > 0 ? std::clamp(page, 0LL, count - 1) : 0;
        JSONNode reply = JSONNode::object();
        reply.push_back("pages", JSONNode(count));
        reply.push_back("page", JSONNode(page));
        JSONNode results = page >= 0 ? pages.at(static_cast<size_t>(page)) : JSONNode();
        reply.push_back("results", results.isArray() ? results : JSONNode::array());
        out.set_content(reply.write(), "application/json");
    });
    m_server->Get("/cn/lookup", [this](const httplib::Request&, httplib::Response& out) {
        JSONNode entry = JSONNode::object();
        entry.push_back("version", JSONNode(m_content.login.storeVersion));
        entry.push_back("price", JSONNode("0"));
        entry.push_back("description", JSONNode("Talvenor"));
        entry.push_back("releaseNotes", JSONNode(""));
        entry.push_back("trackViewUrl", JSONNode(""));
        JSONNode results = JSONNode::array();
        results.push_back(entry);
        JSONNode reply = JSONNode::object();
        reply.push_back("resultCount", JSONNode(1));
        reply.push_back("results", results);
        out.set_content(reply.write(), "application/json");
    });
    // The HTTP library listens with a queue of 5, which a burst of clients
    // overflows (their connections wait a second for a retry). Listening again
    // on the bound socket only widens the queue.
    httplib::Server* server = m_server.get();
    m_port = serverprogram::serveOnLoopback(*m_server, port, m_thread, [&listener, server] {
        if (listener >= 0)
            ::listen(listener, SOMAXCONN);
        server->set_socket_options([](int) {}); // `listener` is a local
    });
    if (m_port <= 0) {
        m_reading = nullptr;
        m_server.reset();
        m_port = -1;
        return false;
    }
    return true;
}

void GameHttpServer::stop() {
    if (!m_server)
        return;
    m_stopping = true;
    m_misbehaviours.stop();
    m_index->stop();
    serverprogram::stopServing(*m_server, m_thread);
    m_reading = nullptr;
    m_server.reset();
    m_index.reset();
    m_port = -1;
}
