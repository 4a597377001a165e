// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGlyphRun>
#include <QLabel>
#include <QPointF>

// A label for figures that change every second, such as a clock. A plain label lays its text out
// and shapes it again at every paint; this one lays out the text's shape, its digits taken as
// zeros, once, and draws each new text by putting the digits' glyphs into that layout. The
// pixels are those a plain label draws. A text it cannot draw that way (a digit set whose
// glyphs differ in width, a script other than Latin, more than one font, rich text, wrapped
// lines) is painted as a plain label paints it.
class FigureLabel : public QLabel {
public:
    explicit FigureLabel(QWidget* parent);

    // Sets the text. When only digits changed, in the layout the label last painted, the glyphs
    // that changed are painted at once, and nothing else; otherwise the whole label is painted at
    // the event loop's next pass, as setText() has it.
    void ShowFigures(const QString& figures);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The layout of one shape: its glyphs, the glyph of each digit, and where the run starts.
    struct ShapeLayout {
        QString Shape;
        QRect Rect;
        Qt::Alignment Alignment;
        bool Usable = false;
        QGlyphRun Run;
        QList<quint32> DigitGlyphs;
        // A bit for each digit known to be as wide as the zero.
        unsigned MeasuredDigits = 0;
        QPointF Origin;
    };

    static QString ShapeOf(const QString& text);
    // Rich text and wrapped lines are the plain label's to paint.
    bool IsPlainLine() const;
    void LayOut(const QString& shape, const QRect& rect, Qt::Alignment alignment);
    QRect TextRect() const;
    Qt::Alignment VisualAlignment() const;
    // Where the glyphs that differ between two texts of the current layout's shape are drawn;
    // null when the texts do not both fit that layout.
    QRect ChangedGlyphs(const QString& before, const QString& after);
    // Whether the digits of a text of the layout's shape are as wide as the zero; a digit that is
    // not makes the layout unusable.
    bool DigitsFit(const QString& figures);

    ShapeLayout Layout;
};
