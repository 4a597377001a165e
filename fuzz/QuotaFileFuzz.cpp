// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the quota file reader, then writes the file back and reads it again:
// the amount must stay within its range and survive the round trip.
#include "TransferQuota.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QTemporaryDir dir;
    const QString path = dir.filePath(TransferQuota::FileName);
    {
        QFile file(path);
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    TransferQuota read([](const QString&) {});
    read.LoadQuotaFile(path);
    Require(std::isfinite(read.QuotaAmount) && !std::signbit(read.QuotaAmount) && read.QuotaAmount <= 1e6);
    Require(!read.QuotaPeriod.isEmpty());
    Require(TransferQuota::QuotaText(read.QuotaAmount).endsWith(QStringLiteral(" GB")));
    Require(read.SaveQuotaFile(path));

    TransferQuota reread([](const QString&) {});
    reread.LoadQuotaFile(path);
    Require(reread.QuotaAmount == read.QuotaAmount);
    Require(reread.QuotaOn == read.QuotaOn);
    // A period may change once on writing (a line break inside it becomes a blank), never again.
    Require(reread.SaveQuotaFile(path));
    TransferQuota third([](const QString&) {});
    third.LoadQuotaFile(path);
    Require(third.QuotaPeriod == reread.QuotaPeriod);
    return 0;
}
