// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEnvironment.h"
#include "LogFile.h"
#include "Main.h"
#include "TBAbout.h"
#include "SkinArt.h"
#include "TestFiles.h"
#include "Ticker.h"
#include "WindowDriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

class TestMain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void FirstRunOpensAtDefaultPosition();
    void LabelsAfterTicks_data();
    void LabelsAfterTicks();
    void TrayHintAndImageFollowTheRates();
    void ResetEmptiesATotal();
    void CloseRequestHidesToTrayAndSaves();
    void CloseWithoutNotificationAreaMinimises();
    void ExitCommands_data();
    void ExitCommands();
    void StartMinimisedStaysHidden();
    void RestoresStoredPosition_data();
    void RestoresStoredPosition();
    void WindowStyleAndColours();
    void TransparencyClamped_data();
    void TransparencyClamped();
    void UnwritableDataFolderReportedOnce();
    void PanelSwitching_data();
    void PanelSwitching();
    void ColourButtonsStepTheSchemes_data();
    void ColourButtonsStepTheSchemes();
    void CounterPanelAndItsMessages();
    void GraphShowsTheBurst();
    void TicksRepaintOnlyWhatChanged_data();
    void TicksRepaintOnlyWhatChanged();
    void TickerClearedWhenTheTickStarts();
    void WebLinkOpensTheSite();
    void AboutOpensTheWindow_data();
    void AboutOpensTheWindow();
    void AdapterDialogChoiceTakesEffectNextTick();
    void SettingsDialogOnTheMainWindow_data();
    void SettingsDialogOnTheMainWindow();
    void QuotaSwitchLooksDownWhileOn();
    void SessionListHighlightsTheWholeRow_data();
    void SessionListHighlightsTheWholeRow();
    void SessionListStandInLooksLikeTheList();
    void SessionListOpensAtItsLastRow_data();
    void SessionListOpensAtItsLastRow();
    void HandOverWhatReactsToTheMouse();
};

namespace {

// An interface row of a reading; the name defaults to eth0, the interface most tests watch.
InterfaceRow Row(uint32_t index, uint64_t in, uint64_t out, const QString& name = QStringLiteral("eth0"))
{
    return InterfaceRow{index, in, out, name};
}

// Presses a panel button and lets the fade run to its end.
void ShowPanel(TfmMain& window, int panel)
{
    // Ends the fade by calling its timer slot until it stops, without waiting on real time.
    window.SelectPanel(panel);
    while (window.PanelFade().Running())
        window.PanelFade().tmrFadeTimer();
}

QString SettingsFileText(const FakeEnvironment& env)
{
    // Gives an empty string when the settings file cannot be opened, so the contains checks that
    // follow fail rather than error.
    QFile file(env.SettingsPath());
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

void TestMain::initTestCase()
{
    // Runs once for the whole class: clocks read as 10:00:00 AM and figures use a point as the
    // decimal mark.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// First run with no settings file: the default size and place, a frameless window, and a mask that
// cuts off the corner at (0, 0) but covers the centre (197, 284), half of 395 × 568 rounded down.
void TestMain::FirstRunOpensAtDefaultPosition()
{
    FakeEnvironment env;
    auto window = Started(env);
    QCOMPARE(window->size(), QSize(395, 568));
    QCOMPARE(window->pos(), QPoint(500, 200));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!window->mask().contains(QPoint(0, 0)));
    QVERIFY(window->mask().contains(QPoint(197, 284)));
    QCOMPARE(window->Model().Settings().MonitorAll, 1);
    QCOMPARE(window->Model().Settings().iBarWidth, 3);
    QCOMPARE(Text(*window, "btnVersion"), QStringLiteral("version 7.04"));
    QCOMPARE(env.TrayArea.ToolTip, QStringLiteral("Tallybird"));
    // Converted to premultiplied ARGB32 first so that only the pixels are compared, not the image
    // format; TrayImage(1) is also the image expected when idle again.
    QCOMPARE(env.TrayArea.Icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             SkinArt::TrayImage(1));
    QCOMPARE(window->CurrentPanel(), int(DisplayArea::PanelTime));
}

// A null settings string writes no file; any other string is written after "MonitorAll=1".
void TestMain::LabelsAfterTicks_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<uint32_t>("rxPerTick");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("download");
    QTest::addColumn<QString>("totalRx");

    // Three ticks over three readings: the first reading only sets the counters, so with 1024
    // bytes a tick the total is 2 × 1024 = 2.0 KB.
    QTest::newRow("idle") << QString() << 0u << 3 << "0.0 KB/sec"
                          << "0.0 KB";
    QTest::newRow("idle in bits") << "Units=1\n"
                                  << 0u << 3 << "0.0 kbps"
                                  << "0.0 KB";
    QTest::newRow("1 KB/s in bits") << "Units=1\n"
                                    << 1024u << 3 << "8.0 kbps"
                                    << "2.0 KB";
    // Two readings give one second of 1,610,612,736 bytes: 1,610,612,736 / 1024 = 1,572,864.0
    // KB/sec, and the total is 1.5 GB.
    QTest::newRow("1.5 GB in one second") << QString() << 1610612736u << 2 << "1572864.0 KB/sec"
                                          << "1.5 GB";
    // 3,003,254,822 bytes in one second, beyond the signed 32-bit range: 3,003,254,822 / 1024 =
    // 2,932,866.04, shown as 2932866.0 KB/sec; as a total it is 2.797 GB, shown as 2.8 GB.
    QTest::newRow("2.8 GB in one second") << QString() << 3003254822u << 2 << "2932866.0 KB/sec"
                                          << "2.8 GB";
}

void TestMain::LabelsAfterTicks()
{
    QFETCH(QString, settings);
    QFETCH(uint32_t, rxPerTick);
    QFETCH(int, ticks);
    QFETCH(QString, download);
    QFETCH(QString, totalRx);

    FakeEnvironment env;
    if (!settings.isNull())
        WriteSettings(env, "MonitorAll=1\n" + settings);
    // Receive counters rise by rxPerTick at each reading while the send counter stays at 5000, so
    // the upload total stays 0.0 KB.
    for (int i = 0; i < ticks; ++i)
        env.Table.Append(Reading({Row(2, 1000 + i * rxPerTick, 5000)}));
    auto window = Started(env);
    RunTicks(*window, ticks);

    QCOMPARE(Text(*window, "lblDownload"), download);
    QCOMPARE(Text(*window, "lblTotalRx"), totalRx);
    QCOMPARE(Text(*window, "lblTotalTx"), QStringLiteral("0.0 KB"));
    QCOMPARE(Text(*window, "lblTime"), QStringLiteral("10:00:00 AM"));
}

void TestMain::TrayHintAndImageFollowTheRates()
{
    FakeEnvironment env;
    // From the first reading to the second, 1536 bytes arrive and 512 leave: 1.50 and 0.50 KB/sec.
    // The third reading repeats the second, so the following tick is idle.
    env.Table.Script({Reading({Row(2, 1000, 1000)}), Reading({Row(2, 2536, 1512)}), Reading({Row(2, 2536, 1512)})});
    auto window = Started(env);

    RunTicks(*window, 2); // the second tick chooses the tray image
    QCOMPARE(env.TrayArea.ToolTip.split(QLatin1Char('\n')),
             QStringList({QStringLiteral("Tallybird 7.04"), QStringLiteral("Down: 1.50 KB/sec  Up: 0.50 KB/sec")}));
    QCOMPARE(env.TrayArea.Icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             SkinArt::TrayImage(0));

    RunTicks(*window, 2); // idle again at the fourth
    QCOMPARE(env.TrayArea.Icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             SkinArt::TrayImage(1));
    // Section 1 is the tooltip's second line, the one with the rates.
    QCOMPARE(env.TrayArea.ToolTip.section(QLatin1Char('\n'), 1), QStringLiteral("Down: 0.00 KB/sec  Up: 0.00 KB/sec"));
}

void TestMain::ResetEmptiesATotal()
{
    FakeEnvironment env;
    // Both counters rise by 2048 bytes, so each total is 2.0 KB before the reset.
    env.Table.Script({Reading({Row(2, 1000, 1000)}), Reading({Row(2, 3048, 3048)})});
    auto window = Started(env);
    RunTicks(*window, 2);
    QCOMPARE(Text(*window, "lblTotalRx"), QStringLiteral("2.0 KB"));

    ShowPanel(*window, DisplayArea::PanelTotals);
    auto* reset = window->findChild<QPushButton*>(QStringLiteral("btnResetTotalRx"));
    QVERIFY(reset && reset->isVisible());
    QTest::mouseClick(reset, Qt::LeftButton);
    // One more tick before the labels are read; only the received total goes to zero, and the sent
    // one keeps its 2.0 KB.
    RunTicks(*window, 1);
    QCOMPARE(Text(*window, "lblTotalRx"), QStringLiteral("0.0 KB"));
    QCOMPARE(Text(*window, "lblTotalTx"), QStringLiteral("2.0 KB"));
}

void TestMain::CloseRequestHidesToTrayAndSaves()
{
    FakeEnvironment env;
    auto window = Started(env);
    RunTicks(*window, 1);
    window->move(640, 300);
    // close() returns false: the close is refused and the window goes to the tray, which is shown.
    QVERIFY(!window->close());
    QVERIFY(!window->isVisible());
    QVERIFY(env.TrayArea.Visible);
    QVERIFY(window->HiddenToTray());

    const QString saved = SettingsFileText(env);
    QVERIFY(saved.contains(QStringLiteral("\nLeft=640\n")));
    QVERIFY(saved.contains(QStringLiteral("\nTop=300\n")));
    // 1973790 is 0x1E1E1E, the background colour that GraphShowsTheBurst finds in the graph.
    QVERIFY(saved.contains(QStringLiteral("\nColorBack=1973790\n")));
    // Hiding to the tray also writes the autostart entry beside the settings.
    QVERIFY(QFile::exists(env.AutostartFolder() + QStringLiteral("/Tallybird.desktop")));

    // A click on the tray icon shows the window again and hides the icon.
    env.TrayArea.Click();
    QVERIFY(window->isVisible());
    QVERIFY(!env.TrayArea.Visible);
    QVERIFY(!window->HiddenToTray());
}

void TestMain::CloseWithoutNotificationAreaMinimises()
{
    FakeEnvironment env;
    // With no notification area a close can only minimise; ToggleMainWindow brings the window
    // back.
    env.TrayArea.Available = false;
    auto window = Started(env);
    QVERIFY(!window->close());
    QVERIFY(window->isMinimized());
    QVERIFY(!env.TrayArea.Visible);
    window->ToggleMainWindow();
    QVERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
}

// menu is itemExitClick, button is btnCloseClick, signal is ExitOnRequest; only the close button
// asks a question.
void TestMain::ExitCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("exits");
    QTest::addColumn<int>("questions");

    QTest::newRow("E&xit asks nothing") << "menu" << QList<bool>{} << true << 0;
    QTest::newRow("close button, Yes") << "button" << QList<bool>{true} << true << 1;
    QTest::newRow("close button, No") << "button" << QList<bool>{false} << false << 1;
    QTest::newRow("SIGTERM asks nothing") << "signal" << QList<bool>{} << true << 0;
}

void TestMain::ExitCommands()
{
    QFETCH(QString, command);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, exits);
    QFETCH(int, questions);

    FakeEnvironment env;
    // The answers the fake environment gives, in order, to the questions the window asks.
    env.Answers = answers;
    auto window = Started(env);
    QSignalSpy exited(window.get(), &TfmMain::ExitCompleted);
    if (command == u"menu")
        window->itemExitClick();
    else if (command == u"button")
        window->btnCloseClick();
    else
        window->ExitOnRequest();

    // The question count shows which commands asked; only the close button's row expects one.
    QCOMPARE(env.Questions.size(), questions);
    if (questions > 0)
        QCOMPARE(env.Questions.first(), QStringLiteral("This will exit Tallybird. Proceed?"));
    QCOMPARE(exited.size(), exits ? 1 : 0);
    QCOMPARE(window->isVisible(), !exits);
    // The settings file is written only when the exit goes ahead; a No leaves the window shown and
    // no file. The exit code is 0 either way and no message box appears.
    QCOMPARE(QFile::exists(env.SettingsPath()), exits);
    QCOMPARE(window->ExitCode(), 0);
    QVERIFY(env.Messages.isEmpty());
    QVERIFY(!env.TrayArea.Visible);
}

void TestMain::StartMinimisedStaysHidden()
{
    FakeEnvironment env;
    // Minimised=1 starts the window in the tray; the stored Left and Top still apply once the tray
    // click shows it.
    WriteSettings(env, "Minimised=1\nTop=20\nLeft=300\nWidth=395\nHeight=568\n");
    auto window = Started(env);
    QVERIFY(!window->isVisible());
    QVERIFY(env.TrayArea.Visible);
    env.TrayArea.Click();
    QVERIFY(window->isVisible());
    QCOMPARE(window->pos(), QPoint(300, 20));
}

// Left 0 or a missing Width makes the stored place unusable, so the default (500, 200) is used.
// (-1, -1) marks rows where any place is accepted as long as the window overlaps the primary
// screen.
void TestMain::RestoresStoredPosition_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("stored") << "Top=20\nLeft=80\nWidth=395\nHeight=568\n" << QPoint(80, 20);
    QTest::newRow("Left 0 is not restored") << "Top=120\nLeft=0\nWidth=395\nHeight=568\n" << QPoint(500, 200);
    QTest::newRow("Width 0 is not restored") << "Top=120\nLeft=80\nHeight=568\n" << QPoint(500, 200);
    QTest::newRow("off every screen") << "Top=5000\nLeft=-9000\nWidth=395\nHeight=568\n" << QPoint(-1, -1);
    // The extremes of a 32-bit int, which must still give a place on the screen.
    QTest::newRow("largest numbers") << "Top=2147483647\nLeft=2147483647\nWidth=395\nHeight=568\n" << QPoint(-1, -1);
    QTest::newRow("smallest numbers") << "Top=-2147483648\nLeft=-2147483648\nWidth=395\nHeight=568\n" << QPoint(-1, -1);
}

void TestMain::RestoresStoredPosition()
{
    QFETCH(QString, settings);
    QFETCH(QPoint, expected);

    FakeEnvironment env;
    WriteSettings(env, settings);
    auto window = Started(env);
    // For the off-screen and extreme rows only overlap is checked; the message prints where the
    // window ended up.
    if (expected == QPoint(-1, -1)) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.intersects(window->geometry()),
                 qPrintable(QStringLiteral("at %1,%2").arg(window->x()).arg(window->y())));
    } else {
        QCOMPARE(window->pos(), expected);
    }
}

void TestMain::WindowStyleAndColours()
{
    FakeEnvironment env;
    // Transparancy=50 gives opacity 255 × 50 / 100 = 127.5, read back as 128. 16744703 is
    // 0xFF80FF, the pink of download scheme 5, and 12345 matches no scheme yet gives upload index
    // 1.
    WriteSettings(env, "OnTop=1\nTransparancy=50\niColorRxHigh=16744703\niColorTxHigh=12345\n");
    auto window = Started(env);
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(qRound(window->windowOpacity() * 255), 128);
    QCOMPARE(window->Model().Settings().RxColorIndex, 5);
    QCOMPARE(window->Model().Settings().TxColorIndex, 1);
    const auto* download = window->findChild<QLabel*>(QStringLiteral("lblDownload"));
    QCOMPARE(download->palette().color(QPalette::WindowText), QColor(0xFF, 0x80, 0xFF));
}

// Opacity is 255 × (100 − Transparancy) / 100, rounded: 10 gives 229.5, read as 230. Values above
// 100 act as 100 and values below 0 as 0.
void TestMain::TransparencyClamped_data()
{
    QTest::addColumn<int>("transparancy");
    QTest::addColumn<int>("opacity");
    QTest::newRow("opaque") << 0 << 255;
    QTest::newRow("10 %") << 10 << 230;
    QTest::newRow("100 % is invisible") << 100 << 0;
    QTest::newRow("above 100") << 150 << 0;
    QTest::newRow("below 0") << -20 << 255;
}

void TestMain::TransparencyClamped()
{
    QFETCH(int, transparancy);
    QFETCH(int, opacity);
    FakeEnvironment env;
    WriteSettings(env, QStringLiteral("Transparancy=%1\n").arg(transparancy));
    auto window = Started(env);
    QCOMPARE(qRound(window->windowOpacity() * 255), opacity);
}

void TestMain::UnwritableDataFolderReportedOnce()
{
    FakeEnvironment env;
    // A file where the data folder's parent should be: nothing can be created or written there.
    QFile blocker(env.Folders.path() + QStringLiteral("/data"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    env.Table.Script({Reading({Row(2, 1000, 0)}), Reading({Row(2, 2024, 0)})});
    TfmMain window(env);
    window.ShowAtStart();
    // A box opened before the event loop runs would block the start with no tick and no
    // way for SIGTERM to end the program.
    QVERIFY(env.Messages.isEmpty());
    // Delivering the queued call shows the one start-up message, which joins the folder failure
    // and the log failure.
    QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
    QCOMPARE(env.Messages.size(), 1);
    const QString folder = QDir::toNativeSeparators(env.DataFolder());
    QVERIFY2(env.Messages.first().startsWith(QStringLiteral("The data folder cannot be created: ") + folder +
                                             QStringLiteral(": Not a directory")),
             qPrintable(env.Messages.first()));
    QVERIFY2(env.Messages.first().contains(QStringLiteral("The session could not be written to the log: ") + folder),
             qPrintable(env.Messages.first()));

    // The settings are written at every hide to the tray; their failure is told once.
    window.close();
    // The second close finds the settings still unwritable but adds no message: two messages in
    // all.
    window.close();
    QCOMPARE(env.Messages.size(), 2);
    QVERIFY2(env.Messages.last().startsWith(QStringLiteral("The settings could not be saved: ")) &&
                 env.Messages.last().endsWith(folder + QStringLiteral("Tallybird.ini: Not a directory")),
             qPrintable(env.Messages.last()));
    // After the start-up animation the meter still runs on the unwritable folder: two ticks
    // measure 2024 − 1000 = 1024 bytes.
    while (window.StartupRunning())
        window.tmrAnimTimer();
    RunTicks(window, 2);
    QCOMPARE(window.Model().Rates().SessionRx, 1024);
}

// framesBetween is the number of fade steps run between two presses; presses during a fade
// redirect it, and the fade after the last press always takes 13 steps.
void TestMain::PanelSwitching_data()
{
    QTest::addColumn<QList<int>>("presses");
    QTest::addColumn<int>("framesBetween");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("fades");

    QTest::newRow("current panel does nothing")
        << QList<int>{DisplayArea::PanelTime} << 0 << int(DisplayArea::PanelTime) << false;
    QTest::newRow("totals") << QList<int>{DisplayArea::PanelTotals} << 0 << int(DisplayArea::PanelTotals) << true;
    QTest::newRow("counter") << QList<int>{DisplayArea::PanelCounter} << 0 << int(DisplayArea::PanelCounter) << true;
    QTest::newRow("second press during the fade")
        << QList<int>{DisplayArea::PanelNetwork, DisplayArea::PanelQuota} << 5 << int(DisplayArea::PanelQuota) << true;
    // Time is already the current panel, yet pressing it during the fade to Totals starts a new
    // fade back.
    QTest::newRow("back to time during the fade")
        << QList<int>{DisplayArea::PanelTotals, DisplayArea::PanelTime} << 12 << int(DisplayArea::PanelTime) << true;
}

void TestMain::PanelSwitching()
{
    QFETCH(QList<int>, presses);
    QFETCH(int, framesBetween);
    QFETCH(int, shown);
    QFETCH(bool, fades);

    FakeEnvironment env;
    auto window = Started(env);
    const QStringList panels{"pnlTime", "pnlTotals", "pnlNetwork", "pnlQuota", "pnlCounter"};
    auto visiblePanels = [&] {
        QStringList visible;
        for (const QString& name : panels) {
            if (window->findChild<QWidget*>(name)->isVisible())
                visible << name;
        }
        return visible;
    };

    for (int i = 0; i < presses.size(); ++i) {
        window->SelectPanel(presses[i]);
        // While a fade runs none of the five panels is visible.
        QCOMPARE(window->PanelFade().Running(), fades);
        if (fades)
            QCOMPARE(visiblePanels(), QStringList());
        // Steps are run only between presses; the fade after the last press runs in the loop
        // below.
        for (int frame = 0; i + 1 < presses.size() && frame < framesBetween; ++frame)
            window->PanelFade().tmrFadeTimer();
    }
    int frames = 0;
    while (window->PanelFade().Running()) {
        window->PanelFade().tmrFadeTimer();
        ++frames;
    }
    // Counts the steps after the last press: 13 for each row that fades, none for a press on the
    // current panel.
    QCOMPARE(frames, fades ? 13 : 0);
    QCOMPARE(window->CurrentPanel(), shown);
    const QString expected = shown == DisplayArea::PanelTime      ? "pnlTime"
                             : shown == DisplayArea::PanelTotals  ? "pnlTotals"
                             : shown == DisplayArea::PanelNetwork ? "pnlNetwork"
                             : shown == DisplayArea::PanelQuota   ? "pnlQuota"
                                                                  : "pnlCounter";
    QCOMPARE(visiblePanels(), QStringList{expected});
    // Once the fade ends, its overlay is hidden.
    QVERIFY(!window->findChild<QWidget*>(QStringLiteral("pnlFader"))->isVisible());
}

void TestMain::ColourButtonsStepTheSchemes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("afterOnePress");

    // One press moves to the next of six colour schemes: from red 255 it goes to green, and from
    // pink 0xFF80FF to white.
    QTest::newRow("download from red") << "btnRxColor"
                                       << "iColorRxHigh=255\n"
                                       << "lblDownload" << QColor(0, 0xFF, 0);
    QTest::newRow("download from pink") << "btnRxColor"
                                        << "iColorRxHigh=16744703\n"
                                        << "lblTotalRx" << QColor(0xFF, 0xFF, 0xFF);
    // A colour matching no scheme steps to green, like red does; the totals panel's button drives
    // the same download scheme.
    QTest::newRow("download from an unknown colour") << "btnTotalRxColor"
                                                     << "iColorRxHigh=12345\n"
                                                     << "lblDownload" << QColor(0, 0xFF, 0);
    QTest::newRow("upload from green") << "btnTxColor"
                                       << "iColorTxHigh=65280\n"
                                       << "lblUpload" << QColor(0xFF, 0, 0);
    // 65535 is 0x00FFFF, and from it the next upload scheme is 0xAACCEE.
    QTest::newRow("upload on the totals panel") << "btnTotalTxColor"
                                                << "iColorTxHigh=65535\n"
                                                << "lblTotalTx" << QColor(0xAA, 0xCC, 0xEE);
}

void TestMain::ColourButtonsStepTheSchemes()
{
    QFETCH(QString, button);
    QFETCH(QString, settings);
    QFETCH(QString, label);
    QFETCH(QColor, afterOnePress);

    FakeEnvironment env;
    WriteSettings(env, settings);
    auto window = Started(env);
    auto* colourButton = window->findChild<QPushButton*>(button);
    const auto* text = window->findChild<QLabel*>(label);
    QVERIFY(colourButton && text);

    colourButton->click();
    const QColor first = text->palette().color(QPalette::WindowText);
    QCOMPARE(first, afterOnePress);
    for (int press = 2; press <= 7; ++press)
        colourButton->click();
    QCOMPARE(text->palette().color(QPalette::WindowText), first); // six schemes, so the seventh press is back
}

void TestMain::CounterPanelAndItsMessages()
{
    FakeEnvironment env;
    env.Table.Script({Reading({Row(2, 1000, 1000)}), Reading({Row(2, 3048, 1100)})});
    auto window = Started(env);
    ShowPanel(*window, DisplayArea::PanelCounter);
    auto* state = window->findChild<QPushButton*>(QStringLiteral("btnCounterState"));
    auto* direction = window->findChild<QPushButton*>(QStringLiteral("btnCounterUpDown"));
    QCOMPARE(state->text(), QStringLiteral("Start Counter"));
    QCOMPARE(direction->text(), QStringLiteral("Count Download"));

    QTest::mouseClick(state, Qt::LeftButton);
    // Starting the counter stamps the fake clock's 10:00:00 AM as its start time.
    QCOMPARE(Text(*window, "lblCounterStartTime"), QStringLiteral("10:00:00 AM"));
    RunTicks(*window, 2);
    // Over two ticks the download counter rises 3048 − 1000 = 2048 bytes, shown to two decimals as
    // 2.00 KB.
    QCOMPARE(Text(*window, "lblCounterTotal"), QStringLiteral("2.00 KB"));
    QCOMPARE(state->text(), QStringLiteral("Stop Counter"));

    // Changing direction also stops the counter and clears its total and start time.
    QTest::mouseClick(direction, Qt::LeftButton);
    QCOMPARE(direction->text(), QStringLiteral("Count Upload"));
    QCOMPARE(state->text(), QStringLiteral("Start Counter"));
    QCOMPARE(Text(*window, "lblCounterTotal"), QStringLiteral("0 bytes"));
    QCOMPARE(Text(*window, "lblCounterStartTime"), QStringLiteral("00:00:00"));

    // The messages come out of the ticker one per six ticks, in order, after the start-up one.
    QStringList shown;
    for (int slot = 0; slot < 4; ++slot) {
        // The first slot is four ticks because two have already run.
        RunTicks(*window, slot == 0 ? 4 : 6);
        shown << window->Model().StatusTicker().Message();
    }
    QCOMPARE(shown, QStringList({"Transfer Quota is Off", "Counter Started", "Count Upload Set", "Counter Stopped"}));
}

void TestMain::GraphShowsTheBurst()
{
    FakeEnvironment env;
    // A burst of 10,000 bytes in one second, then idle: the maximum shows 10000 / 1024 = 9.77 as 9
    // KB/sec, drawn in red.
    env.Table.Script({Reading({Row(2, 1000, 1000)}), Reading({Row(2, 11000, 1000)}), Reading({Row(2, 11000, 1000)})});
    auto window = Started(env);
    RunTicks(*window, 3);
    // The burst is one second old: its column is the first visible one, at x = 231 - 4.
    auto* graph = window->findChild<QWidget*>(QStringLiteral("imgRxGraph"));
    const QImage shown = graph->grab().toImage();
    QCOMPARE(shown.pixelColor(227, 41), QColor(0xFF, 0, 0));
    QCOMPARE(shown.pixelColor(227, 1), QColor(0xFF, 0, 0));
    // Four pixels left of the burst's column lies the background 0x1E1E1E, so the column is
    // narrower than five pixels.
    QCOMPARE(shown.pixelColor(223, 41), QColor(0x1E, 0x1E, 0x1E));
    QCOMPARE(Text(*window, "lblMax"), QStringLiteral("9 KB/sec"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblMax"))->palette().color(QPalette::WindowText),
             QColor(0xFF, 0, 0));

    // The switch changes lblMax to a figure of 0 bytes/sec drawn in green once a tick has run.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnMaxSwitch")), Qt::LeftButton);
    RunTicks(*window, 1);
    QCOMPARE(Text(*window, "lblMax"), QStringLiteral("0 bytes/sec"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblMax"))->palette().color(QPalette::WindowText),
             QColor(0, 0xFF, 0));
}

// Each row lists the views that must repaint on the next tick, and only those.
void TestMain::TicksRepaintOnlyWhatChanged_data()
{
    QTest::addColumn<int>("burst");
    QTest::addColumn<QStringList>("repainted");

    // An idle machine changes the clocks only.
    QTest::newRow("idle") << 0 << QStringList{"lblTime"};
    QTest::newRow("a download burst") << 10000
                                      << QStringList{"imgRxGraph", "lblDownload", "lblMax", "lblAverage",
                                                     "pbOnScreenHRx", "lblTime"};
}

void TestMain::TicksRepaintOnlyWhatChanged()
{
    QFETCH(int, burst);
    QFETCH(QStringList, repainted);

    FakeEnvironment env;
    // A fixed day and hour, so the clock label is the only view that changes while idle.
    env.Clock = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    env.Table.Script({Reading({Row(2, 1000, 1000)}), Reading({Row(2, 1000, 1000)}),
                      Reading({Row(2, 1000 + uint64_t(burst), 1000)})});
    auto window = Started(env);
    // Two ticks and the events they post are run before the counter is installed, so start-up
    // paints are not counted.
    RunSeconds(*window, env, 2);
    QCoreApplication::processEvents();

    // Counts the paints of the views that can change with a tick.
    class PaintCounter : public QObject {
    public:
        // Records each watched widget once at its first paint, and returns false so that painting
        // goes on.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !Painted.contains(watched->objectName()))
                Painted << watched->objectName();
            return false;
        }
        QStringList Painted;
    } counter;
    const QStringList watched{"imgRxGraph", "imgTxGraph", "pbOnScreenHRx", "pbOnScreenHTx", "lblDownload",
                              "lblUpload", "lblMax", "lblAverage", "lblTime"};
    for (const QString& name : watched)
        window->findChild<QWidget*>(name)->installEventFilter(&counter);

    RunSeconds(*window, env, 1);
    QCoreApplication::processEvents();
    QStringList painted = counter.Painted;
    // Both lists are sorted, since only which views were painted is checked, not their order.
    painted.sort();
    repainted.sort();
    QCOMPARE(painted, repainted);
}

void TestMain::TickerClearedWhenTheTickStarts()
{
    FakeEnvironment env;
    TfmMain window(env);
    Ticker blank;
    // A ticker drawn with empty text is what the status ticker must equal once the start-up
    // animation is over.
    blank.DrawTickerText(5, 1, QString());
    // Before the animation runs, the ticker shows its start-up text, not the blank image.
    QVERIFY(window.Model().StatusTicker().Image() != blank.Image()); // "Initializing Tallybird"
    while (window.StartupRunning())
        window.tmrAnimTimer();
    QCOMPARE(window.Model().StatusTicker().Image(), blank.Image());
}

void TestMain::WebLinkOpensTheSite()
{
    FakeEnvironment env;
    auto window = Started(env);
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("imgWebLink")), Qt::LeftButton);
    // The click opens exactly one address, the product's web address.
    QCOMPARE(env.OpenedUrls, QList<QUrl>{QUrl(SettingsStore::ProductWebAddress)});
}

void TestMain::AboutOpensTheWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("About button") << "button";
    QTest::newRow("&About... in the menu") << "menu";
}

void TestMain::AboutOpensTheWindow()
{
    QFETCH(QString, command);
    FakeEnvironment env;
    auto window = Started(env);

    QPointer<TfmTBAbout> opened;
    QString version;
    // Runs inside the modal loop of whatever opened: for the About window it reads the version,
    // clicks the credits line, which opens the credits address, and closes it. Any other modal
    // window is just closed so the test goes on.
    QTimer::singleShot(0, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        opened = qobject_cast<TfmTBAbout*>(modal);
        if (opened) {
            version = opened->findChild<QLabel*>(QStringLiteral("lblVersion"))->text();
            QTest::mouseClick(opened->findChild<QLabel*>(QStringLiteral("lblMoreCredits")), Qt::LeftButton);
            QTest::mouseClick(opened->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
        } else if (modal) {
            modal->close();
        }
    });
    if (command == u"button") {
        Click(*window, "btnAbout1");
    } else {
        // The menu's four entries are read, separators as "-", before the About entry at index 2
        // is triggered.
        auto* menu = window->findChild<QMenu*>();
        QVERIFY(menu);
        QStringList items;
        for (const QAction* action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items, QStringList({"Show/Hide", "-", "&About...", "E&xit"}));
        menu->actions().at(2)->trigger();
    }
    QCOMPARE(version, QStringLiteral("version 7.04"));
    // Made for this opening and gone once closed.
    QVERIFY(opened.isNull());
    QCOMPARE(env.OpenedUrls, QList<QUrl>{QUrl(QStringLiteral("https://www.tallybird.net/credits.php"))});
    QVERIFY(window->isVisible());
}

void TestMain::AdapterDialogChoiceTakesEffectNextTick()
{
    FakeEnvironment env;
    // eth0 rises 1024 bytes a tick and wlan0 2048, so watching all gives 3.0 KB/sec and wlan0
    // alone 2.0 KB/sec.
    env.Table.Script({Reading({Row(2, 1000, 0, "eth0"), Row(3, 1000, 0, "wlan0")}),
                      Reading({Row(2, 2024, 0, "eth0"), Row(3, 3048, 0, "wlan0")}),
                      Reading({Row(2, 3048, 0, "eth0"), Row(3, 5096, 0, "wlan0")})});
    auto window = Started(env);
    RunTicks(*window, 2);
    QCOMPARE(window->Model().AvailableAdapters(), QStringList({"eth0", "wlan0"}));
    QCOMPARE(Text(*window, "lblDownload"), QStringLiteral("3.0 KB/sec"));

    QTimer::singleShot(0, this, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QComboBox*>(QStringLiteral("cmbAdapters"))->setCurrentText(QStringLiteral("wlan0"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    });
    // The dialog runs modally here; the timer above chooses wlan0 and saves, after which
    // MonitorAll is 0 and the choice is in the file at once.
    window->btnAdaptersClick();
    QCOMPARE(window->Model().Settings().MonitorAll, 0);
    QCOMPARE(window->Model().Settings().MonitorAdapter, QStringLiteral("wlan0"));
    QVERIFY(SettingsFileText(env).contains(QStringLiteral("\nMonitorAdapter=wlan0\n")));

    // The next tick counts only wlan0: 5096 − 3048 = 2048 bytes, 2.0 KB/sec.
    RunTicks(*window, 1);
    QCOMPARE(Text(*window, "lblDownload"), QStringLiteral("2.0 KB/sec"));
}

// Save keeps the dialog's opacity of 128 and the green download colour; Cancel restores 230, from
// Transparancy=10, and the red of 255.
void TestMain::SettingsDialogOnTheMainWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("opacityAfter");
    QTest::addColumn<QColor>("downloadAfter");

    QTest::newRow("save") << "btnSave" << 128 << QColor(0x00, 0xFF, 0x00);
    QTest::newRow("cancel") << "btnCancel" << 230 << QColor(0xFF, 0x00, 0x00);
}

void TestMain::SettingsDialogOnTheMainWindow()
{
    QFETCH(QString, button);
    QFETCH(int, opacityAfter);
    QFETCH(QColor, downloadAfter);

    FakeEnvironment env;
    WriteSettings(env, "Transparancy=10\niColorRxHigh=255\n");
    auto window = Started(env);
    int opacityWhileOpen = -1;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QSlider*>(QStringLiteral("trakTransparancy"))->setValue(50);
        // The slider takes effect on the main window while the dialog is still open.
        opacityWhileOpen = qRound(window->windowOpacity() * 255);
        // A click on the receive swatch steps the download colour from red to green.
        QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("shpReceive")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    Click(*window, "btnSettings");

    QCOMPARE(opacityWhileOpen, 128);
    QCOMPARE(qRound(window->windowOpacity() * 255), opacityAfter);
    for (const char* name : {"lblDownload", "lblTotalRx"}) {
        const auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY(label);
        QCOMPARE(label->palette().color(QPalette::WindowText), downloadAfter);
    }
    // Saved in memory only, until the settings file is next written.
    QVERIFY(!SettingsFileText(env).contains(QStringLiteral("Transparancy=50")));
}

void TestMain::QuotaSwitchLooksDownWhileOn()
{
    FakeEnvironment env;
    auto window = Started(env);
    ShowPanel(*window, DisplayArea::PanelQuota);
    auto* button = window->findChild<QPushButton*>(QStringLiteral("btnQuotaOn"));
    // The face of the button beside its caption.
    const auto face = [button] { return button->grab().toImage().pixelColor(4, button->height() / 2); };
    const QColor off = face();
    Click(*window, "btnQuotaOn");
    QVERIFY(button->isChecked());
    const QColor on = face();
    // When checked the face must be darker than when off; unchecking brings back the very same
    // colour.
    QVERIFY2(on.lightness() < off.lightness(), qPrintable(on.name() + QStringLiteral(" on, ") + off.name()));
    Click(*window, "btnQuotaOn");
    QCOMPARE(face(), off);
}

void TestMain::SessionListHighlightsTheWholeRow_data()
{
    QTest::addColumn<int>("sessions");
    QTest::newRow("one row, nothing to scroll") << 1;
    QTest::newRow("more rows than the list shows") << 30;
}

void TestMain::SessionListHighlightsTheWholeRow()
{
    QFETCH(int, sessions);

    FakeEnvironment env;
    // Each start and exit adds one session, so the log holds sessions − 1 earlier sessions plus
    // the current one.
    for (int run = 1; run < sessions; ++run)
        Started(env)->itemExitClick();
    auto window = Started(env);
    auto* list = window->findChild<QAbstractItemView*>(QStringLiteral("lvLog"));
    const int row = sessions - 1;
    list->selectionModel()->select(list->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QRect rowRect = list->visualRect(list->model()->index(row, 0));
    const QImage view = list->viewport()->grab().toImage();
    const QColor selected(0x5E, 0x00, 0x00);
    // The selected colour appears at both ends of the row, at x = 1 and at the viewport's last
    // column, so the highlight spans the full width.
    QCOMPARE(view.pixelColor(1, rowRect.center().y()), selected);
    QCOMPARE(view.pixelColor(view.width() - 1, rowRect.center().y()), selected);

    // A dark scroll bar, there whether or not the list scrolls, so the columns stay in place.
    QScrollBar* bar = list->verticalScrollBar();
    // The scroll bar is visible even with one row, 16 pixels wide, and dark along its top, middle
    // and bottom.
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->width(), 16);
    const QImage track = bar->grab().toImage();
    for (const QPoint point : {QPoint(2, 1), QPoint(8, track.height() / 2), QPoint(13, track.height() - 2)})
        QVERIFY2(track.pixelColor(point).lightness() < 0x50, qPrintable(track.pixelColor(point).name()));
}

// Until the first paint is on the screen a picture stands in for the session list; where the
// list has no rows it must show the same pixels, or the list would flicker into place.
void TestMain::SessionListStandInLooksLikeTheList()
{
    FakeEnvironment env;
    TfmMain window(env);
    // Before the window is shown the real list does not exist; what is grabbed here is the picture
    // that stands in for it.
    QVERIFY(!window.findChild<QAbstractItemView*>(QStringLiteral("lvLog")));
    const QImage before = window.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Shown, the window is completed after its first paint, or at the first animation step.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // One animation step completes the window, so the list then exists and is visible.
    window.tmrAnimTimer();
    auto* list = window.findChild<QAbstractItemView*>(QStringLiteral("lvLog"));
    QVERIFY(list);
    QVERIFY(list->isVisible());
    const QImage after = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect place(list->mapTo(&window, QPoint(0, 0)), list->size());
    QRegion rows;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QRect rowRect = list->visualRect(list->model()->index(row, 0));
        rows += QRect(list->viewport()->mapTo(&window, QPoint(0, rowRect.y())),
                      QSize(list->viewport()->width(), rowRect.height()));
    }
    QVERIFY(list->model()->rowCount() > 0);
    int compared = 0;
    for (int y = place.top(); y <= place.bottom(); ++y) {
        for (int x = place.left(); x <= place.right(); ++x) {
            if (rows.contains(QPoint(x, y)))
                continue;
            ++compared;
            if (before.pixel(x, y) != after.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("(%1, %2) in the list: %3 stood in for %4")
                                     .arg(x - place.x())
                                     .arg(y - place.y())
                                     .arg(QColor(before.pixel(x, y)).name(), QColor(after.pixel(x, y)).name())));
        }
    }
    // More than half of the list's area must have been compared, so a list whose rows cover it
    // cannot pass by leaving nothing to check.
    QVERIFY(compared > place.width() * place.height() / 2);
}

void TestMain::SessionListOpensAtItsLastRow_data()
{
    QTest::addColumn<int>("earlier"); // sessions in the log before this run's

    QTest::newRow("no earlier session") << 0;
    QTest::newRow("one row more than the list shows") << 9;
    QTest::newRow("a long history") << 20000;
}

void TestMain::SessionListOpensAtItsLastRow()
{
    QFETCH(int, earlier);

    FakeEnvironment env;
    // A log of earlier × TAccessLog::Size zero bytes, read as that many records; 20,000 tests a
    // long history.
    WriteFile(env.DataFolder() + RecordList::FileName, QByteArray(qsizetype(earlier) * TAccessLog::Size, '\0'));
    auto window = Started(env);
    auto* list = window->findChild<QAbstractItemView*>(QStringLiteral("lvLog"));
    // One row per earlier record, plus one for the session in progress.
    QCOMPARE(list->model()->rowCount(), earlier + 1);
    // The session in progress is in sight, whole, and nothing lies below it; rows are as high
    // as their line of text needs, and the top one is whole, the spare pixels under the last.
    QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    const QRect newest = list->visualRect(list->model()->index(earlier, 0));
    QCOMPARE(newest.height(), list->sizeHintForRow(earlier));
    QVERIFY(list->viewport()->rect().contains(newest));
    // One row height below the newest row there is no row.
    QVERIFY(!list->indexAt(newest.center() + QPoint(0, newest.height())).isValid());
    // The top visible row starts at y = 0, so any spare pixels are under the last row.
    QCOMPARE(list->visualRect(list->indexAt(QPoint(1, 0))).top(), 0);
}

void TestMain::HandOverWhatReactsToTheMouse()
{
    FakeEnvironment env;
    auto window = Started(env);
    QList<QWidget*> reacting{window->findChild<QWidget*>(QStringLiteral("imgSkin")),
                             window->findChild<QWidget*>(QStringLiteral("imgWebLink"))};
    // Every push button in the window, together with the skin and the web link, must show a
    // pointing hand.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        reacting << button;
    for (const QWidget* widget : reacting)
        QVERIFY2(widget && widget->cursor().shape() == Qt::PointingHandCursor,
                 widget ? qPrintable(widget->objectName()) : "missing");
}

QTEST_MAIN(TestMain)
#include "TestMain.moc"
