// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MonitorControl.h"
#include "RateStatistics.h"
#include "Settings.h"
#include "TickSchedule.h"
#include "TrafficGraph.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class Environment;
class ImageView;
class QLabel;
class QMenu;
class QPushButton;

// The main window: owns the sampler, the totals and the schedule for the whole run, and its
// one-second tick calls them in order. Rules live in those objects; the window shows them.
class TfmMain : public QWidget {
    Q_OBJECT
public:
    static constexpr int WindowWidth = 395;
    static constexpr int WindowHeight = 568;
    static constexpr QPoint DefaultPosition{500, 200};

    // Values of CurrentPanel, one per panel of the display area.
    enum Panel : int { PanelTime = 0, PanelTotals = 3 };

    explicit TfmMain(Environment& environment, QWidget* parent = nullptr);
    ~TfmMain() override;

    // Shows the window, or puts it straight into the notification area when the "Minimised"
    // setting asks for it.
    void ShowAtStart();

    // The one-second tick and the 200 ms start-up animation; the timers call them, tests too.
    void tmrSecTimerTimer();
    void tmrAnimTimer();
    bool StartupRunning() const { return AnimationRunning; }

    void ToggleMainWindow();
    void ShowMainWindow();
    void HideToTray();
    bool HiddenToTray() const { return HiddenInTray; }

    // The exit commands: "E&xit" ends at once, the close button asks first.
    void itemExitClick();
    void btnCloseClick();

    void btnResetTotalRxClick();
    void btnResetTotalTxClick();
    void SelectPanel(int panel);
    int CurrentPanel() const { return ShownPanel; }

    const SettingsRecord& Settings() const { return Prefs; }
    const TickSchedule& Schedule() const { return Ticks; }
    const TMonControl& Monitor() const { return Sampler; }
    const RateStatistics& Rates() const { return Statistics; }
    const TrafficGraph& Graph() const { return GraphFigures; }
    TickDeltas CurrentTick() const { return Tick; }
    bool Online() const { return IsOnline; }
    const QImage& RxLimitImage() const { return RxLimit; }
    const QImage& TxLimitImage() const { return TxLimit; }

signals:
    // The automatic update check falls due (minute 20 of an online run).
    void UpdateCheckDue();
    // The exit path has run: settings written, window closed.
    void ExitCompleted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();
    void StartupInit();
    void CreateControls();
    void StartAnimation();
    void ReportFileError(const QString& text);

    void UpdateRateDisplays();
    void UpdateTrayIcon();
    void UpdateTrayHint();
    void SetTrayIconImage(int index);
    void RestoreWindowPosition();
    void ApplyWindowStyle();
    void ApplyTransparency();
    void ApplyRxColor();
    void ApplyTxColor();

    Environment& Env;
    SettingsStore Store;
    SettingsRecord Prefs;
    TMonControl Sampler;
    RateStatistics Statistics;
    TrafficGraph GraphFigures;
    TickSchedule Ticks;
    TickDeltas Tick;

    QImage RxHistoryImage;
    QImage TxHistoryImage;
    QImage TxLimit;
    QImage RxLimit;

    QTimer tmrSecTimer;
    QTimer tmrAnim;
    int StartupPercent = 0;
    bool AnimationRunning = false;
    bool ExitRequested = false;
    bool HiddenInTray = false;
    bool IsOnline = false;
    bool FileErrorReported = false;
    bool FirstPaintDone = false;
    int ShownPanel = PanelTime;

    QWidget* pnlTime = nullptr;
    QWidget* pnlTotals = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblDownload = nullptr;
    QLabel* lblUpload = nullptr;
    QLabel* lblTotalRx = nullptr;
    QLabel* lblTotalTx = nullptr;
    QLabel* btnVersion = nullptr;
    ImageView* pbOnScreenHRx = nullptr;
    ImageView* pbOnScreenHTx = nullptr;
    ImageView* imgRxGraph = nullptr;
    ImageView* imgTxGraph = nullptr;
    QMenu* PopupMenu = nullptr;
};
