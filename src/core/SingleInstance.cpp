// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

const QByteArray ShowRequest = QByteArrayLiteral("show\n");

// A short socket name of the folder: socket paths are limited to about a hundred characters.
QString ServerNameFor(const QString& dataFolder)
{
    const QByteArray folder = QDir(dataFolder).absolutePath().toUtf8();
    return QStringLiteral("tallybird-") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), Lock(QDir(dataFolder).filePath(QStringLiteral("tallybird.lock"))),
      Name(ServerNameFor(dataFolder))
{
    // A lock left by a crashed process is taken over at once; a running one never goes stale.
    Lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryLock()
{
    if (!Lock.tryLock(0))
        return false;
    Server = new QLocalServer(this);
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket of that name can only be a crashed process's leftover.
    QLocalServer::removeServer(Name);
    Server->listen(Name);
    connect(Server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = Server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->readAll().startsWith(ShowRequest.trimmed()))
                    emit ActivationRequested();
                client->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::ActivateRunning()
{
    QLocalSocket socket;
    socket.connectToServer(Name);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(ShowRequest);
    const bool sent = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return sent;
}
