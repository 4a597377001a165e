// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChannelWorker.h"

#include <QByteArray>
#include <QThread>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The service channel's worker: a thread that posts the request in its slot to the service's
// command script and hands the reply to the user-interface thread, waiting until it has been
// dispatched. It also runs the online probe's GET. It runs from its creation until Stop().
class TCLHTTPThread final : public QThread, public CommandPoster {
    Q_OBJECT
public:
    // Starts the thread at once.
    explicit TCLHTTPThread(ChannelWorkerConfig config);
    // Stops the thread, waiting for it if Stop() could not.
    ~TCLHTTPThread() override;

    void SetRequest(const QByteArray& request) override;
    void Probe(const QUrl& url) override;
    // Aborts a post in progress, releases a hand-over that waits and joins the thread, for at
    // most a second.
    void Stop() override;

protected:
    void run() override;

private:
    struct Exchange;
    struct SharedState;
    // Both run on the worker thread.
    QByteArray DoGetCLAXML(QNetworkAccessManager& manager, const QByteArray& request);
    bool DoProbe(QNetworkAccessManager& manager, const QUrl& url);
    // Runs one exchange to its end, with the time-out and the reply cap; false when it failed.
    // Without keepBody (the probe) only the status line is waited for: true when one came.
    bool Transfer(Exchange& exchange, QNetworkReply* reply, bool keepBody);
    QNetworkRequest MakeRequest(const QUrl& url) const;
    // Hands a reply to the user-interface thread and waits until it has been dispatched or the
    // thread is stopped.
    void HandOver(const QByteArray& reply);

    const ChannelWorkerConfig Config;
    // Shared with the hand-overs waiting on the user-interface thread, which may run after
    // this object has gone.
    const std::shared_ptr<SharedState> State;
    // The exchange in progress; worker thread only.
    QNetworkReply* Current = nullptr;
};
