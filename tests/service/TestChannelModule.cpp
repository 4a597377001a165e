// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLComms.h"
#include "ScriptedHttpPeer.h"

#include <QTest>

class TestChannelModule : public QObject {
    Q_OBJECT

private slots:
    void ModuleCarriesACommand();
    void MissingModuleIsTold();
};

// The channel as the program runs it: the worker made by the module, driven by the queue.
void TestChannelModule::ModuleCarriesACommand()
{
    // Proxy variables from the environment are removed before the worker is made, so the run does
    // not depend on them.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    ScriptedHttpPeer peer;
    QVERIFY(peer.Listen());
    // The line breaks around the body are trimmed before the handler sees it.
    const QByteArray answer = "\r\n<comm-xml><CMD>12001</CMD><RES>0</RES><IP>127.0.0.1</IP></comm-xml>\r\n";
    // The peer answers its one expected request with this body.
    peer.Script({PeerAnswer::Ok(answer)});

    QString error;
    // Looks for the module in the listed folders; on failure the maker is empty and error says
    // why.
    const ChannelWorkerMaker maker = LoadChannelModule({QStringLiteral(CHANNEL_MODULE_DIR)}, &error);
    QVERIFY2(maker, qPrintable(error));
    CommandChannel channel;
    QStringList replies;
    channel.SetPublicAddressHandler([&](const QString& reply) { replies.append(reply); });
    // The worker is built from the channel's own configuration for the peer's address.
    channel.SetPoster(maker(channel.WorkerConfig(peer.BaseUrl())));
    channel.SetOnline(true);
    channel.QueuePublicAddressRequest();
    // One step posts; the reply comes later through the event loop, hence the waiting compare.
    channel.tmrCommandQueueTimer();

    QTRY_COMPARE(replies, QStringList{QString::fromLatin1(answer.trimmed())});
    QVERIFY(channel.Queue().isEmpty());
    QVERIFY(!channel.Busy());
    QCOMPARE(peer.Requests.size(), 1);
    // Exactly one request, to the fixed path the worker posts to.
    QCOMPARE(peer.Requests.constFirst().Target, QByteArray("/mj82/tallybird8.php"));
}

void TestChannelModule::MissingModuleIsTold()
{
    QString error;
    // A folder that does not exist; the error must name the module looked for.
    QVERIFY(!LoadChannelModule({QCoreApplication::applicationDirPath() + QStringLiteral("/none")}, &error));
    QVERIFY2(error.contains(QStringLiteral("tallybird-channel")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestChannelModule)
#include "TestChannelModule.moc"
