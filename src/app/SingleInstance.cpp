// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "SafeWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>

#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

const QByteArray ShowRequest = QByteArrayLiteral("show\n");

// A short socket name of the folder: socket paths are limited to about a hundred characters.
QString ServerNameFor(const QString& dataFolder)
{
    const QByteArray folder = QDir(dataFolder).absolutePath().toUtf8();
    return QStringLiteral("tallybird-") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
}

// Removes a lock file that no living process holds. A running Tallybird keeps an exclusive
// lock on its open lock file, from before it writes its contents until it ends, so an
// unreadable file that is free is a leftover (of a crash while it was written, or of
// something else altogether), never the lock of a Tallybird starting this very moment.
bool RemoveUnheldLock(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(QFile::encodeName(path).constData()) == 0;
    ::close(fd);
    return removed;
#else
    // Elsewhere the holder keeps the file open without sharing, and an open file cannot be removed.
    return QFile::remove(path);
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), Path(QDir(dataFolder).filePath(QStringLiteral("tallybird.lock"))), Lock(Path),
      Name(ServerNameFor(dataFolder))
{
    // A lock is judged by its holder, never by its age: a meter runs for months.
    Lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::LockResult SingleInstance::TryLock()
{
    if (Lock.tryLock(0))
        return Acquire();
    if (Lock.error() != QLockFile::LockFailedError)
        return Failure();
    return Examine();
}

SingleInstance::LockResult SingleInstance::TakeOver()
{
    Lock.removeStaleLockFile();
    return TryLock();
}

SingleInstance::LockResult SingleInstance::Examine()
{
    const QFileInfo file(Path);
    if (file.exists() && !file.isFile()) {
        const QString reason = file.isDir()
                                   ? QString::fromLocal8Bit(std::make_error_code(std::errc::is_a_directory).message())
                                   : QStringLiteral("not a regular file");
        return {.Result = Outcome::Failed, .Problem = QDir::toNativeSeparators(Path) + QStringLiteral(": ") + reason};
    }
    qint64 pid = 0;
    QString host;
    QString application;
    if (!Lock.getLockInfo(&pid, &host, &application)) {
        // Nothing a Tallybird writes: empty, damaged, or a pid that is no number.
        if (RemoveUnheldLock(Path) && Lock.tryLock(0))
            return Acquire();
        return Lock.error() == QLockFile::LockFailedError ? LockResult{.Result = Outcome::Running} : Failure();
    }
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return {.Result = Outcome::HeldElsewhere, .Host = host};
    return {.Result = Outcome::Running};
}

SingleInstance::LockResult SingleInstance::Acquire()
{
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
    return {.Result = Outcome::Acquired};
}

// QLockFile gives no reason for a lock it could not create, so the same steps are taken again
// with a file that does report one: create the file anew, write a lock's worth of bytes.
SingleInstance::LockResult SingleInstance::Failure() const
{
    QFile probe(Path);
    QString problem;
    if (!probe.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        problem = FileErrorText(probe);
    } else {
        if (!WriteAll(probe, QByteArray(64, '\n')))
            problem = FileErrorText(probe);
        probe.remove();
    }
    if (problem.isEmpty())
        problem = QDir::toNativeSeparators(Path) + QStringLiteral(": the lock could not be created");
    return {.Result = Outcome::Failed, .Problem = problem};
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
