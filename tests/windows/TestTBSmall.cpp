// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEnvironment.h"
#include "Main.h"
#include "TBSmall.h"
#include "WindowDriver.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// One interface reading with the given index and byte counters, always named "eth0".
InterfaceRow Row(uint32_t index, uint64_t in, uint64_t out)
{
    return InterfaceRow{index, in, out, QStringLiteral("eth0")};
}

// Reads the bounds from the settings record, not from the window, so tests see what the next
// opening will use.
QRect StoredBounds(const TfmMain& window)
{
    const SettingsRecord& prefs = window.Model().Settings();
    return QRect(prefs.iSmallLeft, prefs.iSmallTop, prefs.iSmallWidth, prefs.iSmallHeight);
}

// Unlike Fixture::Child, returns null for a missing control, so callers that need the control
// check it themselves.
template <typename T = QWidget> T* Part(const TfmTBSmall& small, const char* name)
{
    return small.findChild<T*>(QString::fromLatin1(name));
}

// QColor::fromRgb(QRgb) ignores alpha, so comparisons cover only red, green and blue.
QColor Pixel(const QImage& image, int x, int y)
{
    return QColor::fromRgb(image.pixel(x, y));
}

const QColor Black(0, 0, 0);
const QColor GridColor(0x2B, 0x2B, 0x2B);

} // namespace

class TestTBSmall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void OpensInPlaceOfTheMainWindow_data();
    void OpensInPlaceOfTheMainWindow();
    void LayoutSharesTheHeight_data();
    void LayoutSharesTheHeight();
    void TickDrawsGraphsAndRates();
    void ImagesNotDrawnWhileHidden();
    void MainGraphsNotDrawnWhileHidden_data();
    void MainGraphsNotDrawnWhileHidden();
    void ResizeStoresBoundsMoveDoesNot_data();
    void ResizeStoresBoundsMoveDoesNot();
    void CloseButtonBringsBackTheMainWindow();
    void WindowManagerClose_data();
    void WindowManagerClose();
    void HandOverWhatReactsToTheMouse();
    void TitleAndCaption();
};

// English (United States) number formatting, so the rates read as "9.8 KB/sec" with a point.
void TestTBSmall::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// First run: the main window's (500, 200) plus 20 on each axis gives (520, 220), at 240 by 132. A
// zero edge is replaced only on its own axis. A 900 by 700 size falls back to 240 by 132. A height
// of 10 rises to 50 while a width of 30 is kept. A width of 0 becomes 240.
void TestTBSmall::OpensInPlaceOfTheMainWindow_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QRect>("bounds");

    // The main window stays at its default position, (500, 200). A position of (-1, -1) asks
    // only that the window be on the screen.
    QTest::newRow("first run: beside the main window") << QString() << QRect(520, 220, 240, 132);
    QTest::newRow("stored") << "iSmallLeft=100\niSmallTop=50\niSmallWidth=200\niSmallHeight=90\n"
                            << QRect(100, 50, 200, 90);
    QTest::newRow("left edge 0 counts as unplaced") << "iSmallLeft=0\niSmallTop=50\n" << QRect(520, 50, 240, 132);
    QTest::newRow("top edge 0 counts as unplaced") << "iSmallLeft=100\niSmallTop=0\n" << QRect(100, 220, 240, 132);
    QTest::newRow("larger than the limits") << "iSmallLeft=100\niSmallTop=50\niSmallWidth=900\niSmallHeight=700\n"
                                            << QRect(100, 50, 240, 132);
    QTest::newRow("lower than the least height") << "iSmallLeft=100\niSmallTop=50\niSmallWidth=30\niSmallHeight=10\n"
                                                 << QRect(100, 50, 30, 50);
    QTest::newRow("no width") << "iSmallLeft=100\niSmallTop=50\niSmallWidth=0\niSmallHeight=60\n"
                              << QRect(100, 50, 240, 60);
    QTest::newRow("off every screen") << "iSmallLeft=-9000\niSmallTop=5000\n" << QRect(-1, -1, 240, 132);
}

// Opening swaps the windows: the main window is hidden without going to the tray, iSmallShow
// becomes 1, and the small window is frameless and stays on top. The off-screen case checks only
// that the window overlaps the primary screen's available area.
void TestTBSmall::OpensInPlaceOfTheMainWindow()
{
    QFETCH(QString, settings);
    QFETCH(QRect, bounds);

    FakeEnvironment env;
    if (!settings.isNull())
        WriteSettings(env, settings);
    auto window = Started(env);
    QVERIFY(!window->SmallWindow());
    Click(*window, "btnSmallWindow");

    const TfmTBSmall* small = window->SmallWindow();
    QVERIFY(small && small->isVisible());
    QVERIFY(!window->isVisible());
    QVERIFY(!env.TrayArea.Visible);
    QVERIFY(!window->HiddenToTray());
    QCOMPARE(window->Model().Settings().iSmallShow, 1);
    QVERIFY(small->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(small->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(small->size(), bounds.size());
    if (bounds.topLeft() == QPoint(-1, -1)) {
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().intersects(small->geometry()));
    } else {
        QCOMPARE(small->pos(), bounds.topLeft());
        // The first placement is kept for the next opening.
        QCOMPARE(StoredBounds(*window).topLeft(), bounds.topLeft());
    }
}

// Graph height is (height - 20 - 21 - 1 - 2) / 2. 132 gives 88 / 2 = 44. 50 gives 6 / 2 = 3. 101
// gives 57, odd, so each graph gets 28 and row 78 stays free between the transmit graph (rows 50
// to 77) and the rate strip at 79.
void TestTBSmall::LayoutSharesTheHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("graphHeight");
    QTest::addColumn<int>("gridStep");

    // A 20-pixel title strip, a 21-pixel rate strip, a 1-pixel split and a 1-pixel border above
    // and below leave the rest to the two graphs.
    QTest::newRow("first-run height") << 132 << 44 << 5;
    QTest::newRow("odd share: the spare row stays base") << 101 << 28 << 3;
    QTest::newRow("least height") << 50 << 3 << 1;
}

void TestTBSmall::LayoutSharesTheHeight()
{
    QFETCH(int, height);
    QFETCH(int, graphHeight);
    QFETCH(int, gridStep);

    FakeEnvironment env;
    auto window = Started(env);
    Click(*window, "btnSmallWindow");
    TfmTBSmall& small = *window->SmallWindow();
    small.resize(240, height);
    QCOMPARE(small.height(), height);

    // Each strip is 238 wide, 240 less a one-pixel border on each side. The transmit graph starts
    // one row below the receive graph plus the split.
    QCOMPARE(Part(small, "pnlTop")->geometry(), QRect(1, 1, 238, 20));
    QCOMPARE(Part(small, "btnClose")->geometry(), QRect(218, 2, 15, 14));
    QCOMPARE(Part(small, "pbOnScreenRx")->geometry(), QRect(1, 21, 238, graphHeight));
    QCOMPARE(Part(small, "shpBWSplit")->geometry(), QRect(1, 21 + graphHeight, 238, 1));
    QCOMPARE(Part(small, "pbOnScreenTx")->geometry(), QRect(1, 22 + graphHeight, 238, graphHeight));
    QCOMPARE(Part(small, "pnlBottom")->geometry(), QRect(1, height - 22, 238, 21));

    // Black, with the grid lines at the step from the bottom-right corner, and row 0 free of them.
    const QImage& image = window->Model().SmallRxImage();
    QCOMPARE(image.size(), QSize(238, graphHeight));
    QCOMPARE(window->Model().SmallTxImage().size(), image.size());
    // The vertical line is checked one row above the bottom when the step exceeds 1, otherwise on
    // the bottom row. At 132, step 5 puts the vertical line at column 233 on row 42 and the
    // horizontal one at row 39.
    const int row = graphHeight - 1 - (gridStep > 1 ? 1 : 0);
    QCOMPARE(Pixel(image, 238 - gridStep, row), GridColor);
    QCOMPARE(Pixel(image, 101, graphHeight - gridStep), GridColor);
    QCOMPARE(Pixel(image, 101, 0), Black);
    // For steps above 1, the pixel just beyond each line must be black, which shows the lines are
    // one pixel wide.
    if (gridStep > 1) {
        QCOMPARE(Pixel(image, 238 - gridStep - 1, row), Black);
        QCOMPARE(Pixel(image, 101, graphHeight - gridStep - 1), Black);
    }
}

// Received bytes rise by 10000: 10000 / 1024 is about 9.77, shown as 9.8. Sent bytes rise by 2500:
// 2500 / 1024 is about 2.44, shown as 2.4. The third reading repeats the second, so the received
// rate falls to 0.0.
void TestTBSmall::TickDrawsGraphsAndRates()
{
    FakeEnvironment env;
    env.Table.Script({Reading({Row(2, 1000, 1000)}), Reading({Row(2, 11000, 3500)}), Reading({Row(2, 11000, 3500)})});
    auto window = Started(env);
    Click(*window, "btnSmallWindow");
    TfmTBSmall& small = *window->SmallWindow();

    window->tmrSecTimerTimer();
    window->tmrSecTimerTimer();
    QCOMPARE(Part<QLabel>(small, "lblRx")->text(), QStringLiteral("9.8 KB/sec"));
    QCOMPARE(Part<QLabel>(small, "lblTx")->text(), QStringLiteral("2.4 KB/sec"));
    QCOMPARE(Part<QLabel>(small, "lblRx")->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    QCOMPARE(Part<QLabel>(small, "lblTx")->palette().color(QPalette::WindowText), QColor(0, 0xFF, 0));

    // The burst is one second old at the third tick: one column in from the right edge, full
    // height, in the main graph's colours; the view shows the image.
    window->tmrSecTimerTimer();
    QCOMPARE(Part<QLabel>(small, "lblRx")->text(), QStringLiteral("0.0 KB/sec"));
    // Grabbing the view checks the pixels actually on screen, not only the model's image.
    const QImage shown = Part(small, "pbOnScreenRx")->grab().toImage();
    QCOMPARE(Pixel(shown, 234, 42), QColor(0xFF, 0, 0));
    QCOMPARE(Pixel(shown, 236, 0), QColor(0xFF, 0, 0));
    QCOMPARE(Pixel(shown, 237, 0), Black);
    QCOMPARE(Pixel(window->Model().SmallTxImage(), 234, 0), QColor(0, 0xFF, 0));
}

// QImage's cacheKey changes whenever the image is modified, so an unchanged key shows the small
// images went untouched over three ticks, while the main graph still drew the burst.
void TestTBSmall::ImagesNotDrawnWhileHidden()
{
    FakeEnvironment env;
    env.Table.Script({Reading({Row(2, 1000, 1000)}), Reading({Row(2, 1000, 1000)}), Reading({Row(2, 11000, 1000)}),
                      Reading({Row(2, 11000, 1000)})});
    auto window = Started(env);
    window->tmrSecTimerTimer();
    // Never opened: no images at all.
    QVERIFY(window->Model().SmallRxImage().isNull());

    Click(*window, "btnSmallWindow");
    TfmTBSmall& small = *window->SmallWindow();
    QTest::mouseClick(Part<QPushButton>(small, "btnClose"), Qt::LeftButton);
    const qint64 rxKey = window->Model().SmallRxImage().cacheKey();
    const qint64 txKey = window->Model().SmallTxImage().cacheKey();
    RunTicks(*window, 3);
    QCOMPARE(Pixel(window->Model().RxHistoryImage(), 227, 41), QColor(0xFF, 0, 0));
    QCOMPARE(window->Model().SmallRxImage().cacheKey(), rxKey);
    QCOMPARE(window->Model().SmallTxImage().cacheKey(), txKey);

    // Shown again, it is brought up to date at once, before the next tick.
    Click(*window, "btnSmallWindow");
    QCOMPARE(Pixel(window->Model().SmallRxImage(), 234, 42), QColor(0xFF, 0, 0));
}

void TestTBSmall::MainGraphsNotDrawnWhileHidden_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("hideButton");
    QTest::addColumn<QString>("showButton");

    QTest::newRow("swapped for the small window") << QString() << "btnSmallWindow" << "btnClose";
    QTest::newRow("hidden in the tray") << QString() << "btnMinimise" << QString();
    QTest::newRow("started in the tray") << "Minimised=1\n" << QString() << QString();
}

// Three ways to hide the main window: by the small window, by minimising to the tray, or by
// starting in the tray, which needs no button. Each time the main graph's image key stays the same
// across three ticks.
void TestTBSmall::MainGraphsNotDrawnWhileHidden()
{
    QFETCH(QString, settings);
    QFETCH(QString, hideButton);
    QFETCH(QString, showButton);

    FakeEnvironment env;
    // Only the automatic scale, all interfaces and the red columns of a first run draw the burst.
    WriteSettings(env, "AutoScale=1\nMonitorAll=1\niColorRxHigh=255\n" + settings);
    env.Table.Script({Reading({Row(2, 1000, 1000)}), Reading({Row(2, 1000, 1000)}), Reading({Row(2, 11000, 1000)}),
                      Reading({Row(2, 11000, 1000)})});
    auto window = Started(env);
    window->tmrSecTimerTimer();
    if (!hideButton.isEmpty())
        Click(*window, hideButton.toLatin1().constData());
    QVERIFY(!window->isVisible());
    const qint64 rxKey = window->Model().RxHistoryImage().cacheKey();
    RunTicks(*window, 3);
    QCOMPARE(window->Model().RxHistoryImage().cacheKey(), rxKey);

    // Back in sight, the burst of two ticks ago is there before the next tick.
    if (showButton.isEmpty())
        env.TrayArea.Click();
    else
        QTest::mouseClick(Part<QPushButton>(*window->SmallWindow(), "btnClose"), Qt::LeftButton);
    QVERIFY(window->isVisible());
    QCOMPARE(Pixel(window->Model().RxHistoryImage(), 227, 41), QColor(0xFF, 0, 0));
}

void TestTBSmall::ResizeStoresBoundsMoveDoesNot_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QRect>("stored");

    // A move alone is not stored. A resize stores the whole geometry, including a moved position.
    // Closing by the button keeps the stored bounds, while a window-manager close stores the moved
    // position.
    const QRect opened(520, 220, 240, 132);
    QTest::newRow("opened") << QString() << opened;
    QTest::newRow("moved") << "move" << opened;
    QTest::newRow("resized") << "resize" << QRect(520, 220, 200, 80);
    QTest::newRow("moved, then resized") << "move resize" << QRect(300, 310, 200, 80);
    QTest::newRow("moved, then closed by its button") << "move button" << opened;
    QTest::newRow("moved, then closed by the window manager") << "move close" << QRect(300, 310, 240, 132);
}

void TestTBSmall::ResizeStoresBoundsMoveDoesNot()
{
    QFETCH(QString, actions);
    QFETCH(QRect, stored);

    FakeEnvironment env;
    auto window = Started(env);
    Click(*window, "btnSmallWindow");
    TfmTBSmall& small = *window->SmallWindow();
    for (const QString& action : actions.split(u' ', Qt::SkipEmptyParts)) {
        if (action == u"move")
            small.move(300, 310);
        else if (action == u"resize")
            small.resize(200, 80);
        else if (action == u"button")
            QTest::mouseClick(Part<QPushButton>(small, "btnClose"), Qt::LeftButton);
        else
            small.close();
    }
    QCOMPARE(StoredBounds(*window), stored);

    // The next opening goes where the settings say.
    if (small.isVisible())
        QTest::mouseClick(Part<QPushButton>(small, "btnClose"), Qt::LeftButton);
    // Brings the main window back however the small one was closed, so its button can be pressed
    // again. The same small window reopens with the stored bounds.
    window->ShowMainWindow();
    Click(*window, "btnSmallWindow");
    QCOMPARE(small.geometry(), stored);
}

// The button sets iSmallShow to 0 and shows the main window directly, with no tray icon. The next
// press reuses the same small window object.
void TestTBSmall::CloseButtonBringsBackTheMainWindow()
{
    FakeEnvironment env;
    auto window = Started(env);
    Click(*window, "btnSmallWindow");
    TfmTBSmall& small = *window->SmallWindow();
    QTest::mouseClick(Part<QPushButton>(small, "btnClose"), Qt::LeftButton);

    QVERIFY(!small.isVisible());
    QVERIFY(window->isVisible());
    QVERIFY(!window->HiddenToTray());
    QVERIFY(!env.TrayArea.Visible);
    QCOMPARE(window->Model().Settings().iSmallShow, 0);

    // The same window again, at the next press.
    Click(*window, "btnSmallWindow");
    QCOMPARE(window->SmallWindow(), &small);
    QVERIFY(small.isVisible());
}

void TestTBSmall::WindowManagerClose_data()
{
    QTest::addColumn<bool>("trayAvailable");

    QTest::newRow("with a notification area: the icon leads back") << true;
    QTest::newRow("without one: the main window comes back") << false;
}

// close() returns true, so the close was accepted. The graphs stop being shown but iSmallShow
// stays 1. With a notification area the icon appears and its click restores the main window;
// without one the main window comes back at once. It is never left minimised.
void TestTBSmall::WindowManagerClose()
{
    QFETCH(bool, trayAvailable);

    FakeEnvironment env;
    env.TrayArea.Available = trayAvailable;
    auto window = Started(env);
    Click(*window, "btnSmallWindow");
    TfmTBSmall& small = *window->SmallWindow();
    QVERIFY(small.close());

    QVERIFY(!small.isVisible());
    QVERIFY(!window->Model().SmallGraphsShown());
    // Closed by other means than its button: the flag keeps its last value.
    QCOMPARE(window->Model().Settings().iSmallShow, 1);
    QCOMPARE(window->isVisible(), !trayAvailable);
    QCOMPARE(env.TrayArea.Visible, trayAvailable);
    if (trayAvailable) {
        env.TrayArea.Click();
        QVERIFY(window->isVisible());
        QVERIFY(!env.TrayArea.Visible);
    }
    QVERIFY(!window->isMinimized());
}

// Both pressable parts show the pointing hand. The caption sits on imgBarTop and lets mouse events
// through to it.
void TestTBSmall::HandOverWhatReactsToTheMouse()
{
    FakeEnvironment env;
    auto window = Started(env);
    Click(*window, "btnSmallWindow");
    const TfmTBSmall& small = *window->SmallWindow();
    for (const char* name : {"imgBarTop", "btnClose"}) {
        const QWidget* widget = Part(small, name);
        QVERIFY2(widget && widget->cursor().shape() == Qt::PointingHandCursor, name);
    }
    // Presses on the caption reach the title picture under it, which moves the window.
    const QWidget* caption = Part(small, "lblCaption");
    QCOMPARE(caption->parentWidget(), Part(small, "imgBarTop"));
    QVERIFY(caption->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(Part<QPushButton>(small, "btnClose")->toolTip(), QStringLiteral("Close"));
}

// The caption sits at (5, 2), is white, has an 11-pixel font and is visible, and a size hint no
// wider than the label means its text is not cut off.
void TestTBSmall::TitleAndCaption()
{
    FakeEnvironment env;
    auto window = Started(env);
    Click(*window, "btnSmallWindow");
    const TfmTBSmall& small = *window->SmallWindow();

    // The caption the task bar and the window list show; the window draws none of its own.
    QCOMPARE(small.windowTitle(), QStringLiteral("Tallybird Small Window"));
    // Its own title strip names the product, in white 8-point type at (5, 2) on the title picture.
    const auto* caption = Part<QLabel>(small, "lblCaption");
    QCOMPARE(caption->text(), QStringLiteral("Tallybird"));
    QCOMPARE(caption->pos(), QPoint(5, 2));
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(caption->font().pixelSize(), 11);
    QVERIFY(caption->isVisible());
    QVERIFY(caption->sizeHint().width() <= caption->width());
}

QTEST_MAIN(TestTBSmall)
#include "TestTBSmall.moc"
