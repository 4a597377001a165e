// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

// A session bus of the test's own: a dbus-daemon started for it and ended with it, so that the
// fakes of desktop services it serves never meet the machine's.
class PrivateSessionBus {
public:
    ~PrivateSessionBus()
    {
        if (Daemon.state() != QProcess::NotRunning) {
            Daemon.terminate();
            Daemon.waitForFinished(5000);
        }
    }

    // Starts the daemon and reads its address; called from initTestCase, it skips the whole test
    // where dbus-daemon is missing and fails it where the daemon does not start.
    void Start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        Daemon.start(daemon,
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(Daemon.waitForStarted(5000));
        while (!Daemon.canReadLine())
            QVERIFY2(Daemon.waitForReadyRead(5000), "dbus-daemon printed no address");
        Address = QString::fromUtf8(Daemon.readLine()).trimmed();
        QVERIFY(!Address.isEmpty());
    }

    QString Address;

private:
    QProcess Daemon;
};
