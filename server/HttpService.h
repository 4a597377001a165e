// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RequestDeadlines.h"
#include "ServiceRules.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

struct MHD_Daemon;

// The request line and the headers together, at most; more is refused with 431.
inline constexpr std::size_t MaxHeaderBytes = 16 * 1024;
// Connections served at once, at most: far more than callers at a time, so that slow clients,
// each of which costs a socket and a little memory, cannot fill them.
inline constexpr unsigned MaxConnections = 10000;

// Receives one finished log line per request; called from the service's threads.
using RequestLog = std::function<void(const std::string& line)>;

// tallybird-service's HTTP side (libmicrohttpd): one epoll thread per core multiplexes every
// connection, each connection's memory is bounded, keep-alive is served. Bodies over
// MaxRequestBytes are refused with 413 as soon as their length is known, bodies without a length
// with 411, and every request has `requestTimeout` from its first byte (or the end of the answer
// before it on a connection kept alive) to the last byte of its answer.
class HttpService {
public:
    HttpService(ServiceConfig config, std::chrono::steady_clock::duration requestTimeout, RequestLog log);
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    // Serves the callers of `listenSocket`, which the service owns from now on, at most
    // `connectionLimit` at a time. False when the library could not start.
    bool Start(int listenSocket, unsigned connectionLimit);
    // Stops listening at once, so that new callers are refused (and a load balancer turns to
    // another copy), lets the requests in progress finish for up to `grace`, then ends every
    // connection.
    void Stop(std::chrono::milliseconds grace);

    struct Connection;
    struct Request;

private:
    friend struct Callbacks;

    const ServiceConfig Config;
    const RequestLog Log;
    RequestDeadlines Deadlines;
    MHD_Daemon* Daemon = nullptr;
    int Listening = -1;
    std::atomic<bool> Stopping = false;

    std::mutex InProgressMutex;
    std::condition_variable InProgressChanged;
    int RequestsInProgress = 0;
};
