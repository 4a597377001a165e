// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChannelWorker.h"
#include "Trace.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

// What GetNodeVal gives when the element is not found.
inline const QString NodeValError = QStringLiteral("Error:Globals.GetNodeVal");

// The value of the first element <name> in source: the open tag matched exactly (letter case,
// no attributes), its value and close tag within the 255 characters after it. No trimming, no
// decoding. NodeValError when there is none.
QString GetNodeVal(const QString& name, const QString& source);
// Whether a reply holds "error" in any letter case (A to Z only) anywhere.
bool IsErrorReply(const QString& reply);

// The two commands the program sends: its public address, and the newest program version.
QString PublicAddressCommand();
QString UpdateCheckCommand();

// The service command channel on the user-interface thread: the command queue, the queue
// timer that hands its first command to the worker, and the dispatch of each reply to the
// handler of its command. One command is in flight at a time. The timer runs only while a
// command waits or is in flight, so an idle program is not woken once a second.
class CommandChannel : public QObject {
    Q_OBJECT
public:
    using ReplyHandler = std::function<void(const QString&)>;
    using TraceSink = std::function<void(const QString&)>;

    explicit CommandChannel(QObject* parent = nullptr, TraceSink trace = TraceLine);
    // Stops the worker.
    ~CommandChannel() override;

    // The worker that posts the commands, owned from here on. Without one every command fails
    // as a post without a connection would, and nothing leaves the machine.
    void SetPoster(std::unique_ptr<CommandPoster> poster);
    CommandPoster* Poster() const { return Worker.get(); }
    // What a worker is made with to hand its replies and probe answers to this channel, with
    // the default time-out and reply cap.
    ChannelWorkerConfig WorkerConfig(const QString& serviceUrl);
    // Stops and releases the worker. Safe from inside a reply handler, where it returns
    // within a second.
    void StopPoster();

    // Reply handlers, called with the trimmed reply of a command 12001 or 12400.
    void SetPublicAddressHandler(ReplyHandler handler) { HandlePublicAddressReply = std::move(handler); }
    void SetUpdateHandler(ReplyHandler handler) { HandleUpdateReply = std::move(handler); }

    // Appends a command to the queue; false for an empty text.
    bool QueueCommand(const QString& command);
    // The two commands, queued only while online.
    void QueuePublicAddressRequest();
    void QueueUpdateCheck();
    // Deletes entry 0; false when the queue is empty.
    bool RemoveAnsweredCommand();

    // One step of the queue timer: re-offers the command in flight on the 11th step, hands the
    // first command to the worker when none is in flight, stops the timer when nothing waits.
    void tmrCommandQueueTimer();
    // A reply from the worker, on the user-interface thread: trimmed, traced, and handed to
    // the handler of its command unless it is an error reply. Entry 0 goes either way.
    void DispatchReply(const QByteArray& reply);

    // The online probe, taken once at start. reachableNow is the machine's connectivity
    // (Environment::IsOnline). Without a connection the channel is offline; with one and a
    // probe URL and a worker, online exactly when the worker's GET of the URL brings an HTTP
    // answer, whatever its status; else online. OnlineKnown follows from the event loop, never
    // from inside this call, so the first paint does not wait for it.
    void StartOnlineProbe(bool reachableNow, const QUrl& probeUrl);
    // The worker's answer to the probe.
    void ProbeAnswered(bool succeeded);
    // Sets the flag without a probe.
    void SetOnline(bool online) { IsOnline = online; }
    bool Online() const { return IsOnline; }

    const QStringList& Queue() const { return CommandQueue; }
    bool Busy() const { return CommandBusy; }
    int TicksBusy() const { return BusyTicks; }
    const QTimer& QueueTimer() const { return tmrCommandQueue; }

signals:
    // The online probe has answered.
    void OnlineKnown(bool online);

private:
    void SetOnlineKnown(bool online);

    TraceSink Trace;
    std::unique_ptr<CommandPoster> Worker;
    ReplyHandler HandlePublicAddressReply;
    ReplyHandler HandleUpdateReply;
    QStringList CommandQueue;
    bool CommandBusy = false;
    int BusyTicks = 0;
    QTimer tmrCommandQueue;
    bool IsOnline = false;
    bool ProbePending = false;
};
