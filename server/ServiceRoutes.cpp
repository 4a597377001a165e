// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceRoutes.h"

namespace {

constexpr const char* ReplyType = "text/plain";
constexpr const char* PageType = "text/html; charset=utf-8";

Answer ReplyAnswer(const Reply& reply)
{
    // A command reply never carries an Allow header.
    return {reply.Status, ReplyType, reply.Body, {}};
}

} // namespace

bool IsCommandPost(std::string_view method, std::string_view path)
{
    return method == "POST" && path == CommandPath;
}

Answer CommandAnswer(bool multipart, const std::vector<FormField>& fields, const std::optional<IpAddress>& caller,
                     const ServiceConfig& config)
{
    return ReplyAnswer(AnswerCommandPost(multipart, fields, caller, config));
}

Answer RouteAnswer(std::string_view method, std::string_view path, const QueryParameter& query,
                   const ServiceConfig& config)
{
    // Any method other than GET or HEAD gets 404 on every path, before the path is looked at.
    if (method != "GET" && method != "HEAD")
        return FailureAnswer(path, 404, "not found");
    if (path == CommandPath) {
        // GET or HEAD on the command path gets 405 in the program's reply format, with Allow
        // naming POST.
        Answer answer = ReplyAnswer(ErrorReply(405, "use POST"));
        answer.Allow = "POST";
        return answer;
    }
    const auto page = [](std::string body) { return Answer{200, PageType, std::move(body), {}}; };
    if (path == "/")
        return page(HomePage());
    if (path == "/geoip/tbgeo.php")
        return page(GeoLookupPage(query("ip")));
    if (path == "/update.php")
        return page(UpdatePage(config));
    if (path == "/credits.php")
        return page(CreditsPage());
    if (path == "/reviewers.php")
        return page(ReviewersPage());
    return FailureAnswer(path, 404, "not found");
}

Answer FailureAnswer(std::string_view path, int status, std::string_view message)
{
    // Failures on the command path use the program's text reply with `message`. Every other path
    // gets an HTML page built from the status alone, so `message` does not reach it.
    if (path == CommandPath)
        return ReplyAnswer(ErrorReply(status, message));
    return {status, PageType, ErrorPage(status), {}};
}
