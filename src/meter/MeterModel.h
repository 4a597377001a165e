// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Addresses.h"
#include "CLComms.h"
#include "IPHistory.h"
#include "LogFile.h"
#include "MonitorControl.h"
#include "RateStatistics.h"
#include "SessionRecorder.h"
#include "Settings.h"
#include "TickSchedule.h"
#include "Ticker.h"
#include "TrafficGraph.h"
#include "TransferCounter.h"
#include "TransferQuota.h"
#include "UpdateCheck.h"
#include "WriteFailureNotices.h"

#include <QImage>
#include <QObject>
#include <QStringList>

#include <functional>

class Environment;

// What the tick draws, at its place among the steps: the main window implements it.
class MeterView {
public:
    virtual ~MeterView() = default;

    // The counter's total, while the counter runs.
    virtual void ShowCounterTotal() = 0;
    // The history images have been redrawn; the Max and Average labels follow.
    virtual void ShowGraph() = 0;
    // The rate labels, the upper-limit bars (their images already drawn) and the totals.
    virtual void ShowRates() = 0;
    // The tray icon's image: 0 with traffic, 1 idle.
    virtual void ShowTrayImage(int index) = 0;
    // The quota panel after a refresh.
    virtual void ShowQuota() = 0;
    // The allowance was reached: the quota panel comes to the front with its warning.
    virtual void ShowQuotaReached() = 0;
    virtual void ShowTime(const QTime& time) = 0;
    // The session's duration in days.
    virtual void ShowDuration(double days) = 0;
    // The two address labels, as their reading displays stand.
    virtual void ShowAddresses() = 0;
    // What the reply to an update check asks of the user.
    virtual void ShowUpdateOffer(UpdateOffer offer) = 0;
};

// Everything the main window meters and keeps for the whole run, and the steps of its
// one-second tick in their order. It draws only into images; what a window shows it asks of
// its MeterView, at the step where the tick has it drawn.
class MeterModel : public QObject {
    Q_OBJECT
public:
    // The view is called only from StartupInit on, so a window may pass itself while it is built.
    MeterModel(Environment& environment, MeterView& view, QObject* parent = nullptr);

    // The first steps of start-up: the data folder, the settings, the online check and the
    // images. Problems are kept for StartupProblems.
    void Open();
    // The monitoring part of start-up: the schedule, the adapter list, the session log and the
    // run's first session, the quota and the colour schemes.
    void StartupInit();
    // The problems start-up met, each told once; empty afterwards.
    QStringList TakeStartupProblems();

    // The start-up animation of the upper-limit bars, which gates the tick: twenty steps of 5 %.
    void StartAnimation();
    // One step; true when the animation has ended and the tick is to start.
    bool AnimationStep();
    bool AnimationRunning() const { return Animating; }

    // The one-second tick. A failure in any step ends the tick there, silently; the steps done
    // keep their effect.
    void Tick();
    // Ends the run: the session record first, then the quota and the settings files. The
    // reasons of the writes that failed.
    QStringList Finish();

    // Writes the settings file; false with the reason.
    bool SaveSettings(QString* error);
    void PostTickerMessage(const QString& text) { TickerStrip.PostTickerMessage(text); }
    void ResetTimer();
    // The quota refreshed and shown.
    void RefreshQuota();
    // The counter's two buttons, at the current time.
    void ToggleCounter();
    void SwitchCounterDirection();
    // The reading displays of the two addresses; the public one asks the service again.
    void StartLocalAddressRefresh();
    void StartPublicAddressRefresh();
    void btnRefrshExtIpClick();
    // The geo lookup page of the public address; empty while offline or before an address is known.
    QString GeoLookupPage() const;
    // Queues the update check, when online.
    void CheckForUpdate() { Channel.QueueUpdateCheck(); }
    // "Check Now for Update": the check, and "You are running the latest version." when no
    // newer version is offered.
    void btnCheckNowClick()
    {
        CheckForUpdate();
        UpdateChecks.SetManual();
    }
    // The update page of the service.
    QString UpdatePage() const { return UpdatePageUrl(Prefs.ServiceURL); }
    // Stops the channel's worker: the exit does not wait for a post or a reply.
    void StopChannel() { Channel.StopPoster(); }

    // Deletes the session of a row of the list, or clears the log; both throw LogFileError.
    void DeleteRecord(int row);
    void ClearLog();

    SettingsRecord& Settings() { return Prefs; }
    const SettingsRecord& Settings() const { return Prefs; }
    const TickSchedule& Schedule() const { return Ticks; }
    const TMonControl& Monitor() const { return Sampler; }
    RateStatistics& Rates() { return Statistics; }
    const RateStatistics& Rates() const { return Statistics; }
    TrafficGraph& Graph() { return GraphFigures; }
    const TrafficGraph& Graph() const { return GraphFigures; }
    TransferCounter& Counter() { return TransferCount; }
    const TransferCounter& Counter() const { return TransferCount; }
    Ticker& StatusTicker() { return TickerStrip; }
    const Ticker& StatusTicker() const { return TickerStrip; }
    const QStringList& AvailableAdapters() const { return lstAvailAdapters; }
    const RecordList& Records() const { return Log; }
    const SessionRecorder& Sessions() const { return Recorder; }
    TransferQuota& Quota() { return Allowance; }
    const TransferQuota& Quota() const { return Allowance; }
    // The bytes of the tick, and the seconds they cover.
    TickDeltas CurrentTick() const { return LastTick; }
    // The tick's rates, in bytes per second.
    TickDeltas CurrentRates() const { return LastTick.PerSecond(); }
    bool Online() const { return Channel.Online(); }
    CommandChannel& ServiceChannel() { return Channel; }
    const CommandChannel& ServiceChannel() const { return Channel; }
    UpdateCheck& Updates() { return UpdateChecks; }
    const UpdateCheck& Updates() const { return UpdateChecks; }
    IPHistory& History() { return IPs; }
    const IPHistory& History() const { return IPs; }
    const ReadingDisplay& LocalDisplay() const { return LocalRefresh; }
    const ReadingDisplay& PublicDisplay() const { return PublicRefresh; }
    const QString& LocalIPAddress() const { return LocalAddress; }
    const QString& PublicIPAddress() const { return PublicAddress; }
    const QImage& RxHistoryImage() const { return RxHistory; }
    const QImage& TxHistoryImage() const { return TxHistory; }
    const QImage& RxLimitImage() const { return RxLimit.Image(); }
    const UpperLimitBar& LimitBar(Direction direction) const
    {
        return direction == Direction::Download ? RxLimit : TxLimit;
    }

    // The main window's history images are drawn by the tick only while it is shown (they are
    // by default, before its first show); shown again, they are brought up to date at once.
    void ShowMainGraphs(bool shown);

    // The small window's two graph images. They are drawn, by the tick and at once when shown or
    // resized, only while the small window shows them, so a run that never opens it pays nothing.
    void ShowSmallGraphs(bool shown);
    bool SmallGraphsShown() const { return SmallShown; }
    // Both images take the size of the small window's views.
    void ResizeSmallGraphs(const QSize& size);
    const QImage& SmallRxImage() const { return SmallRx; }
    const QImage& SmallTxImage() const { return SmallTx; }
    const QImage& TxLimitImage() const { return TxLimit.Image(); }

private:
    void StartupStep(const QString& what, const std::function<void()>& step);
    void RefreshAndCheckQuota();
    // Tells a failed write of the tick once in the ticker, until the file is written again.
    void NoteWrite(const QString& headline, const QString& path, bool written, const QString& error);
    QString QuotaFilePath() const;
    ClockReading ReadClocks() const;
    void StartChannel();
    QString LookUpLocalAddress();
    void HandlePublicAddressReply(const QString& reply);
    void HandleUpdateReply(const QString& reply);

    Environment& Env;
    MeterView& View;
    SettingsStore Store;
    SettingsRecord Prefs;
    TMonControl Sampler;
    RateStatistics Statistics;
    TrafficGraph GraphFigures;
    TickSchedule Ticks;
    TickDeltas LastTick;
    Ticker TickerStrip;
    TransferCounter TransferCount;
    QStringList lstAvailAdapters;
    // The monitor's records revision lstAvailAdapters was last brought up to.
    quint64 AdapterNamesRevision = 0;
    RecordList Log;
    SessionRecorder Recorder;
    TransferQuota Allowance;
    WriteFailureNotices WriteFailures;
    // The machine's local and public address, empty until they are known.
    QString LocalAddress;
    QString PublicAddress;
    CommandChannel Channel;
    UpdateCheck UpdateChecks;
    IPHistory IPs;
    ReadingDisplay LocalRefresh;
    ReadingDisplay PublicRefresh;
    QStringList StartupProblems;

    QImage RxHistory;
    QImage TxHistory;
    QImage SmallRx;
    QImage SmallTx;
    bool SmallShown = false;
    bool MainShown = true;
    UpperLimitBar TxLimit;
    UpperLimitBar RxLimit;
    int StartupPercent = 0;
    bool Animating = false;
};
