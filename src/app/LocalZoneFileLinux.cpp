// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalZoneFileLinux.h"

#include <QFileInfo>

#include <ctime>

bool LocalZoneFile::NameInEnvironment(const QByteArray& zoneFile)
{
    if (qEnvironmentVariableIsSet("TZ"))
        return false;
    qputenv("TZ", ':' + zoneFile);
    return true;
}

LocalZoneFile::LocalZoneFile(const QString& zoneFile, QObject* parent)
    : QObject(parent), ZoneFile(zoneFile), NativeZoneFile(QFile::encodeName(zoneFile)),
      Last(IdentityOf(NativeZoneFile))
{
    // The folder sees the file replaced (a new link or a renamed copy); the file, written over.
    Watcher.addPath(QFileInfo(zoneFile).absolutePath());
    WatchFile();
    connect(&Watcher, &QFileSystemWatcher::directoryChanged, this, &LocalZoneFile::CheckForChange);
    connect(&Watcher, &QFileSystemWatcher::fileChanged, this, &LocalZoneFile::CheckForChange);
}

// Without a zone file glibc keeps to UTC; the folder's watch sees one arrive.
void LocalZoneFile::WatchFile()
{
    Watcher.removePath(ZoneFile);
    if (QFileInfo::exists(ZoneFile))
        Watcher.addPath(ZoneFile);
}

bool LocalZoneFile::Identity::operator==(const Identity& other) const
{
    return Device == other.Device && Inode == other.Inode && Modified.tv_sec == other.Modified.tv_sec &&
           Modified.tv_nsec == other.Modified.tv_nsec && Size == other.Size;
}

// What glibc itself compares to decide on reading the file again, with the size besides.
LocalZoneFile::Identity LocalZoneFile::IdentityOf(const QByteArray& path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_mtim, info.st_size};
}

void LocalZoneFile::CheckForChange()
{
    // A replaced file drops out of the watch, or the watch follows the link's old target.
    WatchFile();
    const Identity now = IdentityOf(NativeZoneFile);
    if (now == Last)
        return;
    Last = now;
    ReadAgain();
}

// glibc reads the zone again only when TZ differs from the value it last read. The other value
// names the same file through "./", so the zone is right at every moment.
void LocalZoneFile::ReadAgain()
{
    const QByteArray named = qgetenv("TZ");
    const QFileInfo file(ZoneFile);
    qputenv("TZ", ':' + QFile::encodeName(file.absolutePath() + QStringLiteral("/./") + file.fileName()));
    tzset();
    qputenv("TZ", named);
    tzset();
    emit Reread();
}
