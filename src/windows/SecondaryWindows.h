// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClockWindow.h"
#include "ReportWindow.h"
#include "UpdateCheck.h"

#include <QObject>

#include <functional>
#include <memory>

class Environment;
class MeterModel;
class QTimer;
class QWidget;
class TfmTBSmall;

// The windows the main window opens. Each is made at its first use, loading its module then (a
// run that never opens the reports never loads Qt Charts); the small and reports windows are kept
// for the run, the dialogs are made for one showing. The windows that rewrite the records the tick
// writes to pause it while they do. New windows of the main window go here.
class SecondaryWindows : public QObject {
    Q_OBJECT
public:
    // `tick` is the main window's one-second timer; `saveSettings` writes the settings and tells
    // a failure.
    SecondaryWindows(MeterModel& meter, Environment& environment, QTimer& tick, QWidget& mainWindow,
                     std::function<void()> saveSettings);
    ~SecondaryWindows() override;

    // Swaps the main window for the small window, placed where it was last.
    void OpenSmall();
    TfmTBSmall* Small() const { return SmallWindow.get(); }
    // At the end of the run, a small window on the screen keeps where it was.
    void KeepSmallWindowBounds();

    void OpenReports();
    ReportWindow* Reports() const { return ReportsWindow; }
    // How the reports window is made; by default the reports module is loaded at the first opening.
    void SetReportWindowMaker(ReportWindowMaker maker) { MakeReportWindow = std::move(maker); }

    // "Set Clock", made for the showing; the clock module is loaded at the first opening.
    void OpenClock();
    void SetClockWindowMaker(ClockWindowMaker maker) { MakeClockWindow = std::move(maker); }

    void OpenAdapters();
    void OpenAbout();
    // The settings dialog; its "Check Now for Update" asks at once.
    void OpenSettings();
    void OpenIPHistory();
    // The map of the public address, in the browser.
    void OpenAddressMap();

    // The boxes of the update check: an offer to update, or word that this is the latest version.
    void OfferUpdate(UpdateOffer offer);

    // Stops the tick and tells whether it was running; ResumeTick starts it again only then, so
    // that a pause during the start-up animation does not start it early.
    bool PauseTick();
    void ResumeTick(bool wasTicking);

signals:
    // The small window's close button: the small window is hidden, the main window is to come back.
    void SmallWindowLeft();
    // The small window was closed by the window manager, already hidden.
    void SmallWindowClosed();
    // The settings dialog moved its transparency slider.
    void TransparencyChanged();
    // The settings dialog saved; the colours may have changed.
    void SettingsSaved();
    // The essential update was turned down: the program is to end.
    void EssentialUpdateRefused();

private:
    MeterModel& Meter;
    Environment& Env;
    QTimer& Tick;
    QWidget& MainWindow;
    std::function<void()> SaveSettings;

    std::unique_ptr<TfmTBSmall> SmallWindow;
    ReportWindow* ReportsWindow = nullptr;
    ReportWindowMaker MakeReportWindow;
    ClockWindowMaker MakeClockWindow;
};
