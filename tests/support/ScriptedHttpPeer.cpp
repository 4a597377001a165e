// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedHttpPeer.h"

#include <QHostAddress>
#include <QTimer>

namespace {

// Size of each chunk the Endless answer writes. FeedEndless keeps under four of them (65536 bytes)
// queued: from an empty queue, each chunk with its framing is 16392 bytes, so four chunks reach
// 65568 and the loop stops there.
constexpr qsizetype EndlessChunk = 16 * 1024;
// Gap between the single bytes of a Trickle answer. Against the 1000 bytes it promises, the whole
// body would take 50 seconds.
constexpr int TrickleIntervalMs = 50;

// Reason phrase for the status line. Any status outside the four listed goes out with the generic
// word, e.g. a scripted 418 is sent as "HTTP/1.1 418 Status".
QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Splits each line at its first colon and trims both sides, so "Host:  a:b " gives ("Host",
// "a:b"). Order and repeats are kept, which is what HeaderCount relies on.
HeaderList ParseHeaders(const QList<QByteArray>& lines)
{
    HeaderList headers;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        // A colon at 0 means no name and -1 means no colon; both lines are dropped, and so is the
        // empty line an unterminated split can leave.
        if (colon > 0)
            headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return headers;
}

} // namespace

// A linear scan where the first match wins. A header sent with an empty value cannot be told from
// a missing one here; HeaderCount tells them apart.
QByteArray PeerRequest::Header(const QByteArray& name) const
{
    for (const auto& [key, value] : Headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Counts every case-insensitive match, so a header sent twice gives 2 even when Header shows only
// the first value.
int PeerRequest::HeaderCount(const QByteArray& name) const
{
    int count = 0;
    for (const auto& header : Headers)
        count += header.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

// Each accepted socket is reparented to the peer, so it dies with the peer at the latest. Its
// bytes go through Read, and on disconnect its half-read buffer is dropped.
ScriptedHttpPeer::ScriptedHttpPeer(QObject* parent) : QObject(parent)
{
    connect(&Server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several queued connections, hence the loop until
        // none is pending.
        while (QTcpSocket* socket = Server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                Pending.remove(socket);
                // The socket is still emitting its own signal here, so it is deleted later rather
                // than at once.
                socket->deleteLater();
            });
        }
    });
}

bool ScriptedHttpPeer::Listen()
{
    // Port 0 lets the system pick a free port; BaseUrl reads the chosen one back.
    return Server.listen(QHostAddress::LocalHost, 0);
}

QString ScriptedHttpPeer::BaseUrl() const
{
    // Meaningful only after a successful Listen; before that serverPort is 0.
    return QStringLiteral("http://127.0.0.1:%1").arg(Server.serverPort());
}

void ScriptedHttpPeer::Script(const QList<PeerAnswer>& answers)
{
    // Replaces the script but not the request count. The answer index comes from Requests.size(),
    // so a script of five set after three requests answers the fourth request with its fourth
    // entry.
    Answers = answers;
}

void ScriptedHttpPeer::Release()
{
    // Held is emptied before any answer is sent, so Release answers each held request once. A held
    // answer comes back as a Reply, with its own status, headers and body.
    const auto held = std::exchange(Held, {});
    for (const auto& [socket, answer] : held) {
        // A QPointer that went null means the client disconnected and its socket was deleted
        // meanwhile; there is no one left to answer.
        if (!socket)
            continue;
        PeerAnswer reply = answer;
        reply.Action = PeerAnswer::Kind::Reply;
        Answer(socket, reply);
    }
}

// Collects a connection's bytes in Pending across readyRead calls. It returns early until the
// blank line after the headers and the whole Content-Length body have arrived. Each connection
// carries one request, since every answer ends it.
void ScriptedHttpPeer::Read(QTcpSocket* socket)
{
    QByteArray& buffer = Pending[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // The split is on '\n' only; trimming removes the '\r' left at each line's end.
    QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();
    // value() yields an empty array for a missing part, so a short request line gives an empty
    // Method or Target instead of an out-of-range access.
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    PeerRequest request;
    request.Method = requestLine.value(0);
    request.Target = requestLine.value(1);
    request.Headers = ParseHeaders(lines);
    // A missing or unreadable Content-Length converts to 0, so such a request is taken as having
    // no body.
    const qsizetype length = request.Header("Content-Length").toLongLong();
    // The request is complete once the buffer holds the headers, the four-byte blank line and the
    // body. Example: headers ending at 100 with Content-Length 10 need 114 bytes.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.Body = buffer.mid(headerEnd + 4, length);
    // Clearing the buffer drops any bytes that came after the declared body.
    buffer.clear();

    Requests.append(request);
    // The n-th request gets the n-th answer and the last one repeats; with no script every request
    // gets an empty 200. Example: two answers and a third request give index min(3, 2) - 1 = 1.
    const PeerAnswer answer =
        Answers.isEmpty() ? PeerAnswer::Ok({}) : Answers.at(qMin(Requests.size(), Answers.size()) - 1);
    Answer(socket, answer);
    // Emitted after the request is recorded and its answer written or queued, so a waiting test
    // sees both.
    emit RequestReceived();
}

void ScriptedHttpPeer::Answer(QTcpSocket* socket, const PeerAnswer& answer)
{
    switch (answer.Action) {
    case PeerAnswer::Kind::Reply: {
        QByteArray response =
            "HTTP/1.1 " + QByteArray::number(answer.Status) + ' ' + ReasonPhrase(answer.Status) + "\r\n";
        for (const auto& [name, value] : answer.Headers)
            response += name + ": " + value + "\r\n";
        // The peer always adds its own Content-Length, taken from the body, and Connection: close
        // after the scripted headers.
        response += "Content-Length: " + QByteArray::number(answer.Body.size()) + "\r\nConnection: close\r\n\r\n";
        socket->write(response + answer.Body);
        // disconnectFromHost closes only once the queued response has been written.
        socket->disconnectFromHost();
        break;
    }
    case PeerAnswer::Kind::Silent:
        break;
    case PeerAnswer::Kind::Close:
        // abort drops anything unsent and resets the connection at once, so the client sees no
        // answer at all.
        socket->abort();
        break;
    case PeerAnswer::Kind::Trickle: {
        // The header promises 1000 bytes but only one arrives every 50 ms. The timer is a child of
        // the socket, so it stops when the socket is deleted.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] {
            // After the client hangs up, the timer may still fire until the socket is deleted; the
            // state check keeps it from writing then.
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write("x");
        });
        timer->start(TrickleIntervalMs);
        break;
    }
    case PeerAnswer::Kind::Endless:
        socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Every flush of written bytes tops the queue up again, and the direct call starts the
        // flow. No final zero-size chunk is ever sent.
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { FeedEndless(socket); });
        FeedEndless(socket);
        break;
    case PeerAnswer::Kind::Hold:
        // The socket is stored as a QPointer so that Release can skip connections closed while
        // held.
        Held.append({socket, answer});
        break;
    }
}

void ScriptedHttpPeer::FeedEndless(QTcpSocket* socket)
{
    // Keeps a little ahead of the reader, so the peer's own memory stays small too.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * EndlessChunk) {
        // Each chunk is its size in hex, CRLF, 16384 'y' bytes and CRLF. EndlessBytes counts only
        // the 'y' bytes, not the framing.
        socket->write(QByteArray::number(EndlessChunk, 16) + "\r\n" + QByteArray(EndlessChunk, 'y') + "\r\n");
        EndlessBytes += EndlessChunk;
    }
}

// wellFormed stays false on every early return and becomes true only after all parts are split.
// The boundary is everything after "boundary=" in the content type, trimmed, with one pair of
// surrounding quotes removed.
QList<FormPart> ParseFormData(const QByteArray& contentType, const QByteArray& body, bool* wellFormed)
{
    *wellFormed = false;
    const QByteArray marker = "boundary=";
    const qsizetype at = contentType.indexOf(marker);
    if (!contentType.startsWith("multipart/form-data;") || at < 0)
        return {};
    QByteArray boundary = contentType.mid(at + marker.size()).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    // The body: a delimiter line, parts each ended by CRLF and the next delimiter, "--" last.
    if (!body.startsWith(delimiter + "\r\n") || !body.endsWith("\r\n" + delimiter + "--\r\n"))
        return {};
    QList<FormPart> parts;
    // Parts start right after the first delimiter and its CRLF. end is where the closing
    // "\r\n--boundary--\r\n" begins: delimiter plus six bytes before the body's end.
    qsizetype position = delimiter.size() + 2;
    const qsizetype end = body.size() - delimiter.size() - 6;
    // Example with boundary "b": "--b\r\nH: v\r\n\r\nval\r\n--b--\r\n" is 25 bytes, so end = 16.
    // The one part starts at 5, its headers end at 9, its value "val" runs from 13 to 16, and
    // position jumps to 23, which ends the loop.
    while (position <= end) {
        qsizetype next = body.indexOf("\r\n" + delimiter, position);
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", position);
        // A part needs a blank line after its headers before the next delimiter; a part without
        // one fails the whole body, not just itself.
        if (next < 0 || headerEnd < 0 || headerEnd > next)
            return {};
        FormPart part;
        part.Headers = ParseHeaders(body.mid(position, headerEnd - position).split('\n'));
        part.Value = body.mid(headerEnd + 4, next - headerEnd - 4);
        parts.append(part);
        // Skips the CRLF, the delimiter and the CRLF after it. After the last part this passes
        // end, which stops the loop.
        position = next + 2 + delimiter.size() + 2;
    }
    *wellFormed = true;
    return parts;
}
