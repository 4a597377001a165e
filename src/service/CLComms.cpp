// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLComms.h"

#include "Globals.h"
#include "VendorPages.h"

namespace {

// Period of the queue timer; with BusyTickLimit, a post in flight is offered again on the 11th
// tick after it was handed over, about 11 seconds later.
constexpr int QueueIntervalMs = 1000;
// Steps a post may take before its command is offered again.
constexpr int BusyTickLimit = 10;
// How far past an open tag its value and close tag are looked for.
constexpr qsizetype NodeValueWindow = 255;

const QString CodePublicAddress = QStringLiteral("12001");
const QString CodeUpdate = QStringLiteral("12400");

// Without the characters of code 32 or less at either end.
QString TrimControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Code 32 or less covers space, tab, CR, LF and NUL, so a reply framed by "\r\n" loses both
    // line ends; a text of control characters only gives an empty result.
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

char16_t AsciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

QString GetNodeVal(const QString& name, const QString& source)
{
    const QString openTag = QLatin1Char('<') + name + QLatin1Char('>');
    const qsizetype open = source.indexOf(openTag);
    if (open < 0)
        return NodeValError;
    // The close tag must end within 255 characters of the open tag's end: for CMD, whose close tag
    // is 6 characters long, the value can be at most 249 characters.
    const QString following = source.mid(open + openTag.size(), NodeValueWindow);
    const qsizetype close = following.indexOf(QStringLiteral("</") + name + QLatin1Char('>'));
    if (close < 0)
        return NodeValError;
    return following.left(close);
}

bool IsErrorReply(const QString& reply)
{
    // Replies are 8-bit texts: only A to Z are folded, not letters of other scripts as Qt's
    // case-insensitive search would.
    static constexpr char16_t Word[] = u"error";
    constexpr qsizetype WordLength = 5;
    // Every start position is tried, so "error" counts inside any word or value, such as "Errors";
    // a reply shorter than 5 characters never matches.
    for (qsizetype start = 0; start + WordLength <= reply.size(); ++start) {
        qsizetype i = 0;
        while (i < WordLength && AsciiLower(reply.at(start + i).unicode()) == Word[i])
            ++i;
        if (i == WordLength)
            return true;
    }
    return false;
}

QString PublicAddressCommand()
{
    return QStringLiteral("<comm-xml><CMD>12001</CMD></comm-xml>");
}

QString UpdateCheckCommand()
{
    return QStringLiteral("<comm-xml><CMD>12400</CMD><VERSION>") + ProgramVersion +
           QStringLiteral("</VERSION></comm-xml>");
}

CommandChannel::CommandChannel(QObject* parent, TraceSink trace) : QObject(parent), Trace(std::move(trace))
{
    tmrCommandQueue.setInterval(QueueIntervalMs);
    connect(&tmrCommandQueue, &QTimer::timeout, this, &CommandChannel::tmrCommandQueueTimer);
}

CommandChannel::~CommandChannel()
{
    // The worker's reply and probe callbacks call into this channel, so the worker is stopped
    // before the channel's members go.
    StopPoster();
}

void CommandChannel::SetPoster(std::unique_ptr<CommandPoster> poster)
{
    StopPoster();
    Worker = std::move(poster);
}

ChannelWorkerConfig CommandChannel::WorkerConfig(const QString& serviceUrl)
{
    ChannelWorkerConfig config;
    config.CommandUrl = CommandScriptUrl(serviceUrl);
    config.Receiver = this;
    config.OnReply = [this](const QByteArray& reply) { DispatchReply(reply); };
    config.OnProbe = [this](bool succeeded) { ProbeAnswered(succeeded); };
    return config;
}

// Worker is already null when Stop() runs, so a second StopPoster finds nothing to stop; the
// worker is deleted as the if statement ends.
void CommandChannel::StopPoster()
{
    // Released before it is stopped, so that nothing reached from Stop() finds it half gone.
    if (const std::unique_ptr<CommandPoster> worker = std::move(Worker))
        worker->Stop();
}

bool CommandChannel::QueueCommand(const QString& command)
{
    if (command.isEmpty())
        return false;
    Trace(QStringLiteral("Queuing TX Command: ") + command);
    Trace(QStringLiteral(" "));
    CommandQueue.append(command);
    // Started only when idle, so queuing behind a running timer keeps its phase; the first command
    // goes out one interval after it is queued.
    if (!tmrCommandQueue.isActive())
        tmrCommandQueue.start();
    return true;
}

void CommandChannel::QueuePublicAddressRequest()
{
    if (IsOnline)
        QueueCommand(PublicAddressCommand());
}

void CommandChannel::QueueUpdateCheck()
{
    if (IsOnline)
        QueueCommand(UpdateCheckCommand());
}

bool CommandChannel::RemoveAnsweredCommand()
{
    if (CommandQueue.isEmpty())
        return false;
    CommandQueue.removeFirst();
    return true;
}

void CommandChannel::tmrCommandQueueTimer()
{
    if (CommandBusy) {
        // Ticks 1 to 10 after a hand-over just wait; the 11th clears the flag and falls through to
        // send entry 0 again.
        if (++BusyTicks <= BusyTickLimit)
            return;
        CommandBusy = false;
    }
    if (CommandQueue.isEmpty()) {
        tmrCommandQueue.stop();
        return;
    }
    CommandBusy = true;
    BusyTicks = 0;
    // Copied, not removed: entry 0 leaves the queue only when a reply is dispatched, so a re-offer
    // posts the same command.
    const QString command = CommandQueue.constFirst();
    Trace(QStringLiteral("Sending: ") + command);
    // Without a worker, the failure text is dispatched at once, which removes entry 0 and clears
    // the busy flag within this same step.
    if (Worker)
        Worker->SetRequest((QStringLiteral("XML=") + command).toLatin1());
    else
        DispatchReply(PostFailureText.toLatin1());
}

void CommandChannel::DispatchReply(const QByteArray& reply)
{
    // Replies are 8-bit texts: one character per byte, whatever the bytes are.
    const QString text = TrimControls(QString::fromLatin1(reply));
    Trace(QStringLiteral("RX from Server: ") + text);
    Trace(QStringLiteral(" "));
    const QString code = GetNodeVal(QStringLiteral("CMD"), text);
    // Entry 0 is removed whatever code the reply carries and before any handler runs, so commands
    // a handler queues go behind the remaining ones.
    RemoveAnsweredCommand();
    // Cleared once the handler has returned, or has thrown: a failing handler must not hold up
    // the commands behind it.
    struct ClearBusy {
        bool& Busy;
        ~ClearBusy() { Busy = false; }
    } clearBusy{CommandBusy};
    // An error reply still consumes its command and clears the busy flag, but reaches no handler.
    if (IsErrorReply(text))
        return;
    if (code == CodePublicAddress && HandlePublicAddressReply)
        HandlePublicAddressReply(text);
    else if (code == CodeUpdate && HandleUpdateReply)
        HandleUpdateReply(text);
}

void CommandChannel::StartOnlineProbe(bool reachableNow, const QUrl& probeUrl)
{
    if (reachableNow && !probeUrl.isEmpty() && Worker) {
        // Marks the probe as awaited; ProbeAnswered ignores any answer that arrives when no probe
        // is pending.
        ProbePending = true;
        Worker->Probe(probeUrl);
        return;
    }
    // Without a connection, a probe URL or a worker, no probe runs, and the queued call sets the
    // channel to reachableNow.
    QMetaObject::invokeMethod(
        this, [this, reachableNow] { SetOnlineKnown(reachableNow); }, Qt::QueuedConnection);
}

void CommandChannel::ProbeAnswered(bool succeeded)
{
    // A second or unrequested answer is ignored, so OnlineKnown is emitted once per probe.
    if (!ProbePending)
        return;
    ProbePending = false;
    SetOnlineKnown(succeeded);
}

void CommandChannel::SetOnlineKnown(bool online)
{
    // Set before the signal, so slots that read Online() see the new value.
    IsOnline = online;
    emit OnlineKnown(online);
}
