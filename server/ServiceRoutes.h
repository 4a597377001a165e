// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ServiceRules.h"

#include <functional>
#include <string>

namespace httplib {
class Server;
}

// Receives one finished log line per request; called from the server's worker threads.
using RequestLog = std::function<void(const std::string& line)>;

// Makes `server` answer the command script and the pages with `config`: bodies over
// MaxRequestBytes are refused with 413 and bodies without a length with 411, each connection
// carries one request, every failure carries an error text, and the listening socket is this
// process's alone.
void SetUpService(httplib::Server& server, ServiceConfig config, RequestLog log);
