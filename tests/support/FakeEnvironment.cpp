// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEnvironment.h"

#include <QFileInfo>

// Every call is counted, empty and throwing ones too, and rows are cleared first so a failing
// reading leaves them empty.
int FakeInterfaceTable::ReadInterfaceTable(std::vector<InterfaceRow>& rows)
{
    ++ReadCount;
    rows.clear();
    // With no script the table reads as empty and successful.
    if (Readings.empty())
        return TableResult::Success;
    const ScriptedReading reading = Readings.front();
    // The last reading stays queued, so every later call repeats it.
    if (Readings.size() > 1)
        Readings.pop_front();
    // A throwing reading has already advanced the script and cleared the rows.
    if (reading.Throws)
        throw std::runtime_error("scripted failure of the interface table");
    // Rows come back only on success; a failure code returns with none.
    if (reading.Result == TableResult::Success)
        rows = reading.Rows;
    return reading.Result;
}

// The data folder lies inside the temporary directory, and the clock starts at a fixed morning so
// each run sees the same times.
FakeEnvironment::FakeEnvironment()
    : DataPath(Folders.path() + QStringLiteral("/data/Tallybird/")), Clock(QDate(2026, 12, 12), QTime(10, 0, 0))
{
}

QDateTime FakeEnvironment::Now() const
{
    if (ClockThrows)
        throw std::runtime_error("scripted failure of the clock");
    return Clock;
}

bool FakeEnvironment::AskYesNo(QWidget*, const QString& text)
{
    Questions << text;
    return Answers.isEmpty() ? false : Answers.takeFirst();
}

void FakeEnvironment::ShowMessage(QWidget*, const QString& text)
{
    Messages << text;
}

void FakeEnvironment::ShowError(QWidget* parent, const QString& text)
{
    ShowMessage(parent, text);
    Errors << text;
}

QString FakeEnvironment::AskSaveFileName(QWidget*, const QString& title, const QString& filter,
                                         const QString& defaultSuffix)
{
    SaveDialogs << title + QLatin1Char('|') + filter;
    if (SaveAnswers.isEmpty())
        return {};
    QString name = SaveAnswers.takeFirst();
    // An answer "out" with defaultSuffix "csv" becomes "out.csv"; an empty answer stays empty and
    // reads as a cancel.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + defaultSuffix;
    return name;
}

std::unique_ptr<CommandPoster> FakeEnvironment::CommandWorker(const ChannelWorkerConfig& config, QString* error)
{
    WorkerConfigs << config;
    // The config was recorded above even when no worker is made.
    if (MakeWorker)
        return MakeWorker(config);
    if (error)
        *error = QStringLiteral("no worker in this test");
    return nullptr;
}

bool FakeEnvironment::SetSystemClock(const QDateTime& time, QString* reason)
{
    ClockSettings << time;
    if (reason)
        *reason = ClockRefusal;
    // Fails only when ClockRefusal is set; reason is written either way, so it comes back empty on
    // success.
    return ClockRefusal.isEmpty();
}
