// SPDX-License-Identifier: GPL-3.0-or-later
// Loads any bytes as a session log, reads every field of every record and writes the log back.
#include "LogFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so one folder serves every input; each run overwrites the same log file before
    // loading it.
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    RecordList list(folder.path() + u'/');
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(list.FilePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            std::abort();
    }

    list.LoadLog();
    // Input size rounded down to whole records: with two and a half records' bytes, whole covers
    // two, and the tail half record must not count.
    const qsizetype whole = input.size() / TAccessLog::Size * TAccessLog::Size;
    if (list.RecordCount() != whole / TAccessLog::Size)
        std::abort();
    for (int i = 0; i < list.RecordCount(); ++i) {
        const TAccessLog record = *list.RecordAt(i);
        // Each loaded record must hold exactly its slice of the input, starting at i times
        // TAccessLog::Size.
        if (std::memcmp(record.Data().data(), input.constData() + i * TAccessLog::Size, TAccessLog::Size) != 0)
            std::abort();
        // The volatile stores keep these calls from being dropped, so every field is decoded.
        volatile double times[] = {record.StartTime(), record.EndTime()};
        volatile qint64 numbers[] = {record.Id(), record.BytesSent(), record.BytesReceived()};
        (void)times;
        (void)numbers;
        // Decoded texts must never be longer than ShortStringLength, whatever the bytes hold.
        if (record.LocalIP().size() > TAccessLog::ShortStringLength ||
            record.RemoteIP().size() > TAccessLog::ShortStringLength)
            std::abort();
    }

    list.RewriteLog();
    {
        QFile file(list.FilePath());
        // The rewritten file must equal the input without its partial tail.
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != input.first(whole))
            std::abort();
    }

    // Writing a text read back stores whole characters only, so the stored text is its prefix.
    for (int i = 0; i < list.RecordCount(); ++i) {
        list.ChangeRecord(i, [](TAccessLog& record) {
            const QString text = record.RemoteIP() + record.LocalIP();
            record.SetLocalIP(text);
            if (quint8(record.Data()[48]) > TAccessLog::ShortStringLength || !text.startsWith(record.LocalIP()))
                std::abort();
        });
    }
    return 0;
}
