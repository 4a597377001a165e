// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFile.h"

#include "SafeWrite.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace {

#ifdef Q_OS_WIN
constexpr QStringView PlatformLineEnd = u"\r\n";
#else
constexpr QStringView PlatformLineEnd = u"\n";
#endif

// The name of a "[name]" line; none when the line is no section header.
std::optional<QString> SectionName(const QString& line)
{
    const QString text = line.trimmed();
    const qsizetype close = text.indexOf(u']');
    if (!text.startsWith(u'[') || close < 0)
        return std::nullopt;
    return text.mid(1, close - 1).trimmed();
}

bool IsSectionLine(const QString& line)
{
    return SectionName(line).has_value();
}

// The key of a "key=value" line; none when the line has no equals sign.
std::optional<QString> KeyOf(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return line.left(equals).trimmed();
}

} // namespace

bool IniFile::Load(const QString& path)
{
    Lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The decoder drops a leading byte order mark and replaces broken UTF-8 instead of failing.
    QStringDecoder decoder(QStringConverter::Utf8);
    SetText(decoder.decode(file.readAll()));
    return true;
}

bool IniFile::Save(const QString& path, QString* error) const
{
    return WriteWholeFile(path, Joined(PlatformLineEnd).toUtf8(), error);
}

void IniFile::SetText(const QString& text)
{
    Lines = text.split(u'\n');
    // The line break that ends the last line opens no further line.
    if (Lines.last().isEmpty())
        Lines.removeLast();
    for (QString& line : Lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
}

QString IniFile::Text() const
{
    return Joined(u"\n");
}

QString IniFile::Joined(QStringView lineEnd) const
{
    return Lines.isEmpty() ? QString() : Lines.join(lineEnd).append(lineEnd);
}

QString IniFile::Value(const QString& section, const QString& key) const
{
    const int line = FindKey(FindSection(section), key);
    if (line < 0)
        return {};
    const QString& text = Lines.at(line);
    return text.mid(text.indexOf(u'=') + 1).trimmed();
}

bool IniFile::Contains(const QString& section, const QString& key) const
{
    return FindKey(FindSection(section), key) >= 0;
}

void IniFile::SetValue(const QString& section, const QString& key, const QString& value)
{
    int sectionLine = FindSection(section);
    if (sectionLine < 0) {
        Lines.append(u'[' + section + u']');
        sectionLine = int(Lines.size()) - 1;
    }
    // A line break inside a value would start a line of its own on the next load.
    QString flat = value;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString line = key + u'=' + flat;
    const int keyLine = FindKey(sectionLine, key);
    if (keyLine >= 0)
        Lines[keyLine] = line;
    else
        Lines.insert(SectionEnd(sectionLine), line);
}

int IniFile::FindSection(const QString& section) const
{
    for (int i = 0; i < Lines.size(); ++i) {
        const std::optional<QString> name = SectionName(Lines.at(i));
        if (name && name->compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::FindKey(int sectionLine, const QString& key) const
{
    if (sectionLine < 0)
        return -1;
    for (int i = sectionLine + 1; i < Lines.size() && !IsSectionLine(Lines.at(i)); ++i) {
        const std::optional<QString> name = KeyOf(Lines.at(i));
        if (name && name->compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The line after the section's last non-blank line, so the blank lines that separate it from
// the next section stay below the keys added to it.
int IniFile::SectionEnd(int sectionLine) const
{
    int end = sectionLine + 1;
    for (int i = sectionLine + 1; i < Lines.size() && !IsSectionLine(Lines.at(i)); ++i) {
        if (!Lines.at(i).trimmed().isEmpty())
            end = i + 1;
    }
    return end;
}
