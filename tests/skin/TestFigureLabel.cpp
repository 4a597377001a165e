// SPDX-License-Identifier: GPL-3.0-or-later
#include "FigureLabel.h"
#include "ImageChecks.h"

#include <QPainter>
#include <QScreen>
#include <QTest>

namespace {

// Sets a label up as the main window does: the skin's font, a text colour, a filled background.
void Style(QLabel& label, int pixelSize, bool bold, Qt::Alignment alignment, const QSize& size)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label.setFont(font);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    palette.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    label.setAlignment(alignment);
    label.resize(size);
}

// grab renders the label through its own paint into a pixmap; converting to RGB32 gives every
// image compared here one format.
QImage Picture(QLabel& label)
{
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A window whose background changes from pixel to pixel, as the panels' picture does, so that a
// glyph painted over the wrong background, or a pixel left out, shows.
class ShadedWindow : public QWidget {
public:
    // Builds a 170 by 30 gradient. Pixel (0,0) is (0x10, 0x30, 0) and pixel (169,29) is (0x64,
    // 0x87, 24), so no channel passes 255. Horizontal neighbours differ in blue by 7, vertical
    // ones in green by 3.
    ShadedWindow() : Background(170, 30, QImage::Format_RGB32)
    {
        for (int y = 0; y < Background.height(); ++y) {
            for (int x = 0; x < Background.width(); ++x)
                Background.setPixel(x, y, qRgb(0x10 + x / 2, 0x30 + 3 * y, (x * 7 + y * 13) % 96));
        }
        // The window is as large as the image, so every pixel it shows comes from it.
        setFixedSize(Background.size());
    }

protected:
    // The whole image is drawn whatever region the event asks for, so any repaint restores the
    // background exactly.
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, Background); }

private:
    QImage Background;
};

// Collects the regions a widget is painted in.
class PaintRecorder : public QObject {
public:
    // Adds each paint event's region, in the watched widget's coordinates, and returns false so
    // the widget still paints.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion Painted;
};

// Reads back the pixels the window system holds for the window, unlike grab, which paints the
// widget afresh. A partial update that left stale pixels therefore shows here.
QImage OnScreen(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestFigureLabel : public QObject {
    Q_OBJECT

private slots:
    void SamePixelsAsPlainLabel_data();
    void SamePixelsAsPlainLabel();
    void ShownFiguresPaintOnlyWhatChanged_data();
    void ShownFiguresPaintOnlyWhatChanged();
};

void TestFigureLabel::SamePixelsAsPlainLabel_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QSize>("size");

    // Alignments travel as int, the column's type, and are turned back into Qt::Alignment when
    // used.
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const QSize duration(150, 24);
    const QSize time(150, 20);
    // An empty before means the label gets its first text directly.
    QTest::newRow("duration") << QString() << "00:00:00" << 19 << true << left << duration;
    QTest::newRow("duration, next second") << "00:00:00" << "00:00:01" << 19 << true << left << duration;
    QTest::newRow("every digit") << "00:00:00" << "12:34:56" << 19 << true << left << duration;
    QTest::newRow("more hours") << "99:59:59" << "7890:12:34" << 19 << true << left << duration;
    QTest::newRow("hours beyond four digits") << "9999:59:59" << "---:00:00" << 19 << true << left << duration;
    QTest::newRow("system time") << "23:59:59" << "00:00:00" << 15 << true << left << time;
    QTest::newRow("twelve-hour clock") << "9:59:59 AM" << "10:00:00 PM" << 15 << true << left << time;
    QTest::newRow("rate") << "0 B/s" << "1,234.5 KB/s" << 17 << true << left << QSize(170, 22);
    QTest::newRow("right-aligned") << "1.0 MB" << "987.6 MB" << 13 << false << int(Qt::AlignRight | Qt::AlignVCenter)
                                   << QSize(118, 18);
    QTest::newRow("centred") << "1" << "4096" << 13 << true << int(Qt::AlignCenter) << QSize(60, 17);
    // The text is wider than the 150-pixel label, so both labels must cut it alike.
    QTest::newRow("cut at the edge") << QString() << "1234567890:1234567890" << 19 << true << left << duration;
    QTest::newRow("other script") << "00:00:00" << QStringLiteral("\u0661\u0662:\u0663\u0664") << 15 << true
                                  << left << time;
    // Both labels get the same ampersand, so the comparison holds however QLabel shows it.
    QTest::newRow("mnemonic") << QString() << "1&2" << 15 << true << left << time;
    QTest::newRow("empty") << "12:00:00" << QString() << 15 << true << left << time;
    // Markup makes the text rich, which FigureLabel must show as QLabel does.
    QTest::newRow("rich text") << "12:00:00" << "<b>12</b>:00" << 15 << false << left << time;
}

// Whatever the label showed before, each text gets the pixels a plain label would give it.
void TestFigureLabel::SamePixelsAsPlainLabel()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(int, alignment);
    QFETCH(QSize, size);

    // With no parent, the label is a window of its own, like the plain label.
    FigureLabel figures(nullptr);
    Style(figures, pixelSize, bold, Qt::Alignment(alignment), size);
    if (!before.isEmpty()) {
        figures.setText(before);
        // Rendering the earlier text first leaves whatever FigureLabel keeps from one paint to the
        // next, before the text changes.
        Picture(figures);
    }
    figures.setText(text);

    QLabel plain;
    Style(plain, pixelSize, bold, Qt::Alignment(alignment), size);
    plain.setText(text);

    const QImage expected = Picture(plain);
    const QImage actual = Picture(figures);
    // An empty string means no differing pixel was found.
    QCOMPARE(FirstDifference(actual, expected), QString());
}

void TestFigureLabel::ShownFiguresPaintOnlyWhatChanged_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("alignment");
    // inPart says whether the last update should repaint less than the whole label.
    QTest::addColumn<bool>("inPart");

    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("next second") << QStringList{"00:00:00", "00:00:01"} << left << true;
    QTest::newRow("seconds in a row") << QStringList{"00:00:58", "00:00:59", "00:01:00", "00:01:01"} << left << true;
    // Every digit changes, yet the text's shape stays the same, so only a part is repainted.
    QTest::newRow("every figure carries") << QStringList{"09:59:59", "10:00:00"} << left << true;
    QTest::newRow("twelve-hour clock") << QStringList{"9:59:58 AM", "9:59:59 AM"} << left << true;
    QTest::newRow("right-aligned") << QStringList{"1:59", "2:00"} << int(Qt::AlignRight | Qt::AlignVCenter)
                                   << true;
    QTest::newRow("centred") << QStringList{"1:59", "2:00"} << int(Qt::AlignCenter) << true;
    // A new shape has a new layout: the whole label is painted.
    QTest::newRow("one figure more") << QStringList{"9:59:59 AM", "10:00:00 AM"} << left << false;
    // 00:00 has fewer figures than 00:00:00, so its layout is new.
    QTest::newRow("not figures") << QStringList{"00:00:00", "00:00"} << left << false;
}

// The screen shows what a whole repaint would give, whether the label painted a part or all of it.
void TestFigureLabel::ShownFiguresPaintOnlyWhatChanged()
{
    QFETCH(QStringList, texts);
    QFETCH(int, alignment);
    QFETCH(bool, inPart);

    // The varied background shows a glyph painted over the wrong background, or a pixel left
    // unpainted.
    ShadedWindow window;
    FigureLabel figures(&window);
    // The label sits offset inside the window, so label and window coordinates differ.
    figures.move(6, 3);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(19);
    font.setBold(true);
    figures.setFont(font);
    figures.setAlignment(Qt::Alignment(alignment));
    figures.resize(150, 24);
    // takeFirst sets the starting text and leaves only the updates in the list.
    figures.setText(texts.takeFirst());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Pending paints are flushed so the recorder later sees only those caused by the updates.
    QCoreApplication::processEvents();

    PaintRecorder recorder;
    for (const QString& text : texts) {
        // The region is reset for each update, so only the last update's region is checked below.
        recorder.Painted = QRegion();
        // The filter is installed only around ShowFigures and the paint it triggers.
        figures.installEventFilter(&recorder);
        figures.ShowFigures(text);
        QCoreApplication::processEvents();
        figures.removeEventFilter(&recorder);
    }
    QCOMPARE(figures.text(), texts.last());
    // The recorded region is in label coordinates, as is rect(), so a bounding box other than the
    // whole label means a partial paint.
    QCOMPARE(recorder.Painted.boundingRect() != figures.rect(), inPart);

    const QImage shown = OnScreen(window);
    // repaint paints the whole window at once; its screen copy is what a full repaint gives.
    window.repaint();
    const QImage whole = OnScreen(window);
    QCOMPARE(FirstDifference(shown, whole), QString());
}

QTEST_MAIN(TestFigureLabel)
#include "TestFigureLabel.moc"
