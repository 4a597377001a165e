// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

// A Time protocol server on 127.0.0.1 that sends each connection the scripted bytes, then
// closes it unless told to hold it open.
class ScriptedTimeServer : public QTcpServer {
public:
    explicit ScriptedTimeServer(QByteArray answer = {}, bool close = true) : Answer(std::move(answer)), Close(close)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++Connections;
                socket->setParent(this);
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

    QByteArray Answer;
    bool Close;
    int Connections = 0;
};
