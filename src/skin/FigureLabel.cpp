// SPDX-License-Identifier: GPL-3.0-or-later
#include "FigureLabel.h"

#include <QEvent>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

FigureLabel::FigureLabel(QWidget* parent) : QLabel(parent)
{
}

QString FigureLabel::ShapeOf(const QString& text)
{
    QString shape = text;
    for (QChar& c : shape) {
        if (IsDigit(c))
            c = u'0';
    }
    return shape;
}

void FigureLabel::LayOut(const QString& shape, const QRect& rect, Qt::Alignment alignment)
{
    Layout = ShapeLayout{};
    Layout.Shape = shape;
    Layout.Rect = rect;
    Layout.Alignment = alignment;
    // One glyph per character in text order holds only for left-to-right scripts without
    // ligatures; a mnemonic '&' is drawn by the plain label's rules.
    const bool simple = !shape.isEmpty() && std::all_of(shape.begin(), shape.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x250 && c != u'&';
    });
    if (!simple)
        return;

    QTextLayout layout(shape, font(), this);
    QTextOption option;
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs.front().glyphIndexes().size() != shape.size())
        return;

    const QList<quint32> digits = runs.front().rawFont().glyphIndexesForString(QStringLiteral("0123456789"));
    if (digits.size() != 10 || digits.contains(0u))
        return;

    // Placed as a plain label places its text: the line, as high as its ascent and descent
    // (QTextLine::height() rounds up), centred or set to an edge of the rectangle in fractions of
    // a pixel, which the painter rounds alike.
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    qreal x = 0;
    qreal y = 0;
    if (alignment & Qt::AlignBottom)
        y = rect.height() - height;
    else if (alignment & Qt::AlignVCenter)
        y = (rect.height() - height) / 2;
    if (alignment & Qt::AlignRight)
        x = rect.width() - width;
    else if (alignment & Qt::AlignHCenter)
        x = (rect.width() - width) / 2;

    Layout.Run = runs.front();
    Layout.DigitGlyphs = digits;
    Layout.Origin = QPointF(rect.x() + x, rect.y() + y);
    Layout.Usable = true;
}

bool FigureLabel::DigitsFit(const QString& figures)
{
    unsigned unmeasured = 0;
    for (QChar c : figures) {
        if (IsDigit(c))
            unmeasured |= 1u << (c.unicode() - u'0');
    }
    unmeasured &= ~Layout.MeasuredDigits;
    if (unmeasured == 0)
        return true;
    // Measured against the zero the layout holds in every digit's place, and only when a text
    // first shows them: each width is a glyph for the font to load.
    QList<quint32> glyphs{Layout.DigitGlyphs[0]};
    for (int digit = 1; digit < 10; ++digit) {
        if (unmeasured & (1u << digit))
            glyphs << Layout.DigitGlyphs[digit];
    }
    const QList<QPointF> advances = Layout.Run.rawFont().advancesForGlyphIndexes(glyphs);
    if (std::any_of(advances.begin(), advances.end(), [&](const QPointF& a) { return a != advances.front(); })) {
        Layout.Usable = false;
        return false;
    }
    Layout.MeasuredDigits |= unmeasured | 1u;
    return true;
}

QRect FigureLabel::TextRect() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

Qt::Alignment FigureLabel::VisualAlignment() const
{
    return QStyle::visualAlignment(layoutDirection(), alignment());
}

QRect FigureLabel::ChangedGlyphs(const QString& before, const QString& after)
{
    const QString shape = ShapeOf(after);
    if (!Layout.Usable || shape != Layout.Shape || ShapeOf(before) != shape || TextRect() != Layout.Rect ||
        VisualAlignment() != Layout.Alignment || indent() > 0 || !IsPlainLine() || !DigitsFit(before) ||
        !DigitsFit(after))
        return {};
    const QRawFont font = Layout.Run.rawFont();
    const QList<QPointF> positions = Layout.Run.positions();
    QRectF changed;
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (after[i] == before[i])
            continue;
        const QPointF origin = Layout.Origin + positions[i];
        for (QChar digit : {before[i], after[i]})
            changed |= font.boundingRect(Layout.DigitGlyphs[digit.unicode() - u'0']).translated(origin);
    }
    // Two pixels more on each side for antialiasing and the rounding of the glyphs' places.
    return changed.toAlignedRect().adjusted(-2, -2, 2, 2) & Layout.Rect;
}

void FigureLabel::ShowFigures(const QString& figures)
{
    const QString before = text();
    if (figures == before)
        return;
    const QRect changed = isVisible() && updatesEnabled() ? ChangedGlyphs(before, figures) : QRect();
    if (changed.isNull()) {
        setText(figures);
        return;
    }
    // setText() would mark the whole label for painting. The label has no children, so setting the
    // attribute for the call is what setUpdatesEnabled(false) does, without the whole-label update
    // that setUpdatesEnabled(true) would add.
    setAttribute(Qt::WA_UpdatesDisabled);
    setText(figures);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    // Painted now: a paint request posted for the loop's next pass would cost a wake-up write,
    // its read and one more poll every second.
    repaint(changed);
}

void FigureLabel::paintEvent(QPaintEvent* event)
{
    const QString figures = text();
    const QRect rect = TextRect();
    const Qt::Alignment alignment = VisualAlignment();
    const QString shape = ShapeOf(figures);
    if (shape != Layout.Shape || rect != Layout.Rect || alignment != Layout.Alignment)
        LayOut(shape, rect, alignment);
    if (!Layout.Usable || indent() > 0 || !IsPlainLine() || !DigitsFit(figures)) {
        QLabel::paintEvent(event);
        return;
    }

    QList<quint32> glyphs = Layout.Run.glyphIndexes();
    for (qsizetype i = 0; i < figures.size(); ++i) {
        if (IsDigit(figures[i]))
            glyphs[i] = Layout.DigitGlyphs[figures[i].unicode() - u'0'];
    }
    QGlyphRun run = Layout.Run;
    run.setGlyphIndexes(glyphs);

    QPainter painter(this);
    painter.setClipRect(rect);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawGlyphRun(Layout.Origin, run);
}

bool FigureLabel::IsPlainLine() const
{
    const Qt::TextFormat format = textFormat();
    const bool rich = format == Qt::RichText || format == Qt::MarkdownText ||
                      (format == Qt::AutoText && Qt::mightBeRichText(text()));
    return !rich && !wordWrap();
}

void FigureLabel::changeEvent(QEvent* event)
{
    // A new font or style needs a new layout.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        Layout = ShapeLayout{};
    QLabel::changeEvent(event);
}
