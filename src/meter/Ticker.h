// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

// Cuts a strip of columns x rows equal cells into glyphs, row by row and left to right, keeping
// colours and alpha; spare pixels right of or below the last cell are left out.
QList<QImage> BuildGlyphSet(const QImage& strip, int columns, int rows);

// The status strip: messages wait in a queue, the tick starts one at a time, and each rises
// from the bottom of the image in fourteen 50 ms frames, then rests until the next one.
class Ticker : public QObject {
    Q_OBJECT
public:
    static constexpr int ImageWidth = 350;
    static constexpr int ImageHeight = 25;
    // The view shows the image's left 345 columns.
    static constexpr int ViewWidth = 345;
    static constexpr int MarqueeInterval = 50; // ms
    static constexpr QRgb BackgroundColor = 0x2A2A2A;

    explicit Ticker(QObject* parent = nullptr);

    // Queues a message; an empty text is ignored.
    void PostTickerMessage(const QString& text);
    // Queues "label value" as one message when it fits the view; otherwise the label, then the
    // value as a message of its own, its middle elided to fit.
    void PostLabelledMessage(const QString& label, const QString& value);

    // The width the text takes in the strip: 10 pixels a character, less 4 for each full stop
    // or colon, which are narrow.
    static int TextWidth(const QString& text);
    // The text as the view shows it whole: unchanged when it fits, else its start and its end
    // around "...", as many characters of each as fit.
    static QString ElideMiddle(const QString& text);

    // The tick's every-sixth-run hook: starts the oldest queued message, if any.
    void TickerSlot();

    // Starts a message rising from the bottom of the strip.
    void ShowTickerMessage(const QString& text);

    // One frame of the rise; the marquee timer calls it, tests too.
    void tmrMarqueeTimer();

    // Redraws the image: the textured background, then the text in dotted capitals with its
    // top-left corner at (x, y), one 10-pixel cell per character, narrowed for a full stop or
    // a colon.
    void DrawTickerText(int x, int y, const QString& text);

    const QImage& Image() const { return TickerImage; }
    const QString& Message() const { return MarqueeText; }
    bool IsRunning() const { return Running; }
    int QueueLength() const { return int(TickerQueue.size()); }
    const QTimer& MarqueeTimer() const { return tmrMarquee; }

signals:
    // The image was redrawn; the view repaints.
    void Changed();

private:
    QQueue<QString> TickerQueue;
    QList<QImage> LetterGlyphs;
    QList<QImage> DigitGlyphs; // 0 to 9 and the colon, in ASCII order
    QList<QImage> FullStopGlyph;
    QImage TickerImage;
    QString MarqueeText;
    int MarqueeX = 0;
    int MarqueeY = 0;
    bool Running = false;
    QTimer tmrMarquee;
};
