// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

// A Time protocol server on 127.0.0.1 that sends each connection the scripted bytes, then
// closes it unless told to hold it open.
class ScriptedTimeServer : public QTcpServer {
public:
    explicit ScriptedTimeServer(QByteArray answer = {}, bool close = true) : Answer(std::move(answer)), Close(close)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                if (Markers.removeOne(socket->peerPort())) {
                    ++MarkersTaken;
                    continue;
                }
                ++Connections;
                socket->write(Answer);
                if (Close)
                    socket->disconnectFromHost();
            }
        });
        listen(QHostAddress::LocalHost);
    }

    static QByteArray Seconds(quint32 seconds)
    {
        QByteArray bytes(4, '\0');
        qToBigEndian(seconds, bytes.data());
        return bytes;
    }

    // The connections made so far, counted without waiting a fixed time: a marker connection
    // of its own goes in after them, and once the server has taken the marker it has taken
    // every connection made before it, as they are handed over in the order they were made.
    // The marker is not counted; -1 when it does not get through.
    int ConnectionsSoFar()
    {
        QTcpSocket marker;
        marker.connectToHost(QHostAddress::LocalHost, serverPort());
        if (!marker.waitForConnected(5000))
            return -1;
        Markers << marker.localPort();
        const int taken = MarkersTaken;
        if (!QTest::qWaitFor([&] { return MarkersTaken > taken; }, 5000))
            return -1;
        return Connections;
    }

    QByteArray Answer;
    bool Close;
    int Connections = 0;

private:
    QList<quint16> Markers;
    int MarkersTaken = 0;
};
