// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

// What the worker hands back when a post fails: no connection, an error or unexpected status, a
// broken, too long or timed-out transfer.
inline const QString PostFailureText = QStringLiteral("Error:TCLHTTPThread:DoGetCLAXML");

// The worker thread of the service channel as the channel sees it. The real one (TCLHTTPThread)
// lives in the channel module; the tests use a fake.
class CommandPoster {
public:
    virtual ~CommandPoster() = default;

    // Places a request ("XML=" and the command) in the single slot, replacing what was there.
    virtual void SetRequest(const QByteArray& request) = 0;
    // One GET of url for the online probe; the answer comes back later.
    virtual void Probe(const QUrl& url) = 0;
    // Ends the worker, even in the middle of a post or while its reply is being dispatched, and
    // waits for it at most a second.
    virtual void Stop() = 0;
};

// What the worker is made with.
struct ChannelWorkerConfig {
    // The service's command script (CommandScriptUrl), where every command is posted.
    QUrl CommandUrl;
    // The longest a post or a probe may take, in milliseconds.
    int TransferTimeoutMs = 30000;
    // The longest reply that is read; a longer one is a failure.
    qint64 ReplyCap = 64 * 1024;
    // OnReply and OnProbe run on this object's thread, the user-interface thread, and only while
    // it exists.
    QObject* Receiver = nullptr;
    // The reply text of a post, or PostFailureText. The worker waits until it returns.
    std::function<void(const QByteArray&)> OnReply;
    // Whether the probe's GET brought an HTTP answer, of any status.
    std::function<void(bool)> OnProbe;
};

// The channel module's entry, with C linkage so that it is found by name. The worker it makes
// is already running.
inline constexpr char ChannelModuleEntry[] = "TallybirdCreateChannelWorker";
using ChannelModuleEntryFunction = CommandPoster* (*)(const ChannelWorkerConfig*);

using ChannelWorkerMaker = std::function<std::unique_ptr<CommandPoster>(const ChannelWorkerConfig&)>;

// Loads the channel module, which holds Qt Network, from the first of `folders`
// (ModuleFolders() in the program) that has it; an empty maker, and the reasons, when none has.
ChannelWorkerMaker LoadChannelModule(const QStringList& folders, QString* error);
