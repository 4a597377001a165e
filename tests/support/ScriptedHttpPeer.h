// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One HTTP request as the peer read it.
struct PeerRequest {
    QByteArray Method;
    QByteArray Target;
    HeaderList Headers;
    QByteArray Body;

    // The first header of that name, any letter case; empty when there is none.
    QByteArray Header(const QByteArray& name) const;
    int HeaderCount(const QByteArray& name) const;
};

// How the peer answers a request.
struct PeerAnswer {
    enum class Kind {
        // Status, headers and body, then the connection is closed.
        Reply,
        // Nothing, ever; the connection stays open.
        Silent,
        // The connection is closed without an answer.
        Close,
        // A status line promising 1000 bytes, then one byte every 50 ms.
        Trickle,
        // A chunked 200 whose chunks never end.
        Endless,
        // Held until Release(), then answered as Reply.
        Hold,
    };
    Kind Action = Kind::Reply;
    int Status = 200;
    HeaderList Headers;
    QByteArray Body;

    static PeerAnswer Ok(const QByteArray& body) { return {Kind::Reply, 200, {}, body}; }
    static PeerAnswer Of(Kind action) { return {action, 200, {}, {}}; }
};

// An HTTP/1.1 server on 127.0.0.1 that answers from a script, for the channel's worker to talk
// to. Every answer closes its connection.
class ScriptedHttpPeer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedHttpPeer(QObject* parent = nullptr);

    // Listens on a free port of 127.0.0.1.
    bool Listen();
    QString BaseUrl() const;
    // The answers, in the order of the requests; the last one repeats.
    void Script(const QList<PeerAnswer>& answers);
    // Answers the held requests.
    void Release();

    QList<PeerRequest> Requests;
    // Body bytes written by the endless answer.
    qint64 EndlessBytes = 0;

signals:
    void RequestReceived();

private:
    void Read(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const PeerAnswer& answer);
    void FeedEndless(QTcpSocket* socket);

    QTcpServer Server;
    QList<PeerAnswer> Answers;
    QHash<QTcpSocket*, QByteArray> Pending;
    QList<std::pair<QPointer<QTcpSocket>, PeerAnswer>> Held;
};

// The parts of a multipart/form-data body: each part's headers and its value. Empty when the
// body is not well formed.
struct FormPart {
    HeaderList Headers;
    QByteArray Value;
};
QList<FormPart> ParseFormData(const QByteArray& contentType, const QByteArray& body, bool* wellFormed);
