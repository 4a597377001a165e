// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterModel.h"

#include "AdapterSelection.h"
#include "ColorSchemes.h"
#include "Environment.h"
#include "Globals.h"
#include "SafeWrite.h"
#include "VendorPages.h"

#include <QDir>

#include <cstdio>
#include <exception>
#include <utility>

namespace {

const QColor LimitBarFill(0x2A, 0x2A, 0x2A);
// The history images are made at this size in Open, and Tick passes their size to the graph's
// Update, so the graph figures follow this size.
constexpr QSize GraphImageSize(231, 43);
constexpr QSize LimitImageSize(300, 25);

// Format_RGB32 has no alpha channel, so the filled image is opaque; the history and small graph
// images all start out black this way.
QImage FilledImage(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

// Members are built in the header's order, not this list's order. Log, Statistics and LastTick
// come before Recorder in the header, so they already exist when Recorder is built from them.
MeterModel::MeterModel(Environment& environment, MeterView& view, QObject* parent)
    : QObject(parent), Env(environment), View(view),
      Store(environment.DataFolder(), environment.AutostartFolder(), environment.ExecutablePath()),
      TransferCount([this](const QString& text) { PostTickerMessage(text); }), Log(environment.DataFolder()),
      Recorder(Log, Statistics, LastTick), Allowance([this](const QString& text) { PostTickerMessage(text); }),
      IPs(environment.DataFolder()), TxLimit(Direction::Upload, LimitImageSize, LimitBarFill),
      RxLimit(Direction::Download, LimitImageSize, LimitBarFill)
{
    // The handlers are set here, before Open starts the channel, so any reply is routed to this
    // model from the first request on.
    Channel.SetPublicAddressHandler([this](const QString& reply) { HandlePublicAddressReply(reply); });
    Channel.SetUpdateHandler([this](const QString& reply) { HandleUpdateReply(reply); });
    // The probe runs only while the channel is on, so an offline answer means the service the
    // user chose cannot be reached; said once, as the probe is not taken again.
    connect(&Channel, &CommandChannel::OnlineKnown, this, [this](bool online) {
        if (online)
            Channel.QueuePublicAddressRequest();
        else
            PostTickerMessage(QStringLiteral("Service not reached"));
    });
    // Without a notification service, the tray icon's balloon; hidden with the window shown,
    // the icon has none.
    connect(&Env.Notifier(), &DesktopNotifier::Unanswered, this, [this](const QString& title, const QString& text) {
        if (Env.Tray().IsAvailable() && Env.Tray().IsVisible())
            Env.Tray().ShowMessage(title, text);
    });
}

void MeterModel::Open()
{
    if (QString error; !CreateFolder(Env.DataFolder(), &error))
        StartupProblems << QStringLiteral("The data folder cannot be created: ") + error;

    // When LoadSettings throws, StartupStep catches the exception and the assignment never runs. A
    // throwing read and a failed read therefore both leave loaded false, and both lead to the
    // defaults.
    bool loaded = false;
    StartupStep(QStringLiteral("The settings could not be read"), [&] { loaded = Store.LoadSettings(Prefs); });
    if (!loaded)
        SettingsStore::ApplyDefaultSettings(Prefs, Env.Now().date());

    // The channel must start after the settings are read, because it needs Prefs.ServiceURL.
    StartChannel();

    // The history images exist only from here on, and StartAnimation draws the grid into them, so
    // Open must run before StartAnimation.
    RxHistory = FilledImage(GraphImageSize, Qt::black);
    TxHistory = FilledImage(GraphImageSize, Qt::black);
}

// The service channel is off while no service address is set: nothing is probed or sent, and
// the program stays offline. Otherwise the worker comes from the channel module, and the probe
// answers once the event loop runs, so that the first paint never waits for it.
void MeterModel::StartChannel()
{
    if (Prefs.ServiceURL.isEmpty())
        return;
    QString error;
    // When the worker cannot be made, the error is kept as a start-up problem and the channel gets
    // no poster.
    std::unique_ptr<CommandPoster> worker = Env.CommandWorker(Channel.WorkerConfig(Prefs.ServiceURL), &error);
    if (!worker) {
        StartupProblems << QStringLiteral("The service channel could not be started: ") + error;
        return;
    }
    Channel.SetPoster(std::move(worker));
    QMetaObject::invokeMethod(
        this, [this] { Channel.StartOnlineProbe(Env.IsOnline(), ProbePageUrl(Prefs)); }, Qt::QueuedConnection);
}

void MeterModel::StartupInit()
{
    // The schedule and the last tick's deltas start at their defaults before the session below is
    // begun.
    Ticks = TickSchedule();
    LastTick = TickDeltas();
    lstAvailAdapters.clear();
    SyncAdapterNames(lstAvailAdapters, Sampler);
    // The revision is remembered so that Tick rebuilds the name list only when the sampler's
    // records change.
    AdapterNamesRevision = Sampler.RecordsRevision();
    StartupStep(QStringLiteral("The session log could not be read"), [this] {
        // LoadLog returns a non-empty name only when an oversized log was moved aside.
        if (const QString aside = Log.LoadLog(); !aside.isEmpty())
            StartupProblems << QStringLiteral("The session log %1 is larger than any real log can be. It was kept as "
                                              "%2, and a new log was begun.")
                                   .arg(QDir::toNativeSeparators(Log.FilePath()), QDir::toNativeSeparators(aside));
    });
    // A session is started only when none is being logged, so calling StartupInit again does not
    // open a second one.
    if (!Recorder.Logging())
        StartupStep(QStringLiteral("The session could not be written to the log"),
                    [this] { Recorder.StartSession(ReadClocks()); });
    StartupStep(QStringLiteral("The quota could not be read"), [this] {
        // RefreshQuota is in the same step, so it is skipped when loading the quota file throws.
        Allowance.LoadQuotaFile(QuotaFilePath());
        RefreshQuota();
    });
    QString aside;
    // A non-empty notice means the history could not be read. An empty aside then means the
    // unreadable file could not be moved either. The notice also goes to stderr, because the
    // ticker shows only the short form.
    if (const QString notice = IPs.LoadIPHistory(&aside); !notice.isEmpty()) {
        std::fprintf(stderr, "tallybird: %s\n", qPrintable(notice));
        // Two messages, as the strip shows about 35 characters: what happened, then the name the
        // file now has in the data folder.
        PostTickerMessage(aside.isEmpty() ? QStringLiteral("IP history unreadable")
                                          : QStringLiteral("IP history set aside"));
        PostTickerMessage(aside.isEmpty() ? QStringLiteral("It could not be set aside") : aside);
    }
    DeriveColorIndices(Prefs);
}

// Only std::exception is caught here, so anything else thrown passes through to the caller. Each
// problem is stored as "what: reason", with the reason's narrow text decoded in the local
// encoding.
void MeterModel::StartupStep(const QString& what, const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        StartupProblems << what + QStringLiteral(": ") + QString::fromLocal8Bit(error.what());
    }
}

QStringList MeterModel::TakeStartupProblems()
{
    // The stored list is handed over and replaced by an empty one, so each problem is reported
    // once.
    return std::exchange(StartupProblems, {});
}

void MeterModel::StartAnimation()
{
    StartupPercent = 0;
    Animating = true;
    DrawGraphGrid(RxHistory);
    DrawGraphGrid(TxHistory);
    // This text is drawn straight into the strip rather than queued, so it shows at once. The
    // queued messages follow it in ticker slots.
    TickerStrip.DrawTickerText(5, 1, QStringLiteral("Initializing Tallybird"));
    // Without a service address, StartChannel never starts the probe, so no address will be read.
    if (!Prefs.ServiceURL.isEmpty())
        PostTickerMessage(QStringLiteral("Reading public ip address"));
    PostTickerMessage(Allowance.QuotaOn ? QStringLiteral("Transfer Quota is On")
                                        : QStringLiteral("Transfer Quota is Off"));
}

// Each step adds 5. After 19 steps the bars stand at 95 %. The 20th step reaches 100, clears the
// strip, stops the animation and returns true. Later calls return false without drawing.
bool MeterModel::AnimationStep()
{
    if (!Animating)
        return false;
    StartupPercent += 5;
    const bool done = StartupPercent >= 100;
    if (done) {
        TickerStrip.DrawTickerText(5, 1, QString());
        Animating = false;
    }
    // The bars are drawn on the last step as well, so the animation ends with both bars full.
    TxLimit.Show(StartupPercent, Prefs.TxColorIndex);
    RxLimit.Show(StartupPercent, Prefs.RxColorIndex);
    return done;
}

void MeterModel::Tick()
{
    // A failure in any step ends this tick only; the steps already done keep their effect.
    try {
        // The minute counts only while online; the check at minute 20 runs as often as the user chose.
        if (Channel.Online() && Ticks.MinuteStep() &&
            TakeAutomaticCheck(Prefs.ChkUpdate, Prefs.NextChkUpdate, Env.Now().date())) {
            // An automatic check clears the manual flag, so its reply does not trigger the answer
            // that only "Check Now" asks for.
            CheckForUpdate();
            UpdateChecks.ClearManual();
        }
        // One monotonic reading serves both the sampler and the recorder, so both see the same
        // moment in this tick.
        const qint64 monotonic = Env.MonotonicMsecs();
        Sampler.UpdateInterfaces(Env.Interfaces(), monotonic);
        if (Sampler.RecordsRevision() != AdapterNamesRevision) {
            SyncAdapterNames(lstAvailAdapters, Sampler);
            AdapterNamesRevision = Sampler.RecordsRevision();
        }
        // The deltas come from all adapters or only the chosen one, depending on the settings.
        LastTick = SelectTickDeltas(Sampler, Prefs.MonitorAll, Prefs.MonitorAdapter);
        Statistics.AddTick(LastTick);
        TransferCount.Step(LastTick);
        if (TransferCount.Running())
            View.ShowCounterTotal();
        // The figures are computed even while the graphs are hidden, so ShowMainGraphs and
        // ShowSmallGraphs can draw them at once from the last tick.
        GraphFigures.Update(Sampler, Prefs, RxHistory.size());
        if (MainShown)
            GraphFigures.DrawHistory(RxHistory, TxHistory);
        if (SmallShown)
            GraphFigures.RedrawSmall(SmallRx, SmallTx);
        View.ShowGraph();
        const TickDeltas rates = LastTick.PerSecond();
        // The percentage can be above 100 when the rate exceeds the graph's upper limit.
        RxLimit.Show(UpperLimitPercent(rates.Rx, GraphFigures.UpperLimitRx), Prefs.RxColorIndex);
        TxLimit.Show(UpperLimitPercent(rates.Tx, GraphFigures.UpperLimitTx), Prefs.TxColorIndex);
        View.ShowRates();
        const TickDuties due = Ticks.Advance();
        // Only the value 1 selects the graph averages for the tray; any other value shows the
        // current rates.
        const bool averages = Prefs.ShowAvg == 1;
        const qint64 trayRx = averages ? GraphFigures.AverageRx : rates.Rx;
        const qint64 trayTx = averages ? GraphFigures.AverageTx : rates.Tx;
        // Advance says which slower duties fall on this tick. The tooltip below, however, is
        // updated on every tick.
        if (due.TrayIcon)
            View.ShowTrayImage(TrayImageFor(trayRx, trayTx));
        if (due.TickerSlot)
            TickerStrip.TickerSlot();
        if (due.QuotaSlot)
            RefreshAndCheckQuota();
        Env.Tray().SetToolTip(TrayHintText(trayRx, trayTx, Prefs.Units));
        const QDateTime now = Env.Now();
        View.ShowTime(now.time());
        if (Recorder.Logging()) {
            const SessionTick session = Recorder.Tick({now, monotonic}, LocalAddress, PublicAddress, due.PeriodicWrite);
            // The result is noted on every tick, so a successful write clears an earlier failure
            // notice for the log.
            NoteWrite(QStringLiteral("Session log not saved"), Log.FilePath(), session.LogWritten, session.LogError);
            if (due.PeriodicWrite) {
                QString error;
                const bool saved = Allowance.SaveQuotaFile(QuotaFilePath(), &error);
                NoteWrite(QStringLiteral("Quota file not saved"), QuotaFilePath(), saved, error);
            }
            View.ShowDuration(session.Duration);
        }
        // The local address is looked up afresh on each step. The public one only repeats the last
        // address the service gave.
        if (LocalRefresh.Active() || PublicRefresh.Active()) {
            if (LocalRefresh.Active())
                LocalRefresh.Step([this] { return LookUpLocalAddress(); });
            if (PublicRefresh.Active())
                PublicRefresh.Step([this] { return PublicAddress; });
            View.ShowAddresses();
        }
    } catch (...) {
    }
}

void MeterModel::ShowMainGraphs(bool shown)
{
    // Drawing at once uses the figures of the last tick, so the images match the current state
    // without waiting for the next tick.
    MainShown = shown;
    if (MainShown)
        GraphFigures.DrawHistory(RxHistory, TxHistory);
}

void MeterModel::ShowSmallGraphs(bool shown)
{
    SmallShown = shown;
    // Not drawn while hidden: the figures of the last tick bring the images up to date.
    if (SmallShown)
        GraphFigures.RedrawSmall(SmallRx, SmallTx);
}

void MeterModel::ResizeSmallGraphs(const QSize& size)
{
    // Only SmallRx is compared, because both images are always replaced together. New images stay
    // black until the small graphs are shown, which redraws them.
    if (SmallRx.size() == size)
        return;
    SmallRx = FilledImage(size, Qt::black);
    SmallTx = FilledImage(size, Qt::black);
    if (SmallShown)
        GraphFigures.RedrawSmall(SmallRx, SmallTx);
}

void MeterModel::RefreshAndCheckQuota()
{
    RefreshQuota();
    const bool notify = Prefs.QuotaNotify != 0;
    // When the allowance is reached, the panel is shown whether or not notifications are on. The
    // quota is then refreshed again and the warning is skipped.
    if (Allowance.CheckQuota()) {
        View.ShowQuotaReached();
        if (notify)
            Env.Notifier().Notify(ProgramName, Allowance.ReachedText());
        RefreshQuota();
        return;
    }
    // Once per period: the period's first day is kept in the settings file at once, so neither
    // a restart nor a crash repeats it.
    const QDate today = Env.Now().date();
    const QDate periodStart = Allowance.CurrentPeriod(today).First;
    // Suppose the period starts on the 1st of a month. After the first warning, QuotaNotified
    // holds that date, so later ticks in the same period skip the warning. The next period has a
    // different first day, so it warns again.
    if (notify && Allowance.WarningDue() && Prefs.QuotaNotified != periodStart) {
        Env.Notifier().Notify(ProgramName, Allowance.WarningText(today));
        Prefs.QuotaNotified = periodStart;
        QString error;
        NoteWrite(QStringLiteral("Settings not saved"), Store.FilePath(), Store.SaveSettings(Prefs, &error), error);
    }
}

void MeterModel::RefreshQuota()
{
    // The start day is copied from the settings first, so a changed setting takes effect on this
    // refresh.
    Allowance.QuotaStartDay = Prefs.QuotaStartDay;
    Allowance.RefreshQuota(Log, Env.Now().date());
    View.ShowQuota();
}

void MeterModel::NoteWrite(const QString& headline, const QString& path, bool written, const QString& error)
{
    if (written) {
        WriteFailures.Succeeded(path);
        return;
    }
    // A failure without a reason stays silent. Failed reports only the first failure for a path,
    // so a file that keeps failing is told once until it is written again.
    if (error.isEmpty() || !WriteFailures.Failed(path))
        return;
    std::fprintf(stderr, "tallybird: %s\n", qPrintable(error));
    // The ticker has room for about 35 characters: the headline, then the system's reason
    // without the path in front of it.
    PostTickerMessage(headline);
    // For example, "file: Disk full" shows as "Disk full". Only the text after the last ": " is
    // kept.
    const qsizetype reason = error.lastIndexOf(QStringLiteral(": "));
    PostTickerMessage(reason < 0 ? error : error.sliced(reason + 2));
}

QStringList MeterModel::Finish()
{
    QStringList failures;
    // Each write runs on its own. A false result adds its reason, which may be empty, and an
    // exception adds its text; neither stops the later writes.
    const auto step = [&failures](const std::function<bool(QString*)>& write) {
        QString error;
        try {
            if (!write(&error))
                failures << error;
        } catch (const std::exception& exception) {
            failures << QString::fromLocal8Bit(exception.what());
        }
    };
    // The session record first: it is what a user would miss most if the program were killed
    // while the other files are written.
    if (Recorder.Logging())
        step([this](QString* error) { return Recorder.StopSession(ReadClocks(), error); });
    step([this](QString* error) { return Allowance.SaveQuotaFile(QuotaFilePath(), error); });
    step([this](QString* error) { return Store.SaveSettings(Prefs, error); });
    return failures;
}

bool MeterModel::SaveSettings(QString* error)
{
    return Store.SaveSettings(Prefs, error);
}

void MeterModel::ResetTimer()
{
    Recorder.ResetTimer(ReadClocks());
    PostTickerMessage(QStringLiteral("Session Timer Reset"));
}

void MeterModel::ToggleCounter()
{
    TransferCount.btnCounterStateClick(Env.Now().time());
}

void MeterModel::SwitchCounterDirection()
{
    TransferCount.btnCounterUpDownClick(Env.Now().time());
}

void MeterModel::DeleteRecord(int row)
{
    Recorder.DeleteRecord(row, ReadClocks());
    // DeleteRecord throws when the log cannot be written, so this line runs only after the log was
    // rewritten, which clears any pending failure notice.
    WriteFailures.Succeeded(Log.FilePath());
}

void MeterModel::ClearLog()
{
    Recorder.Clear(ReadClocks());
    WriteFailures.Succeeded(Log.FilePath());
}

ClockReading MeterModel::ReadClocks() const
{
    // The wall clock and the monotonic clock are read together, so every session call gets a
    // matching pair.
    return {Env.Now(), Env.MonotonicMsecs()};
}

QString MeterModel::QuotaFilePath() const
{
    // The two parts are joined without adding a separator, so one of them must already supply it.
    return Env.DataFolder() + TransferQuota::FileName;
}

void MeterModel::StartLocalAddressRefresh()
{
    LocalRefresh.Start();
    View.ShowAddresses();
}

void MeterModel::StartPublicAddressRefresh()
{
    PublicRefresh.Start();
    View.ShowAddresses();
}

void MeterModel::btnRefrshExtIpClick()
{
    // The display starts before the request. The reply reaches HandlePublicAddressReply, which
    // sets the display's caption.
    StartPublicAddressRefresh();
    Channel.QueuePublicAddressRequest();
}

QString MeterModel::GeoLookupPage() const
{
    if (!Channel.Online() || PublicAddress.isEmpty())
        return {};
    return GeoLookupUrl(Prefs.ServiceURL, SettingsStore::GeoLookupKey(Prefs), PublicAddress);
}

QString MeterModel::LookUpLocalAddress()
{
    // An empty result keeps the previous LocalAddress, but the empty value is still returned to
    // the display.
    const QString address = ChooseLocalAddress(Env.HostAddresses(), Env.DefaultRouteAddress());
    if (!address.isEmpty())
        LocalAddress = address;
    return address;
}

void MeterModel::HandlePublicAddressReply(const QString& reply)
{
    const std::optional<QString> address = PublicAddressFromReply(reply);
    // A reply with no usable address is ignored without any message.
    if (!address)
        return;
    // Only a changed address is written to the history. The ticker message and the caption follow
    // every good reply.
    if (*address != PublicAddress) {
        PublicAddress = *address;
        QString error;
        NoteWrite(QStringLiteral("IP history not saved"), IPs.FilePath(),
                  IPs.RecordPublicAddress(PublicAddress, Env.Now(), &error), error);
    }
    TickerStrip.PostLabelledMessage(QStringLiteral("Your ip address is"), PublicAddress);
    PublicRefresh.SetCaption(PublicAddress);
    View.ShowAddresses();
}

void MeterModel::HandleUpdateReply(const QString& reply)
{
    const UpdateOffer offer = UpdateChecks.HandleUpdateReply(reply);
    // The ticker tells only of a new version, while the view gets every offer other than None.
    if (offer == UpdateOffer::Update)
        PostTickerMessage(UpdateCheck::UpdateAvailableMessage);
    if (offer != UpdateOffer::None)
        View.ShowUpdateOffer(offer);
}
