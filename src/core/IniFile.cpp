// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFile.h"

#include "SafeWrite.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace {

#ifdef Q_OS_WIN
constexpr QByteArrayView PlatformLineEnd = "\r\n";
#else
constexpr QByteArrayView PlatformLineEnd = "\n";
#endif

constexpr QByteArrayView Utf8ByteOrderMark = "\xEF\xBB\xBF";

// The name of a "[name]" line; none when the line is no section header.
std::optional<QByteArrayView> SectionName(QByteArrayView line)
{
    line = line.trimmed();
    const qsizetype close = line.indexOf(']');
    if (!line.startsWith('[') || close < 0)
        return std::nullopt;
    return line.sliced(1, close - 1).trimmed();
}

// The key of a "key=value" line; none when the line has no equals sign.
std::optional<QByteArrayView> KeyOf(QByteArrayView line)
{
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return line.first(equals).trimmed();
}

// The form in which names are compared: ASCII letters in lower case, other bytes as they are.
QByteArray Folded(QByteArrayView name)
{
    return name.toByteArray().toLower();
}

QByteArray Folded(const QString& name)
{
    return name.toUtf8().toLower();
}

// What the value of a "key=value" line reads as. Bytes that are no UTF-8 read as U+FFFD; a
// leading U+FEFF is part of the value, not a byte order mark to drop.
QString ValueOf(QByteArrayView line)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return QString(decoder.decode(line.sliced(line.indexOf('=') + 1))).trimmed();
}

bool IsBlank(QByteArrayView line)
{
    return line.trimmed().isEmpty();
}

} // namespace

bool IniFile::Load(const QString& path)
{
    SetText({});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    SetText(file.readAll());
    return true;
}

bool IniFile::Save(const QString& path, QString* error) const
{
    return WriteWholeFile(path, Joined(PlatformLineEnd), error);
}

void IniFile::SetText(QByteArrayView text)
{
    Sections.assign(1, Section());
    SectionIndex.clear();
    ByteOrderMark = text.startsWith(Utf8ByteOrderMark);
    if (ByteOrderMark)
        text = text.sliced(Utf8ByteOrderMark.size());
    while (!text.isEmpty()) {
        // The line break that ends the last line opens no further line.
        const qsizetype end = text.indexOf('\n');
        QByteArrayView line = end < 0 ? text : text.first(end);
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        AppendLine(line);
    }
}

QByteArray IniFile::Text() const
{
    return Joined("\n");
}

QString IniFile::Value(const QString& section, const QString& key) const
{
    const QByteArray* line = FindLine(section, key);
    return line ? ValueOf(*line) : QString();
}

bool IniFile::Contains(const QString& section, const QString& key) const
{
    return FindLine(section, key) != nullptr;
}

void IniFile::SetValue(const QString& section, const QString& key, const QString& value)
{
    const QByteArray name = Folded(section);
    auto index = SectionIndex.constFind(name);
    if (index == SectionIndex.cend()) {
        Sections.emplace_back().Lines.append('[' + section.toUtf8() + ']');
        index = SectionIndex.insert(name, Sections.size() - 1);
    }
    Section& target = Sections.at(*index);

    QString flat = value;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray line = key.toUtf8() + '=' + flat.toUtf8();
    const QByteArray folded = Folded(key);
    const auto keyLine = target.KeyLines.constFind(folded);
    if (keyLine != target.KeyLines.cend()) {
        QByteArray& existing = target.Lines[*keyLine];
        if (ValueOf(existing) != value.trimmed())
            existing = line;
        return;
    }
    // After the section's last non-blank line, so the blank lines that separate it from the
    // next section stay below the keys added to it. Only blank lines move, so no key's index.
    qsizetype end = target.Lines.size();
    while (end > 1 && IsBlank(target.Lines.at(end - 1)))
        --end;
    target.Lines.insert(end, line);
    target.KeyLines.insert(folded, end);
}

void IniFile::AppendLine(QByteArrayView line)
{
    if (const std::optional<QByteArrayView> name = SectionName(line)) {
        Sections.emplace_back();
        const QByteArray folded = Folded(*name);
        if (!SectionIndex.contains(folded))
            SectionIndex.insert(folded, Sections.size() - 1);
    } else if (const std::optional<QByteArrayView> key = KeyOf(line)) {
        Section& last = Sections.back();
        const QByteArray folded = Folded(*key);
        if (!last.KeyLines.contains(folded))
            last.KeyLines.insert(folded, last.Lines.size());
    }
    Sections.back().Lines.append(line.toByteArray());
}

const QByteArray* IniFile::FindLine(const QString& section, const QString& key) const
{
    const auto index = SectionIndex.constFind(Folded(section));
    if (index == SectionIndex.cend())
        return nullptr;
    const Section& found = Sections.at(*index);
    const auto line = found.KeyLines.constFind(Folded(key));
    return line == found.KeyLines.cend() ? nullptr : &found.Lines.at(*line);
}

QByteArray IniFile::Joined(QByteArrayView lineEnd) const
{
    QByteArray text;
    if (ByteOrderMark)
        text += Utf8ByteOrderMark;
    for (const Section& section : Sections) {
        for (const QByteArray& line : section.Lines) {
            text += line;
            text += lineEnd;
        }
    }
    return text;
}
