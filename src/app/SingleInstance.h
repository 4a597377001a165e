// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QSocketNotifier;

// Only one Tallybird meters per data folder: the first holds a lock file there and listens on
// a local socket; a later start finds the lock, asks the first to show its window, and exits,
// so two processes never write the same log.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Acquired,      // this process holds the lock
        Running,       // a Tallybird of this computer holds it
        HeldElsewhere, // a Tallybird of another computer holds it (a shared home folder)
        Failed,        // the lock cannot be taken: Problem says why
    };
    struct LockResult {
        Outcome Result = Outcome::Failed;
        QString Host = {};    // with HeldElsewhere
        QString Problem = {}; // with Failed: the lock's path and the system's reason
    };

    // dataFolder must exist.
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; on success the process listens for later starts. A lock left behind by a
    // process of this computer that is gone, or one that cannot be read, is taken over.
    LockResult TryLock();
    // Takes over the lock of another computer, once the user has said its Tallybird is gone.
    LockResult TakeOver();
    // Asks the running instance to show its window; false when it cannot be reached.
    bool ActivateRunning();

    QString LockPath() const { return Path; }
    QString ServerName() const { return Name; }

signals:
    // Another start asked this instance to show its window.
    void ActivationRequested();

private:
    LockResult Acquire();
    void Listen();
    void AcceptClients();
    LockResult Examine();
    LockResult Failure() const;

    QString Path;
    QLockFile Lock;
    QString Name;
    // The listening local socket, while this process holds the lock.
    int ListenSocket = -1;
    QSocketNotifier* Listener = nullptr;
};
