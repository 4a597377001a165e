// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEnvironment.h"
#include "Globals.h"
#include "GradientLabel.h"
#include "Main.h"
#include "ScriptedTimeServer.h"
#include "TBSetClock.h"
#include "WidgetChecks.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class TestTBSetClock : public QObject {
    Q_OBJECT
private slots:
    void WindowTexts();
    void TimelineShown();
    void ClockNotSetIsSaid();
    void ReasonShownWhole_data();
    void ReasonShownWhole();
    void FailedExchangeIsTold();
    void SetClockOpensTheModuleWindow();
    void MissingModuleIsTold();
};

namespace {

// Fixture turns this count into the server's default reply through ScriptedTimeServer::Seconds.
// TimelineShown expects the window to read it as 16:00:00 UTC.
constexpr quint32 AnswerSeconds = 3'978'000'000U; // 21 January 2026 16:00:00 UTC

// findChildren searches at every depth, so this collects the text of every QLabel in the window,
// nested ones included. Tests can then check texts without knowing which label holds them.
QStringList LabelTexts(const QWidget& window)
{
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// Members are destroyed in reverse order, so Window goes before Server and Env. The window
// therefore never outlives the fake environment or the server it talks to.
struct Fixture {
    // Server is built in the initialiser list, before the body runs. Its port is therefore known
    // when the window's ClockSync::Server description is built. The remaining arguments are passed
    // as given.
    explicit Fixture(QByteArray answer = ScriptedTimeServer::Seconds(AnswerSeconds)) : Server(std::move(answer))
    {
        Window = std::make_unique<TfmTBSetClock>(
            Env, ClockSync::Server{QStringLiteral("127.0.0.1"), Server.serverPort(), 300, QTimeZone::utc()});
        Window->show();
    }

    // Returns null when no QLabel has that object name.
    QLabel* Label(const char* name) const { return Window->findChild<QLabel*>(QString::fromLatin1(name)); }
    QWidget* Wait() const { return Window->findChild<QWidget*>(QStringLiteral("pnlWait")); }
    QPushButton* Update() const { return Window->findChild<QPushButton*>(QStringLiteral("btnUpdateSystemClock")); }
    // Calls the window's timer handler directly, count times. This steps its sequence
    // deterministically instead of waiting for a real timer.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Window->Timer1Timer();
    }

    FakeEnvironment Env;
    ScriptedTimeServer Server;
    std::unique_ptr<TfmTBSetClock> Window;
};

} // namespace

void TestTBSetClock::WindowTexts()
{
    Fixture f;
    QCOMPARE(f.Window->objectName(), QStringLiteral("TfmTBSetClock"));
    QCOMPARE(f.Window->windowTitle(), QStringLiteral("Tallybird - Set Clock"));
    QVERIFY(f.Window->windowFlags() & Qt::FramelessWindowHint);
    const QStringList texts = LabelTexts(*f.Window);
    // Each text only has to appear in some label. QVERIFY2 prints the missing text when it does
    // not.
    for (const char* text :
         {"Set Clock",
          "Tallybird will connect to an internet time server to get the current time. Click the 'Update System "
          "Clock' to set the new system clock time.",
          "Your System Time", "Internet Atomic Time", "Synch Successful", "Please wait...", "Tip",
          "You must have Administration or System privileges in order to update your computer's clock."})
        QVERIFY2(texts.contains(QString::fromLatin1(text)), text);
    QCOMPARE(f.Label("lblInternetTime")->text(), QStringLiteral("00:00:00"));
    // Before any exchange, the system time shows the fake environment's clock in the window's long
    // time format.
    QCOMPARE(f.Label("lblSystemTime")->text(), FormatLongTime(f.Env.Clock.time()));
    // Both time labels must be GradientLabel with the same yellow-to-orange colours.
    for (const char* name : {"lblSystemTime", "lblInternetTime"}) {
        const auto* label = qobject_cast<GradientLabel*>(f.Label(name));
        QVERIFY(label);
        QCOMPARE(label->Top(), QColor(255, 255, 0));
        QCOMPARE(label->Bottom(), QColor(255, 128, 64));
    }
    QVERIFY(!f.Label("lblSynchSuccess")->isVisible());
    QVERIFY(!f.Wait()->isVisible());
    QVERIFY(f.Update()->isEnabled());
    QVERIFY(f.Window->findChild<QWidget*>(QStringLiteral("imgBarTop")));
    QVERIFY(f.Window->findChild<QPushButton*>(QStringLiteral("btnClose")));
}

void TestTBSetClock::TimelineShown()
{
    Fixture f;
    // A click starts the exchange: the wait panel appears and the button stays disabled until the
    // sequence ends.
    QTest::mouseClick(f.Update(), Qt::LeftButton);
    QVERIFY(f.Wait()->isVisible());
    QVERIFY(!f.Update()->isEnabled());
    f.Steps(4);
    // Reading the server's reply takes real event-loop time, so the check polls for up to five
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!f.Wait()->isVisible(), 5000);
    QCOMPARE(f.Label("lblInternetTime")->text(), FormatLongTime(QTime(16, 0)));
    // Exactly one clock setting is recorded, and it carries the server's answer.
    QCOMPARE(f.Env.ClockSettings.size(), 1);
    QCOMPARE(f.Env.ClockSettings.first().toUTC(), QDateTime(QDate(2026, 1, 21), QTime(16, 0), QTimeZone::utc()));
    // The outcome stays hidden after the fifth step and shows only after the sixth.
    f.Steps(1);
    QVERIFY(!f.Label("lblSynchSuccess")->isVisible());
    f.Steps(1);
    QVERIFY(f.Label("lblSynchSuccess")->isVisible());
    QCOMPARE(f.Label("lblSynchSuccess")->text(), QStringLiteral("Synch Successful"));
    QVERIFY(f.Update()->isEnabled());
    // After the two extra steps, both labels read 16:00:02, two seconds past the 16:00:00 answer.
    QCOMPARE(f.Label("lblSystemTime")->text(), FormatLongTime(QTime(16, 0, 2)));
    QCOMPARE(f.Label("lblInternetTime")->text(), FormatLongTime(QTime(16, 0, 2)));

    // A second click hides the earlier outcome before the new exchange starts.
    QTest::mouseClick(f.Update(), Qt::LeftButton);
    QVERIFY(!f.Label("lblSynchSuccess")->isVisible());
    QVERIFY(f.Wait()->isVisible());
}

void TestTBSetClock::ClockNotSetIsSaid()
{
    Fixture f;
    // With a refusal set, the fake environment declines the clock change. The window must show
    // this reason after its fixed prefix.
    f.Env.ClockRefusal = QStringLiteral("the right to change the system time was not given.");
    // Calls the click slot directly, which starts the same exchange as a mouse click.
    f.Window->btnUpdateSystemClockClick();
    f.Steps(4);
    QTRY_VERIFY_WITH_TIMEOUT(!f.Wait()->isVisible(), 5000);
    f.Steps(2);
    QVERIFY(f.Label("lblSynchSuccess")->isVisible());
    QCOMPARE(f.Label("lblSynchSuccess")->text(),
             QStringLiteral("The system clock was not changed: the right to change the system time was not given."));
    QCOMPARE(f.Label("lblInternetTime")->text(), FormatLongTime(QTime(16, 0, 2)));
    // The clock was never set, so system time is the fake clock's start plus six seconds, one per
    // step over the four plus two steps.
    QCOMPARE(f.Label("lblSystemTime")->text(), FormatLongTime(f.Env.Clock.time().addSecs(6)));
    QVERIFY(f.Update()->isEnabled());
}

void TestTBSetClock::ReasonShownWhole_data()
{
    QTest::addColumn<QString>("reason");

    // What the Linux setter gives, and a time service's own message of some length.
    for (const char* reason :
         {"there is no system bus", "automatic network time synchronisation is on, and keeps the clock set.",
          "the right to change the system time was not given.",
          "the time service is absent, and the program lacks the right to change the time (CAP_SYS_TIME).",
          "Operation not permitted",
          "the time service refused: Changing system settings via systemd is not supported on this machine, "
          "whose clock is kept by its host."})
        QTest::newRow(reason) << QString::fromLatin1(reason);
}

void TestTBSetClock::ReasonShownWhole()
{
    QFETCH(QString, reason);

    Fixture f;
    // Each data row's reason becomes the refusal, from the shortest to the two long service
    // messages.
    f.Env.ClockRefusal = reason;
    f.Window->btnUpdateSystemClockClick();
    f.Steps(4);
    QTRY_VERIFY_WITH_TIMEOUT(!f.Wait()->isVisible(), 5000);
    f.Steps(2);

    const QLabel* outcome = f.Label("lblSynchSuccess");
    QVERIFY(outcome->isVisible());
    QCOMPARE(outcome->text(), QStringLiteral("The system clock was not changed: ") + reason);
    // Even the longest reason must leave ClippedLabels with nothing to report.
    QCOMPARE(ClippedLabels(*f.Window), QStringList());
    // The font may not fall below 9 pixels to make a long reason fit. On failure the message gives
    // the actual size.
    QVERIFY2(outcome->font().pixelSize() >= 9, qPrintable(QString::number(outcome->font().pixelSize())));
    // Beside the button, above the tip.
    const QWidget* tip = f.Window->findChild<QWidget*>(QStringLiteral("pnlTip"));
    QVERIFY(!outcome->geometry().intersects(tip->geometry()));
    QVERIFY(!outcome->geometry().intersects(f.Update()->geometry()));

    // Success afterwards brings back the one line beside the button.
    f.Env.ClockRefusal.clear();
    QTest::mouseClick(f.Update(), Qt::LeftButton);
    f.Steps(4);
    QTRY_VERIFY_WITH_TIMEOUT(!f.Wait()->isVisible(), 5000);
    f.Steps(2);
    QCOMPARE(outcome->text(), QStringLiteral("Synch Successful"));
    // The success text is again centred vertically on the button, so the layout used for a long
    // reason is undone.
    QCOMPARE(outcome->geometry().center().y(), f.Update()->geometry().center().y());
    QCOMPARE(ClippedLabels(*f.Window), QStringList());
}

void TestTBSetClock::FailedExchangeIsTold()
{
    // The server sends two bytes where four are expected, so the exchange fails before any time is
    // read.
    Fixture f(QByteArray("ab"));
    f.Window->btnUpdateSystemClockClick();
    f.Steps(4);
    // A failed exchange reaches no outcome label, so the wait is for the message instead.
    QTRY_VERIFY_WITH_TIMEOUT(!f.Env.Messages.isEmpty(), 5000);
    QCOMPARE(f.Env.Errors, QStringList{QStringLiteral("The time server closed the connection after 2 of 4 bytes.")});
    // The single failure is both logged as an error and shown to the user, with the same text.
    QCOMPARE(f.Env.Messages, f.Env.Errors);
    QVERIFY(!f.Wait()->isVisible());
    QVERIFY(f.Update()->isEnabled());
    QVERIFY(!f.Label("lblSynchSuccess")->isVisible());
    // No clock setting is attempted after a failed read.
    QVERIFY(f.Env.ClockSettings.isEmpty());
}

void TestTBSetClock::SetClockOpensTheModuleWindow()
{
    FakeEnvironment env;
    // Started builds the main window on the fake environment.
    const std::unique_ptr<TfmMain> window = Started(env);
    QString error;
    // On failure, the verify message carries the loader's error text.
    ClockWindowMaker maker = LoadClockModule({QStringLiteral(CLOCK_MODULE_DIR)}, &error);
    QVERIFY2(maker, qPrintable(error));
    QString host;
    quint16 port = 0;
    // Wraps the loaded maker so the test can record the host and port the main window passes, then
    // still builds the real window.
    window->SetClockWindowMaker([&](const ClockWindowContext& context) {
        host = context.Host;
        port = context.Port;
        return maker(context);
    });
    QString className;
    QStringList texts;
    bool modal = false;
    // The clock window is modal, so Click blocks inside its event loop. This zero-delay timer
    // fires within that loop, records what is shown and closes it so Click can return.
    QTimer::singleShot(0, this, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown)
            return;
        className = QString::fromLatin1(shown->metaObject()->className());
        texts = LabelTexts(*shown);
        modal = shown->isModal();
        shown->close();
    });
    Click(*window, "btnSetClock");
    QCOMPARE(className, QStringLiteral("TfmTBSetClock"));
    QVERIFY(modal);
    QVERIFY(texts.contains(QStringLiteral("Internet Atomic Time")));
    // With no server given, the main window passes its default host and port 37.
    QCOMPARE(host, QStringLiteral("time.nist.gov"));
    QCOMPARE(port, quint16(37));
    // Made for the showing, and gone after it.
    QVERIFY(!window->findChild<QDialog*>(QStringLiteral("TfmTBSetClock")));
    QVERIFY(env.Messages.isEmpty());
    QVERIFY(env.ClockSettings.isEmpty());
}

void TestTBSetClock::MissingModuleIsTold()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    // Without a maker the window loads the module from beside the test, where there is none.
    Click(*window, "btnSetClock");
    // Exactly one message is shown, and it is also the only error logged.
    QCOMPARE(env.Messages.size(), 1);
    QCOMPARE(env.Errors, env.Messages);
    QVERIFY(env.Messages.constFirst().startsWith(QStringLiteral("The clock window could not be opened: ")));
    QVERIFY2(env.Messages.constFirst().contains(QStringLiteral("tallybird-clock")),
             qPrintable(env.Messages.constFirst()));
}

// QTEST_MAIN provides a main with a QApplication, which the widgets need. The moc include is
// required because this Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestTBSetClock)
#include "TestTBSetClock.moc"
