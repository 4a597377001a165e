// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExitSequence.h"

#include "Environment.h"
#include "MeterModel.h"

#include <QWidget>

#include <cstdio>

namespace {

const QString ExitQuestion = QStringLiteral("This will exit Tallybird. Proceed?");

} // namespace

ExitSequence::ExitSequence(MeterModel& meter, Environment& environment, QWidget& mainWindow)
    : Meter(meter), Env(environment), MainWindow(mainWindow)
{
}

void ExitSequence::Request(Reporting reporting)
{
    // ShuttingDown is set by Run. A standard-error request ends at once; a repeated message-box
    // request is ignored.
    if (ShuttingDown) {
        // The exit path is already waiting on a message box; nobody may be there to close it.
        if (reporting == Reporting::StandardError)
            emit Completed();
        return;
    }
    // Set before close(): TfmMain::closeEvent reads Requested() to tell an exit from a hide to the
    // tray.
    ExitRequested = true;
    HowToReport = reporting;
    MainWindow.close();
}

void ExitSequence::AskAndRequest()
{
    if (Env.AskYesNo(&MainWindow, ExitQuestion))
        Request(Reporting::MessageBox);
}

void ExitSequence::Run(const std::function<void()>& stopTicking, const std::function<void()>& showStopped)
{
    // Set first, so a request that arrives while the error box is open takes the early path.
    ShuttingDown = true;
    Meter.StopChannel();
    stopTicking();
    // Read before Finish runs, so showStopped follows the session as it was.
    const bool logging = Meter.Sessions().Logging();
    const QStringList failures = Meter.Finish();
    if (logging)
        showStopped();
    Env.Tray().SetVisible(false);

    // Any failure gives exit code 1. Every failure goes to standard error, and the box only shows
    // for a message-box request.
    ExitStatus = failures.isEmpty() ? 0 : 1;
    for (const QString& failure : failures)
        std::fprintf(stderr, "tallybird: %s\n", qPrintable(failure));
    if (!failures.isEmpty() && HowToReport == Reporting::MessageBox)
        Env.ShowError(&MainWindow, QStringLiteral("Tallybird could not save everything before it ended:\n\n") +
                                       failures.join(u'\n'));
    emit Completed();
}

void ExitSequence::SaveSettingsReporting()
{
    QString error;
    // Only the first failure of a run opens a box; later failures return quietly.
    if (!Meter.SaveSettings(&error) && !SettingsErrorReported) {
        SettingsErrorReported = true;
        Env.ShowError(&MainWindow, QStringLiteral("The settings could not be saved: %1").arg(error));
    }
}
