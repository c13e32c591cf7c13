#pragma once
// A bounded server on the loopback for the tests of what its workers, its
// waiting room and its replies bear:
//   GET  /hold         keeps its worker until the test lets it go (30 s at most)
//   GET, POST /quick   "quick"
//   GET  /big          16 MiB made whole, far more than the sockets hold
//   GET  /act          "act" (with a lane of its own when asked for)
//   GET  /file/<name>  the folder's file, sent from the open file (when a
//                      folder is given)
// Each reply written, kept to be sent, or given up is counted.
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

#include "tools/fixture-server/BoundedServer.h"
#include "tools/fixture-server/ServerProgram.h"

class HoldingServer {
public:
    // One worker for every request, `ready` whole requests waiting for it;
    // a client that takes none of its reply keeps its connection `patience`.
    explicit HoldingServer(size_t ready, std::chrono::milliseconds arrival = std::chrono::seconds(5),
                           std::chrono::milliseconds patience = ReplyPatience::kGrace)
        : HoldingServer(1, ready, arrival, {}, false, patience) {}
    // `workers` for every request but /act's, which has one of its own (and
    // every other path the small body limit), with /file/ serving `folder`.
    HoldingServer(std::string folder, size_t workers,
                  std::chrono::milliseconds arrival = std::chrono::seconds(5),
                  std::chrono::milliseconds patience = ReplyPatience::kGrace)
        : HoldingServer(workers, BoundedServer::Limits{}.ready, arrival, std::move(folder), true, patience) {}
    ~HoldingServer() {
        release();
        if (port > 0)
            serverprogram::stopServing(*server, m_thread);
    }

private:
    HoldingServer(size_t workers, size_t ready, std::chrono::milliseconds arrival, std::string folder,
                  bool actLane, std::chrono::milliseconds patience)
        : m_folder(std::move(folder)) {
        BoundedServer::Limits limits;
        limits.workers = workers;
        limits.ready = ready;
        limits.arrival = arrival;
        limits.patience = patience;
        if (actLane) {
            limits.ownPath = "/act";
            limits.ownWorkers = 1;
        }
        server = std::make_unique<BoundedServer>(limits);
        server->Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_held = true;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_released; });
            res.set_content("held", "text/plain");
        });
        const auto quick = [](const httplib::Request&, httplib::Response& res) {
            res.set_content("quick", "text/plain");
        };
        server->Get("/quick", quick);
        server->Post("/quick", quick);
        server->Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(16u << 20, 'b'), "application/octet-stream");
        });
        server->Get("/act", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("act", "text/plain");
        });
        if (!m_folder.empty())
            server->Get(R"(/file/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
                if (!BoundedServer::replyWithFile(req, res, m_folder + "/" + req.matches[1].str(),
                                                  "application/octet-stream"))
                    res.status = 404;
            });
        server->set_logger([this](const httplib::Request&, const httplib::Response&) { ++replied; });
        // The library listens with a queue of 5: a burst of connections
        // would wait for the clients' retries.
        int listener = -1;
        server->set_socket_options([&listener](int fd) { listener = fd; });
        port = serverprogram::serveOnLoopback(*server, 0, m_thread, [&listener, this] {
            ::listen(listener, SOMAXCONN);
            server->set_socket_options([](int) {});
        });
    }

public:
    HoldingServer(const HoldingServer&) = delete;
    HoldingServer& operator=(const HoldingServer&) = delete;

    // Until a /hold request has its worker (30 s at most).
    bool waitUntilHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_held; });
    }
    // Lets every /hold request go.
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Until the server has read `bytes` from its clients in all (30 s at most).
    bool waitUntilReceived(size_t bytes) const {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             std::chrono::steady_clock::now() < end;) {
            if (server->bytesReceived() >= bytes)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::unique_ptr<BoundedServer> server;
    std::atomic<int> replied{0};
    int port = -1;

private:
    std::string m_folder;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false, m_released = false;
};
