#pragma once
// An HTTP server whose requests must arrive whole within a bound.
//
// The HTTP library bounds each read of a request, so a client that sends a
// byte a second holds the worker serving its connection for as long as it
// likes, and a few dozen such clients hold every worker. Here the time from
// when a worker starts waiting for a request (on a new or a kept-open
// connection) until the request's last body byte has been read is bounded as
// a whole: past it the connection is closed unanswered and the worker serves
// the next one. Writing the reply is not bounded by it.
//
// Everything else (routes, options, pool, listening) is the library's own.
#include <chrono>

#include <httplib.h>

class ArrivalBoundServer : public httplib::Server {
public:
    explicit ArrivalBoundServer(std::chrono::milliseconds arrivalLimit) : m_arrivalLimit(arrivalLimit) {}

private:
    // Serves the kept-open connection's requests one after another, each
    // within the bound, then closes it. Runs on a worker of the pool.
    bool process_and_close_socket(socket_t sock) override;

    std::chrono::milliseconds m_arrivalLimit;
};
