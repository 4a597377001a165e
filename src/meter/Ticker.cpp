// SPDX-License-Identifier: GPL-3.0-or-later
#include "Ticker.h"

#include "MeterArt.h"

#include <QImageReader>
#include <QPainter>

namespace {

constexpr int CellWidth = 10;
constexpr int StartY = 15;
constexpr int RestY = 2;
// A full stop or a colon is drawn this far left of its cell and pulls every later character
// twice as far.
constexpr int NarrowPull = 2;
const QString Ellipsis = QStringLiteral("...");
constexpr QRgb VerticalTextureColor = 0x060606;
constexpr QRgb HorizontalTextureColor = 0x262626;

// Read as PNG without probing: a probing reader loads every image format plugin to ask it.
QImage GlyphStrip(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

bool IsNarrow(char16_t c)
{
    return c == u'.' || c == u':';
}

} // namespace

QList<QImage> BuildGlyphSet(const QImage& strip, int columns, int rows)
{
    const int width = strip.width() / columns;
    const int height = strip.height() / rows;
    QList<QImage> glyphs;
    glyphs.reserve(columns * rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            glyphs.append(strip.copy(c * width, r * height, width, height));
    }
    return glyphs;
}

Ticker::Ticker(QObject* parent)
    : QObject(parent), LetterGlyphs(BuildGlyphSet(GlyphStrip(QStringLiteral(":/glyphs/TICKERATOZ.png")), 26, 1)),
      DigitGlyphs(BuildGlyphSet(GlyphStrip(QStringLiteral(":/glyphs/NUMBERS.png")), 11, 1)),
      FullStopGlyph(BuildGlyphSet(GlyphStrip(QStringLiteral(":/glyphs/FULLSTOP.png")), 1, 1)),
      TickerImage(ImageWidth, ImageHeight, QImage::Format_RGB32)
{
    TickerImage.fill(QColor::fromRgb(BackgroundColor));
    tmrMarquee.setInterval(MarqueeInterval);
    connect(&tmrMarquee, &QTimer::timeout, this, &Ticker::tmrMarqueeTimer);
}

void Ticker::PostTickerMessage(const QString& text)
{
    if (!text.isEmpty())
        TickerQueue.enqueue(text);
}

void Ticker::PostLabelledMessage(const QString& label, const QString& value)
{
    const QString whole = label + u' ' + value;
    if (TextWidth(whole) <= ViewWidth) {
        PostTickerMessage(whole);
        return;
    }
    PostTickerMessage(label);
    PostTickerMessage(ElideMiddle(value));
}

int Ticker::TextWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text)
        width += IsNarrow(c.unicode()) ? CellWidth - 2 * NarrowPull : CellWidth;
    return width;
}

QString Ticker::ElideMiddle(const QString& text)
{
    if (TextWidth(text) <= ViewWidth)
        return text;
    for (qsizetype kept = text.size() - 1; kept > 0; --kept) {
        const QString elided = text.first((kept + 1) / 2) + Ellipsis + text.last(kept / 2);
        if (TextWidth(elided) <= ViewWidth)
            return elided;
    }
    return Ellipsis;
}

void Ticker::TickerSlot()
{
    // A message still rising is replaced; at six seconds apart that does not happen in practice.
    if (!TickerQueue.isEmpty())
        ShowTickerMessage(TickerQueue.dequeue());
}

void Ticker::ShowTickerMessage(const QString& text)
{
    MarqueeX = 0;
    MarqueeY = StartY;
    Running = true;
    MarqueeText = text;
    tmrMarquee.start();
}

void Ticker::tmrMarqueeTimer()
{
    DrawTickerText(MarqueeX, MarqueeY, MarqueeText);
    --MarqueeY;
    // The last frame drew at the rest position.
    if (MarqueeY < RestY) {
        tmrMarquee.stop();
        Running = false;
    }
}

void Ticker::DrawTickerText(int x, int y, const QString& text)
{
    TickerImage.fill(QColor::fromRgb(BackgroundColor));
    MeterArt::DrawLineTexture(TickerImage, 2, QColor::fromRgb(VerticalTextureColor),
                              QColor::fromRgb(HorizontalTextureColor));
    QPainter painter(&TickerImage);

    int shift = 0;
    for (int i = 0; i < text.size(); ++i) {
        // Only a to z are raised: other letters have no glyph, and QString::toUpper would turn
        // some of them into glyphs or into two characters.
        char16_t c = text[i].unicode();
        if (c >= u'a' && c <= u'z')
            c -= u'a' - u'A';
        const QImage* glyph = nullptr;
        if (c >= u'A' && c <= u'Z')
            glyph = &LetterGlyphs[c - u'A'];
        else if (c >= u'0' && c <= u':')
            glyph = &DigitGlyphs[c - u'0'];
        else if (c == u'.')
            glyph = &FullStopGlyph[0];

        if (IsNarrow(c))
            shift -= NarrowPull;
        if (glyph)
            painter.drawImage(x + CellWidth * i + shift, y, *glyph);
        if (IsNarrow(c))
            shift -= NarrowPull;
    }
    painter.end();
    emit Changed();
}
