// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainParts.h"

#include <QTest>

namespace {

// The main window's button look, written as the style sheet that draws it with Qt's own code.
const char* const ReferenceSheet =
    "QPushButton { color: #D0D0D0; background: #2B2B2B; border: 1px solid #3C4148; border-radius: 3px;"
    " font-family: 'DejaVu Sans'; font-size: 10px; }"
    "QPushButton:hover { background: #3A3A3A; color: #FFFFFF; }"
    "QPushButton:pressed { background: #1E1E1E; }"
    "QPushButton:checked { background: #141414; color: #FFFFFF; border-color: #0A0A0A #4A4F57 #4A4F57 #0A0A0A; }";

// A button on a bar, in a state, as the bar shows it: the corners show the bar through them.
QImage Picture(bool reference, const QString& text, const QSize& size, const QString& state)
{
    // The bar is 20 px wider and 10 px taller than the button, which sits 10 px in and 5 px down,
    // so bar shows on every side. A 64x19 button gives an 84x29 bar.
    QWidget bar;
    bar.resize(size + QSize(20, 10));
    // Auto-fill paints this grey wherever the rounded corners leave pixels unpainted, and it is
    // the same in both pictures.
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Window, QColor(0x33, 0x33, 0x33));
    bar.setPalette(palette);
    bar.setAutoFillBackground(true);
    QPushButton* button;
    // Only the reference bar carries the style sheet, which cascades to its child QPushButton. The
    // other picture uses FlatButton with MainParts::ButtonLook() and no sheet.
    if (reference) {
        bar.setStyleSheet(QString::fromLatin1(ReferenceSheet));
        button = new QPushButton(text, &bar);
    } else
        button = new FlatButton(MainParts::ButtonLook(), text, &bar);
    button->setGeometry(QRect(QPoint(10, 5), size));
    // Qt ignores setChecked on a button that is not checkable, so both calls follow the 'c' letter
    // together. "ch" gives a checked button under the mouse.
    button->setCheckable(state.contains(u'c'));
    button->setChecked(state.contains(u'c'));
    // setDown draws the pressed look without a click, so the button sends no clicked signal and
    // its checked state does not toggle.
    button->setDown(state.contains(u'd'));
    button->setEnabled(!state.contains(u'x'));
    bar.show();
    if (!QTest::qWaitForWindowExposed(&bar))
        return {};
    // The pointer is first parked at the bar's corner, outside the button, so a button is hovered
    // only when the state asks for 'h'.
    QTest::mouseMove(&bar, QPoint(1, 1));
    if (state.contains(u'h'))
        QTest::mouseMove(button, button->rect().center());
    // Only the button's rectangle is grabbed, with the bar behind its corners. Both pictures
    // become RGB32 so their pixel values compare in one format.
    return bar.grab(button->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestMainButtons : public QObject {
    Q_OBJECT

private slots:
    void SamePixelsAsStyleSheet_data();
    void SamePixelsAsStyleSheet();
};

void TestMainButtons::SamePixelsAsStyleSheet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("state"); // h under the mouse, d held down, c checked, x disabled

    const QList<std::pair<QString, QSize>> buttons{{QStringLiteral("Export"), QSize(64, 19)},
                                                    {QStringLiteral("_"), QSize(22, 18)},
                                                    {QStringLiteral("\u21C5"), QSize(17, 17)},
                                                    {QStringLiteral("Show IP History"), QSize(78, 17)},
                                                    {QStringLiteral("OK"), QSize(34, 15)},
                                                    {QStringLiteral("\u00D7"), QSize(15, 14)},
                                                    {QString(), QSize(66, 17)}};
    for (const auto& [text, size] : buttons) {
        // Nine states for each of the seven buttons give 63 rows. "hd" is hovered and held down,
        // and "cx" is checked but disabled.
        for (const char* state : {"", "h", "d", "hd", "c", "ch", "x", "cx", "hx"}) {
            const QString name = QStringLiteral("%1 %2x%3 [%4]").arg(text).arg(size.width()).arg(size.height()).arg(
                QString::fromLatin1(state));
            QTest::newRow(qPrintable(name)) << text << size << QString::fromLatin1(state);
        }
    }
}

void TestMainButtons::SamePixelsAsStyleSheet()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(QString, state);

    const QImage expected = Picture(true, text, size, state);
    const QImage drawn = Picture(false, text, size, state);
    QVERIFY(!expected.isNull());
    QCOMPARE(drawn.size(), expected.size());
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            // QFAIL returns at the first differing pixel and reports its place and both colours as
            // #rrggbb names.
            if (drawn.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3, the style sheet draws %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QColor(drawn.pixel(x, y)).name(), QColor(expected.pixel(x, y)).name())));
        }
    }
}

QTEST_MAIN(TestMainButtons)
#include "TestMainButtons.moc"
