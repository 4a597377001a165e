// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelFader.h"

#include <QSignalSpy>
#include <QTest>

// Each test drives the fader by calling tmrFadeTimer directly rather than through a timer, so each
// call is exactly one step and the count of calls is the number of steps.
class TestPanelFader : public QObject {
    Q_OBJECT

private slots:
    void DissolvesInThirteenSteps();
    void RestartEndsOnTheNewFade();
};

namespace {

// A one-colour RGB32 image, so pixelColor reads back exactly the colour that was filled.
QImage Filled(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

void TestPanelFader::DissolvesInThirteenSteps()
{
    // The fader and the background share one size, while the foreground is wider and one row
    // shorter.
    PanelFader fader(QSize(221, 79));
    QSignalSpy completed(&fader, &PanelFader::Completed);
    fader.Start(Filled(QSize(221, 79), Qt::white), Filled(QSize(230, 78), Qt::black));
    QVERIFY(fader.Running());
    QCOMPARE(fader.Image().pixelColor(100, 40), QColor(Qt::white));

    int steps = 0;
    int lastGrey = 255;
    // The grey at (100, 40) must fall strictly on every step, from white towards black.
    while (fader.Running()) {
        fader.tmrFadeTimer();
        ++steps;
        const int grey = fader.Image().pixelColor(100, 40).red();
        QVERIFY(grey < lastGrey);
        lastGrey = grey;
    }
    QCOMPARE(steps, 13);
    QCOMPARE(completed.size(), 1);
    QCOMPARE(fader.Percent(), 100);
    QCOMPARE(fader.Image().pixelColor(100, 40), QColor(Qt::black));
    // The foreground is one pixel shorter and centred: the last row keeps the background.
    QCOMPARE(fader.Image().pixelColor(100, 78), QColor(Qt::white));
}

void TestPanelFader::RestartEndsOnTheNewFade()
{
    PanelFader fader(QSize(221, 79));
    QSignalSpy completed(&fader, &PanelFader::Completed);
    fader.Start(Filled(QSize(221, 79), Qt::white), Filled(QSize(230, 78), Qt::black));
    // Five steps leave the first fade part way, not yet black.
    for (int i = 0; i < 5; ++i)
        fader.tmrFadeTimer();
    // Starting again mid-fade must reset Percent to 0, and the single Completed below shows the
    // dropped fade is never reported complete.
    fader.Start(Filled(QSize(221, 79), Qt::red), Filled(QSize(230, 78), Qt::blue));
    QCOMPARE(fader.Percent(), 0);
    while (fader.Running())
        fader.tmrFadeTimer();
    QCOMPARE(completed.size(), 1);
    QCOMPARE(fader.Image().pixelColor(100, 40), QColor(Qt::blue));
}

QTEST_MAIN(TestPanelFader)
#include "TestPanelFader.moc"
