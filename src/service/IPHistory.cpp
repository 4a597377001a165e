// SPDX-License-Identifier: GPL-3.0-or-later
#include "IPHistory.h"

#include "Globals.h"
#include "SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <optional>

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");

// XML 1.0 cannot hold these characters at all, not even as references.
bool AllowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The markup characters as references, and line breaks too: a parser would turn a CR into a LF,
// and a break would split the entry's line. A character XML cannot carry is left out, so that
// the file always reads back.
QString Escaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (c) {
        case U'&':
            escaped += QStringLiteral("&amp;");
            break;
        case U'<':
            escaped += QStringLiteral("&lt;");
            break;
        case U'>':
            escaped += QStringLiteral("&gt;");
            break;
        case U'\r':
            escaped += QStringLiteral("&#13;");
            break;
        case U'\n':
            escaped += QStringLiteral("&#10;");
            break;
        default:
            if (AllowedInXml(c))
                escaped += QString::fromUcs4(&c, 1);
        }
    }
    return escaped;
}

QByteArray Element(const char* name, const QString& value)
{
    return QByteArray("<") + name + '>' + Escaped(value).toUtf8() + "</" + name + '>' + LineEnd;
}

// The text of the element the reader stands on and of all its descendants, in document order,
// as a document model's text() gives it; the reader ends on its end tag. A loop with a depth
// count rather than readElementText(IncludeChildElements), which calls itself once per level:
// a file nested a hundred thousand levels deep would overflow the stack.
QString ElementText(QXmlStreamReader& xml)
{
    QString text;
    for (qsizetype depth = 1; depth > 0 && !xml.atEnd();) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += xml.text();
            break;
        default:
            break;
        }
    }
    return text;
}

IPHistoryEntry ReadEntry(QXmlStreamReader& xml)
{
    IPHistoryEntry entry;
    bool id = false, date = false, time = false, ip = false;
    // The first child of each name counts, as in a document model's lookup by name.
    const auto take = [&xml](bool& seen, QString& field) {
        if (seen)
            return false;
        seen = true;
        field = ElementText(xml);
        return true;
    };
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        const bool read = (name == u"ID" && take(id, entry.ID)) || (name == u"DATE" && take(date, entry.Date)) ||
                          (name == u"TIME" && take(time, entry.Time)) || (name == u"IP" && take(ip, entry.IP));
        if (!read)
            xml.skipCurrentElement();
    }
    return entry;
}

// The entries under the document element's first IPS, in document order; none with the
// parser's reason when the document is not well-formed, anywhere in it.
std::optional<QList<IPHistoryEntry>> ParseEntries(QIODevice& device, QString* reason)
{
    QXmlStreamReader xml(&device);
    QList<IPHistoryEntry> entries;
    if (xml.readNextStartElement()) {
        bool ips = false;
        while (xml.readNextStartElement()) {
            if (ips || xml.name() != u"IPS") {
                xml.skipCurrentElement();
                continue;
            }
            ips = true;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"IPDETAIL")
                    entries << ReadEntry(xml);
                else
                    xml.skipCurrentElement();
            }
        }
    }
    while (!xml.atEnd())
        xml.readNext();
    if (!xml.hasError())
        return entries;
    *reason = xml.errorString();
    return std::nullopt;
}

} // namespace

IPHistory::IPHistory(const QString& dataFolder) : Path(dataFolder + FileName) {}

QString IPHistory::LoadIPHistory(QString* asideName)
{
    Rows.clear();
    if (asideName)
        asideName->clear();
    QFile file(Path);
    // An empty file holds nothing to keep; the next recording writes over it.
    if (!file.exists() || (QFileInfo(file).isFile() && file.size() == 0))
        return {};
    QString reason;
    if (file.open(QIODevice::ReadOnly)) {
        if (const auto entries = ParseEntries(file, &reason)) {
            Rows = *entries;
            return {};
        }
    } else {
        reason = file.errorString();
    }
    file.close();
    // Kept for a person to look at; the next recording begins a new file instead of
    // writing over it.
    QString error;
    const QString aside = MoveFileAside(Path, &error);
    if (aside.isEmpty())
        return QStringLiteral("IP history unreadable (%1); %2").arg(reason, error);
    if (asideName)
        *asideName = QFileInfo(aside).fileName();
    return QStringLiteral("IP history unreadable, kept as %1").arg(QFileInfo(aside).fileName());
}

void IPHistory::AddIPHistoryRow(const QString& id, const QString& date, const QString& time, const QString& ip)
{
    Rows << IPHistoryEntry{id, date, time, ip};
}

bool IPHistory::RecordPublicAddress(const QString& address, const QDateTime& now, QString* error)
{
    AddIPHistoryRow(QStringLiteral("0"), FormatShortDate(now.date()), FormatLongTime(now.time()), address);
    return SaveIPHistory(error);
}

bool IPHistory::SaveIPHistory(QString* error) const
{
    return WriteWholeFile(Path, FileText(Rows), error);
}

bool IPHistory::ClearIPHistory(QString* error)
{
    QFile file(Path);
    if (!file.remove() && QFileInfo::exists(Path)) {
        if (error)
            *error = FileErrorText(file);
        return false;
    }
    Rows.clear();
    return true;
}

QByteArray IPHistory::FileText(const QList<IPHistoryEntry>& entries)
{
    QByteArray text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + LineEnd + "<tallybird>" + LineEnd + "<IPS>" + LineEnd;
    for (const IPHistoryEntry& entry : entries) {
        text += "<IPDETAIL>" + LineEnd;
        text += Element("ID", entry.ID);
        text += Element("DATE", entry.Date);
        text += Element("TIME", entry.Time);
        text += Element("IP", entry.IP);
        text += "</IPDETAIL>" + LineEnd;
    }
    text += "</IPS>" + LineEnd + "</tallybird>" + LineEnd;
    return text;
}
