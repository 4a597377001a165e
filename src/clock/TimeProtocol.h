// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QTimer>

class QTcpSocket;

// The server's time from the 32-bit seconds since 1900 of a Time protocol (RFC 868) answer and
// the milliseconds the read took, in `zone`: half the delay, in whole seconds, is added. The
// seconds wrap on 7 February 2036, so a number that reads before 1970 is of the next era. An
// answer of 0 is no time, and gives an invalid value.
QDateTime ServerTime(quint32 seconds, qint64 readMs, const QTimeZone& zone);

// One read of a Time protocol server.
struct TimeReading {
    bool Ok = false;
    quint32 Seconds = 0;
    qint64 ReadMs = 0;
    // Why there is no answer, for the user.
    QString Error;
};

// Reads a Time protocol server over TCP without blocking: the host is looked up and connected
// asynchronously, and Finished comes once, with the four bytes or the reason.
class TimeProtocolClient : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultReadTimeoutMs = 2500;
    // Bounds the host lookup and the connection, which the read time-out does not cover.
    static constexpr int ConnectTimeoutMs = 10000;

    explicit TimeProtocolClient(QObject* parent = nullptr);

    // Starts a read; a read still running is dropped without its Finished.
    void Read(const QString& host, quint16 port, int readTimeoutMs = DefaultReadTimeoutMs);
    bool Busy() const { return Socket != nullptr; }

signals:
    void Finished(const TimeReading& reading);

private:
    void Connected();
    void ReadyRead();
    void Closed();
    void TimedOut();
    void Failed(const QString& reason);
    void Finish(TimeReading reading);

    QTcpSocket* Socket = nullptr;
    QTimer Timeout;
    QElapsedTimer ReadClock;
    QByteArray Answer;
    int ReadTimeoutMs = DefaultReadTimeoutMs;
    QString Host;
};
