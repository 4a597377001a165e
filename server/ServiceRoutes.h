// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ServiceRules.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Which rule answers which request, without sockets: the transport reads a request, asks here,
// and sends what it is given.

// One answer as it is sent, apart from the headers that every answer carries.
struct Answer {
    int Status = 200;
    std::string ContentType;
    std::string Body;
    std::string Allow; // the methods a 405 names; empty otherwise
};

// The value of a query parameter of the request; nullopt when it is absent or has no value.
using QueryParameter = std::function<std::optional<std::string>(const char* name)>;

// Whether the request is a command for the command script, whose body is read and then answered
// by CommandAnswer.
bool IsCommandPost(std::string_view method, std::string_view path);

Answer CommandAnswer(bool multipart, const std::vector<FormField>& fields, const std::optional<IpAddress>& caller,
                     const ServiceConfig& config);

// Any other request: the pages (GET and HEAD), 405 for a GET of the command script, 404 else.
Answer RouteAnswer(std::string_view method, std::string_view path, const QueryParameter& query,
                   const ServiceConfig& config);

// A refused request: the command script's error reply on its path, so the program never takes it
// for an answer, or an error page elsewhere.
Answer FailureAnswer(std::string_view path, int status, std::string_view message);
