// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

// Only one Tallybird meters per data folder: the first holds a lock file there and listens on
// a local socket; a later start finds the lock, asks the first to show its window, and exits,
// so two processes never write the same log.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // dataFolder must exist.
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first: it then keeps the lock and listens.
    bool TryLock();
    // Asks the running instance to show its window; false when it cannot be reached.
    bool ActivateRunning();

    QString ServerName() const { return Name; }

signals:
    // Another start asked this instance to show its window.
    void ActivationRequested();

private:
    QLockFile Lock;
    QString Name;
    QLocalServer* Server = nullptr;
};
