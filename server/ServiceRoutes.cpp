// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceRoutes.h"

#include <httplib.h>

#include <sys/socket.h>

#include <ctime>
#include <memory>

namespace {

constexpr const char* ReplyType = "text/plain";
constexpr const char* PageType = "text/html; charset=utf-8";

std::vector<std::string> ForwardedFor(const httplib::Request& request)
{
    std::vector<std::string> lines;
    const std::size_t count = request.get_header_value_count("X-Forwarded-For");
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(request.get_header_value("X-Forwarded-For", i));
    return lines;
}

void SetReply(httplib::Response& response, const Reply& reply)
{
    response.status = reply.Status;
    response.set_content(reply.Body, ReplyType);
}

// A failure as the command script's error reply, or as a page elsewhere.
void SetFailure(const httplib::Request& request, httplib::Response& response, int status, std::string_view message)
{
    if (request.path == CommandPath)
        SetReply(response, ErrorReply(status, message));
    else
        response.set_content(ErrorPage(status), PageType);
    response.status = status;
}

// Error texts for the failures the library answers before our handlers run.
std::string_view FailureMessage(int status)
{
    switch (status) {
    case 400:
        return "malformed request";
    case 404:
        return "not found";
    case 413:
        return "request body too large";
    default:
        return "request failed";
    }
}

} // namespace

void SetUpService(httplib::Server& server, ServiceConfig config, RequestLog log)
{
    const auto shared = std::make_shared<const ServiceConfig>(std::move(config));

    server.set_payload_max_length(MaxRequestBytes);
    // The library reads a chunked body whole, past the payload limit. The program always sends
    // a length, so a body without one is refused before any of it is read.
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        if (!request.has_header("Transfer-Encoding"))
            return httplib::Server::HandlerResponse::Unhandled;
        SetFailure(request, response, 411, "a body needs a Content-Length");
        return httplib::Server::HandlerResponse::Handled;
    });
    // One request per connection: what a refused request leaves unread (or a body on a GET,
    // which the library does not read) is then never taken for the next request.
    server.set_keep_alive_max_count(1);
    // The library's default adds SO_REUSEPORT, which would let a second service bind the same
    // port and take half of the connections; a port in use must be an error instead.
    server.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                {"Content-Security-Policy", "default-src 'none'"},
                                {"Cache-Control", "no-store"}});

    const std::string commandPattern = "/mj82/tallybird8\\.php";
    server.Post(commandPattern, [shared](const httplib::Request& request, httplib::Response& response) {
        std::vector<FormField> fields;
        for (const auto& [name, part] : request.files)
            fields.push_back({name, part.content, !part.filename.empty()});
        const std::optional<IpAddress> caller =
            CallerAddress(request.remote_addr, ForwardedFor(request), shared->TrustedProxies);
        SetReply(response, AnswerCommandPost(request.is_multipart_form_data(), fields, caller, *shared));
    });
    server.Get(commandPattern, [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Allow", "POST");
        SetReply(response, ErrorReply(405, "use POST"));
    });

    const auto page = [&server](const std::string& pattern, std::function<std::string(const httplib::Request&)> make) {
        server.Get(pattern, [make](const httplib::Request& request, httplib::Response& response) {
            response.set_content(make(request), PageType);
        });
    };
    page("/", [](const httplib::Request&) { return HomePage(); });
    page("/geoip/tbgeo\\.php", [](const httplib::Request& request) {
        std::optional<std::string> ip;
        if (request.has_param("ip"))
            ip = request.get_param_value("ip");
        return GeoLookupPage(ip);
    });
    page("/update\\.php", [shared](const httplib::Request&) { return UpdatePage(*shared); });
    page("/credits\\.php", [](const httplib::Request&) { return CreditsPage(); });
    page("/reviewers\\.php", [](const httplib::Request&) { return ReviewersPage(); });

    // Failures that come without a body (the library's own 400, 404 and 413 among them) get one
    // that says "error", so the program never takes them for an answer.
    server.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (response.body.empty())
            SetFailure(request, response, response.status, FailureMessage(response.status));
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        SetReply(response, ErrorReply(500, "internal failure"));
    });
    server.set_logger([log = std::move(log)](const httplib::Request& request, const httplib::Response& response) {
        log(RequestLogLine(std::time(nullptr), request.remote_addr, request.method, request.path, response.status));
    });
}
