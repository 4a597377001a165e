// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DisplayArea.h"
#include "MeterModel.h"
#include "ClockWindow.h"
#include "ReportWindow.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class Environment;
class GraphRegion;
class QMenu;
class RatesRegion;
class SessionListRegion;
class TfmTBSmall;

// The main window. It owns the meter's model for the whole run, puts its regions together,
// runs the two timers, and keeps the window modes, the tray icon and the menu; the rules and
// the steps of the tick live in the model, and each region shows its part of it.
class TfmMain : public QWidget, private MeterView {
    Q_OBJECT
public:
    static constexpr int WindowWidth = 395;
    static constexpr int WindowHeight = 568;
    static constexpr QPoint DefaultPosition{500, 200};

    explicit TfmMain(Environment& environment, QWidget* parent = nullptr);
    ~TfmMain() override;

    // Shows the window, or puts it straight into the notification area when the "Minimised"
    // setting asks for it; the problems met at start-up are told once the event loop runs.
    void ShowAtStart();

    // The one-second tick and the 200 ms start-up animation; the timers call them, tests too.
    void tmrSecTimerTimer();
    void tmrAnimTimer();
    bool StartupRunning() const { return Model().AnimationRunning(); }
    bool Ticking() const { return tmrSecTimer.isActive(); }

    void ToggleMainWindow();
    void ShowMainWindow();
    void HideToTray();
    bool HiddenToTray() const { return HiddenInTray; }

    // The exit commands: "E&xit" ends at once, the close button asks first. Both tell in a
    // message box what could not be saved.
    void itemExitClick();
    void btnCloseClick();
    // The exit that nobody watches (SIGTERM, SIGINT, the end of the desktop session): what
    // could not be saved goes to standard error, and nothing waits on the user.
    void ExitOnRequest();
    // 0 after an exit that saved everything, 1 when a file could not be written.
    int ExitCode() const { return ExitStatus; }

    void btnAdaptersClick();
    // Opens the about window, for the "About" button and the menu's "&About...".
    void btnAbout1Click();
    // The settings dialog; a Save re-tints the download and upload labels.
    void btnSettingsClick();
    // The update check, for the settings dialog's "Check Now for Update" and the tests.
    void CheckForUpdate() { Meter.CheckForUpdate(); }
    void CheckNowForUpdate() { Meter.btnCheckNowClick(); }
    // Opens the reports window, made at the first press and kept for the run.
    void btnReportClick();
    ReportWindow* Reports() const { return ReportsWindow; }
    // How the reports window is made; by default the reports module is loaded at the first press.
    void SetReportWindowMaker(ReportWindowMaker maker) { MakeReportWindow = std::move(maker); }
    void btnRxColorClick();
    void btnTxColorClick();
    // Swaps this window for the small window, made at the first press and kept for the run.
    void btnSmallWindowClick();
    TfmTBSmall* SmallWindow() const { return Small.get(); }
    // Opens "Set Clock" modally, made for the showing; the clock module is loaded at the first press.
    void btnSetClockClick();
    void SetClockWindowMaker(ClockWindowMaker maker) { MakeClockWindow = std::move(maker); }

    // Switches the display area to a panel through the fade.
    void SelectPanel(int panel) { pnlDigiBase->SelectPanel(panel); }
    int CurrentPanel() const { return pnlDigiBase->CurrentPanel(); }
    PanelFader& PanelFade() { return pnlDigiBase->Fade(); }

    const MeterModel& Model() const { return Meter; }

signals:
    // The program is to end now, with ExitCode(): the exit path has run, or a second request to
    // end came while it waited on a message box.
    void ExitCompleted();
    // The window's first paint is on the screen (or the program started in the tray), and the
    // parts it did not need have been made.
    void WindowCompleted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class ExitReporting { MessageBox, StandardError };

    void CreateControls();
    void CreateTopPanel(QWidget* base);
    void CreateButtonBars(QWidget* base);
    void ShowStartupProblems();
    void CompleteWindow();
    void ConnectHiddenPanels();
    bool PauseTick();
    void ResumeTick(bool wasTicking);
    void SaveSettingsReporting();
    void RequestExit(ExitReporting reporting);
    void ShutDown();

    void SetTrayIconImage(int index);
    void ApplyWindowStyle();
    void ApplyTransparency();
    void ApplyRxColor();
    void ApplyTxColor();

    // What the tick shows, at its steps.
    void ShowCounterTotal() override;
    void ShowGraph() override;
    void ShowRates() override;
    void ShowTrayImage(int index) override;
    void ShowQuota() override;
    void ShowQuotaReached() override;
    void ShowTime(const QTime& time) override;
    void ShowDuration(double days) override;
    void ShowAddresses() override;
    void ShowUpdateOffer(UpdateOffer offer) override;

    // The small window's close button, and its close by the window manager.
    void ReturnFromSmallWindow();
    void SmallWindowClosed();

    // The Network panel's buttons.
    void btnIPLookupClick();
    void btnShowIPHistoryClick();

    Environment& Env;
    MeterModel Meter;

    QTimer tmrSecTimer;
    QTimer tmrAnim;
    bool ExitRequested = false;
    bool HiddenInTray = false;
    bool SettingsErrorReported = false;
    bool ShuttingDown = false;
    bool CompletionPending = true;
    ExitReporting Reporting = ExitReporting::MessageBox;
    int ExitStatus = 0;

    DisplayArea* pnlDigiBase = nullptr;
    RatesRegion* Rates = nullptr;
    GraphRegion* Graph = nullptr;
    SessionListRegion* SessionList = nullptr;
    ReportWindow* ReportsWindow = nullptr;
    ReportWindowMaker MakeReportWindow;
    ClockWindowMaker MakeClockWindow;
    QMenu* PopupMenu = nullptr;
    std::unique_ptr<TfmTBSmall> Small;
};
