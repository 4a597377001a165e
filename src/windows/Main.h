// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogFile.h"
#include "MonitorControl.h"
#include "PanelFader.h"
#include "RateStatistics.h"
#include "SessionListModel.h"
#include "SessionRecorder.h"
#include "Settings.h"
#include "TickSchedule.h"
#include "Ticker.h"
#include "TrafficGraph.h"
#include "TransferCounter.h"
#include "TransferQuota.h"
#include "WriteFailureNotices.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class Environment;
class GradientLabel;
class ImageView;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;

// The main window: owns the sampler, the totals and the schedule for the whole run, and its
// one-second tick calls them in order. Rules live in those objects; the window shows them.
class TfmMain : public QWidget {
    Q_OBJECT
public:
    static constexpr int WindowWidth = 395;
    static constexpr int WindowHeight = 568;
    static constexpr QPoint DefaultPosition{500, 200};

    // Values of CurrentPanel, one per panel of the display area.
    enum Panel : int { PanelTime = 0, PanelTotals = 3, PanelNetwork = 4, PanelQuota = 5, PanelCounter = 6 };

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

    // The exit commands: "E&xit" ends at once, the close button asks first. Both tell in a
    // message box what could not be saved.
    void itemExitClick();
    void btnCloseClick();
    // The exit that nobody watches (SIGTERM, SIGINT, the end of the desktop session): what
    // could not be saved goes to standard error, and nothing waits on the user.
    void ExitOnRequest();
    // 0 after an exit that saved everything, 1 when a file could not be written.
    int ExitCode() const { return ExitStatus; }

    void btnResetTotalRxClick();
    void btnResetTotalTxClick();
    void btnRxColorClick();
    void btnTxColorClick();
    void btnCounterStateClick();
    void btnCounterUpDownClick();
    void btnAdaptersClick();
    void btnResetTimeClick();
    void btnDeleteClick();
    void btnClearClick();
    void btnQuotaUpClick();
    void btnQuotaDownClick();
    void btnQuotaOnMouseUp();
    void btnQuotaPeriodMouseUp();
    void btnQuotaReachedOKClick();

    // Switches the display area to a panel through the fade; a press on the current panel's
    // button does nothing.
    void SelectPanel(int panel);
    // Queues a status message for the ticker.
    void PostTickerMessage(const QString& text);
    const Ticker& StatusTicker() const { return TickerStrip; }
    int CurrentPanel() const { return ShownPanel; }
    PanelFader& PanelFade() { return Fader; }

    const SettingsRecord& Settings() const { return Prefs; }
    const TickSchedule& Schedule() const { return Ticks; }
    const TMonControl& Monitor() const { return Sampler; }
    const RateStatistics& Rates() const { return Statistics; }
    const TrafficGraph& Graph() const { return GraphFigures; }
    const TransferCounter& Counters() const { return Counter; }
    const QStringList& AvailableAdapters() const { return lstAvailAdapters; }
    const RecordList& Records() const { return Log; }
    const SessionRecorder& Sessions() const { return Recorder; }
    const TransferQuota& Quotas() const { return Quota; }
    bool Ticking() const { return tmrSecTimer.isActive(); }
    TickDeltas CurrentTick() const { return Tick; }
    bool Online() const { return IsOnline; }
    const QImage& RxLimitImage() const { return RxLimit; }
    const QImage& TxLimitImage() const { return TxLimit; }

signals:
    // The automatic update check falls due (minute 20 of an online run).
    void UpdateCheckDue();
    // The program is to end now, with ExitCode(): the exit path has run, or a second request to
    // end came while it waited on a message box.
    void ExitCompleted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();
    void StartupInit();
    void CreateControls();
    void CreateTopPanel(QWidget* base);
    void CreateDisplayPanels();
    void CreateUpperDetailPanel(QWidget* base);
    void CreateLowerDetailPanel(QWidget* base);
    void CreateButtonBars(QWidget* base);
    void ShowInitialPanel();
    void PicShowFadeOutComplete();
    QWidget* PanelWidget(int panel) const;
    void ShowCounter();
    void SaveSettingsReporting();
    void CreateQuotaPanel();
    void CreateSessionList(QWidget* base);
    void FillSessionList();
    bool PauseTick();
    void ResumeTick(bool wasTicking);
    QString QuotaFilePath() const;
    void RefreshQuota();
    void CheckQuota();
    void StartAnimation();
    void StartupStep(const QString& what, const std::function<void()>& step);
    void ShowStartupProblems();
    // Tells a failed write of the tick once in the ticker, until the file is written again.
    void NoteWrite(const QString& headline, const QString& path, bool written, const QString& error);
    enum class ExitReporting { MessageBox, StandardError };
    void RequestExit(ExitReporting reporting);
    void ShutDown();

    void RedrawTrafficGraph();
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
    Ticker TickerStrip;
    TransferCounter Counter;
    PanelFader Fader;
    QStringList lstAvailAdapters;
    RecordList Log;
    SessionRecorder Recorder;
    TransferQuota Quota;
    SessionListModel SessionRows;
    // The machine's local and public address, empty until they are known.
    QString LocalAddress;
    QString PublicAddress;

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
    bool SettingsErrorReported = false;
    bool ShuttingDown = false;
    ExitReporting Reporting = ExitReporting::MessageBox;
    int ExitStatus = 0;
    // Problems found while the window was created, shown once the event loop runs.
    QStringList StartupProblems;
    WriteFailureNotices WriteFailures;
    bool FirstPaintDone = false;
    int ShownPanel = PanelTime;

    QWidget* pnlDigiBase = nullptr;
    QWidget* pnlTime = nullptr;
    QWidget* pnlTotals = nullptr;
    QWidget* pnlNetwork = nullptr;
    QWidget* pnlQuota = nullptr;
    QWidget* pnlCounter = nullptr;
    ImageView* pnlFader = nullptr;
    GradientLabel* lblCounterTotal = nullptr;
    QLabel* lblCounterStartTime = nullptr;
    QPushButton* btnCounterState = nullptr;
    QPushButton* btnCounterUpDown = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblDuration = nullptr;
    QTreeView* lvLog = nullptr;
    QLabel* lblQuota = nullptr;
    QLabel* lblQuotaUsed = nullptr;
    QLabel* imgQuota = nullptr;
    QLabel* lblQuotaReachedValue = nullptr;
    QPushButton* btnQuotaPeriod = nullptr;
    QPushButton* btnQuotaOn = nullptr;
    QWidget* pnlQuotaReached = nullptr;
    QLabel* lblDownload = nullptr;
    QLabel* lblUpload = nullptr;
    QLabel* lblTotalRx = nullptr;
    QLabel* lblTotalTx = nullptr;
    QLabel* lblMax = nullptr;
    QLabel* lblAverage = nullptr;
    QLabel* btnVersion = nullptr;
    ImageView* pbOnScreenHRx = nullptr;
    ImageView* pbOnScreenHTx = nullptr;
    ImageView* imgTicker = nullptr;
    ImageView* imgRxGraph = nullptr;
    ImageView* imgTxGraph = nullptr;
    QMenu* PopupMenu = nullptr;
};
