// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

// Gives each watched connection a fixed time and shuts its socket down (shutdown(2), both ways)
// once that time has passed, however the peer behaves: a client that trickles a byte a second
// is cut as surely as a silent one. The HTTP library then sees the connection end and closes it.
// Watch, Restart, Forget and WasCut may be called from any thread.
class RequestDeadlines {
    struct Entry {
        int Socket;
        std::chrono::steady_clock::time_point Deadline;
        bool Cut = false;
    };

public:
    using Handle = std::list<Entry>::iterator;

    explicit RequestDeadlines(std::chrono::steady_clock::duration timeout);
    ~RequestDeadlines();
    RequestDeadlines(const RequestDeadlines&) = delete;
    RequestDeadlines& operator=(const RequestDeadlines&) = delete;

    // Starts the time of `socket` now.
    Handle Watch(int socket);
    // Starts it again, for the next request on a connection kept alive; a socket already cut stays so.
    void Restart(Handle handle);
    // Before the socket is closed, so that a reused descriptor is never shut down.
    void Forget(Handle handle);
    bool WasCut(Handle handle);

private:
    void Run();

    const std::chrono::steady_clock::duration Timeout;
    std::mutex Mutex;
    std::condition_variable Changed;
    // In the order of their deadlines, since every deadline is "now + Timeout".
    std::list<Entry> Running;
    std::list<Entry> CutDown;
    bool Stopping = false;
    std::thread Watchdog;
};
