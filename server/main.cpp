// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceOptions.h"
#include "ServiceRoutes.h"

#include <httplib.h>

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

std::mutex LogMutex;

void WriteLogLine(const std::string& line)
{
    const std::lock_guard lock(LogMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// Stops the server when SIGTERM or SIGINT arrives. The signals are blocked in every thread and
// taken here with sigwait, so stopping runs as ordinary code and not in a signal handler.
class SignalStopper {
public:
    SignalStopper(httplib::Server& server, const sigset_t& signals)
        : Thread([this, &server, signals] { Run(server, signals); })
    {
    }

    // After the server has stopped for any reason.
    void Finish()
    {
        bool wake = false;
        {
            const std::lock_guard lock(Mutex);
            ListenEnded = true;
            wake = !SignalTaken;
        }
        Changed.notify_all();
        if (wake)
            pthread_kill(Thread.native_handle(), SIGTERM);
        Thread.join();
    }

    bool StoppedBySignal()
    {
        const std::lock_guard lock(Mutex);
        return SignalTaken;
    }

private:
    void Run(httplib::Server& server, const sigset_t& signals)
    {
        int signal = 0;
        sigwait(&signals, &signal);
        std::unique_lock lock(Mutex);
        if (ListenEnded)
            return;
        SignalTaken = true;
        // A signal that comes between binding and the accept loop's start must wait for the loop:
        // stop() does nothing before it runs.
        while (!ListenEnded) {
            if (server.is_running()) {
                server.stop();
                return;
            }
            Changed.wait_for(lock, std::chrono::milliseconds(10));
        }
    }

    std::mutex Mutex;
    std::condition_variable Changed;
    bool ListenEnded = false;
    bool SignalTaken = false;
    std::thread Thread;
};

} // namespace

int main(int argc, char* argv[])
{
    const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), TALLYBIRD_VERSION);
    if (!parsed.Error.empty()) {
        std::fprintf(stderr, "tallybird-service: %s\nTry 'tallybird-service --help'.\n", parsed.Error.c_str());
        return 2;
    }
    const ServiceOptions& options = parsed.Options;
    if (options.ShowHelp) {
        std::fputs(HelpText(TALLYBIRD_VERSION).c_str(), stdout);
        return 0;
    }

    // Before any thread starts, so that every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up mid-reply must not end the service.
    signal(SIGPIPE, SIG_IGN);

    httplib::Server server;
    SetUpService(server, options.Config, WriteLogLine);

    errno = 0;
    int port = options.ListenPort;
    const bool bound = port == 0 ? (port = server.bind_to_any_port(options.ListenHost)) > 0
                                 : server.bind_to_port(options.ListenHost, port);
    if (!bound) {
        std::fprintf(stderr, "tallybird-service: cannot listen on %s: %s\n",
                     ListenAddressText(options.ListenHost, options.ListenPort).c_str(),
                     errno != 0 ? std::strerror(errno) : "failed");
        return 1;
    }
    std::printf("listening on %s\n", ListenAddressText(options.ListenHost, port).c_str());
    std::fflush(stdout);

    SignalStopper stopper(server, stopSignals);
    const bool listened = server.listen_after_bind();
    stopper.Finish();
    return listened || stopper.StoppedBySignal() ? 0 : 1;
}
