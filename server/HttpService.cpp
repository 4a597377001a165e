// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpService.h"

#include "ServiceRoutes.h"

#include <microhttpd.h>

#include <linux/tcp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

// The memory a connection may hold: its request line and headers (MaxHeaderBytes), what the
// library keeps per header, and its answer's headers.
constexpr std::size_t ConnectionMemory = 32 * 1024;
// The multipart parser's buffer for part headers; values are handed over in pieces of this size.
constexpr std::size_t FormBuffer = 4096;

struct HttpService::Connection {
    int Socket;
    std::string Peer;
    RequestDeadlines::Handle Deadline;
    int Requests = 0; // whose request line was read on this connection
};

struct HttpService::Request {
    Connection* On = nullptr;
    std::string Method;
    std::string Path;
    bool HeadersRead = false;
    int Status = 0; // of the answer queued; 0 before
    MHD_PostProcessor* Form = nullptr;
    bool FormFailed = false;
    std::vector<FormField> Fields;
};

struct Callbacks {
    static void OnConnection(void* cls, MHD_Connection* connection, void** context,
                             MHD_ConnectionNotificationCode code);
    static void* OnRequestLine(void* cls, const char* uri, MHD_Connection* connection);
    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char* version, const char* upload, std::size_t* uploadSize, void** context);
    static void OnCompleted(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode code);
    static MHD_Result OnFormData(void* cls, MHD_ValueKind kind, const char* key, const char* filename,
                                 const char* contentType, const char* transferEncoding, const char* data,
                                 uint64_t offset, std::size_t size);
};

namespace {

std::string PeerText(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr)
        return {};
    const sockaddr* address = info->client_addr;
    const socklen_t length = address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    char text[NI_MAXHOST] = {};
    if (getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return text;
}

const char* Header(MHD_Connection* connection, const char* name)
{
    return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
}

std::optional<std::uint64_t> ContentLength(MHD_Connection* connection)
{
    const char* text = Header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (text == nullptr)
        return std::nullopt;
    // The library has refused a length that is not a number before the request reaches us.
    std::uint64_t length = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), length);
    return length;
}

bool ReceivedAnything(int socket)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    // The count takes the peer's FIN for one byte.
    return getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_bytes_received > 1;
}

std::size_t HeaderBytes(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    return info != nullptr ? info->header_size : 0;
}

std::vector<std::string> ForwardedFor(MHD_Connection* connection)
{
    std::vector<std::string> lines;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) {
            if (value != nullptr && strcasecmp(key, "X-Forwarded-For") == 0)
                static_cast<std::vector<std::string>*>(cls)->push_back(value);
            return MHD_YES;
        },
        &lines);
    return lines;
}

bool IsMultipartForm(MHD_Connection* connection)
{
    constexpr std::string_view Type = "multipart/form-data";
    const char* type = Header(connection, MHD_HTTP_HEADER_CONTENT_TYPE);
    return type != nullptr && strncasecmp(type, Type.data(), Type.size()) == 0;
}

// A refusal that the request's line and headers alone decide, before any of its body is read.
std::optional<Answer> RefusalBeforeBody(MHD_Connection* connection, const HttpService::Request& request)
{
    if (HeaderBytes(connection) > MaxHeaderBytes)
        return FailureAnswer(request.Path, 431, "request headers too large");
    // The program always sends a length: a chunked body, which has none, is refused unread.
    if (Header(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING) != nullptr)
        return FailureAnswer(request.Path, 411, "a body needs a Content-Length");
    const std::optional<std::uint64_t> length = ContentLength(connection);
    if (!length && request.Method == "POST")
        return FailureAnswer(request.Path, 411, "a body needs a Content-Length");
    if (length && *length > MaxRequestBytes)
        return FailureAnswer(request.Path, 413, "request body too large");
    return std::nullopt;
}

// `closing`: the service is stopping, and a client that keeps its connection would only find it
// closed under its next request.
MHD_Result Send(MHD_Connection* connection, HttpService::Request& request, const Answer& answer, bool closing)
{
    MHD_Response* response = MHD_create_response_from_buffer(answer.Body.size(), const_cast<char*>(answer.Body.data()),
                                                             MHD_RESPMEM_MUST_COPY);
    if (response == nullptr)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.ContentType.c_str());
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Content-Security-Policy", "default-src 'none'");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (!answer.Allow.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, answer.Allow.c_str());
    if (closing)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.Status), response);
    MHD_destroy_response(response);
    if (queued == MHD_YES)
        request.Status = answer.Status;
    return queued;
}

// The status logged for a request that has ended: its answer's, or 408 when the deadline cut
// it before one; 0 when the client went away unanswered.
int EndStatus(MHD_Connection* connection, const HttpService::Request& request, bool cut)
{
    if (request.Status != 0)
        return request.Status;
    // A refusal by the library itself (431 past the connection's memory, 400, 505, ...).
    if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_HTTP_STATUS))
        return static_cast<int>(info->http_status);
    return cut ? 408 : 0;
}

} // namespace

void Callbacks::OnConnection(void* cls, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code)
{
    auto& service = *static_cast<HttpService*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* socket = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        *context = new HttpService::Connection{socket->connect_fd, PeerText(connection),
                                               service.Deadlines.Watch(socket->connect_fd)};
        return;
    }
    auto* state = static_cast<HttpService::Connection*>(*context);
    if (state == nullptr)
        return;
    // A first request whose line never came whole has no method or path to name, but its peer
    // is worth a line: 408 when the deadline cut it, 400 when the library refused what came
    // (a line too long or malformed) or the client gave up on it.
    if (state->Requests == 0) {
        if (service.Deadlines.WasCut(state->Deadline))
            service.Log(RequestLogLine(std::time(nullptr), state->Peer, {}, {}, 408));
        else if (ReceivedAnything(state->Socket))
            service.Log(RequestLogLine(std::time(nullptr), state->Peer, {}, {}, 400));
    }
    service.Deadlines.Forget(state->Deadline);
    delete state;
    *context = nullptr;
}

void* Callbacks::OnRequestLine(void* cls, const char* uri, MHD_Connection* connection)
{
    auto& service = *static_cast<HttpService*>(cls);
    auto* request = new HttpService::Request;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    request->On = static_cast<HttpService::Connection*>(info->socket_context);
    request->On->Requests += 1;
    const std::string_view target = uri;
    request->Path = target.substr(0, target.find('?'));
    {
        const std::lock_guard lock(service.InProgressMutex);
        service.RequestsInProgress += 1;
    }
    return request;
}

MHD_Result Callbacks::OnRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                                const char* upload, std::size_t* uploadSize, void** context)
{
    const auto& service = *static_cast<HttpService*>(cls);
    auto& request = *static_cast<HttpService::Request*>(*context);
    try {
        if (!request.HeadersRead) {
            request.HeadersRead = true;
            request.Method = method;
            request.Path = url;
            if (const std::optional<Answer> refusal = RefusalBeforeBody(connection, request))
                return Send(connection, request, *refusal, service.Stopping);
            if (IsCommandPost(request.Method, request.Path) && IsMultipartForm(connection)) {
                request.Form = MHD_create_post_processor(connection, FormBuffer, &Callbacks::OnFormData, &request);
                request.FormFailed = request.Form == nullptr;
            }
            // Answered at the next call, once the library has taken the whole request: an answer
            // given now would close the connection, as for the refusals above.
            return MHD_YES;
        }
        if (*uploadSize != 0) {
            // At most MaxRequestBytes arrive here; what no rule reads is dropped.
            if (request.Form != nullptr && !request.FormFailed)
                request.FormFailed = MHD_post_process(request.Form, upload, *uploadSize) != MHD_YES;
            *uploadSize = 0;
            return MHD_YES;
        }

        if (!IsCommandPost(request.Method, request.Path)) {
            const QueryParameter query = [connection](const char* name) -> std::optional<std::string> {
                const char* value = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, name);
                return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            };
            return Send(connection, request, RouteAnswer(request.Method, request.Path, query, service.Config),
                        service.Stopping);
        }
        if (request.Form != nullptr) {
            // False as well when the body ended inside a part, before the closing boundary.
            request.FormFailed = MHD_destroy_post_processor(request.Form) != MHD_YES || request.FormFailed;
            request.Form = nullptr;
        }
        if (request.FormFailed)
            return Send(connection, request, FailureAnswer(request.Path, 400, "malformed request"), service.Stopping);
        const std::vector<std::string> forwardedFor =
            service.Config.TrustedProxies.empty() ? std::vector<std::string>{} : ForwardedFor(connection);
        const std::optional<IpAddress> caller =
            CallerAddress(request.On->Peer, forwardedFor, service.Config.TrustedProxies);
        return Send(connection, request,
                    CommandAnswer(IsMultipartForm(connection), request.Fields, caller, service.Config),
                    service.Stopping);
    } catch (const std::exception&) {
        return Send(connection, request, FailureAnswer(request.Path, 500, "internal failure"), service.Stopping);
    }
}

void Callbacks::OnCompleted(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode)
{
    auto& service = *static_cast<HttpService*>(cls);
    auto* request = static_cast<HttpService::Request*>(*context);
    if (request == nullptr)
        return;
    HttpService::Connection& on = *request->On;
    if (const int status = EndStatus(connection, *request, service.Deadlines.WasCut(on.Deadline)); status != 0)
        service.Log(RequestLogLine(std::time(nullptr), on.Peer, request->Method, request->Path, status));
    if (request->Form != nullptr)
        MHD_destroy_post_processor(request->Form);
    delete request;
    *context = nullptr;
    service.Deadlines.Restart(on.Deadline);
    {
        const std::lock_guard lock(service.InProgressMutex);
        service.RequestsInProgress -= 1;
    }
    service.InProgressChanged.notify_all();
}

MHD_Result Callbacks::OnFormData(void* cls, MHD_ValueKind, const char* key, const char* filename, const char*,
                                 const char*, const char* data, uint64_t offset, std::size_t size)
{
    std::vector<FormField>& fields = static_cast<HttpService::Request*>(cls)->Fields;
    if (offset == 0 || fields.empty())
        fields.push_back({key, {}, filename != nullptr && *filename != '\0'});
    fields.back().Value.append(data, size);
    return MHD_YES;
}

HttpService::HttpService(ServiceConfig config, std::chrono::steady_clock::duration requestTimeout, RequestLog log)
    : Config(std::move(config)), Log(std::move(log)), Deadlines(requestTimeout)
{
}

HttpService::~HttpService()
{
    Stop(std::chrono::milliseconds(0));
}

bool HttpService::Start(int listenSocket, unsigned connectionLimit)
{
    Listening = listenSocket;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // One option to a line, as the library reads them in pairs.
    // clang-format off
    Daemon = MHD_start_daemon(
        // The inter-thread channel lets Stop take the listening socket from a running pool.
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC, 0, nullptr, nullptr, &Callbacks::OnRequest, this,
        MHD_OPTION_LISTEN_SOCKET, listenSocket,
        MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_CONNECTION_LIMIT, connectionLimit,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemory,
        // Behind a proxy every caller has the proxy's address: no limit per address.
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, 0u,
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::OnConnection, this,
        MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::OnRequestLine, this,
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::OnCompleted, this,
        MHD_OPTION_END);
    // clang-format on
    if (Daemon == nullptr) {
        close(Listening);
        Listening = -1;
    }
    return Daemon != nullptr;
}

void HttpService::Stop(std::chrono::milliseconds grace)
{
    if (Daemon == nullptr)
        return;
    Stopping = true;
    MHD_quiesce_daemon(Daemon);
    // A listening socket shut down refuses new callers at once; it is closed only after the
    // daemon, whose threads may still hold it.
    shutdown(Listening, SHUT_RDWR);
    {
        std::unique_lock lock(InProgressMutex);
        InProgressChanged.wait_for(lock, grace, [this] { return RequestsInProgress == 0; });
    }
    MHD_stop_daemon(Daemon);
    Daemon = nullptr;
    close(Listening);
    Listening = -1;
}
