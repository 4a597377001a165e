// SPDX-License-Identifier: GPL-3.0-or-later
#include "SkinArt.h"

#include "Globals.h"

#include <QConicalGradient>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace {

// A small upward and downward arrow pair on a dark disc; the idle picture is grey.
QImage TrayPicture(const QColor& down, const QColor& up)
{
    // The picture is made with a transparent ground, so the tray shows through beyond the rounded
    // corners of the plate.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x3C, 0x41, 0x48));
    painter.setBrush(QColor(0x19, 0x19, 0x19));
    // The half-pixel offset puts the 1-pixel pen on pixel centres. The outline of the 15 x 15
    // rectangle then covers pixel rows and columns 0 and 15 crisply, rather than smearing each
    // edge over two pixels.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    // The arrows are filled with no outline, so the brush alone gives their shape.
    painter.setPen(Qt::NoPen);

    // The down arrow sits in the left half: a triangle with its point at (5, 13), under a 2 x 5
    // shaft that runs from y 3 to y 8.
    QPainterPath downArrow;
    downArrow.moveTo(2.5, 8);
    downArrow.lineTo(7.5, 8);
    downArrow.lineTo(5, 13);
    downArrow.closeSubpath();
    // The shaft ends at y 8, where the triangle's base starts. The two subpaths touch without
    // overlapping, so the path's default odd-even fill leaves no hole.
    downArrow.addRect(4, 3, 2, 5);
    painter.setBrush(down);
    painter.drawPath(downArrow);

    // The up arrow mirrors it in the right half: the point is at (11, 3), above a shaft from y 8
    // to y 13.
    QPainterPath upArrow;
    upArrow.moveTo(8.5, 8);
    upArrow.lineTo(13.5, 8);
    upArrow.lineTo(11, 3);
    upArrow.closeSubpath();
    upArrow.addRect(10, 8, 2, 5);
    painter.setBrush(up);
    painter.drawPath(upArrow);
    return image;
}

// The dark plate of title pictures: a top-lit gradient with fine horizontal brushing. Every
// column of it is alike, so one row holds the colours from top to bottom (the gradient laid
// along it, the brushing as single pixels) and each image row is filled with its colour: the
// painter then blends one short span instead of a hundred rows, which it would hand to a pool
// of threads started for the purpose.
QImage BrushedPlate(const QSize& size)
{
    // The column is laid on its side, height pixels wide and one pixel high. Its single scan line
    // then holds every plate row's colour in order, top row first, and can be read below as one
    // array.
    QImage column(size.height(), 1, QImage::Format_RGB32);
    {
        QPainter painter(&column);
        // The gradient runs along x of this one-row image, which stands for y in the plate: stop 0
        // is the top row and stop 1 the bottom row.
        QLinearGradient plate(0, 0, size.height(), 0);
        plate.setColorAt(0, QColor(0x30, 0x30, 0x30));
        plate.setColorAt(0.35, QColor(0x22, 0x22, 0x22));
        plate.setColorAt(1, QColor(0x13, 0x13, 0x13));
        painter.fillRect(column.rect(), plate);
        // A white pen at alpha 6 of 255 lightens a row only slightly. It is set on every even
        // index (0, 2, 4 and so on), which gives the brushing.
        painter.setPen(QColor(255, 255, 255, 6));
        for (int y = 0; y < size.height(); y += 2)
            painter.drawPoint(y, 0);
    }
    // The plate has no transparency. It uses RGB32, as the column does, so a colour read from the
    // column can be stored in a pixel unchanged.
    QImage image(size, QImage::Format_RGB32);
    // The column is read only after its painter's scope has closed, so every stroke is in it.
    // RGB32 holds one QRgb per pixel, so colors[y] is row y's colour.
    const auto* colors = reinterpret_cast<const QRgb*>(column.constScanLine(0));
    for (int y = 0; y < size.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), size.width(), colors[y]);
    return image;
}

// The display panels' background: #191919 with fine darker stripes.
QImage StripedPanel(const QSize& size)
{
    // The panel colour is filled first. Then every third row, starting at row 1 (1, 4, 7 and so
    // on), is drawn over in the stripe colour; at a height of 78 that gives 26 stripes.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x19, 0x19, 0x19));
    QPainter painter(&image);
    painter.setPen(QColor(0x21, 0x21, 0x21));
    for (int y = 1; y < image.height(); y += 3)
        painter.drawLine(0, y, image.width(), y);
    return image;
}

} // namespace

namespace SkinArt {

const QImage& TrayImage(int index)
{
    // Both pictures are drawn on the first call and kept for the run. A function-local static is
    // initialised only once, even when several threads call.
    static const std::array<QImage, 2> images{
        TrayPicture(QColor(0xFF, 0x30, 0x30), QColor(0x30, 0xFF, 0x30)),
        TrayPicture(QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80)),
    };
    // Any index other than 0 gives the idle picture, so -1 and 5 both read element 1 and never
    // read outside the array.
    return images[index == 0 ? 0 : 1];
}

const QIcon& TrayIcon(int index)
{
    // A QPixmap can only be made once a QGuiApplication exists, so the first call must come after
    // the application is made.
    static const std::array<QIcon, 2> icons{QIcon(QPixmap::fromImage(TrayImage(0))),
                                            QIcon(QPixmap::fromImage(TrayImage(1)))};
    return icons[index == 0 ? 0 : 1];
}

QImage SkinPicture(const QSize& size)
{
    // The plate fills the size given, but the title, underline and frame are at fixed coordinates.
    // The frame reaches x 236 and y 120, so a size smaller than 237 x 121 clips it.
    QImage image = BrushedPlate(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The font is requested by family; if that family is missing, Qt's font matching substitutes
    // another.
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(20);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0xE8, 0xE8, 0xE8));
    painter.drawText(QRect(16, 6, 220, 28), Qt::AlignLeft | Qt::AlignVCenter, ProgramName);
    // The 2-pixel underline runs from x 16 to x 236, at rows 33 and 34.
    painter.fillRect(QRect(16, 33, 221, 2), QColor(0x5E, 0x00, 0x00));

    // The frame of the display area sits at (15, 41), 221 x 79.
    painter.setPen(QColor(0x3C, 0x41, 0x48));
    painter.setBrush(Qt::NoBrush);
    // Without antialiasing, a 1-pixel pen outlines a QRect one pixel past its right and bottom.
    // This 222 x 80 rectangle at (14, 40) therefore draws columns 14 and 236 and rows 40 and 120,
    // just outside the display area at (15, 41) that is 221 x 79.
    painter.drawRect(QRect(14, 40, 222, 80));
    return image;
}

QImage TitleBarPicture(const QSize& size, const QString& title)
{
    QImage image = BrushedPlate(size);
    QPainter painter(&image);
    // The tray picture is 16 high, so (height - 16) / 2 centres it; at a height of 30 it sits at y
    // 7. The traffic version, index 0, is the one drawn.
    painter.drawImage(QPoint(12, (size.height() - 16) / 2), TrayImage(0));
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xE8, 0xE8, 0xE8));
    // The text box starts at x 36, right of the 16-pixel tray picture at x 12, and stops 12 pixels
    // short of the right edge. Leaving 4 rows off the bottom lifts the vertically centred title by
    // 2 pixels, which makes room for the underline.
    const QRect textRect(36, 0, size.width() - 48, size.height() - 4);
    QRect drawn;
    // drawn receives the box the title actually takes, so the underline below matches the title's
    // width and not the whole text box.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, title, &drawn);
    // The underline starts 3 rows below the text's bottom and is 2 rows deep.
    painter.fillRect(QRect(drawn.left(), drawn.bottom() + 3, drawn.width(), 2), QColor(0x5E, 0x00, 0x00));
    return image;
}

QImage TitlePlatePicture(const QSize& size)
{
    return BrushedPlate(size);
}

const QImage& PanelBackground()
{
    // The background is drawn on the first call; every caller then gets a reference to this same
    // image for the rest of the run.
    static const QImage background = StripedPanel(QSize(221, 78));
    return background;
}

const QImage& BlankBackground()
{
    // It is 9 pixels wider than the panel background but striped from the same row 1 in steps of
    // 3, so the stripes of the two line up row for row.
    static const QImage background = StripedPanel(QSize(230, 78));
    return background;
}

const QImage& QuotaPicture()
{
    static const QImage picture = [] {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Qt arc angles are in sixteenths of a degree, counted counter-clockwise from three
        // o'clock. Starting at -45 and spanning 270, the grey track runs from the lower right over
        // the top to the lower left, leaving the bottom quarter open.
        painter.setPen(QPen(QColor(0x47, 0x47, 0x47), 3, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(QRectF(3, 3, 18, 18), -45 * 16, 270 * 16);
        // A negative span runs clockwise: the red part goes from 135 degrees, upper left, through
        // 150 degrees to -15 degrees, and is drawn over the track.
        painter.setPen(QPen(QColor(0xFF, 0x30, 0x30), 3, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(QRectF(3, 3, 18, 18), 135 * 16, -150 * 16);
        // The needle runs from the centre (12, 12) up and to the right.
        painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1.5));
        painter.drawLine(QPointF(12, 12), QPointF(17, 8));
        return image;
    }();
    return picture;
}

const QImage& WebLinkPicture()
{
    static const QImage picture = [] {
        QImage image(96, 19, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0x3C, 0x41, 0x48));
        painter.setBrush(QColor(0x1E, 0x1E, 0x1E));
        // The half-pixel offset keeps the 1-pixel frame crisp on the edges of the 96 x 19 image,
        // as on the tray plate.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 95, 18), 4, 4);
        // A small globe.
        painter.setPen(QPen(QColor(0x6D, 0xD0, 0xF7), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(5.5, 3.5, 12, 12));
        // The narrow inner ellipse and the line across the middle, from x 5.5 to x 17.5 at the
        // circle's centre height, draw the globe's lines.
        painter.drawEllipse(QRectF(9, 3.5, 5, 12));
        painter.drawLine(QPointF(5.5, 9.5), QPointF(17.5, 9.5));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        painter.setFont(font);
        painter.setPen(QColor(0xC8, 0xC8, 0xC8));
        // The text starts at x 22, clear of the globe, which ends at x 17.5, and its box ends at x
        // 94, inside the frame.
        painter.drawText(QRect(22, 0, 72, 19), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("tallybird.net"));
        return image;
    }();
    return picture;
}

const QImage& LogoPicture()
{
    static const QImage picture = [] {
        QImage image(85, 85, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gradient runs down the plate, from its top (y 0) to its bottom (y 85).
        QLinearGradient plate(0, 0, 0, 85);
        plate.setColorAt(0, QColor(0x34, 0x34, 0x34));
        plate.setColorAt(0.45, QColor(0x22, 0x22, 0x22));
        plate.setColorAt(1, QColor(0x10, 0x10, 0x10));
        painter.setPen(QPen(QColor(0x4E, 0x53, 0x5A), 1));
        painter.setBrush(plate);
        painter.drawRoundedRect(QRectF(0.5, 0.5, 84, 84), 12, 12);

        // The dial: a dark track, its lit part, and the scale's marks between them.
        const QRectF dial(12.5, 12.5, 60, 60);
        painter.setBrush(Qt::NoBrush);
        // The track has the quota gauge's geometry: 270 degrees from -45 over the top to 225, open
        // at the bottom.
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 7, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(dial, -45 * 16, 270 * 16);
        // The conical gradient's stops are laid counter-clockwise from 225 degrees, where the
        // track starts at the lower left.
        QConicalGradient lit(dial.center(), 225);
        lit.setColorAt(0, QColor(0xFF, 0x50, 0x40));
        lit.setColorAt(0.5, QColor(0x9E, 0x10, 0x10));
        lit.setColorAt(1, QColor(0x5E, 0x00, 0x00));
        painter.setPen(QPen(QBrush(lit), 7, Qt::SolidLine, Qt::FlatCap));
        // The lit part covers 165 of the track's 270 degrees: clockwise from 225 to 60 degrees.
        painter.drawArc(dial, 225 * 16, -165 * 16);
        painter.setPen(QPen(QColor(0x10, 0x10, 0x10), 1.5));
        painter.save();
        painter.translate(dial.center());
        // There are ten marks, 30 degrees apart. QPainter::rotate turns clockwise on screen, so
        // -225 points to the lower-left end of the track, and the marks then step clockwise to
        // -45, its other end: 9 gaps of 30 make 270.
        for (int mark = 0; mark <= 9; ++mark) {
            // Each rotation is undone by restore, so the next mark turns from the dial's starting
            // direction and not from the previous mark.
            painter.save();
            painter.rotate(-225 + mark * 30);
            // The dial's radius is 30 and the track is 7 wide, so a mark from radius 26.5 to 33.5
            // crosses the track exactly.
            painter.drawLine(QPointF(26.5, 0), QPointF(33.5, 0));
            painter.restore();
        }
        painter.restore();

        // Download in red, upload in green, as the tray icon has them.
        painter.setPen(Qt::NoPen);
        QPainterPath downArrow;
        // The shaft (y 28 to 42) overlaps the triangle's base at y 41. The default odd-even fill
        // would leave that overlap empty, so simplified() merges the subpaths into one outline
        // before they are drawn.
        downArrow.addRect(QRectF(31, 28, 6, 14));
        downArrow.moveTo(26, 41);
        downArrow.lineTo(42, 41);
        downArrow.lineTo(34, 53);
        downArrow.closeSubpath();
        painter.setBrush(QColor(0xFF, 0x30, 0x30));
        painter.drawPath(downArrow.simplified());
        QPainterPath upArrow;
        // The up arrow overlaps the same way: the shaft starts at y 42, inside the triangle, whose
        // base is at y 43.
        upArrow.addRect(QRectF(48, 42, 6, 14));
        upArrow.moveTo(43, 43);
        upArrow.lineTo(59, 43);
        upArrow.lineTo(51, 31);
        upArrow.closeSubpath();
        painter.setBrush(QColor(0x30, 0xE0, 0x30));
        painter.drawPath(upArrow.simplified());

        // The program's initials under the dial's opening.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0xE8, 0xE8, 0xE8));
        // The initials are centred across the logo's full width, in rows 62 to 78, inside the gap
        // the track leaves at the bottom.
        painter.drawText(QRectF(0, 62, 85, 16), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("TB"));
        return image;
    }();
    return picture;
}

} // namespace SkinArt
