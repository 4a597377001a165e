// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibilityChecks.h"
#include "FakeEnvironment.h"
#include "IPHistory.h"
#include "Main.h"
#include "MeterModel.h"
#include "TBAbout.h"
#include "TBAdapters.h"
#include "TBReport.h"
#include "TBSetClock.h"
#include "TBSettings.h"
#include "TBShowIPs.h"
#include "TBSmall.h"
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <array>
#include <memory>

namespace {

// Closes the modal dialog a press opens, once its event loop runs.
void CloseNextModal(QObject* context)
{
    // A zero-delay timer fires only once an event loop runs, which for a modal dialog is the
    // dialog's own loop. Closing the dialog there lets the key press that opened it return; if
    // nothing modal is open, the timer does nothing.
    QTimer::singleShot(0, context, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

// The five panels of the display area; tests step through all of them so that buttons on hidden
// panels are reached too.
const std::array<int, 5> Panels{DisplayArea::PanelTime, DisplayArea::PanelTotals, DisplayArea::PanelNetwork,
                                 DisplayArea::PanelQuota, DisplayArea::PanelCounter};

// Brings a panel of the display area to the front, with the fade run to its end.
void ShowPanel(TfmMain& window, int panel)
{
    // SelectPanel starts a fade; calling its timer slot by hand until Running turns false finishes
    // the fade at once, without waiting on real time.
    window.SelectPanel(panel);
    while (window.PanelFade().Running())
        window.PanelFade().tmrFadeTimer();
}

// Returns false if the window is not exposed in time, so callers can wrap the call in QVERIFY.
bool ShowAndWait(QWidget& window)
{
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Reads the full text through the accessible text interface, from 0 to characterCount. Without
// such an interface it returns a marker string, so the caller's pattern check fails with a
// readable message instead of crashing.
QString FigureText(QWidget* widget)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    if (!node || !node->textInterface())
        return QStringLiteral("<no text interface>");
    return node->textInterface()->text(0, node->textInterface()->characterCount());
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void MainWindowIsReadable();
    void FiguresReadTheirValues_data();
    void FiguresReadTheirValues();
    void SecondaryWindowsAreReadable();
    void TabGoesThroughTheMainWindowInReadingOrder();
    void SpacePressesEveryButton();
    void EscapeHidesAndShiftF10OpensTheMenu();
    void FocusMarkOnlyFromTheKeyboard();
};

// Runs two seconds of fake time so that the figures hold values, then checks each panel in front
// in turn; a failure names the panel's number and lists every fault found.
void TestAccessibility::MainWindowIsReadable()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    RunSeconds(*window, env, 2);
    for (int panel : Panels) {
        ShowPanel(*window, panel);
        const QStringList faults = AccessibilityFaults(*window);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("panel %1: ").arg(panel) + faults.join(u'\n')));
    }
}

// Each row gives a widget's object name, the accessible name it must report and a pattern its text
// must match; the ticker's "." pattern only requires some text.
void TestAccessibility::FiguresReadTheirValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("textPattern");
    QTest::newRow("download rate") << "lblDownload" << "Download rate" << R"(^\d+\.\d (KB|MB|GB)/sec$)";
    QTest::newRow("upload rate") << "lblUpload" << "Upload rate" << R"(^\d+\.\d (KB|MB|GB)/sec$)";
    QTest::newRow("download graph") << "imgRxGraph" << "Download, last minute"
                                    << R"(^maximum \d.* average \d.*$)";
    QTest::newRow("upload bar") << "pbOnScreenHTx" << "Upload, share of the highest rate" << R"(^\d+ %$)";
    QTest::newRow("ticker") << "imgTicker" << "Status" << R"(.)";
    QTest::newRow("online time") << "lblDuration" << "Online time" << R"(^\d\d:\d\d:\d\d$)";
}

void TestAccessibility::FiguresReadTheirValues()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    QFETCH(QString, textPattern);
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    // Long enough for the ticker's first message.
    RunSeconds(*window, env, 7);
    auto* figure = window->findChild<QWidget*>(name);
    QVERIFY(figure);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(figure);
    // Every figure must present itself as static text; its name and its current value are then
    // checked separately.
    QCOMPARE(node->role(), QAccessible::StaticText);
    QCOMPARE(node->text(QAccessible::Name), accessibleName);
    const QString text = FigureText(figure);
    QVERIFY2(QRegularExpression(textPattern).match(text).hasMatch(), qPrintable(text));
}

void TestAccessibility::SecondaryWindowsAreReadable()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> main = Started(env);
    RunSeconds(*main, env, 2);
    const auto check = [](QWidget& window) {
        QVERIFY(ShowAndWait(window));
        const QStringList faults = AccessibilityFaults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(window.windowTitle() + QStringLiteral(": ") + faults.join(u'\n')));
    };

    // The small window exists only after its button is pressed, so it is made through the click
    // before it is checked, then hidden again.
    main->btnSmallWindowClick();
    check(*main->SmallWindow());
    main->SmallWindow()->hide();

    SettingsRecord settings;
    TfmTBAbout about(settings, env);
    check(about);
    // The adapter window is given two interface names and an empty callback; the settings window
    // is given today's fake date and two empty callbacks.
    TfmTBAdapters adapters(settings, {QStringLiteral("eth0"), QStringLiteral("wlan0")}, [] {});
    check(adapters);
    TfmTBSettings settingsWindow(settings, env.Now().date(), [] {}, [] {});
    check(settingsWindow);
    IPHistory history(env.DataFolder());
    TfmTBShowIPs addresses(history, env, [] { return false; }, [](bool) {});
    check(addresses);
    // Port 9 on 127.0.0.1 answers nothing: the window shows its failure, which is read too.
    TfmTBSetClock clock(env, ClockSync::Server{QStringLiteral("127.0.0.1"), 9, 300, QTimeZone::utc()});
    check(clock);
    // The reports window works on the main window's own record list.
    TfmTBReport reports(main->Model().Records(), env, [] { return false; }, [](bool) {});
    check(reports);
    reports.ShowReports();
    // Each step of the opening animation waits for the paint of the one before.
    for (int step = 0; reports.Animating() && step < 20; ++step) {
        // grab() forces the paint that the next animation step waits for; the loop stops at 20
        // steps, so an animation that never ends fails the check below instead of hanging.
        reports.grab();
        reports.tmr250Timer();
    }
    QVERIFY(!reports.Animating());
    // Member-function pointers to each page button; every page is opened and checked in turn on
    // the same window.
    for (auto page : {&TfmTBReport::btnSummaryClick, &TfmTBReport::btnMonthlyClick,
                      &TfmTBReport::btnYearlyTransferClick, &TfmTBReport::btnSessionLogClick}) {
        (reports.*page)();
        check(reports);
    }
}

void TestAccessibility::TabGoesThroughTheMainWindowInReadingOrder()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Focus starts at btnMinimise with a tab reason, the first stop of the expected round.
    window->findChild<QWidget*>(QStringLiteral("btnMinimise"))->setFocus(Qt::TabFocusReason);
    const QStringList expected{
        "btnMinimise",    "btnClose",   "btnResetTime", "btnSetClock",  "btnTime",      "btnTotals",
        "btnNetwork",     "btnQuota",   "btnCounter",   "btnTxColor",   "btnRxColor",   "btnSmallWindow",
        "btnReport",      "btnAdapters", "btnSettings", "btnMaxSwitch", "btnAverageSwitch", "lvLog",
        "btnExport",      "btnClear",   "btnDelete",    "btnAbout1",    "imgWebLink"};
    // The expected list has 23 stops from the top bar down to the web link.
    QCOMPARE(TabOrder(*window), expected);

    // Shift+Tab walks back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // Shift+Tab from the first stop wraps round to the last one.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("imgWebLink"));

    // A panel that comes to the front brings its buttons into the round, in its place.
    ShowPanel(*window, DisplayArea::PanelQuota);
    window->findChild<QWidget*>(QStringLiteral("btnClose"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnQuotaUp"));
}

void TestAccessibility::SpacePressesEveryButton()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    // The windows the buttons open, made here instead of loaded from their modules.
    window->SetClockWindowMaker([](const ClockWindowContext& context) -> ClockWindow* {
        return new TfmTBSetClock(context.Env, ClockSync::Server{QStringLiteral("127.0.0.1"), 9, 300, QTimeZone::utc()},
                                 context.Parent);
    });
    window->SetReportWindowMaker([](const ReportWindowContext& context) -> ReportWindow* {
        return new TfmTBReport(context.Records, context.Env, context.PauseTick, context.ResumeTick, context.Parent);
    });
    // Object names already pressed, so a button visible on several panels is pressed only once.
    QSet<QString> pressed;
    for (int panel : Panels) {
        window->ShowMainWindow();
        ShowPanel(*window, panel);
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            // Buttons not visible with the current panel are skipped; a later panel shows them.
            if (!button->isVisibleTo(window.get()) || pressed.contains(button->objectName()))
                continue;
            button->setFocus(Qt::TabFocusReason);
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            // Armed before each press, so that a dialog the press opens is closed and keyClick
            // returns.
            CloseNextModal(this);
            QTest::keyClick(button, Qt::Key_Space);
            // Exactly one clicked signal per Space press; the message names the button that
            // failed.
            QVERIFY2(clicked.count() == 1, qPrintable(button->objectName()));
            pressed.insert(button->objectName());
            // Back to the main window, whatever the button did with it.
            if (window->SmallWindow())
                window->SmallWindow()->hide();
            if (window->Reports())
                window->Reports()->hide();
            window->ShowMainWindow();
            ShowPanel(*window, panel);
        }
    }
    // Every button of the bars and the regions, and those of the five panels.
    QVERIFY2(pressed.size() >= 30, qPrintable(QStringList(pressed.values()).join(u' ')));

    // The web link is not a button: Return on it must open exactly one address through the
    // environment.
    auto* webLink = window->findChild<QWidget*>(QStringLiteral("imgWebLink"));
    webLink->setFocus(Qt::TabFocusReason);
    const qsizetype opened = env.OpenedUrls.size();
    QTest::keyClick(webLink, Qt::Key_Return);
    QCOMPARE(env.OpenedUrls.size(), opened + 1);
}

void TestAccessibility::EscapeHidesAndShiftF10OpensTheMenu()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    // Shift+F10 opens the window's context menu as the active popup; it has four actions, counting
    // separators.
    QTest::keyClick(window.get(), Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 4);
    menu->close();

    QTest::keyClick(window.get(), Qt::Key_Escape);
    // Escape on the main window hides it to the tray rather than closing it.
    QVERIFY(window->HiddenToTray());
}

void TestAccessibility::FocusMarkOnlyFromTheKeyboard()
{
    FakeEnvironment env;
    const std::unique_ptr<TfmMain> window = Started(env);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* button = window->findChild<QWidget*>(QStringLiteral("btnTime"));
    // The pure red of the focus mark, looked for in the button's left column at half its height.
    const QColor mark(0xFF, 0x00, 0x00);

    // A click leaves the focus where it was: the button looks as it always did.
    QTest::mouseClick(button, Qt::LeftButton);
    // A mouse click does not move focus onto btnTime, so no mark is drawn.
    QVERIFY(!button->hasFocus());
    QVERIFY(button->grab().toImage().pixelColor(0, button->height() / 2) != mark);

    window->findChild<QWidget*>(QStringLiteral("btnSetClock"))->setFocus(Qt::TabFocusReason);
    // btnTime follows btnSetClock in the tab round, so one Tab from there focuses it with a
    // keyboard reason and the mark appears.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(button->hasFocus());
    QCOMPARE(button->grab().toImage().pixelColor(0, button->height() / 2), mark);
}

QTEST_MAIN(TestAccessibility)
#include "TestAccessibility.moc"
