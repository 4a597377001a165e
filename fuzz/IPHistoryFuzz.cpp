// SPDX-License-Identifier: GPL-3.0-or-later
// Loads any bytes as an address history and writes what it read back; and writes any texts as
// entries, which must read back as they were written.
#include "IPHistory.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

// Saved, the entries must read back without complaint and save to the same bytes again.
QList<IPHistoryEntry> SaveAndReload(IPHistory& history)
{
    if (!history.SaveIPHistory())
        std::abort();
    const QByteArray saved = ReadAll(history.FilePath());
    if (!history.LoadIPHistory().isEmpty() || IPHistory::FileText(history.Entries()) != saved)
        std::abort();
    return history.Entries();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid() || size == 0)
        return 0;
    IPHistory history(folder.path() + u'/');
    QFile::remove(history.FilePath());
    QFile::remove(history.FilePath() + QStringLiteral(".bad"));
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    if (data[0] & 1) {
        // Four texts per entry from the input's UTF-16 units, lone surrogates and all.
        const QString text(reinterpret_cast<const QChar*>(input.constData()), input.size() / 2);
        const QStringList fields = text.split(QChar(0x1F));
        for (qsizetype i = 0; i < fields.size(); i += 4)
            history.AddIPHistoryRow(fields.value(i), fields.value(i + 1), fields.value(i + 2), fields.value(i + 3));
        const QList<IPHistoryEntry> read = SaveAndReload(history);
        if (read.size() != (fields.size() + 3) / 4 || SaveAndReload(history) != read)
            std::abort();
        return 0;
    }

    {
        QFile file(history.FilePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            std::abort();
    }
    const QString notice = history.LoadIPHistory();
    if (notice.isEmpty()) {
        if (ReadAll(history.FilePath()) != input)
            std::abort();
        const QList<IPHistoryEntry> read = history.Entries();
        if (SaveAndReload(history) != read)
            std::abort();
    } else if (!history.Entries().isEmpty() || QFile::exists(history.FilePath()) ||
               ReadAll(history.FilePath() + QStringLiteral(".bad")) != input) {
        std::abort();
    }
    return 0;
}
