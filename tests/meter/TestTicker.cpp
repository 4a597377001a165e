// SPDX-License-Identifier: GPL-3.0-or-later
#include "Ticker.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Colours of the ticker image. A fresh ticker is all Background, and drawing lays the Vertical and
// Horizontal lines over it, as the Texture cases map out point by point.
const QColor Background = QColor::fromRgb(0x2A2A2A);
const QColor Vertical = QColor::fromRgb(0x060606);
const QColor Horizontal = QColor::fromRgb(0x262626);

// Glyph strips loaded from the Qt resource system. Strips pins their sizes, so each cell is 10
// pixels wide in all three: 260 / 26, 112 / 11 rounded down, and 10 / 1.
const QString Letters = QStringLiteral(":/glyphs/TICKERATOZ.png");
const QString Digits = QStringLiteral(":/glyphs/NUMBERS.png");
const QString FullStop = QStringLiteral(":/glyphs/FULLSTOP.png");

// The image a ticker shows for a text, for comparing frames.
QImage Drawn(int x, int y, const QString& text)
{
    // A fresh ticker for each call, so the reference frame carries no state from the ticker under
    // test. Comparing whole images checks the texture as well as the glyphs.
    Ticker ticker;
    ticker.DrawTickerText(x, y, text);
    return ticker.Image();
}

// Finishes the rise the way the marquee timer would, without waiting for it.
void FinishRise(Ticker& ticker)
{
    // The cap of 100 frames keeps a ticker that never stops from hanging the test. A full rise
    // takes 14 frames, from row 15 up to row 2.
    for (int frame = 0; ticker.IsRunning() && frame < 100; ++frame)
        ticker.tmrMarqueeTimer();
}

// A 3 x 2 strip of 2 x 2 cells plus one spare column, every pixel a distinct colour and alpha.
QImage SyntheticStrip(QImage::Format format)
{
    // Seven columns cut into three cells leave 7 / 3 = 2 pixels per cell, with column 6 in no
    // cell, which the first BuildGlyphSet case relies on.
    QImage strip(7, 4, format);
    // Red steps with x and green with y, so a pixel copied from the wrong column or row fails the
    // comparison.
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x)
            strip.setPixel(x, y, qRgba(30 * x, 60 * y, 200, 40 + 20 * x + 50 * y));
    }
    return strip;
}

} // namespace

// Each private slot is a Qt Test function; a slot with a _data twin runs once for each row the
// twin adds.
class TestTicker : public QObject {
    Q_OBJECT

private slots:
    void BuildGlyphSet_data();
    void BuildGlyphSet();
    void Strips_data();
    void Strips();
    void Queue_data();
    void Queue();
    void RisingMessageIsReplaced();
    void Rise();
    void LabelledMessage_data();
    void LabelledMessage();
    void Layout_data();
    void Layout();
    void Texture_data();
    void Texture();
};

void TestTicker::BuildGlyphSet_data()
{
    // Each row gives a strip, the grid to cut it into, the expected cell size, and the top-left
    // corner of each cell in the order the glyphs come back.
    QTest::addColumn<QImage>("strip");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QSize>("glyphSize");
    QTest::addColumn<QList<QPoint>>("origins");

    const QImage argb = SyntheticStrip(QImage::Format_ARGB32);
    // Row-major order: the three cells of row 0 at x = 0, 2 and 4, then those of row 1 at y = 2.
    QTest::newRow("rows then columns") << argb << 3 << 2 << QSize(2, 2)
                                       << QList<QPoint>{{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}, {4, 2}};
    // Two columns of 7 / 2 = 3 pixels each; the last strip column again falls outside every cell.
    QTest::newRow("one row, whole height") << argb << 2 << 1 << QSize(3, 4) << QList<QPoint>{{0, 0}, {3, 0}};
    QTest::newRow("used whole") << argb << 1 << 1 << QSize(7, 4) << QList<QPoint>{{0, 0}};
    // An RGB32 strip checks that the glyphs keep the strip's lack of an alpha channel instead of
    // gaining one.
    QTest::newRow("no alpha channel") << SyntheticStrip(QImage::Format_RGB32) << 3 << 1 << QSize(2, 4)
                                      << QList<QPoint>{{0, 0}, {2, 0}, {4, 0}};
}

void TestTicker::BuildGlyphSet()
{
    QFETCH(QImage, strip);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QSize, glyphSize);
    QFETCH(QList<QPoint>, origins);

    // The :: picks the free function over this class's slot of the same name.
    const QList<QImage> glyphs = ::BuildGlyphSet(strip, columns, rows);
    QCOMPARE(glyphs.size(), origins.size());
    for (int g = 0; g < glyphs.size(); ++g) {
        QCOMPARE(glyphs[g].size(), glyphSize);
        QCOMPARE(glyphs[g].hasAlphaChannel(), strip.hasAlphaChannel());
        // Every pixel of a glyph must equal the strip pixel at the cell origin plus the same
        // offset.
        for (int y = 0; y < glyphSize.height(); ++y) {
            for (int x = 0; x < glyphSize.width(); ++x)
                QCOMPARE(glyphs[g].pixel(x, y), strip.pixel(origins[g] + QPoint(x, y)));
        }
    }
}

void TestTicker::Strips_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("glyphs");
    QTest::addColumn<QRect>("unused");

    // Letters and full stop fill their strips exactly. The digit strip's 11 cells of 10 pixels end
    // at x = 110, and the two columns after them must be fully transparent.
    QTest::newRow("letters") << Letters << QSize(260, 15) << 26 << QRect();
    QTest::newRow("digits and colon") << Digits << QSize(112, 12) << 11 << QRect(110, 0, 2, 12);
    QTest::newRow("full stop") << FullStop << QSize(10, 16) << 1 << QRect();
}

void TestTicker::Strips()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, glyphs);
    QFETCH(QRect, unused);

    const QImage strip(path);
    QCOMPARE(strip.size(), size);
    QVERIFY(strip.hasAlphaChannel());

    // Lamps of white and four greys on a transparent background; every glyph lights some.
    const QList<QRgb> lampColors = {0xFFFFFF, 0xA6A6A6, 0x9C9C9C, 0x868686, 0x626262};
    // Integer division gives the cell width: 112 / 11 = 10 for the digits, so the loop below never
    // reaches the unused columns.
    const int width = size.width() / glyphs;
    for (int g = 0; g < glyphs; ++g) {
        bool white = false;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = g * width; x < (g + 1) * width; ++x) {
                const QRgb pixel = strip.pixel(x, y);
                // Transparent pixels are the background. Any other pixel must be fully opaque, so
                // no glyph edge is blended.
                if (qAlpha(pixel) == 0)
                    continue;
                QCOMPARE(qAlpha(pixel), 255);
                // Masking with 0xFFFFFF drops the alpha byte before the lamp colour is matched;
                // the failure message shows the pixel in hex.
                QVERIFY2(lampColors.contains(pixel & 0xFFFFFF), qPrintable(QString::number(pixel, 16)));
                white = white || (pixel & 0xFFFFFF) == 0xFFFFFF;
            }
        }
        // With every lit pixel already checked above, a cell without a white lamp is one that is
        // entirely transparent or lit only in grey.
        QVERIFY2(white, qPrintable(QStringLiteral("glyph %1 is blank").arg(g)));
    }
    // A null QRect has right -1 and bottom -1, so for the letter and full-stop rows these loops do
    // not run.
    for (int y = unused.top(); y <= unused.bottom(); ++y) {
        for (int x = unused.left(); x <= unused.right(); ++x)
            QCOMPARE(qAlpha(strip.pixel(x, y)), 0);
    }
}

void TestTicker::Queue_data()
{
    QTest::addColumn<QStringList>("posted");
    // The message each tick slot starts; empty where the slot starts none.
    QTest::addColumn<QStringList>("started");

    // Messages start in posting order, one for each tick slot.
    QTest::newRow("posting order") << QStringList{"Counter Started", "Transfer Quota Updated", "Session Timer Reset"}
                                   << QStringList{"Counter Started", "Transfer Quota Updated", "Session Timer Reset"};
    // Both empty posts are dropped, so only one message is queued and the second tick finds the
    // queue empty.
    QTest::newRow("empty text ignored") << QStringList{"", "Log file exported", ""}
                                        << QStringList{"Log file exported", ""};
    // With nothing posted, a tick slot starts nothing and the image stays as it was.
    QTest::newRow("nothing queued") << QStringList{} << QStringList{""};
}

void TestTicker::Queue()
{
    QFETCH(QStringList, posted);
    QFETCH(QStringList, started);

    Ticker ticker;
    for (const QString& text : posted)
        ticker.PostTickerMessage(text);
    // The queue holds exactly the messages that will start, which is started minus its empty
    // entries: 1 for the second row, 0 for the third.
    QCOMPARE(ticker.QueueLength(), int(started.size() - started.count(QString())));

    QString shown;
    for (const QString& expected : started) {
        // The frame before the tick, to show that a tick with an empty queue draws nothing.
        const QImage before = ticker.Image();
        ticker.TickerSlot();
        // Starting a message both sets the running flag and starts the marquee timer; an idle tick
        // does neither.
        QCOMPARE(ticker.IsRunning(), !expected.isEmpty());
        QCOMPARE(ticker.MarqueeTimer().isActive(), !expected.isEmpty());
        if (!expected.isEmpty())
            shown = expected;
        // Message() keeps the last started text after an idle tick, so shown is updated only when
        // something starts.
        QCOMPARE(ticker.Message(), shown);
        // Once the rise ends, the text rests at row 2, the same frame that DrawTickerText(0, 2,
        // ...) gives on a fresh ticker.
        FinishRise(ticker);
        if (expected.isEmpty())
            QCOMPARE(ticker.Image(), before);
        else
            QCOMPARE(ticker.Image(), Drawn(0, 2, expected));
    }
    // Every started message has left the queue.
    QCOMPARE(ticker.QueueLength(), 0);
}

void TestTicker::RisingMessageIsReplaced()
{
    Ticker ticker;
    ticker.PostTickerMessage(QStringLiteral("Counter Started"));
    ticker.PostTickerMessage(QStringLiteral("Counter Stopped"));
    // Two frames into the rise of the first message, the second tick slot starts the next one.
    ticker.TickerSlot();
    ticker.tmrMarqueeTimer();
    ticker.tmrMarqueeTimer();

    ticker.TickerSlot();
    QCOMPARE(ticker.Message(), QStringLiteral("Counter Stopped"));
    ticker.tmrMarqueeTimer();
    // The first frame after the takeover is at row 15, so the new message starts its rise from the
    // bottom instead of continuing from the row the first had reached.
    QCOMPARE(ticker.Image(), Drawn(0, 15, QStringLiteral("Counter Stopped")));
}

void TestTicker::Rise()
{
    const QString text = QStringLiteral("Transfer Quota Exceeded");
    Ticker ticker;
    QSignalSpy changed(&ticker, &Ticker::Changed);
    // ShowTickerMessage starts the rise at once, without going through the queue.
    ticker.ShowTickerMessage(text);
    QVERIFY(ticker.IsRunning());
    QVERIFY(ticker.MarqueeTimer().isActive());
    // One frame every 50 milliseconds.
    QCOMPARE(ticker.MarqueeTimer().interval(), 50);

    // One frame per row, from 15 up to 2, and the ticker must still be running before each frame.
    for (int y = 15; y >= 2; --y) {
        QVERIFY2(ticker.IsRunning(), qPrintable(QStringLiteral("stopped before y = %1").arg(y)));
        ticker.tmrMarqueeTimer();
        QCOMPARE(ticker.Image(), Drawn(0, y, text));
    }
    // The spy, attached before ShowTickerMessage, sees 14 signals, one per frame, so starting the
    // message emits none of its own.
    QCOMPARE(changed.count(), 14);
    // After the frame at row 2 the rise stops by itself, timer included.
    QVERIFY(!ticker.IsRunning());
    QVERIFY(!ticker.MarqueeTimer().isActive());
}

void TestTicker::LabelledMessage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("messages");

    // The label is 18 characters of 10 pixels, 180 pixels in all, and the space after it adds 10
    // more.
    const QString label = QStringLiteral("Your ip address is");
    // Digits and letters take 10 pixels, and each full stop or colon takes 6. The longest IPv4 is
    // 12 × 10 + 3 × 6 = 138 pixels, 328 with the label, so it still shares the label's message.
    QTest::newRow("IPv4, one message") << "10.0.0.1" << QStringList{label + " 10.0.0.1"};
    QTest::newRow("the longest IPv4") << "255.255.255.255" << QStringList{label + " 255.255.255.255"};
    // The address 2001:db8:85a3::8 is 12 characters of 10 and four colons of 6, 144 pixels, which
    // makes 334 with the label.
    QTest::newRow("short IPv6, one message") << "2001:db8:85a3::8" << QStringList{label + " 2001:db8:85a3::8"};
    // 342 pixels: too wide after the label, whole on its own.
    QTest::newRow("IPv6 on its own") << "2001:db8:85a3:1234:5678:8a2e:370:7334"
                                     << QStringList{label, "2001:db8:85a3:1234:5678:8a2e:370:7334"};
    // 362 pixels: wider than the view even on its own.
    QTest::newRow("IPv6 elided") << "2a02:8070:6389:7d00:1234:5678:9abc:def0"
                                 << QStringList{label, "2a02:8070:6389:7d0...34:5678:9abc:def0"};
}

// Each message of an address shows whole in the view, colons and all.
void TestTicker::LabelledMessage()
{
    QFETCH(QString, address);
    QFETCH(QStringList, messages);

    // The elided row keeps 15 characters and three colons from the front and 14 characters and
    // three colons from the back around three full stops: 29 × 10 + 9 × 6 = 344 pixels.
    Ticker ticker;
    ticker.PostLabelledMessage(QStringLiteral("Your ip address is"), address);
    QStringList shown;
    // Loops until the one or two messages PostLabelledMessage queued have all been shown, each
    // risen fully before it is checked.
    while (ticker.QueueLength() > 0) {
        ticker.TickerSlot();
        FinishRise(ticker);
        shown << ticker.Message();
        // Nothing is drawn right of the view: only the background and its texture are there.
        const QList<QRgb> texture = {Background.rgb(), Vertical.rgb(), Horizontal.rgb()};
        // Columns from ViewWidth up to ImageWidth lie outside the view; any glyph pixel there
        // fails, and the failure names the message.
        for (int y = 0; y < Ticker::ImageHeight; ++y) {
            for (int x = Ticker::ViewWidth; x < Ticker::ImageWidth; ++x)
                QVERIFY2(texture.contains(ticker.Image().pixel(x, y)), qPrintable(ticker.Message()));
        }
    }
    // Messages come out in order: the label with the address when both fit, otherwise the label
    // and then the address, elided when the address alone is too wide.
    QCOMPARE(shown, messages);
}

void TestTicker::Layout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("origin");
    // The characters that get a glyph, and the left edge of each.
    QTest::addColumn<QString>("glyphs");
    QTest::addColumn<QList<int>>("lefts");

    // Letters, digits and spaces move the pen 10 pixels. A full stop moves it 6 and is drawn 2
    // pixels left of the pen, so after '0' at 200 the stop sits at 208 and the next '0' at 216.
    QTest::newRow("address") << QStringLiteral("Your ip address is 10.0.0.1") << QPoint(0, 2)
                             << QStringLiteral("YOURIPADDRESSIS10.0.0.1")
                             << QList<int>{0,   10,  20,  30,  50,  60,  80,  90,  100, 110, 120, 130,
                                           140, 160, 170, 190, 200, 208, 216, 224, 232, 240, 248};
    // The origin's x shifts every left edge by 5; its y only sets the row the glyphs are drawn on.
    QTest::newRow("start-up text") << QStringLiteral("Initializing Tallybird") << QPoint(5, 1)
                                   << QStringLiteral("INITIALIZINGTALLYBIRD")
                                   << QList<int>{5,   15,  25,  35,  45,  55,  65,  75,  85,  95, 105,
                                                 115, 135, 145, 155, 165, 175, 185, 195, 205, 215};
    QTest::newRow("lower case") << QStringLiteral("az") << QPoint(0, 2) << QStringLiteral("AZ") << QList<int>{0, 10};
    // A colon is narrow like a full stop; a hyphen has no glyph and leaves an empty cell.
    QTest::newRow("colon and hyphen") << QStringLiteral("A:B-C") << QPoint(0, 2) << QStringLiteral("A:BC")
                                      << QList<int>{0, 8, 16, 36};
    // After '1' at 30 the pen is at 40, so the colon goes at 38 and moves the pen to 46. The
    // double colon puts stops at 74 and 80, then '8' lands at 88.
    QTest::newRow("IPv6 address") << QStringLiteral("2001:db8::8") << QPoint(0, 2) << QStringLiteral("2001:DB8::8")
                                  << QList<int>{0, 10, 20, 30, 38, 46, 56, 66, 74, 80, 88};
    // Only a to z are raised to capitals; other letters stay one empty cell each.
    QTest::newRow("accented letter") << QStringLiteral("\u00e9A") << QPoint(0, 2) << QStringLiteral("A")
                                     << QList<int>{10};
    QTest::newRow("dotless i") << QStringLiteral("\u0131A") << QPoint(0, 2) << QStringLiteral("A") << QList<int>{10};
    QTest::newRow("sharp s") << QStringLiteral("\u00dfA") << QPoint(0, 2) << QStringLiteral("A") << QList<int>{10};
    // The first stop, drawn at pen 0, lands at x = -2 and is clipped at the left edge; the later
    // glyphs keep their places.
    QTest::newRow("leading full stops") << QStringLiteral("..7") << QPoint(0, 2) << QStringLiteral("..7")
                                        << QList<int>{-2, 4, 12};
    // Empty text still draws a frame: the texture alone, the same frame Layout uses as its base.
    QTest::newRow("nothing") << QString() << QPoint(5, 1) << QString() << QList<int>{};

    // Cells from 350 on fall outside the image.
    const QString forty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ");
    // Ten pixels per character, so the 36th character starts at 350 and the last five fall wholly
    // outside the 350-pixel image.
    QList<int> fortyLefts;
    for (int i = 0; i < forty.size(); ++i)
        fortyLefts.append(10 * i);
    QTest::newRow("40 characters") << forty << QPoint(0, 2) << forty << fortyLefts;
}

void TestTicker::Layout()
{
    QFETCH(QString, text);
    QFETCH(QPoint, origin);
    QFETCH(QString, glyphs);
    QFETCH(QList<int>, lefts);

    // The expected frame is built independently from the same strips, cut with the counts that
    // Strips checks.
    const QList<QImage> letters = ::BuildGlyphSet(QImage(Letters), 26, 1);
    const QList<QImage> digits = ::BuildGlyphSet(QImage(Digits), 11, 1);
    const QImage fullStop(FullStop);

    // Drawing empty text gives the background and texture at this origin, and the glyphs are
    // painted onto it.
    QImage expected = Drawn(origin.x(), origin.y(), QString());
    QPainter painter(&expected);
    for (int i = 0; i < glyphs.size(); ++i) {
        const char16_t c = glyphs[i].unicode();
        // Characters up to ':' index the digit strip, so ':' - '0' = 10 picks its eleventh cell;
        // letters are indexed from 'A'.
        const QImage& glyph = c == u'.' ? fullStop : c <= u':' ? digits[c - u'0'] : letters[c - u'A'];
        painter.drawImage(lefts[i], origin.y(), glyph);
    }
    painter.end();

    Ticker ticker;
    QSignalSpy changed(&ticker, &Ticker::Changed);
    ticker.DrawTickerText(origin.x(), origin.y(), text);
    // One DrawTickerText call emits Changed exactly once, however many glyphs it draws.
    QCOMPARE(changed.count(), 1);
    // The 350 by 25 image is why cells from 350 on are lost.
    QCOMPARE(ticker.Image().size(), QSize(350, 25));
    QCOMPARE(ticker.Image(), expected);
}

void TestTicker::Texture_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("color");

    // Row 0 keeps the background. Verticals run from row 2 to the bottom row 24. Horizontals at
    // rows 1 and 23 cover the verticals and span the full width, and row 24 has none.
    QTest::newRow("row 0 untouched") << QPoint(348, 0) << Background;
    QTest::newRow("vertical") << QPoint(348, 2) << Vertical;
    QTest::newRow("vertical reaches the bottom row") << QPoint(100, 24) << Vertical;
    QTest::newRow("leftmost vertical") << QPoint(2, 12) << Vertical;
    QTest::newRow("left edge") << QPoint(0, 12) << Background;
    QTest::newRow("between verticals") << QPoint(101, 12) << Background;
    QTest::newRow("horizontal over vertical") << QPoint(348, 1) << Horizontal;
    QTest::newRow("highest horizontal, left end") << QPoint(0, 1) << Horizontal;
    QTest::newRow("lowest horizontal, right end") << QPoint(349, 23) << Horizontal;
    QTest::newRow("bottom row has no horizontal") << QPoint(101, 24) << Background;
}

void TestTicker::Texture()
{
    QFETCH(QPoint, pixel);
    QFETCH(QColor, color);

    Ticker ticker;
    // A fresh ticker has only the background; the texture appears with the first DrawTickerText,
    // even for empty text.
    QCOMPARE(QColor::fromRgb(ticker.Image().pixel(pixel)), Background);
    ticker.DrawTickerText(5, 1, QString());
    QCOMPARE(QColor::fromRgb(ticker.Image().pixel(pixel)), color);
}

QTEST_MAIN(TestTicker)
#include "TestTicker.moc"
