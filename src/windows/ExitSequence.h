// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class Environment;
class MeterModel;
class QWidget;

// How the program ends: the session record, the quota and the settings are written, and what
// could not be written is told, in a message box when a person asked for the exit, on standard
// error when nobody watches (SIGTERM, SIGINT, the end of the desktop session). It also writes the
// settings when the main window hides to the tray.
class ExitSequence : public QObject {
    Q_OBJECT
public:
    enum class Reporting { MessageBox, StandardError };

    ExitSequence(MeterModel& meter, Environment& environment, QWidget& mainWindow);

    // Closes the main window for good; its close event then calls Run. A second request while
    // the sequence waits on a message box ends at once when nobody may be there to close the box.
    void Request(Reporting reporting);
    // The close button's way: asks first.
    void AskAndRequest();
    bool Requested() const { return ExitRequested; }

    // Stops the tick with `stopTicking`, finishes the meter, calls `showStopped` when a session
    // was being logged, tells the failures and emits Completed.
    void Run(const std::function<void()>& stopTicking, const std::function<void()>& showStopped);

    // Writes the settings; a failure is told once a run, as every hide to the tray writes them.
    void SaveSettingsReporting();

    // 0 after an exit that saved everything, 1 when a file could not be written.
    int ExitCode() const { return ExitStatus; }

signals:
    void Completed();

private:
    MeterModel& Meter;
    Environment& Env;
    QWidget& MainWindow;
    Reporting HowToReport = Reporting::MessageBox;
    bool ExitRequested = false;
    bool ShuttingDown = false;
    bool SettingsErrorReported = false;
    int ExitStatus = 0;
};
