// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <sys/stat.h>

// With TZ unset, glibc stats /etc/localtime at every conversion to local time, to notice a new
// system zone: one system call in each second's reading. Named in TZ, the zone file is read
// once; this class then watches it and has glibc read it again when it is replaced or changed,
// so the meter follows a change of zone as before.
class LocalZoneFile : public QObject
{
    Q_OBJECT

public:
    // Names zoneFile in TZ, as ":" and the path, unless TZ is already set. Call it before any
    // thread starts, since other threads may read the environment. Returns whether it did.
    static bool NameInEnvironment(const QByteArray& zoneFile);

    // Watches zoneFile and its folder. Meant for the file NameInEnvironment named.
    explicit LocalZoneFile(const QString& zoneFile, QObject* parent = nullptr);

signals:
    // glibc has read the zone file again.
    void Reread();

private:
    struct Identity
    {
        dev_t Device = 0;
        ino_t Inode = 0;
        timespec Modified{};
        off_t Size = -1;
        bool operator==(const Identity&) const;
    };
    static Identity IdentityOf(const QByteArray& path);

    void WatchFile();
    void CheckForChange();
    void ReadAgain();

    QString ZoneFile;
    QByteArray NativeZoneFile;
    QFileSystemWatcher Watcher;
    Identity Last;
};
