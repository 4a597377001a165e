// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecondaryWindows.h"

#include "Environment.h"
#include "MeterModel.h"
#include "ModuleLoader.h"
#include "TBAbout.h"
#include "TBAdapters.h"
#include "TBSettings.h"
#include "TBShowIPs.h"
#include "TBSmall.h"
#include "WindowPlacement.h"

#include <QTimer>
#include <QUrl>

// Only stores the references and the save callback. Every window is made later, when first asked
// for.
SecondaryWindows::SecondaryWindows(MeterModel& meter, Environment& environment, QTimer& tick, QWidget& mainWindow,
                                   std::function<void()> saveSettings)
    : Meter(meter), Env(environment), Tick(tick), MainWindow(mainWindow), SaveSettings(std::move(saveSettings))
{
}

SecondaryWindows::~SecondaryWindows() = default;

void SecondaryWindows::OpenSmall()
{
    // Made at the first opening: most runs never open it, and they pay neither its widgets nor
    // its images.
    if (!SmallWindow) {
        // The small window has no parent and is owned by the unique_ptr, which keeps it for the
        // rest of the run.
        SmallWindow = std::make_unique<TfmTBSmall>(Meter);
        // The close button records that the small window is off, hides it and tells the main
        // window to return.
        connect(SmallWindow.get(), &TfmTBSmall::CloseClicked, this, [this] {
            Meter.Settings().iSmallShow = 0;
            SmallWindow->hide();
            emit SmallWindowLeft();
        });
        connect(SmallWindow.get(), &TfmTBSmall::Closed, this, &SecondaryWindows::SmallWindowClosed);
    }
    // The bounds are worked out again at each opening, from the settings and the main window's
    // present position.
    SmallWindow->setGeometry(SmallWindowBounds(Meter.Settings(), MainWindow.pos()));
    Meter.Settings().iSmallShow = 1;
    // A plain hide: the tray icon stays as it is.
    MainWindow.hide();
    SmallWindow->show();
    SmallWindow->raise();
}

void SecondaryWindows::KeepSmallWindowBounds()
{
    // A hidden or never-made small window stores nothing.
    if (SmallWindow && SmallWindow->isVisible())
        SmallWindow->StoreBounds();
}

void SecondaryWindows::OpenReports()
{
    // The reports window is made once and reused; later openings only show it again.
    if (!ReportsWindow) {
        QString error;
        // The module is loaded only while no maker is set, so one set by SetReportWindowMaker is
        // used as it is. A failed load leaves the maker empty, and the next opening tries again.
        if (!MakeReportWindow)
            MakeReportWindow = LoadReportModule(ModuleFolders(), &error);
        if (!MakeReportWindow) {
            Env.ShowError(&MainWindow, QStringLiteral("The reports could not be opened: ") + error);
            return;
        }
        // The callbacks capture this, so they may be called only while this object lives.
        ReportsWindow = MakeReportWindow({Meter.Records(), Env, [this] { return PauseTick(); },
                                          [this](bool wasTicking) { ResumeTick(wasTicking); }, &MainWindow});
    }
    ReportsWindow->show();
    ReportsWindow->raise();
    ReportsWindow->activateWindow();
    // ShowReports runs at every opening, not just the first.
    ReportsWindow->ShowReports();
}

void SecondaryWindows::OpenClock()
{
    // Unlike the reports window, the clock window is made for each showing. The unique_ptr deletes
    // it when exec returns, and only the loaded maker is kept.
    QString error;
    if (!MakeClockWindow)
        MakeClockWindow = LoadClockModule(ModuleFolders(), &error);
    if (!MakeClockWindow) {
        Env.ShowError(&MainWindow, QStringLiteral("The clock window could not be opened: ") + error);
        return;
    }
    const SettingsRecord& settings = Meter.Settings();
    std::unique_ptr<ClockWindow> window(MakeClockWindow(
        {Env, SettingsStore::TimeServerHost(settings), SettingsStore::TimeServerPort(settings), &MainWindow}));
    window->exec();
}

void SecondaryWindows::OpenAdapters()
{
    TfmTBAdapters dialog(Meter.Settings(), Meter.AvailableAdapters(), SaveSettings, &MainWindow);
    dialog.exec();
}

void SecondaryWindows::OpenAbout()
{
    TfmTBAbout dialog(Meter.Settings(), Env, &MainWindow);
    dialog.exec();
}

void SecondaryWindows::OpenSettings()
{
    // The dialog gets two callbacks: a transparency change is passed on as a signal, and "Check
    // Now for Update" runs the meter's check at once.
    TfmTBSettings dialog(
        Meter.Settings(), Env.Now().date(), [this] { emit TransparencyChanged(); },
        [this] { Meter.btnCheckNowClick(); }, &MainWindow);
    if (dialog.exec() == QDialog::Accepted)
        emit SettingsSaved();
}

void SecondaryWindows::OpenIPHistory()
{
    TfmTBShowIPs window(Meter.History(), Env, [this] { return PauseTick(); },
                        [this](bool wasTicking) { ResumeTick(wasTicking); }, &MainWindow);
    // The history is reloaded from its store only when the window is accepted.
    if (window.exec() == QDialog::Accepted)
        Meter.History().LoadIPHistory();
}

void SecondaryWindows::OpenAddressMap()
{
    // An empty page opens nothing.
    if (const QString page = Meter.GeoLookupPage(); !page.isEmpty())
        Env.OpenUrl(QUrl(page));
}

bool SecondaryWindows::PauseTick()
{
    // The timer's state is read before stopping it, so a caller can tell whether there is anything
    // to resume.
    const bool active = Tick.isActive();
    Tick.stop();
    return active;
}

void SecondaryWindows::ResumeTick(bool wasTicking)
{
    // A tick that was already stopped when paused stays stopped.
    if (wasTicking)
        Tick.start();
}

void SecondaryWindows::OfferUpdate(UpdateOffer offer)
{
    // The box texts break their lines with a carriage return, which Qt's boxes do not.
    const auto text = [](QString message) { return message.replace(u'\r', u'\n'); };
    switch (offer) {
    case UpdateOffer::Update:
        // Yes opens the update page; no does nothing more.
        if (Env.AskYesNo(&MainWindow, text(UpdateCheck::UpdateQuestion)))
            Env.OpenUrl(QUrl(Meter.UpdatePage()));
        break;
    case UpdateOffer::EssentialUpdate:
        // Turning down an essential update emits EssentialUpdateRefused, after which the program
        // is to end.
        if (Env.AskYesNo(&MainWindow, text(UpdateCheck::EssentialQuestion)))
            Env.OpenUrl(QUrl(Meter.UpdatePage()));
        else
            emit EssentialUpdateRefused();
        break;
    case UpdateOffer::LatestVersion:
        Env.ShowMessage(&MainWindow, UpdateCheck::LatestVersionMessage);
        break;
    case UpdateOffer::None:
        break;
    }
}
