// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvExport.h"
#include "Globals.h"
#include "LogFile.h"
#include "SessionListModel.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 100000;

// 100,000 hourly sessions with both addresses, as a long history holds them.
void FillSessions(RecordList& list)
{
    const double first = ToDateTimeValue(QDateTime(QDate(2015, 6, 1), QTime(8, 0, 0)));
    for (int i = 0; i < Rows; ++i) {
        list.ChangeRecord(list.CreateRecord(), [&](TAccessLog& record) {
            record.SetStartTime(first + i / 24.0);
            record.SetEndTime(first + (i + 0.75) / 24.0);
            record.SetBytesSent(1000LL * i);
            record.SetBytesReceived(5000LL * i);
            record.SetLocalIP(QStringLiteral("192.168.1.20"));
            record.SetRemoteIP(QStringLiteral("203.0.113.7"));
        });
    }
}

} // namespace

// "Export" of the main window's list (argument 0) and "Export..." of the reports window's
// (argument 1): every row of the list into a new file.
static void BM_CsvExport(benchmark::State& state)
{
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir folder;
    RecordList list(folder.path() + u'/');
    FillSessions(list);
    SessionListModel model(list,
                           state.range(0) == 0 ? SessionListModel::Columns::Main : SessionListModel::Columns::Reports);
    model.Fill();
    const QString path = folder.filePath(QStringLiteral("sessions.csv"));
    for (auto _ : state) {
        QFile::remove(path);
        if (!CsvExport::AppendRows(path, model))
            state.SkipWithError("the export failed");
    }
    state.counters["rows"] = Rows;
    state.counters["bytes"] = double(QFile(path).size());
    QLocale::setDefault(locale);
}
BENCHMARK(BM_CsvExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
