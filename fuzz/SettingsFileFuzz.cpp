// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the settings file reader, writes the record back and reads it again:
// the second load must give the record of the first, or the first-run defaults when the first
// found no marker.
#include "Settings.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A short date of day, month and four-digit year, which the date key is read and written in.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QTemporaryDir dir;
    const SettingsStore store(dir.path(), dir.filePath(QStringLiteral("autostart")),
                              QStringLiteral("/usr/bin/tallybird"));
    {
        QFile file(store.FilePath());
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Require(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }

    SettingsRecord first;
    if (!store.LoadSettings(first))
        SettingsStore::ApplyDefaultSettings(first, QDate(2024, 3, 9));
    Require(store.SaveSettings(first));

    SettingsRecord second;
    Require(store.LoadSettings(second));
    Require(second == first);
    return 0;
}
