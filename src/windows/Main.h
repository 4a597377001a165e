// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DisplayArea.h"
#include "ExitSequence.h"
#include "MeterModel.h"
#include "SecondaryWindows.h"

#include <QTimer>
#include <QWidget>

enum class Direction;
class Environment;
class GraphRegion;
class QMenu;
class RatesRegion;
class SessionListRegion;
class TfmTBSmall;

// The main window. It owns the meter's model for the whole run, puts its regions together, runs
// the two timers, implements MeterView, and keeps the window modes and the tray icon; the rules
// and the steps of the tick live in the model, and each region shows its part of it.
//
// The rest has homes of its own, and new things go there, not here: the windows it opens in
// SecondaryWindows, its buttons in ButtonBars (or the region they belong to), its menu and keys
// in MainKeys, and the end of the run in ExitSequence.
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
    void itemExitClick() { Exit.Request(ExitSequence::Reporting::MessageBox); }
    void btnCloseClick() { Exit.AskAndRequest(); }
    // The exit that nobody watches (SIGTERM, SIGINT, the end of the desktop session): what
    // could not be saved goes to standard error, and nothing waits on the user.
    void ExitOnRequest() { Exit.Request(ExitSequence::Reporting::StandardError); }
    // 0 after an exit that saved everything, 1 when a file could not be written.
    int ExitCode() const { return Exit.ExitCode(); }

    // The windows it opens, through their home.
    SecondaryWindows& Windows() { return Secondary; }
    void btnAdaptersClick() { Secondary.OpenAdapters(); }
    void btnAbout1Click() { Secondary.OpenAbout(); }
    void btnSettingsClick() { Secondary.OpenSettings(); }
    void btnReportClick() { Secondary.OpenReports(); }
    ReportWindow* Reports() const { return Secondary.Reports(); }
    void SetReportWindowMaker(ReportWindowMaker maker) { Secondary.SetReportWindowMaker(std::move(maker)); }
    void btnSmallWindowClick() { Secondary.OpenSmall(); }
    TfmTBSmall* SmallWindow() const { return Secondary.Small(); }
    void btnSetClockClick() { Secondary.OpenClock(); }
    void SetClockWindowMaker(ClockWindowMaker maker) { Secondary.SetClockWindowMaker(std::move(maker)); }
    // The update check, for the settings dialog's "Check Now for Update" and the tests.
    void CheckForUpdate() { Meter.CheckForUpdate(); }
    void CheckNowForUpdate() { Meter.btnCheckNowClick(); }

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
    void CreateControls();
    void CreateTopPanel(QWidget* base);
    void ConnectSecondaryWindows();
    void ShowStartupProblems();
    void CompleteWindow();
    void ConnectHiddenPanels();

    void SetTrayIconImage(int index);
    void ApplyWindowStyle();
    void ApplyTransparency();
    // A colour button steps its direction through the colour schemes.
    void StepColor(Direction direction);
    void ApplyColors();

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

    Environment& Env;
    MeterModel Meter;

    QTimer tmrSecTimer;
    QTimer tmrAnim;
    ExitSequence Exit;
    SecondaryWindows Secondary;
    bool HiddenInTray = false;
    bool CompletionPending = true;

    DisplayArea* pnlDigiBase = nullptr;
    RatesRegion* Rates = nullptr;
    GraphRegion* Graph = nullptr;
    SessionListRegion* SessionList = nullptr;
    QMenu* PopupMenu = nullptr;
};
