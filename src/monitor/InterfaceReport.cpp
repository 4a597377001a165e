// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterfaceReport.h"

#include "Globals.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace InterfaceReport {

namespace {

// Both reports show a class whose Kind is empty as "unknown", so no row has a blank kind column.
QString KindText(const InterfaceClass& kind)
{
    return kind.Kind.isEmpty() ? QStringLiteral("unknown") : kind.Kind;
}

// JSON has no unsigned numbers; no counter gets near the end of qint64.
qint64 JsonCount(uint64_t bytes)
{
    // A count above the largest qint64 is written as that largest value rather than wrapping to a
    // negative number.
    return static_cast<qint64>(std::min<uint64_t>(bytes, std::numeric_limits<qint64>::max()));
}

} // namespace

QString ReportText(const std::vector<InterfaceRow>& rows, const InterfaceTable& table)
{
    // Name, kind, counted, received, sent, and the reason last, as the one column of any length.
    QList<QStringList> lines{{QStringLiteral("Interface"), QStringLiteral("Kind"), QStringLiteral("Counted"),
                              QStringLiteral("Received bytes"), QStringLiteral("Sent bytes"), QStringLiteral("Why")}};
    for (const InterfaceRow& row : rows) {
        // Kind and reason come from the table, looked up by the row's index; counted and the two
        // counters come from the row itself.
        const InterfaceClass kind = table.ClassOf(row.Index);
        lines << QStringList{row.Description,
                             KindText(kind),
                             row.Counted ? QStringLiteral("yes") : QStringLiteral("no"),
                             QString::number(row.InOctets),
                             QString::number(row.OutOctets),
                             kind.Reason};
    }
    // One flag per column, in the header's order; only the two byte counts are marked true.
    return TextTable(lines, {false, false, false, true, true, false});
}

QByteArray ReportJson(const std::vector<InterfaceRow>& rows, const InterfaceTable& table)
{
    QJsonArray interfaces;
    for (const InterfaceRow& row : rows) {
        const InterfaceClass kind = table.ClassOf(row.Index);
        // The keys follow the text report's columns; counted stays a JSON boolean and both
        // counters pass through JsonCount.
        interfaces.append(QJsonObject{{QStringLiteral("name"), row.Description},
                                      {QStringLiteral("kind"), KindText(kind)},
                                      {QStringLiteral("counted"), row.Counted},
                                      {QStringLiteral("reason"), kind.Reason},
                                      {QStringLiteral("rx_bytes"), JsonCount(row.InOctets)},
                                      {QStringLiteral("tx_bytes"), JsonCount(row.OutOctets)}});
    }
    // An empty rows list gives an empty array.
    return QJsonDocument(interfaces).toJson(QJsonDocument::Indented);
}

} // namespace InterfaceReport
