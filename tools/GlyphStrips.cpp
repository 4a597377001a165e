// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the status ticker's dot-matrix glyph strips into the given folder:
//   glyph_strips <folder>
// writes TICKERATOZ.png (A to Z), NUMBERS.png (0 to 9 and the colon) and FULLSTOP.png.
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QTextStream>

#include <array>

namespace {

constexpr int CellWidth = 10;
constexpr int LampPitch = 2;
// Column 9 of every cell stays dark so that neighbouring characters never touch.
constexpr int LastLitColumn = 8;

// One lamp: a white centre and, lit from the top left, four grey edges. The corners stay
// transparent, so a row of lit lamps still reads as separate dots.
constexpr QRgb Centre = 0xFFFFFFFF;
constexpr QRgb TopEdge = 0xFFA6A6A6;
constexpr QRgb LeftEdge = 0xFF9C9C9C;
constexpr QRgb RightEdge = 0xFF868686;
constexpr QRgb BottomEdge = 0xFF626262;

// Rows of lamps, '#' lit. Rows may be 1 to 5 lamps wide; the glyph is centred in its cell.
using Pattern = std::array<const char*, 7>;
using DigitPattern = std::array<const char*, 6>;

constexpr std::array<Pattern, 26> Letters = {{
    {".##.", "#..#", "#..#", "####", "#..#", "#..#", "#..#"},        // A
    {"###.", "#..#", "#..#", "###.", "#..#", "#..#", "###."},        // B
    {".##.", "#..#", "#...", "#...", "#...", "#..#", ".##."},        // C
    {"###.", "#..#", "#..#", "#..#", "#..#", "#..#", "###."},        // D
    {"####", "#...", "#...", "###.", "#...", "#...", "####"},        // E
    {"####", "#...", "#...", "###.", "#...", "#...", "#..."},        // F
    {".##.", "#..#", "#...", "#.##", "#..#", "#..#", ".###"},        // G
    {"#..#", "#..#", "#..#", "####", "#..#", "#..#", "#..#"},        // H
    {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"},               // I
    {"..##", "...#", "...#", "...#", "#..#", "#..#", ".##."},        // J
    {"#..#", "#..#", "#.#.", "##..", "#.#.", "#..#", "#..#"},        // K
    {"#...", "#...", "#...", "#...", "#...", "#...", "####"},        // L
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}, // M
    {"#..#", "#..#", "##.#", "#.##", "#..#", "#..#", "#..#"},        // N
    {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."},        // O
    {"###.", "#..#", "#..#", "###.", "#...", "#...", "#..."},        // P
    {".##.", "#..#", "#..#", "#..#", "#.##", "#..#", ".##."},        // Q
    {"###.", "#..#", "#..#", "###.", "#.#.", "#..#", "#..#"},        // R
    {".##.", "#..#", "#...", ".##.", "...#", "#..#", ".##."},        // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}, // T
    {"#..#", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."},        // U
    {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}, // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}, // W
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}, // X
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}, // Y
    {"####", "...#", "..#.", ".##.", ".#..", "#...", "####"},        // Z
}};

// The digit cells are 12 pixels high: six rows of lamps, level with the letters' top. The colon
// follows 9, as it does in ASCII; like the full stop it is one lamp wide and drawn pulled left.
constexpr std::array<DigitPattern, 11> Digits = {{
    {".##.", "#..#", "#..#", "#..#", "#..#", ".##."}, // 0
    {"..#.", ".##.", "..#.", "..#.", "..#.", ".###"}, // 1
    {".##.", "#..#", "...#", "..#.", ".#..", "####"}, // 2
    {"###.", "...#", ".##.", "...#", "...#", "###."}, // 3
    {"..#.", ".##.", "#.#.", "####", "..#.", "..#."}, // 4
    {"####", "#...", "###.", "...#", "...#", "###."}, // 5
    {".##.", "#...", "###.", "#..#", "#..#", ".##."}, // 6
    {"####", "...#", "..#.", "..#.", ".#..", ".#.."}, // 7
    {".##.", "#..#", ".##.", "#..#", "#..#", ".##."}, // 8
    {".##.", "#..#", "#..#", ".###", "...#", ".##."}, // 9
    {".", "#", ".", ".", "#", "."},                   // :
}};

// The full stop's lamp sits on the digits' bottom row, the only place it follows in practice
// (addresses); drawn 2 pixels left of its cell, it lands midway between two digits.
constexpr QPoint FullStopLamp{4, 11};

void SetBrighter(QImage& image, const QRect& clip, int x, int y, QRgb color)
{
    if (!clip.contains(x, y))
        return;
    if (qAlpha(image.pixel(x, y)) == 0 || qGray(image.pixel(x, y)) < qGray(color))
        image.setPixel(x, y, color);
}

// A lamp centred on (x, y), kept within the clip; where two lamps' edges meet the brighter wins.
void DrawLamp(QImage& image, const QRect& clip, int x, int y)
{
    SetBrighter(image, clip, x, y - 1, TopEdge);
    SetBrighter(image, clip, x - 1, y, LeftEdge);
    SetBrighter(image, clip, x + 1, y, RightEdge);
    SetBrighter(image, clip, x, y + 1, BottomEdge);
    SetBrighter(image, clip, x, y, Centre);
}

template <typename Rows> void DrawGlyph(QImage& strip, int index, const Rows& rows)
{
    const QRect clip(index * CellWidth, 0, LastLitColumn + 1, strip.height());
    for (int row = 0; row < int(rows.size()); ++row) {
        const QByteArray line(rows[row]);
        // Centred on pixel 4 of the cell whatever the width.
        const int left = clip.left() + 5 - line.size();
        for (int column = 0; column < line.size(); ++column) {
            if (line[column] == '#')
                DrawLamp(strip, clip, left + LampPitch * column, 1 + LampPitch * row);
        }
    }
}

QImage TransparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

bool Save(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: glyph_strips <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    QImage letters = TransparentImage(260, 15);
    for (int i = 0; i < int(Letters.size()); ++i)
        DrawGlyph(letters, i, Letters[i]);

    // Eleven cells and two spare columns, which no glyph uses.
    QImage digits = TransparentImage(112, 12);
    for (int i = 0; i < int(Digits.size()); ++i)
        DrawGlyph(digits, i, Digits[i]);

    QImage fullStop = TransparentImage(10, 16);
    DrawLamp(fullStop, fullStop.rect(), FullStopLamp.x(), FullStopLamp.y());

    const std::array<std::pair<const QImage*, const char*>, 3> outputs = {{
        {&letters, "TICKERATOZ.png"},
        {&digits, "NUMBERS.png"},
        {&fullStop, "FULLSTOP.png"},
    }};
    for (const auto& [image, name] : outputs) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        if (!Save(*image, path)) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
