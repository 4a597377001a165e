// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEnvironment.h"
#include "ImageChecks.h"
#include "MeterArt.h"
#include "MonitorControl.h"
#include "Settings.h"
#include "TrafficGraph.h"

#include <QTest>

#include <limits>

// Lets QTest store Direction in a data column, which UpperLimitBar_data needs.
Q_DECLARE_METATYPE(Direction)

namespace {

// Size of the main graph views. HistoryImages uses it by default, and ScaleWindow is given the
// width.
constexpr int GraphWidth = 231;
constexpr int GraphHeight = 43;

// Expected segment colours of the upper limit bar, followed by the grid colour and the background
// EmptyGraph fills with.
const QColor Red = QColor::fromRgb(0xFF0000);
const QColor Green = QColor::fromRgb(0x00FF00);
const QColor White = QColor::fromRgb(0xE2E2E2);
const QColor Unlit = QColor::fromRgb(0x474747);
const QColor Black = QColor::fromRgb(0x000000);
const QColor GridColor = QColor::fromRgb(0x2B2B2B);
const QColor Background = QColor::fromRgb(0x1E1E1E);

// Interfaces whose counters grow by the given deltas, one table reading per tick.
class Traffic {
public:
    // Interfaces named in leftOut are not counted by "All Connections (Adapters)".
    explicit Traffic(const QStringList& descriptions, const QStringList& leftOut = {})
    {
        // Interface indexes start at 1 and follow the order of the descriptions, so interfaces
        // with equal descriptions still differ by index.
        for (int i = 0; i < descriptions.size(); ++i) {
            Rows.push_back({uint32_t(i + 1), 1, 1, descriptions[i]});
            // Counted feeds the all-interfaces total; a left-out interface can still be chosen by
            // name.
            Rows.back().Counted = !leftOut.contains(descriptions[i]);
        }
        // The starting counters are read once here, so each Tick is a later reading whose counters
        // have grown by exactly the deltas passed.
        Read();
    }

    // The deltas of each interface, in the order of the descriptions.
    void Tick(const QList<int>& rx, const QList<int>& tx)
    {
        // rx and tx need at least one entry per interface, and entry i goes to the i-th
        // description.
        for (size_t i = 0; i < Rows.size(); ++i) {
            Rows[i].InOctets += rx[i];
            Rows[i].OutOctets += tx[i];
        }
        Read();
    }

    // The monitor that every reading is fed to; the tests hand it to the graph.
    TMonControl Monitor;

private:
    void Read()
    {
        // Each reading scripts a single successful table result holding the current counters, and
        // the monitor then reads it once.
        Table.Script({{TableResult::Success, Rows, false}});
        Monitor.UpdateInterfaces(Table);
    }

    FakeInterfaceTable Table;
    std::vector<InterfaceRow> Rows;
};

SettingsRecord FirstRunSettings()
{
    SettingsRecord settings;
    // Defaults as on a first run, with the date fixed in code so that they do not depend on when
    // the test runs.
    SettingsStore::ApplyDefaultSettings(settings, QDate(2026, 1, 1));
    return settings;
}

QColor Pixel(const QImage& image, int x, int y)
{
    return QColor::fromRgb(image.pixel(x, y));
}

// Bar colours stored as 0x00BBGGRR, asymmetric so that swapped channels show.
constexpr int RxColorRef = 0x000080FF;
// Read as 0x00BBGGRR, 0x000080FF is red FF, green 80 and blue 00, hence RxColor 0xFF8000;
// TxColorRef gives red 10, green 40 and blue C0, hence 0x1040C0.
constexpr int TxColorRef = 0x00C04010;
const QColor RxColor = QColor::fromRgb(0xFF8000);
const QColor TxColor = QColor::fromRgb(0x1040C0);

SettingsRecord GraphSettings()
{
    // First-run defaults with the two bar colours replaced, so download and upload pixels can be
    // told apart.
    SettingsRecord settings = FirstRunSettings();
    settings.iColorRxHigh = RxColorRef;
    settings.iColorTxHigh = TxColorRef;
    return settings;
}

// The two history images of the window, redrawn as the tick does.
struct HistoryImages {
    // Defaults to the view size, 231 by 43.
    explicit HistoryImages(QSize size = QSize(GraphWidth, GraphHeight))
        : Rx(size, QImage::Format_RGB32), Tx(size, QImage::Format_RGB32)
    {
        // The window creates them black.
        Rx.fill(Qt::black);
        Tx.fill(Qt::black);
    }

    bool Redraw(TrafficGraph& graph, const TMonControl& monitor, SettingsRecord& settings)
    {
        // Returns whether the graph drew into either image; RedrawOnlyWhatChanged relies on this.
        return graph.Redraw(monitor, settings, Rx, Tx);
    }

    QImage Rx;
    QImage Tx;
};

// One redraw at the size of the views.
void Redraw(TrafficGraph& graph, const TMonControl& monitor, SettingsRecord& settings)
{
    // Fresh black images on each call, so only the graph's own state carries over between redraws.
    HistoryImages images;
    images.Redraw(graph, monitor, settings);
}

QImage EmptyGraph(QSize size)
{
    // What a graph with no bars shows: the background with the grid drawn over it.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Background);
    DrawGraphGrid(image);
    return image;
}

// The bar of the column at x: pixels x to x + 2 on every second row, from the second row from
// the bottom up to highestRow.
void AddBar(QImage& image, int x, int highestRow, const QColor& color)
{
    // At height 43 the rows are 41, 39 and so on, down to highestRow. So 1 gives a full bar of 21
    // rows, 35 lights rows 41 to 35, and 43 lights nothing.
    for (int y = image.height() - 2; y >= highestRow; y -= 2) {
        for (int i = x; i < x + 3; ++i)
            image.setPixelColor(i, y, color);
    }
}

// The same bar in every visible column but the newest, which lies beyond the right edge.
void AddSteadyBars(QImage& image, int highestRow, const QColor& color)
{
    // Columns sit 4 pixels apart, starting at width - 4. At width 231 that is x = 227, 223, ...,
    // 3, which makes 57 columns.
    for (int x = image.width() - 4; x > 0; x -= 4)
        AddBar(image, x, highestRow, color);
}


} // namespace

// Each private slot is a test function; the slots named with _data fill its rows.
class TestTrafficGraph : public QObject {
    Q_OBJECT

private slots:
    void RedrawSetsBackground();
    void Averages_data();
    void Averages();
    void AutoScale_data();
    void AutoScale();
    void LeftOutInterfacesNotGraphed_data();
    void LeftOutInterfacesNotGraphed();
    void FixedScale_data();
    void FixedScale();
    void UpperLimitsOnlyGrow();
    void ScaleWindow_data();
    void ScaleWindow();
    void EmptyGraphs_data();
    void EmptyGraphs();
    void BurstColumns_data();
    void BurstColumns();
    void FixedScaleBars_data();
    void FixedScaleBars();
    void Labels_data();
    void Labels();
    void Grid_data();
    void Grid();
    void SmallGrid_data();
    void SmallGrid();
    void SmallColumns_data();
    void SmallColumns();
    void UpperLimitBar_data();
    void UpperLimitBar();
    void RedrawOnlyWhatChanged_data();
    void RedrawOnlyWhatChanged();
    void UpperLimitBarOnlyWhatChanged_data();
    void UpperLimitBarOnlyWhatChanged();
    void SegmentPictures_data();
    void SegmentPictures();
};

void TestTrafficGraph::RedrawSetsBackground()
{
    SettingsRecord settings = FirstRunSettings();
    // Any other value must be overwritten by the redraw.
    settings.ColorBack = 255;
    TrafficGraph graph;
    Redraw(graph, TMonControl(), settings);
    // 1973790 is 0x1E1E1E, the Background grey, which reads the same in either byte order.
    QCOMPARE(settings.ColorBack, 1973790);
}

void TestTrafficGraph::Averages_data()
{
    QTest::addColumn<int>("monitorAll");
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<qint64>("rx");
    QTest::addColumn<qint64>("tx");

    // The window holds 231 samples, so eth0's burst averages 231 × 462 / 231 = 462, plus 100 and
    // 40 from the two wlan0 interfaces; tx is 231 + 10 + 4 = 245.
    QTest::newRow("all summed") << 1 << QString() << 602LL << 245LL;
    QTest::newRow("one adapter") << 0 << "eth0" << 462LL << 231LL;
    // Two interfaces share the description wlan0, and the later one, with 40 and 4, is the one
    // graphed.
    QTest::newRow("later of equal descriptions") << 0 << "wlan0" << 40LL << 4LL;
    // Adapter names match case-sensitively: Eth0 finds nothing, and both averages are 0.
    QTest::newRow("no matching adapter") << 0 << "Eth0" << 0LL << 0LL;
}

void TestTrafficGraph::Averages()
{
    QFETCH(int, monitorAll);
    QFETCH(QString, adapter);
    QFETCH(qint64, rx);
    QFETCH(qint64, tx);

    // eth0 sends one burst exactly 230 seconds ago, the oldest sample of the window, after
    // heavier traffic just outside it; the two wlan0 interfaces are steady.
    Traffic traffic({"eth0", "wlan0", "wlan0"});
    // 5000 bytes per second for 100 seconds before the window, to show that these seconds stay out
    // of the average.
    for (int i = 0; i < 100; ++i)
        traffic.Tick({5000, 100, 40}, {5000, 10, 4});
    // The burst is sized to average exactly 462 and 231 over 231 samples.
    traffic.Tick({231 * 462, 100, 40}, {231 * 231, 10, 4});
    // 230 idle seconds make the burst the oldest sample of the window.
    for (int i = 0; i < GraphWidth - 1; ++i)
        traffic.Tick({0, 100, 40}, {0, 10, 4});

    SettingsRecord settings = FirstRunSettings();
    settings.MonitorAll = monitorAll;
    settings.MonitorAdapter = adapter;
    TrafficGraph graph;
    Redraw(graph, traffic.Monitor, settings);
    QCOMPARE(graph.AverageRx, rx);
    QCOMPARE(graph.AverageTx, tx);
}

void TestTrafficGraph::AutoScale_data()
{
    QTest::addColumn<int>("burstAge");
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("monitorAll");
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<qint64>("rx");
    QTest::addColumn<qint64>("tx");

    // The scale sums each interface's own maximum: eth0's burst, wlan0's burst and the second eth0.
    QTest::newRow("burst just taken") << 0 << 3 << 1 << 1 << QString() << 12070LL << 4050LL;
    QTest::newRow("burst 57 seconds old") << 57 << 3 << 1 << 1 << QString() << 12070LL << 4050LL;
    // Once eth0's burst leaves, the sums are 300 + 2000 + 70 = 2370 and 100 + 20 + 30 = 150;
    // wlan0's burst at age 5 stays inside every window tested.
    QTest::newRow("burst 58 seconds old has left") << 58 << 3 << 1 << 1 << QString() << 2370LL << 150LL;
    // A pitch of zero keeps the 58-sample window of the first-run pitch, as the keys-absent row of
    // ScaleWindow also shows.
    QTest::newRow("no pitch: 57 seconds") << 57 << 0 << 0 << 1 << QString() << 12070LL << 4050LL;
    QTest::newRow("no pitch: 58 seconds") << 58 << 0 << 0 << 1 << QString() << 2370LL << 150LL;
    // A pitch of 5 + 3 = 8 shrinks the window to 29 samples, ages 0 to 28, so a burst 29 seconds
    // old is already out.
    QTest::newRow("8-pixel pitch: 29 seconds") << 29 << 5 << 3 << 1 << QString() << 2370LL << 150LL;
    QTest::newRow("one adapter") << 57 << 3 << 1 << 0 << "wlan0" << 2000LL << 20LL;
    // The later eth0 entry is the steady one with 70 and 30, so its scale ignores the first eth0's
    // burst.
    QTest::newRow("later of equal descriptions") << 0 << 3 << 1 << 0 << "eth0" << 70LL << 30LL;
}

void TestTrafficGraph::AutoScale()
{
    QFETCH(int, burstAge);
    QFETCH(int, barWidth);
    QFETCH(int, spacing);
    QFETCH(int, monitorAll);
    QFETCH(QString, adapter);
    QFETCH(qint64, rx);
    QFETCH(qint64, tx);

    Traffic traffic({"eth0", "wlan0", "eth0"});
    // 70 ticks beyond the burst age, so there is history on both sides of the burst.
    const int ticks = burstAge + 70;
    // age counts down to 0, the newest reading, and only the tick at burstAge carries eth0's
    // burst.
    for (int age = ticks - 1; age >= 0; --age) {
        const bool burst = age == burstAge;
        traffic.Tick({burst ? 10000 : 300, age == 5 ? 2000 : 50, 70}, {burst ? 4000 : 100, 20, 30});
    }

    SettingsRecord settings = FirstRunSettings();
    settings.iBarWidth = barWidth;
    settings.iSpacing = spacing;
    settings.MonitorAll = monitorAll;
    settings.MonitorAdapter = adapter;
    TrafficGraph graph;
    Redraw(graph, traffic.Monitor, settings);
    QCOMPARE(graph.ScaleRx, rx);
    QCOMPARE(graph.ScaleTx, tx);
}

void TestTrafficGraph::LeftOutInterfacesNotGraphed_data()
{
    QTest::addColumn<int>("monitorAll");
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<qint64>("averageRx");
    QTest::addColumn<qint64>("scaleRx");

    // docker0 relays what eth0 received: the graph of all interfaces shows eth0's bytes once.
    // Steady traffic, then a burst in the newest second: (230 × 2000 + 5000) / 231 on average.
    QTest::newRow("all") << 1 << QString() << 2012LL << 5000LL;
    // docker0 can still be monitored on its own: (230 × 1000 + 2500) / 231 = 1006.49, truncated to
    // 1006, with a scale of 2500.
    QTest::newRow("the bridge chosen alone") << 0 << "docker0" << 1006LL << 2500LL;
}

void TestTrafficGraph::LeftOutInterfacesNotGraphed()
{
    QFETCH(int, monitorAll);
    QFETCH(QString, adapter);
    QFETCH(qint64, averageRx);
    QFETCH(qint64, scaleRx);

    Traffic traffic({"eth0", "docker0"}, {"docker0"});
    // 231 steady seconds fill the window, and the burst then pushes the oldest one out.
    for (int i = 0; i < GraphWidth; ++i)
        traffic.Tick({2000, 1000}, {0, 0});
    traffic.Tick({5000, 2500}, {0, 0});
    SettingsRecord settings = FirstRunSettings();
    settings.MonitorAll = monitorAll;
    settings.MonitorAdapter = adapter;
    TrafficGraph graph;
    Redraw(graph, traffic.Monitor, settings);
    QCOMPARE(graph.AverageRx, averageRx);
    QCOMPARE(graph.ScaleRx, scaleRx);
}

void TestTrafficGraph::FixedScale_data()
{
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<int>("monitorAll");
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<qint64>("scale");

    // With a fixed scale both directions use BandBytesUserSet as it stands, 7000, whatever traffic
    // arrived.
    QTest::newRow("all connections") << QStringList{"eth0"} << 1 << QString() << 7000LL;
    QTest::newRow("matching adapter") << QStringList{"eth0"} << 0 << "eth0" << 7000LL;
    // No monitored interface means a scale of 0, even when the scale is fixed.
    QTest::newRow("no matching adapter") << QStringList{"eth0"} << 0 << "Dial-Up Connection" << 0LL;
    QTest::newRow("no interface yet") << QStringList{} << 1 << QString() << 0LL;
}

void TestTrafficGraph::FixedScale()
{
    QFETCH(QStringList, interfaces);
    QFETCH(int, monitorAll);
    QFETCH(QString, adapter);
    QFETCH(qint64, scale);

    Traffic traffic(interfaces);
    // Traffic far above 7000 per second, to show that it does not raise a fixed scale.
    for (int i = 0; i < 3; ++i)
        traffic.Tick(QList<int>(interfaces.size(), 50000), QList<int>(interfaces.size(), 20000));

    SettingsRecord settings = FirstRunSettings();
    settings.AutoScale = 0;
    settings.BandBytesUserSet = 7000;
    settings.MonitorAll = monitorAll;
    settings.MonitorAdapter = adapter;
    TrafficGraph graph;
    Redraw(graph, traffic.Monitor, settings);
    QCOMPARE(graph.ScaleRx, scale);
    QCOMPARE(graph.ScaleTx, scale);
}

void TestTrafficGraph::UpperLimitsOnlyGrow()
{
    SettingsRecord settings = FirstRunSettings();
    TrafficGraph graph;
    Traffic traffic({"eth0"});
    // The program redraws after every reading.
    auto tick = [&](int rx, int tx) {
        traffic.Tick({rx}, {tx});
        Redraw(graph, traffic.Monitor, settings);
    };

    // One tick puts 8000 and 3000 in the history, and the upper limits take them as their first
    // values.
    tick(8000, 3000);
    QCOMPARE(graph.UpperLimitRx, 8000);
    QCOMPARE(graph.UpperLimitTx, 3000);

    // 58 quieter seconds push the first reading out of the 58-sample scale window, so the scales
    // fall to 300 and 100 while the upper limits keep their highs.
    for (int i = 0; i < 58; ++i)
        tick(300, 100);
    QCOMPARE(graph.ScaleRx, 300);
    QCOMPARE(graph.ScaleTx, 100);
    QCOMPARE(graph.UpperLimitRx, 8000);
    QCOMPARE(graph.UpperLimitTx, 3000);

    // Monitoring an adapter that does not exist drops the scales to 0 but leaves the upper limits.
    settings.MonitorAll = 0;
    settings.MonitorAdapter = QStringLiteral("Dial-Up Connection");
    tick(300, 100);
    QCOMPARE(graph.ScaleRx, 0);
    QCOMPARE(graph.ScaleTx, 0);
    QCOMPARE(graph.UpperLimitRx, 8000);
    QCOMPARE(graph.UpperLimitTx, 3000);

    settings.MonitorAll = 1;
    // Back on all interfaces, 9000 exceeds the rx limit and raises it, while 2000 stays below the
    // tx limit of 3000.
    tick(9000, 2000);
    QCOMPARE(graph.UpperLimitRx, 9000);
    QCOMPARE(graph.UpperLimitTx, 3000);
}

void TestTrafficGraph::EmptyGraphs_data()
{
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("monitorAll");
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<int>("autoScale");

    // The first two rows keep monitoring everything; the last two switch to an adapter that
    // matches nothing for the final second.
    QTest::newRow("no interface") << QStringList{} << 0 << 1 << QString() << 1;
    QTest::newRow("idle interface") << QStringList{"eth0"} << 0 << 1 << QString() << 1;
    QTest::newRow("adapter matching nothing") << QStringList{"eth0"} << 5000 << 0 << "Eth0" << 1;
    QTest::newRow("adapter matching nothing, fixed scale")
        << QStringList{"eth0"} << 5000 << 0 << "Dial-Up Connection" << 0;
}

void TestTrafficGraph::EmptyGraphs()
{
    QFETCH(QStringList, interfaces);
    QFETCH(int, rate);
    QFETCH(int, monitorAll);
    QFETCH(QString, adapter);
    QFETCH(int, autoScale);

    Traffic traffic(interfaces);
    SettingsRecord settings = GraphSettings();
    settings.AutoScale = autoScale;
    settings.BandBytesUserSet = 7000;
    TrafficGraph graph;
    HistoryImages images;
    // 70 seconds on all interfaces, so the switch happens with full history and raised upper
    // limits.
    for (int i = 0; i < 70; ++i) {
        traffic.Tick(QList<int>(interfaces.size(), rate), QList<int>(interfaces.size(), rate / 2));
        images.Redraw(graph, traffic.Monitor, settings);
    }
    const qint64 upperLimitRx = graph.UpperLimitRx;
    const qint64 upperLimitTx = graph.UpperLimitTx;

    // The settings change just before the last reading and redraw.
    settings.MonitorAll = monitorAll;
    settings.MonitorAdapter = adapter;
    traffic.Tick(QList<int>(interfaces.size(), rate), QList<int>(interfaces.size(), rate / 2));
    images.Redraw(graph, traffic.Monitor, settings);

    // Every bar is gone from both images, not only the newest column.
    const QImage empty = EmptyGraph(images.Rx.size());
    QCOMPARE(FirstDifference(images.Rx, empty), QString());
    QCOMPARE(FirstDifference(images.Tx, empty), QString());
    // Both labels read 0 in the download colour, and the upper limits keep what the earlier
    // seconds set.
    QCOMPARE(graph.MaxText(), "0 bytes/sec");
    QCOMPARE(graph.MaxColor(), RxColor);
    QCOMPARE(graph.AverageText(), "0 bytes/sec");
    QCOMPARE(graph.AverageColor(), RxColor);
    QCOMPARE(graph.UpperLimitRx, upperLimitRx);
    QCOMPARE(graph.UpperLimitTx, upperLimitTx);
}

void TestTrafficGraph::BurstColumns_data()
{
    QTest::addColumn<int>("burstAge");
    QTest::addColumn<QList<QPoint>>("bars");
    QTest::addColumn<QString>("maxText");

    // A burst of 10000 bytes, 2000 bytes the second after, then silence; each bar is its column's
    // x and highest lit row. Row 1 is a full bar, 20 % reaches row 35.
    QTest::newRow("burst just taken: beyond the right edge") << 0 << QList<QPoint>{} << "9 KB/sec";
    QTest::newRow("1 second old") << 1 << QList<QPoint>{{227, 1}} << "9 KB/sec";
    QTest::newRow("2 seconds old") << 2 << QList<QPoint>{{223, 1}, {227, 35}} << "9 KB/sec";
    QTest::newRow("57 seconds old: leftmost column") << 57 << QList<QPoint>{{3, 1}, {7, 35}} << "9 KB/sec";
    // With the burst out of the 58-sample window, 2000 becomes the scale: a full bar at x = 3, and
    // 2000 / 1024 gives 1 KB/sec.
    QTest::newRow("58 seconds old: gone, next largest scales") << 58 << QList<QPoint>{{3, 1}} << "1 KB/sec";
}

void TestTrafficGraph::BurstColumns()
{
    QFETCH(int, burstAge);
    QFETCH(QList<QPoint>, bars);
    QFETCH(QString, maxText);

    Traffic traffic({"eth0"});
    SettingsRecord settings = GraphSettings();
    settings.AutoScale = 1;
    TrafficGraph graph;
    HistoryImages images;
    // Redrawn every second on the same images, so bars left from earlier seconds would show.
    for (int age = burstAge + 3; age >= 0; --age) {
        // tx is a quarter of rx, so both images get bars of the same height.
        const int rx = age == burstAge ? 10000 : age == burstAge - 1 ? 2000 : 0;
        traffic.Tick({rx}, {rx / 4});
        images.Redraw(graph, traffic.Monitor, settings);
    }

    // Bars drawn in earlier seconds must be gone, because each image must match exactly the
    // expected set of bars.
    QImage expectedRx = EmptyGraph(images.Rx.size());
    QImage expectedTx = expectedRx;
    for (const QPoint& bar : bars) {
        AddBar(expectedRx, bar.x(), bar.y(), RxColor);
        AddBar(expectedTx, bar.x(), bar.y(), TxColor);
    }
    QCOMPARE(FirstDifference(images.Rx, expectedRx), QString());
    QCOMPARE(FirstDifference(images.Tx, expectedTx), QString());
    QCOMPARE(graph.MaxText(), maxText);
}

void TestTrafficGraph::FixedScaleBars_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bandBytes");
    QTest::addColumn<int>("rxRate");
    QTest::addColumn<int>("txRate");
    QTest::addColumn<int>("rxHighestRow");
    QTest::addColumn<int>("txHighestRow");
    QTest::addColumn<QString>("maxText");

    // A highest row equal to the height means nothing shows.
    const QSize view(GraphWidth, GraphHeight);
    // With the scale fixed at 7000, 3500 lights rows 41 to 21 and 1750 lights rows 41 to 33; 7000
    // / 1024 gives 6 KB/sec.
    QTest::newRow("half and quarter") << view << 7000 << 3500 << 1750 << 21 << 33 << "6 KB/sec";
    QTest::newRow("full") << view << 7000 << 7000 << 7000 << 1 << 1 << "6 KB/sec";
    QTest::newRow("double: cut at the top") << view << 7000 << 14000 << 14000 << 1 << 1 << "6 KB/sec";
    // 700 is a tenth of the scale and lights only rows 41 and 39; 70 and 0 light nothing.
    QTest::newRow("a tenth") << view << 7000 << 700 << 0 << 39 << 43 << "6 KB/sec";
    QTest::newRow("too little for a row") << view << 7000 << 70 << 0 << 43 << 43 << "6 KB/sec";
    // The largest int delta on a 1-byte scale still gives a full bar, and 1 / 1024 reads 0 KB/sec.
    QTest::newRow("largest delta on a 1-byte scale")
        << view << 1 << std::numeric_limits<int>::max() << 1 << 1 << 1 << "0 KB/sec";
    // At 800 by 200 the bars start at row 198 and step by 2, so a full bar reaches row 0 and half
    // a bar reaches row 100.
    QTest::newRow("initial image size: row 0 lit") << QSize(800, 200) << 7000 << 7000 << 3500 << 0 << 100 << "6 KB/sec";
}

void TestTrafficGraph::FixedScaleBars()
{
    QFETCH(QSize, size);
    QFETCH(int, bandBytes);
    QFETCH(int, rxRate);
    QFETCH(int, txRate);
    QFETCH(int, rxHighestRow);
    QFETCH(int, txHighestRow);
    QFETCH(QString, maxText);

    Traffic traffic({"eth0"});
    // 250 seconds fill every visible column with the same rate.
    for (int i = 0; i < 250; ++i)
        traffic.Tick({rxRate}, {txRate});
    SettingsRecord settings = GraphSettings();
    settings.AutoScale = 0;
    settings.BandBytesUserSet = bandBytes;
    TrafficGraph graph;
    HistoryImages images(size);
    images.Redraw(graph, traffic.Monitor, settings);

    QImage expectedRx = EmptyGraph(size);
    QImage expectedTx = expectedRx;
    AddSteadyBars(expectedRx, rxHighestRow, RxColor);
    AddSteadyBars(expectedTx, txHighestRow, TxColor);
    QCOMPARE(FirstDifference(images.Rx, expectedRx), QString());
    QCOMPARE(FirstDifference(images.Tx, expectedTx), QString());
    QCOMPARE(graph.MaxText(), maxText);
}

void TestTrafficGraph::Labels_data()
{
    QTest::addColumn<int>("maxSwitches");
    QTest::addColumn<int>("averageSwitches");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<QColor>("maxColor");
    QTest::addColumn<QString>("averageText");
    QTest::addColumn<QColor>("averageColor");

    // Scales 20000 and 9000 bytes, averages 7056 and 3025.
    QTest::newRow("at start") << 0 << 0 << "19 KB/sec" << RxColor << "6 KB/sec" << RxColor;
    // 20000 / 1024 = 19.5 shows as 19 and 9000 / 1024 as 8. The averages (230 × 7000 + 20000) /
    // 231 = 7056 and (230 × 3000 + 9000) / 231 = 3025 show as 6 and 2.
    QTest::newRow("max switched") << 1 << 0 << "8 KB/sec" << TxColor << "6 KB/sec" << RxColor;
    QTest::newRow("max switched back") << 2 << 0 << "19 KB/sec" << RxColor << "6 KB/sec" << RxColor;
    QTest::newRow("average switched") << 0 << 1 << "19 KB/sec" << RxColor << "2 KB/sec" << TxColor;
    QTest::newRow("average switched back") << 0 << 2 << "19 KB/sec" << RxColor << "6 KB/sec" << RxColor;
    QTest::newRow("both switched") << 1 << 1 << "8 KB/sec" << TxColor << "2 KB/sec" << TxColor;
}

void TestTrafficGraph::Labels()
{
    QFETCH(int, maxSwitches);
    QFETCH(int, averageSwitches);
    QFETCH(QString, maxText);
    QFETCH(QColor, maxColor);
    QFETCH(QString, averageText);
    QFETCH(QColor, averageColor);

    Traffic traffic({"eth0"});
    for (int age = 299; age >= 0; --age) {
        // A burst 10 seconds old sits inside both the 58-sample scale window and the 231-sample
        // average window.
        const bool burst = age == 10;
        traffic.Tick({burst ? 20000 : 7000}, {burst ? 9000 : 3000});
    }
    SettingsRecord settings = GraphSettings();
    settings.AutoScale = 1;
    TrafficGraph graph;
    Redraw(graph, traffic.Monitor, settings);

    // Each switch toggles between download and upload, so two switches return to download.
    for (int i = 0; i < maxSwitches; ++i)
        graph.SwitchMaxView();
    for (int i = 0; i < averageSwitches; ++i)
        graph.SwitchAverageView();
    // The labels wait for the next redraw.
    QCOMPARE(graph.MaxText(), "19 KB/sec");
    QCOMPARE(graph.AverageText(), "6 KB/sec");

    // Only this redraw applies the switches.
    Redraw(graph, traffic.Monitor, settings);
    QCOMPARE(graph.MaxText(), maxText);
    QCOMPARE(graph.MaxColor(), maxColor);
    QCOMPARE(graph.AverageText(), averageText);
    QCOMPARE(graph.AverageColor(), averageColor);
}

void TestTrafficGraph::ScaleWindow_data()
{
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("window");

    // 231 pixels at a pitch of 3 + 1 = 4 give 58 samples, and a pitch of 8 gives 29.
    QTest::newRow("first-run pitch") << 3 << 1 << 58;
    QTest::newRow("wider bars") << 5 << 3 << 29;
    // A pitch of zero or less falls back to the 58 samples of the first-run pitch.
    QTest::newRow("keys absent") << 0 << 0 << 58;
    QTest::newRow("negative sum") << 1 << -4 << 58;
    // The file may hold any numbers; a pitch wider than the graph leaves only the newest sample.
    constexpr int largest = std::numeric_limits<int>::max();
    constexpr int smallest = std::numeric_limits<int>::min();
    // A pitch of 301 leaves only the newest sample.
    QTest::newRow("bar wider than the graph") << 300 << 1 << 1;
    QTest::newRow("largest bar width") << largest << 1 << 1;
    QTest::newRow("largest spacing") << 3 << largest << 1;
    // The sums are taken as true values: largest + largest is far above 231 and gives 1, while
    // largest + smallest is -1 and falls back to 58.
    QTest::newRow("largest both") << largest << largest << 1;
    QTest::newRow("smallest both") << smallest << smallest << 58;
    QTest::newRow("largest and smallest") << largest << smallest << 58;
}

void TestTrafficGraph::ScaleWindow()
{
    QFETCH(int, barWidth);
    QFETCH(int, spacing);
    QFETCH(int, window);

    QCOMPARE(TrafficGraph::ScaleWindow(GraphWidth, barWidth, spacing), window);
}

void TestTrafficGraph::Grid_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("onGrid");

    const QSize view(GraphWidth, GraphHeight);
    // Verticals run from row 1 to the bottom row 42. Horizontals at rows 3 and 38 span the full
    // width, and the bottom row has none.
    QTest::newRow("vertical line") << view << QPoint(226, 10) << true;
    QTest::newRow("leftmost vertical line") << view << QPoint(1, 20) << true;
    QTest::newRow("between vertical lines") << view << QPoint(227, 10) << false;
    QTest::newRow("left edge") << view << QPoint(0, 20) << false;
    QTest::newRow("verticals reach row 1") << view << QPoint(226, 1) << true;
    QTest::newRow("verticals leave row 0") << view << QPoint(226, 0) << false;
    QTest::newRow("verticals reach the bottom row") << view << QPoint(226, 42) << true;
    QTest::newRow("bottom row has no horizontal") << view << QPoint(100, 42) << false;
    QTest::newRow("lowest horizontal, left end") << view << QPoint(0, 38) << true;
    QTest::newRow("lowest horizontal, right end") << view << QPoint(230, 38) << true;
    QTest::newRow("highest horizontal") << view << QPoint(100, 3) << true;
    QTest::newRow("above the highest horizontal") << view << QPoint(100, 2) << false;

    const QSize initial(800, 200);
    // At the initial 800 by 200 size the lines move: there is a vertical at x = 5 and a horizontal
    // at row 100, and the rightmost column stays clear.
    QTest::newRow("initial size: vertical") << initial << QPoint(5, 101) << true;
    QTest::newRow("initial size: off the grid") << initial << QPoint(6, 101) << false;
    QTest::newRow("initial size: horizontal") << initial << QPoint(0, 100) << true;
    QTest::newRow("initial size: right edge") << initial << QPoint(799, 101) << false;
}

void TestTrafficGraph::Grid()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, pixel);
    QFETCH(bool, onGrid);

    QImage image(size, QImage::Format_RGB32);
    image.fill(Background);
    DrawGraphGrid(image);
    QCOMPARE(Pixel(image, pixel.x(), pixel.y()), onGrid ? GridColor : Background);
}

void TestTrafficGraph::SmallGrid_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("onGrid");

    // An eighth of the height apart, counted from the bottom-right corner like the main grid.
    const QSize firstRun(238, 44);
    // 44 / 8 = 5, giving a vertical at 238 - 5 = 233 and a horizontal at 44 - 5 = 39.
    QTest::newRow("44 high: vertical at step 5") << firstRun << QPoint(233, 20) << true;
    QTest::newRow("44 high: between verticals") << firstRun << QPoint(232, 20) << false;
    QTest::newRow("44 high: horizontal") << firstRun << QPoint(101, 39) << true;
    QTest::newRow("44 high: above it") << firstRun << QPoint(101, 38) << false;
    // 16 / 8 = 2, giving a vertical at 238 - 2 = 236.
    QTest::newRow("16 high: vertical at step 2") << QSize(238, 16) << QPoint(236, 9) << true;
    QTest::newRow("16 high: between verticals") << QSize(238, 16) << QPoint(235, 9) << false;
    // 7 / 8 is 0, which becomes a step of 1, so every pixel below row 0 is on the grid.
    QTest::newRow("7 high: step 1, every pixel below row 0") << QSize(238, 7) << QPoint(0, 1) << true;
    QTest::newRow("7 high: right edge") << QSize(238, 7) << QPoint(237, 6) << true;
    QTest::newRow("7 high: row 0 stays black") << QSize(238, 7) << QPoint(5, 0) << false;
    // A height of 3 also steps by 1.
    QTest::newRow("3 high: step 1") << QSize(238, 3) << QPoint(120, 2) << true;
}

void TestTrafficGraph::SmallGrid()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, pixel);
    QFETCH(bool, onGrid);

    QImage image(size, QImage::Format_RGB32);
    // The small grid is drawn on black, the colour HistoryImages starts with.
    image.fill(Black);
    DrawSmallGraphGrid(image);
    QCOMPARE(Pixel(image, pixel.x(), pixel.y()), onGrid ? GridColor : Black);
}

void TestTrafficGraph::SmallColumns_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("burstAge");
    QTest::addColumn<QList<QPoint>>("bars");

    // The main graph's columns of BurstColumns, 4 pixels apart from the small image's own right
    // edge, each bar scaled to the small image's height: 20 % of 44 rows reaches row 35.
    const QSize firstRun(238, 44);
    // For a burst 1 second old the column is at 238 - 4 = 234. Small bars start at row 42 and step
    // by 2, so a full bar reaches row 0.
    QTest::newRow("1 second old") << firstRun << 1 << QList<QPoint>{{234, 0}};
    QTest::newRow("2 seconds old") << firstRun << 2 << QList<QPoint>{{230, 0}, {234, 35}};
    // Age 57 sits at 238 - 4 × 57 = 10.
    QTest::newRow("57 seconds old: leftmost at x = 10, as the main graph ends")
        << firstRun << 57 << QList<QPoint>{{10, 0}, {14, 35}};
    // At width 118, age 29 lands at x = 2. A burst of age 30 would land at -2 and is dropped, yet
    // the 2000 a second later still shows at 20 %, because the main graph's scale still holds the
    // burst.
    QTest::newRow("narrowed: leftmost column at x = 2") << QSize(118, 44) << 29 << QList<QPoint>{{2, 0}, {6, 35}};
    QTest::newRow("narrowed: older columns dropped, not squeezed") << QSize(118, 44) << 30 << QList<QPoint>{{2, 35}};
    // With 3 rows a full bar lights only row 1, and 20 % is too little for any row.
    QTest::newRow("3 high: 20 % shows nothing") << QSize(238, 3) << 2 << QList<QPoint>{{230, 0}};
}

void TestTrafficGraph::SmallColumns()
{
    QFETCH(QSize, size);
    QFETCH(int, burstAge);
    QFETCH(QList<QPoint>, bars);

    Traffic traffic({"eth0"});
    SettingsRecord settings = GraphSettings();
    settings.AutoScale = 1;
    TrafficGraph graph;
    HistoryImages images;
    HistoryImages small(size);
    for (int age = burstAge + 3; age >= 0; --age) {
        const int rx = age == burstAge ? 10000 : age == burstAge - 1 ? 2000 : 0;
        traffic.Tick({rx}, {rx / 4});
        images.Redraw(graph, traffic.Monitor, settings);
        // RedrawSmall runs after the main redraw each second and uses the state that redraw left.
        graph.RedrawSmall(small.Rx, small.Tx);
    }

    QImage expectedRx(size, QImage::Format_RGB32);
    expectedRx.fill(Black);
    DrawSmallGraphGrid(expectedRx);
    QImage expectedTx = expectedRx;
    for (const QPoint& bar : bars) {
        AddBar(expectedRx, bar.x(), bar.y(), RxColor);
        AddBar(expectedTx, bar.x(), bar.y(), TxColor);
    }
    QCOMPARE(FirstDifference(small.Rx, expectedRx), QString());
    QCOMPARE(FirstDifference(small.Tx, expectedTx), QString());
}

void TestTrafficGraph::UpperLimitBar_data()
{
    QTest::addColumn<qint64>("percent");
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<int>("schemeIndex");
    QTest::addColumn<int>("lit");
    QTest::addColumn<QColor>("color");

    const auto down = Direction::Download;
    const auto up = Direction::Upload;
    // The cases fit one lit segment plus one per full 5 %, at most 21: 0 gives 1, 5 gives 2, 99
    // gives 20, and 100 or more gives 21.
    QTest::newRow("0 % lights the first") << 0LL << down << 1 << 1 << Red;
    QTest::newRow("5 %") << 5LL << down << 1 << 2 << Red;
    QTest::newRow("99 %") << 99LL << down << 1 << 20 << Red;
    QTest::newRow("100 %") << 100LL << down << 1 << 21 << Red;
    QTest::newRow("250 %") << 250LL << down << 1 << 21 << Red;
    QTest::newRow("1190 %") << 1190LL << down << 1 << 21 << Red;
    QTest::newRow("huge, download") << 1000000000000000LL << down << 1 << 21 << Red;
    // Under scheme 1, upload uses green where download uses red.
    QTest::newRow("huge, upload") << 1000000000000000LL << up << 1 << 21 << Green;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << up << 1 << 21 << Green;
    // Scheme 2 swaps the two colours and scheme 6 is white; indexes 7 and 0 fall back to scheme
    // 1's colours.
    QTest::newRow("download index 2") << 50LL << down << 2 << 11 << Green;
    QTest::newRow("upload index 2") << 50LL << up << 2 << 11 << Red;
    QTest::newRow("download index 6") << 50LL << down << 6 << 11 << White;
    QTest::newRow("unknown download index") << 50LL << down << 7 << 11 << Red;
    QTest::newRow("unknown upload index") << 50LL << up << 0 << 11 << Green;
}

void TestTrafficGraph::UpperLimitBar()
{
    QFETCH(qint64, percent);
    QFETCH(Direction, direction);
    QFETCH(int, schemeIndex);
    QFETCH(int, lit);
    QFETCH(QColor, color);

    QImage image(300, 25, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(0x2A2A2A));
    DrawUpperLimitBar(image, percent, direction, schemeIndex);

    // One letter per segment: L lit in the scheme's colour, . unlit, ? anything else.
    QString segments;
    // Segments repeat every 6 pixels, and x = 6k + 2 on row 5 samples the body of segment k.
    for (int k = 0; k < 21; ++k) {
        const QColor pixel = Pixel(image, 6 * k + 2, 5);
        segments += pixel == color ? u'L' : pixel == Unlit ? u'.' : u'?';
    }
    QCOMPARE(segments, QString(lit, u'L') + QString(21 - lit, u'.'));
    // Past the 21st segment and in the gap at x = 5, the bar paints black over the 0x2A2A2A fill.
    QCOMPARE(Pixel(image, 6 * 21 + 2, 5), Black);
    QCOMPARE(Pixel(image, 5, 5), Black);
}

void TestTrafficGraph::RedrawOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("rxDrawn");
    QTest::addColumn<bool>("txDrawn");

    // The idle and steady rows leave every column as it was, so nothing is drawn.
    QTest::newRow("idle second") << "idle" << false << false;
    QTest::newRow("steady traffic, every column full") << "steady" << false << false;
    QTest::newRow("a download burst") << "download burst" << true << false;
    QTest::newRow("an upload burst") << "upload burst" << false << true;
    QTest::newRow("download colour changed") << "download colour" << true << false;
    QTest::newRow("image drawn over elsewhere") << "drawn over" << true << false;
    QTest::newRow("monitored adapter gone") << "adapter gone" << true << true;
}

// A second that leaves every column as it was leaves both images untouched, so the views need
// not repaint; anything else draws the image that changed, with the pixels a full drawing gets.
void TestTrafficGraph::RedrawOnlyWhatChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, rxDrawn);
    QFETCH(bool, txDrawn);

    SettingsRecord settings = GraphSettings();
    TrafficGraph graph;
    HistoryImages images;
    Traffic traffic({"eth0"});
    // With idle every reading is 0; all the other rows run at 500 and 200.
    const bool idle = change == QLatin1String("idle");
    // Long enough for the steady rate to fill every visible column.
    for (int i = 0; i < 70; ++i) {
        traffic.Tick({idle ? 0 : 500}, {idle ? 0 : 200});
        images.Redraw(graph, traffic.Monitor, settings);
    }
    // Keys after the warm-up. QImage changes its cache key whenever its pixels are written.
    const qint64 rxKey = images.Rx.cacheKey();
    const qint64 txKey = images.Tx.cacheKey();

    // 900 against 500 changes only the download column, and 900 against 200 below changes only the
    // upload column.
    if (change == QLatin1String("download burst")) {
        traffic.Tick({900}, {200});
    } else if (change == QLatin1String("upload burst")) {
        traffic.Tick({500}, {900});
    } else {
        traffic.Tick({idle ? 0 : 500}, {idle ? 0 : 200});
        // The colour change and the grid drawn over Rx both leave the traffic as before, so only
        // the Rx image differs from what the graph last drew.
        if (change == QLatin1String("download colour"))
            settings.iColorRxHigh = TxColorRef;
        else if (change == QLatin1String("drawn over"))
            DrawGraphGrid(images.Rx);
        else if (change == QLatin1String("adapter gone"))
            settings.MonitorAll = 0, settings.MonitorAdapter = QStringLiteral("wlan0");
    }
    // Taken after any drawing over, so the check below sees only the graph's own write.
    const qint64 rxKeyBefore = images.Rx.cacheKey();
    // Redraw reports true exactly when it draws either image.
    QCOMPARE(images.Redraw(graph, traffic.Monitor, settings), rxDrawn || txDrawn);
    QCOMPARE(images.Rx.cacheKey() != rxKeyBefore, rxDrawn);
    QCOMPARE(images.Tx.cacheKey() != txKey, txDrawn);
    // An untouched Rx must still carry its key from before the change.
    if (!rxDrawn)
        QCOMPARE(images.Rx.cacheKey(), rxKey);

    // A fresh graph on fresh images gives the full drawing that the reused images must match.
    TrafficGraph fresh;
    HistoryImages expected;
    expected.Redraw(fresh, traffic.Monitor, settings);
    QCOMPARE(FirstDifference(images.Rx, expected.Rx), QString());
    QCOMPARE(FirstDifference(images.Tx, expected.Tx), QString());
}

void TestTrafficGraph::UpperLimitBarOnlyWhatChanged_data()
{
    QTest::addColumn<qint64>("firstPercent");
    QTest::addColumn<int>("firstScheme");
    QTest::addColumn<qint64>("percent");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("drawn");

    // A redraw happens only when the lit count or the scheme changes: 50 and 54 both light 11
    // segments, while 55 lights 12.
    QTest::newRow("same percentage") << 40LL << 1 << 40LL << 1 << false;
    QTest::newRow("same segments lit") << 50LL << 1 << 54LL << 1 << false;
    QTest::newRow("one segment more") << 54LL << 1 << 55LL << 1 << true;
    QTest::newRow("all lit either way") << 100LL << 1 << 250LL << 1 << false;
    // -4 and 4 both light one segment, while -5 lights none against the one that 0 lights.
    QTest::newRow("first lit either way") << -4LL << 1 << 4LL << 1 << false;
    QTest::newRow("none lit") << 0LL << 1 << -5LL << 1 << true;
    QTest::newRow("other scheme") << 40LL << 1 << 40LL << 2 << true;
}

void TestTrafficGraph::UpperLimitBarOnlyWhatChanged()
{
    QFETCH(qint64, firstPercent);
    QFETCH(int, firstScheme);
    QFETCH(qint64, percent);
    QFETCH(int, scheme);
    QFETCH(bool, drawn);

    const QSize size(300, 25);
    const QColor fill = QColor::fromRgb(0x2A2A2A);
    ::UpperLimitBar bar(Direction::Download, size, fill);
    // The bar starts filled with the given colour; the :: above picks the global class over this
    // test's slot of the same name.
    QCOMPARE(bar.Image().pixelColor(0, 0), fill);
    // In every row the first Show draws, since the image holds only the fill.
    QVERIFY(bar.Show(firstPercent, firstScheme));
    const qint64 key = bar.Image().cacheKey();
    QCOMPARE(bar.Show(percent, scheme), drawn);
    QCOMPARE(bar.Image().cacheKey() != key, drawn);

    QImage expected(size, QImage::Format_RGB32);
    // The bar's image must match a direct DrawUpperLimitBar call, whether or not the second Show
    // drew.
    DrawUpperLimitBar(expected, percent, Direction::Download, scheme);
    QCOMPARE(FirstDifference(bar.Image(), expected), QString());
}

void TestTrafficGraph::SegmentPictures_data()
{
    QTest::addColumn<QImage>("segment");
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<QColor>("body");

    auto lit = [](SchemeColor color) { return MeterArt::LitSegment(color); };
    auto rgb = [](QRgb value) { return QColor::fromRgb(value); };
    // Each row gives the colour of the top row, the second row and the body; only yellow and white
    // differ between the second row and the body.
    QTest::newRow("red") << lit(SchemeColor::Red) << rgb(0xF69679) << rgb(0xFF0000) << rgb(0xFF0000);
    QTest::newRow("green") << lit(SchemeColor::Green) << rgb(0xB5FF00) << rgb(0x00FF00) << rgb(0x00FF00);
    QTest::newRow("yellow") << lit(SchemeColor::Yellow) << rgb(0xFFF899) << rgb(0xFFF550) << rgb(0xFFF200);
    QTest::newRow("blue") << lit(SchemeColor::Blue) << rgb(0x6DD0F7) << rgb(0x0072BC) << rgb(0x0072BC);
    QTest::newRow("pink") << lit(SchemeColor::Pink) << rgb(0xF49AC2) << rgb(0xFF00FF) << rgb(0xFF00FF);
    QTest::newRow("white") << lit(SchemeColor::White) << rgb(0xFFFFFF) << rgb(0xF1F1F1) << rgb(0xE2E2E2);
    QTest::newRow("unlit") << MeterArt::UnlitSegment() << Unlit << Unlit << Unlit;
}

void TestTrafficGraph::SegmentPictures()
{
    QFETCH(QImage, segment);
    QFETCH(QColor, top);
    QFETCH(QColor, second);
    QFETCH(QColor, body);

    // Segments are 5 by 18, and only the edge columns 0 and 4 are checked, at rows 0, 1, 2 and 17.
    QCOMPARE(segment.size(), QSize(5, 18));
    for (int x : {0, 4}) {
        QCOMPARE(Pixel(segment, x, 0), top);
        QCOMPARE(Pixel(segment, x, 1), second);
        QCOMPARE(Pixel(segment, x, 2), body);
        QCOMPARE(Pixel(segment, x, 17), body);
    }
}

QTEST_MAIN(TestTrafficGraph)
#include "TestTrafficGraph.moc"
