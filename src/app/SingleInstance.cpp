// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "SafeWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray ShowRequest = QByteArrayLiteral("show\n");

constexpr int ActivationTimeoutMs = 2000;

// A short socket name of the folder: socket paths are limited to about a hundred characters.
QString ServerNameFor(const QString& dataFolder)
{
    const QByteArray folder = QDir(dataFolder).absolutePath().toUtf8();
    return QStringLiteral("tallybird-") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
}

// The socket lies in the temporary folder, where earlier versions, which used QLocalServer,
// put it too, so either finds the other.
std::optional<sockaddr_un> SocketAddress(const QString& name)
{
    const QByteArray path = QFile::encodeName(QDir::tempPath() + u'/' + name);
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

// Removes a lock file that no living process holds. A running Tallybird keeps an exclusive
// lock on its open lock file, from before it writes its contents until it ends, so an
// unreadable file that is free is a leftover (of a crash while it was written, or of
// something else altogether), never the lock of a Tallybird starting this very moment.
bool RemoveUnheldLock(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(QFile::encodeName(path).constData()) == 0;
    ::close(fd);
    return removed;
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), Path(QDir(dataFolder).filePath(QStringLiteral("tallybird.lock"))), Lock(Path),
      Name(ServerNameFor(dataFolder))
{
    // A lock is judged by its holder, never by its age: a meter runs for months.
    Lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (ListenSocket < 0)
        return;
    delete Listener;
    ::close(ListenSocket);
    if (const std::optional<sockaddr_un> address = SocketAddress(Name))
        ::unlink(address->sun_path);
}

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
    Listen();
    return {.Result = Outcome::Acquired};
}

void SingleInstance::Listen()
{
    // Without the socket the lock still holds; a later start then only cannot show this window.
    const std::optional<sockaddr_un> address = SocketAddress(Name);
    if (!address)
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // We hold the lock, so a socket of that name can only be a crashed process's leftover. Only
    // this user may connect: the socket is created without rights for others.
    ::unlink(address->sun_path);
    const mode_t mask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    ListenSocket = fd;
    Listener = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(Listener, &QSocketNotifier::activated, this, &SingleInstance::AcceptClients);
}

void SingleInstance::AcceptClients()
{
    for (;;) {
        const int client = ::accept4(ListenSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return;
        // The request follows the connection; each client is read once, when it has written.
        auto* notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, client] {
            char request[16];
            ssize_t received;
            do {
                received = ::recv(client, request, sizeof(request), 0);
            } while (received < 0 && errno == EINTR);
            if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            const QByteArray show = ShowRequest.trimmed();
            if (received >= show.size() && std::memcmp(request, show.constData(), size_t(show.size())) == 0)
                emit ActivationRequested();
            notifier->setEnabled(false);
            notifier->deleteLater();
            ::close(client);
        });
    }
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
    const std::optional<sockaddr_un> address = SocketAddress(Name);
    if (!address)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A local connection is made or refused at once; the send waits only while the receiver's
    // queue is full, and not for ever.
    const timeval timeout{ActivationTimeoutMs / 1000, (ActivationTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    bool sent = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
        ssize_t written;
        do {
            written = ::send(fd, ShowRequest.constData(), size_t(ShowRequest.size()), MSG_NOSIGNAL);
        } while (written < 0 && errno == EINTR);
        sent = written == ShowRequest.size();
    }
    ::close(fd);
    return sent;
}
