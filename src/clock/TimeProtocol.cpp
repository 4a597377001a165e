// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeProtocol.h"

#include <QTcpSocket>
#include <QtEndian>

#include <utility>

namespace {

// Seconds from 1 January 1900 to 1 January 1970.
constexpr qint64 UnixEpochSeconds = 2208988800LL;
constexpr qint64 EraSeconds = qint64(1) << 32;
constexpr int AnswerBytes = 4;

} // namespace

QDateTime ServerTime(quint32 seconds, qint64 readMs, const QTimeZone& zone)
{
    if (seconds == 0)
        return {};
    qint64 since1900 = seconds;
    if (since1900 < UnixEpochSeconds)
        since1900 += EraSeconds;
    const qint64 halfDelay = qMax<qint64>(readMs, 0) / 2 / 1000;
    return QDateTime::fromSecsSinceEpoch(since1900 - UnixEpochSeconds + halfDelay, QTimeZone::utc()).toTimeZone(zone);
}

TimeProtocolClient::TimeProtocolClient(QObject* parent) : QObject(parent)
{
    Timeout.setSingleShot(true);
    // A coarse timer may end the wait up to 5 % early, short of the read time-out it reports.
    Timeout.setTimerType(Qt::PreciseTimer);
    connect(&Timeout, &QTimer::timeout, this, &TimeProtocolClient::TimedOut);
}

void TimeProtocolClient::Read(const QString& host, quint16 port, int readTimeoutMs)
{
    if (Socket) {
        Socket->disconnect(this);
        Socket->abort();
        Socket->deleteLater();
    }
    Host = host;
    ReadTimeoutMs = readTimeoutMs;
    Answer.clear();
    Socket = new QTcpSocket(this);
    // Never more than one byte past the answer is kept: that byte already makes it wrong.
    Socket->setReadBufferSize(AnswerBytes + 1);
    connect(Socket, &QTcpSocket::connected, this, &TimeProtocolClient::Connected);
    connect(Socket, &QTcpSocket::readyRead, this, &TimeProtocolClient::ReadyRead);
    connect(Socket, &QTcpSocket::disconnected, this, &TimeProtocolClient::Closed);
    connect(Socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            Closed();
        else
            Failed(QStringLiteral("The time server %1 could not be reached: %2").arg(Host, Socket->errorString()));
    });
    Timeout.start(ConnectTimeoutMs);
    Socket->connectToHost(host, port);
}

void TimeProtocolClient::Connected()
{
    ReadClock.start();
    Timeout.start(ReadTimeoutMs);
}

void TimeProtocolClient::ReadyRead()
{
    Answer += Socket->read(AnswerBytes + 1 - Answer.size());
    if (Answer.size() > AnswerBytes) {
        Failed(QStringLiteral("The time server sent more than %1 bytes.").arg(AnswerBytes));
        return;
    }
    // Taken as soon as the four bytes are in, timed at their arrival: a server that keeps the
    // line open would otherwise hold the answer until the read time-out, and the clock would
    // be set that much late.
    if (Answer.size() == AnswerBytes)
        Finish({.Ok = true,
                .Seconds = qFromBigEndian<quint32>(Answer.constData()),
                .ReadMs = ReadClock.elapsed(),
                .Error = {}});
}

void TimeProtocolClient::Closed()
{
    if (!Socket)
        return;
    if (Socket->bytesAvailable() > 0)
        ReadyRead();
    if (!Socket)
        return;
    Failed(Answer.isEmpty() ? QStringLiteral("The time server closed the connection without an answer.")
                            : QStringLiteral("The time server closed the connection after %1 of %2 bytes.")
                                  .arg(Answer.size())
                                  .arg(AnswerBytes));
}

void TimeProtocolClient::TimedOut()
{
    if (Socket && Socket->state() == QAbstractSocket::ConnectedState)
        Failed(QStringLiteral("The time server %1 did not answer within %2 ms.").arg(Host).arg(ReadTimeoutMs));
    else
        Failed(
            QStringLiteral("No connection to the time server %1 within %2 s.").arg(Host).arg(ConnectTimeoutMs / 1000));
}

void TimeProtocolClient::Failed(const QString& reason)
{
    Finish({.Ok = false, .Error = reason});
}

void TimeProtocolClient::Finish(TimeReading reading)
{
    if (!Socket)
        return;
    Timeout.stop();
    QTcpSocket* socket = std::exchange(Socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    emit Finished(reading);
}
