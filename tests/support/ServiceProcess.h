// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Starts the built tallybird-service (its path in `binary`) with `arguments`, which should make
// it listen on 127.0.0.1, and reads the port it prints; 0 when it did not say within waitMs.
inline int StartService(QProcess& process, const QString& binary, const QStringList& arguments, int waitMs = 10000)
{
    process.start(binary, arguments);
    if (!process.waitForStarted(waitMs))
        return 0;
    const QDeadlineTimer deadline(waitMs);
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(int(deadline.remainingTime())))
            return 0;
    }
    static const QRegularExpression listening(QStringLiteral(R"(^listening on 127\.0\.0\.1:(\d+)\n$)"));
    const QRegularExpressionMatch match = listening.match(QString::fromUtf8(process.readLine()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}
