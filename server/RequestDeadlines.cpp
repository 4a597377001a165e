// SPDX-License-Identifier: GPL-3.0-or-later
#include "RequestDeadlines.h"

#include <sys/socket.h>

// Watchdog is declared last, so the timeout, mutex and lists exist before Run starts on its
// thread.
RequestDeadlines::RequestDeadlines(std::chrono::steady_clock::duration timeout)
    : Timeout(timeout), Watchdog([this] { Run(); })
{
}

RequestDeadlines::~RequestDeadlines()
{
    {
        const std::lock_guard lock(Mutex);
        // Setting the flag under the mutex means Run cannot test it and then start waiting after
        // the notify has gone.
        Stopping = true;
    }
    Changed.notify_all();
    Watchdog.join();
}

RequestDeadlines::Handle RequestDeadlines::Watch(int socket)
{
    const std::lock_guard lock(Mutex);
    const bool wasIdle = Running.empty();
    Running.push_back({socket, std::chrono::steady_clock::now() + Timeout});
    // A later deadline behind an earlier one needs no wake-up: only the first one does.
    if (wasIdle)
        Changed.notify_all();
    // std::list iterators survive splice, so the handle follows its entry between Running and
    // CutDown until Forget.
    return std::prev(Running.end());
}

void RequestDeadlines::Restart(Handle handle)
{
    const std::lock_guard lock(Mutex);
    if (handle->Cut)
        return;
    handle->Deadline = std::chrono::steady_clock::now() + Timeout;
    // The new deadline is the latest, so moving the entry to the end keeps Running sorted.
    Running.splice(Running.end(), Running, handle);
}

void RequestDeadlines::Forget(Handle handle)
{
    const std::lock_guard lock(Mutex);
    (handle->Cut ? CutDown : Running).erase(handle);
}

bool RequestDeadlines::WasCut(Handle handle)
{
    const std::lock_guard lock(Mutex);
    return handle->Cut;
}

void RequestDeadlines::Run()
{
    std::unique_lock lock(Mutex);
    while (!Stopping) {
        if (Running.empty()) {
            Changed.wait(lock);
            continue;
        }
        const Handle first = Running.begin();
        if (first->Deadline > std::chrono::steady_clock::now()) {
            // After a wake-up the loop looks again, because the first entry may have been
            // restarted or forgotten meanwhile.
            Changed.wait_until(lock, first->Deadline);
            continue;
        }
        // The descriptor is only shut down, never closed, since the HTTP library still owns it;
        // the entry moves to CutDown so WasCut stays true until Forget.
        shutdown(first->Socket, SHUT_RDWR);
        first->Cut = true;
        CutDown.splice(CutDown.end(), Running, first);
    }
}
