// SPDX-License-Identifier: GPL-3.0-or-later
#include "Globals.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

constexpr qint64 KB = 1024;
constexpr qint64 MB = 1024 * KB;
constexpr qint64 GB = 1024 * MB;
// Byte counts and rates have room for 7 digits before the separator, the running totals for 5.
constexpr int CountPrecision = 7;
constexpr int TotalPrecision = 5;
constexpr qint64 MsecsPerDay = 86400000;

// A non-negative decimal number: Digits with the separator after the first IntDigits of them.
// IntDigits may be negative (0.001) or beyond the digits (1e9); no Digits means zero. A double's
// shortest text has at most 17 significant digits.
struct Decimal {
    std::array<char, 24> Digits{};
    qsizetype Count = 0;
    int IntDigits = 0;
};

// The shortest decimal text that reads back as `magnitude`, so 1.45 rounds as 1.45 and not as
// the binary value just below it.
Decimal ToDecimal(double magnitude)
{
    // d.ddde+XX, or de+XX for a single digit; a fixed buffer, as this runs for every figure shown.
    std::array<char, 32> text{};
    const char* const end =
        std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::scientific).ptr;
    const char* const begin = text.data();
    const char* const exponent = std::find(begin, end, 'e');
    Decimal number;
    for (const char* c = begin; c < exponent; ++c) {
        if (*c != '.')
            number.Digits[size_t(number.Count++)] = *c;
    }
    const char* power = exponent + 1;
    if (power < end && *power == '+')
        ++power;
    int exponentValue = 0;
    std::from_chars(power, end, exponentValue);
    number.IntDigits = exponentValue + 1;
    return number;
}

// Keeps the first `count` digits, rounding half away from zero.
void RoundDigits(Decimal& number, qsizetype count)
{
    if (count >= number.Count)
        return;
    if (count < 0) {
        number.Count = 0;
        return;
    }
    const bool up = number.Digits[size_t(count)] >= '5';
    number.Count = count;
    if (!up)
        return;
    qsizetype i = count - 1;
    while (i >= 0 && number.Digits[size_t(i)] == '9')
        number.Digits[size_t(i--)] = '0';
    if (i < 0) {
        // All nines carried over: one followed by zeros, which need no digits of their own.
        number.Digits[0] = '1';
        number.Count = 1;
        ++number.IntDigits;
    } else {
        ++number.Digits[size_t(i)];
    }
}

char DigitAt(const Decimal& number, qsizetype index)
{
    return index >= 0 && index < number.Count ? number.Digits[size_t(index)] : '0';
}

// d.ddddddE+NN with `significant` digits in all; only used above the precision, so the exponent is positive.
QString ScientificText(double magnitude, int significant, QStringView separator)
{
    Decimal number = ToDecimal(magnitude);
    RoundDigits(number, significant);
    QString text(QChar::fromLatin1(DigitAt(number, 0)));
    if (significant > 1) {
        text += separator;
        for (qsizetype i = 1; i < significant; ++i)
            text += QChar::fromLatin1(DigitAt(number, i));
    }
    return text + QStringLiteral("E+") + QString::number(number.IntDigits - 1).rightJustified(2, u'0');
}

QString FormatBytes(qint64 count, int decimals, QStringView separator)
{
    if (count <= KB)
        return QString::number(count) + QStringLiteral(" bytes");
    const auto [unit, name] = count > GB   ? std::pair(GB, " GB")
                              : count > MB ? std::pair(MB, " MB")
                                           : std::pair(KB, " KB");
    // Appended in place: the number's text has room for it.
    QString text = FormatFixed(double(count) / double(unit), decimals, CountPrecision, separator);
    text += QLatin1String(name);
    return text;
}

// Whole days and the time of day in milliseconds. A time of day that rounds up to a full day
// belongs to the next day, so the time of day never reads 24:00:00.
struct DayParts {
    double Whole = 0;
    int Msecs = 0;
};

DayParts SplitDays(double days)
{
    DayParts parts;
    parts.Msecs = int(std::llround(std::abs(std::modf(days, &parts.Whole)) * MsecsPerDay));
    if (parts.Msecs == MsecsPerDay) {
        parts.Whole += 1;
        parts.Msecs = 0;
    }
    return parts;
}

QDate DayZero()
{
    return QDate(1899, 12, 30);
}

// A date or time format split into quoted literals, runs of one pattern letter and single
// other characters, so that fields can be changed without touching quoted text.
QStringList FormatTokens(const QString& format)
{
    QStringList tokens;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype end = i + 1;
        if (c == u'\'') {
            const qsizetype close = format.indexOf(u'\'', end);
            end = close < 0 ? format.size() : close + 1;
        } else if (c.isLetter()) {
            while (end < format.size() && format.at(end) == c)
                ++end;
        }
        tokens += format.sliced(i, end - i);
        i = end;
    }
    return tokens;
}

bool IsBlank(const QString& token)
{
    return token.size() == 1 && token.at(0).isSpace();
}

bool IsBracketed(const QStringList& tokens, qsizetype first, qsizetype last)
{
    if (first == 0 || last >= tokens.size())
        return false;
    const QString& open = tokens.at(first - 1);
    const QString& close = tokens.at(last);
    return (open == u"(" && close == u")") || (open == u"[" && close == u"]");
}

} // namespace

QString FormatBytes1(qint64 count)
{
    return FormatBytes(count, 1, QLocale().decimalPoint());
}

QString FormatBytes1(qint64 count, QStringView separator)
{
    return FormatBytes(count, 1, separator);
}

QString FormatBytes2(qint64 count)
{
    return FormatBytes(count, 2, QLocale().decimalPoint());
}

QString FormatTotal(qint64 count)
{
    double value = double(count) / KB;
    QString unit = QStringLiteral("KB");
    if (value > 1024) {
        value /= 1024;
        unit = QStringLiteral("MB");
    }
    if (value > 1024) {
        value /= 1024;
        unit = QStringLiteral("GB");
    }
    return FormatFixed(value, 1, TotalPrecision) + u' ' + unit;
}

QString FormatRate(qint64 bytesPerSecond, int decimals, int unitsSetting)
{
    return FormatRateNumber(bytesPerSecond, decimals, unitsSetting) + RateUnit(unitsSetting);
}

QString FormatRateNumber(qint64 bytesPerSecond, int decimals, int unitsSetting)
{
    double value = double(bytesPerSecond);
    // Only positive rates are scaled: a negative rate shows as it is.
    if (value > 0)
        value /= KB;
    if (unitsSetting == 1)
        value *= 8;
    return FormatFixed(value, decimals, CountPrecision);
}

QString RateUnit(int unitsSetting)
{
    return unitsSetting == 1 ? QStringLiteral(" kbps") : QStringLiteral(" KB/sec");
}

QString FormatWholeUnits(qint64 bytesPerSecond)
{
    qint64 value = bytesPerSecond;
    QString unit = QStringLiteral("bytes");
    // Any positive rate is divided once, so 1 to 1023 bytes read as 0 KB.
    if (value > 0) {
        value /= KB;
        unit = QStringLiteral("KB");
    }
    if (value > 1024) {
        value /= 1024;
        unit = QStringLiteral("MB");
    }
    if (value > 1024) {
        value /= 1024;
        unit = QStringLiteral("GB");
    }
    return QString::number(value) + u' ' + unit;
}

QString FormatDuration(double days)
{
    const DayParts parts = SplitDays(days > 0 ? days : 0.0);
    const int seconds = parts.Msecs / 1000;
    const double hours = seconds / 3600 + 24 * parts.Whole;
    // Written into a buffer, as every row of a long session list takes one.
    std::array<char, 16> text{};
    char* out = text.data();
    const auto put = [&out](int value, int digits) {
        for (int place = digits - 1; place >= 0; --place, value /= 10)
            out[place] = char('0' + value % 10);
        out += digits;
    };
    if (hours > 9999) { // a fifth hour digit would be needed
        out = std::copy_n("---", 3, out);
    } else {
        const int wholeHours = int(hours);
        put(wholeHours, wholeHours > 999 ? 4 : wholeHours > 99 ? 3 : 2);
    }
    *out++ = ':';
    put(seconds / 60 % 60, 2);
    *out++ = ':';
    put(seconds % 60, 2);
    return QString::fromLatin1(text.data(), out - text.data());
}

QString TextTable(const QList<QStringList>& rows, const QList<bool>& rightAligned)
{
    QList<qsizetype> widths;
    for (const QStringList& row : rows) {
        for (qsizetype column = 0; column < row.size(); ++column) {
            if (column == widths.size())
                widths << 0;
            widths[column] = qMax(widths[column], row[column].size());
        }
    }
    QString text;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column) {
            if (column > 0)
                line += QStringLiteral("  ");
            line += rightAligned.value(column) ? row[column].rightJustified(widths[column])
                                               : row[column].leftJustified(widths[column]);
        }
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + u'\n';
    }
    return text;
}

QString FormatFixed(double value, int decimals, int precision)
{
    return FormatFixed(value, decimals, precision, QLocale().decimalPoint());
}

QString FormatFixed(double value, int decimals, int precision, QStringView separator)
{
    if (!std::isfinite(value))
        return {};
    decimals = qMax(decimals, 0);
    const double magnitude = std::abs(value);
    Decimal number = ToDecimal(magnitude);
    RoundDigits(number, qsizetype(number.IntDigits) + decimals);

    QString text;
    if (number.IntDigits > precision) {
        text = ScientificText(magnitude, qMax(precision, 1), separator);
    } else {
        // Room for a sign and a unit after the number.
        text.reserve(qMax(number.IntDigits, 1) + separator.size() + decimals + 8);
        for (qsizetype i = 0; i < number.IntDigits; ++i)
            text += QChar::fromLatin1(DigitAt(number, i));
        if (text.isEmpty())
            text = QStringLiteral("0");
        if (decimals > 0) {
            text += separator;
            for (qsizetype i = number.IntDigits; i < number.IntDigits + decimals; ++i)
                text += QChar::fromLatin1(DigitAt(number, i));
        }
    }
    // A value that rounds to zero shows no sign.
    return value < 0 && number.Count > 0 ? u'-' + text : text;
}

double ToDateTimeValue(const QDateTime& local)
{
    const QDateTime time = local.toLocalTime();
    // From the calendar date and the clock, so a day with a clock change still has 24 hours.
    const double days = double(DayZero().daysTo(time.date()));
    const double fraction = double(time.time().msecsSinceStartOfDay()) / MsecsPerDay;
    // Before day zero the whole part still counts days and the fraction is still the time of day.
    return days < 0 ? days - fraction : days + fraction;
}

QDate DateOfDateTimeValue(double value)
{
    // A corrupt value from a file must not overflow the day count.
    if (!std::isfinite(value) || std::abs(value) >= 0x1p62)
        return {};
    return DayZero().addDays(qint64(SplitDays(value).Whole));
}

bool InWeekOf(const QDate& day, const QDate& today)
{
    if (!day.isValid() || !today.isValid() || day.year() != today.year())
        return false;
    const qint64 fromMonday = today.addDays(1 - today.dayOfWeek()).daysTo(day);
    return fromMonday >= 0 && fromMonday < 7;
}

QDateTime FromDateTimeValue(double value)
{
    const QDate date = DateOfDateTimeValue(value);
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(SplitDays(value).Msecs));
}

QString ShortDateFormat()
{
    QStringList tokens = FormatTokens(QLocale().dateFormat(QLocale::ShortFormat));
    for (QString& token : tokens) {
        if (token == u"yy")
            token = QStringLiteral("yyyy");
    }
    return tokens.join(QString());
}

QString LongTimeFormat()
{
    QStringList tokens = FormatTokens(QLocale().timeFormat(QLocale::LongFormat));
    for (qsizetype i = 0; i < tokens.size();) {
        if (!tokens.at(i).startsWith(u't')) {
            ++i;
            continue;
        }
        // The zone goes with its brackets, as in "(t)", and with the blanks that set it apart.
        qsizetype first = i;
        qsizetype last = i + 1;
        if (IsBracketed(tokens, first, last)) {
            --first;
            ++last;
        }
        while (first > 0 && IsBlank(tokens.at(first - 1)))
            --first;
        if (first == 0) {
            while (last < tokens.size() && IsBlank(tokens.at(last)))
                ++last;
        }
        tokens.remove(first, last - first);
        i = first;
    }
    return tokens.join(QString());
}

QString FormatShortDate(const QDate& date)
{
    return QLocale().toString(date, ShortDateFormat());
}

QString FormatLongTime(const QTime& time)
{
    return QLocale().toString(time, LongTimeFormat());
}
