// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpService.h"
#include "ListenSocket.h"
#include "ServiceOptions.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Requests in progress when a stop signal comes may finish for this long; with the library's
// own stop this keeps the whole stop well under two seconds, whatever the clients do.
constexpr std::chrono::milliseconds StopGrace(1000);

// One write per line, without a lock: lines as short as these go whole into a file, a pipe or
// journald's socket, so the service's threads never interleave them nor wait for each other.
void WriteLogLine(const std::string& line)
{
    const std::string whole = line + '\n';
    // A line that cannot be written has nowhere else to go.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, whole.data(), whole.size());
}

// The connections the service may hold, with the soft limit of open files raised to match as
// far as the hard limit allows. A few descriptors stay for the rest of the process.
unsigned ConnectionLimit()
{
    constexpr rlim_t Spare = 64;
    constexpr rlim_t Wanted = MaxConnections + Spare;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return MaxConnections;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < Wanted) {
        rlimit raised = limit;
        raised.rlim_cur = std::min(Wanted, limit.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= Wanted)
        return MaxConnections;
    const auto connections = static_cast<unsigned>(std::max<rlim_t>(limit.rlim_cur, 2 * Spare) - Spare);
    std::fprintf(stderr, "tallybird-service: at most %u connections at a time: the limit of open files is %llu\n",
                 connections, static_cast<unsigned long long>(limit.rlim_cur));
    return connections;
}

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

    // Before any thread starts, so that every thread inherits the mask and the signals wait for
    // sigwait below, where stopping runs as ordinary code.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up mid-reply must not end the service.
    signal(SIGPIPE, SIG_IGN);

    const unsigned connectionLimit = ConnectionLimit();
    const ListenSocket listening = OpenListenSocket(options.ListenHost, options.ListenPort);
    if (listening.Socket < 0) {
        std::fprintf(stderr, "tallybird-service: cannot listen on %s: %s\n",
                     ListenAddressText(options.ListenHost, options.ListenPort).c_str(), std::strerror(listening.Error));
        return 1;
    }
    HttpService service(options.Config, std::chrono::seconds(options.RequestTimeoutSeconds), WriteLogLine);
    if (!service.Start(listening.Socket, connectionLimit)) {
        std::fprintf(stderr, "tallybird-service: cannot start serving on %s\n",
                     ListenAddressText(options.ListenHost, listening.Port).c_str());
        return 1;
    }
    std::printf("listening on %s\n", ListenAddressText(options.ListenHost, listening.Port).c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    service.Stop(StopGrace);
    return 0;
}
