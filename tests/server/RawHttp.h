// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A blocking HTTP/1.1 client on the loopback network for the service's tests: it writes exactly
// the bytes it is given, so that it can send what a client library would not, and every wait
// has a deadline.

// One answer as it came: the status, the header block and the body its Content-Length announced.
struct RawResponse {
    int Status = 0;
    QByteArray Head;
    QByteArray Body;

    QByteArray Header(const QByteArray& name) const
    {
        for (const QByteArray& line : Head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

class RawConnection {
public:
    // Connects to `to`:`port`, an address of either family, from `from` (an IPv4 loopback
    // address) when it is given.
    explicit RawConnection(int port, const char* from = nullptr, const char* to = "127.0.0.1")
    {
        sockaddr_in6 target{};
        auto* targetV4 = reinterpret_cast<sockaddr_in*>(&target);
        socklen_t length = sizeof target;
        if (inet_pton(AF_INET6, to, &target.sin6_addr) == 1) {
            target.sin6_family = AF_INET6;
            target.sin6_port = htons(quint16(port));
        } else {
            inet_pton(AF_INET, to, &targetV4->sin_addr);
            targetV4->sin_family = AF_INET;
            targetV4->sin_port = htons(quint16(port));
            length = sizeof *targetV4;
        }
        Socket = ::socket(target.sin6_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (from != nullptr) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            inet_pton(AF_INET, from, &source.sin_addr);
            if (::bind(Socket, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0)
                return;
        }
        Connected = ::connect(Socket, reinterpret_cast<const sockaddr*>(&target), length) == 0;
    }
    ~RawConnection() { ::close(Socket); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool IsConnected() const { return Connected; }
    int Descriptor() const { return Socket; }

    bool Send(const QByteArray& data)
    {
        return ::send(Socket, data.constData(), std::size_t(data.size()), MSG_NOSIGNAL) == data.size();
    }

    // The next whole answer; Status 0 when none came whole before the deadline or the close.
    RawResponse Read(int waitMs = 10000)
    {
        const QDeadlineTimer deadline(waitMs);
        for (;;) {
            if (const qsizetype end = Pending.indexOf("\r\n\r\n"); end >= 0) {
                static const QRegularExpression length(QStringLiteral("\r\nContent-Length: *(\\d+)\r\n"),
                                                       QRegularExpression::CaseInsensitiveOption);
                const QByteArray head = Pending.left(end + 2);
                const QRegularExpressionMatch match = length.match(QString::fromLatin1(head));
                const qsizetype bodySize = match.hasMatch() ? match.captured(1).toLongLong() : 0;
                if (Pending.size() >= end + 4 + bodySize) {
                    RawResponse response{head.mid(9, 3).toInt(), head, Pending.mid(end + 4, bodySize)};
                    Pending.remove(0, end + 4 + bodySize);
                    return response;
                }
            }
            if (!Receive(deadline))
                return {};
        }
    }

    // Whether the service closed the connection before the deadline; what came is kept.
    bool WaitClosed(int waitMs)
    {
        const QDeadlineTimer deadline(waitMs);
        while (Receive(deadline)) {
        }
        return Closed;
    }

    // Whether the service has closed the connection already, without waiting.
    bool IsClosedNow()
    {
        pollfd readable{Socket, POLLIN, 0};
        if (::poll(&readable, 1, 0) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::recv(Socket, buffer, sizeof buffer, MSG_PEEK | MSG_DONTWAIT);
        return got <= 0;
    }

    QByteArray Pending; // received and not yet taken by Read

private:
    // Waits for more bytes; false on the close, an error, or the deadline.
    bool Receive(const QDeadlineTimer& deadline)
    {
        pollfd readable{Socket, POLLIN, 0};
        if (Closed || ::poll(&readable, 1, int(deadline.remainingTime())) <= 0)
            return false;
        char buffer[65536];
        const ssize_t got = ::recv(Socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            Closed = true;
            return false;
        }
        Pending.append(buffer, got);
        return true;
    }

    int Socket = -1;
    bool Connected = false;
    bool Closed = false;
};

// The multipart body and the requests the program sends, and others like them.
namespace RawRequests {

inline const QByteArray Boundary = "tallybird-test";
inline const QByteArray MultipartType = "multipart/form-data; boundary=" + Boundary;
inline const QByteArray Command12001 = "XML=<comm-xml><CMD>12001</CMD></comm-xml>";

inline QByteArray Part(const QByteArray& name, const QByteArray& value)
{
    return "--" + Boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

inline QByteArray Multipart(const QByteArray& parts)
{
    return parts + "--" + Boundary + "--\r\n";
}

// A POST of `body` to the command script, with `headers` (each ending in CRLF) added.
inline QByteArray Post(const QByteArray& body, const QByteArray& contentType = MultipartType,
                       const QByteArray& headers = {})
{
    return "POST /mj82/tallybird8.php HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Mozilla/4.0 (compatible;Tallybird)\r\n"
           "Content-Type: " +
           contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body;
}

inline QByteArray Get(const QByteArray& target, const QByteArray& method = "GET")
{
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

} // namespace RawRequests
