// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

// The INI text of the settings and quota files, held as the bytes of its lines: a line the
// program does not change is written back as it was read, whatever its encoding. Sections and
// keys are matched without regard to the case of ASCII letters; of two lines with one key the
// first counts. Writing a key replaces its line in place or appends it at the end of its
// section, so unknown lines and their order survive.
class IniFile {
public:
    // Reads the file; a missing or unreadable file reads as empty. Accepts CR LF and LF.
    bool Load(const QString& path);
    // Replaces the file with the text, in the platform's line endings, so that a failed write
    // leaves the old file whole; false with the path and the system's reason in error.
    bool Save(const QString& path, QString* error = nullptr) const;

    void SetText(QByteArrayView text);
    // Every line ended by LF, after the byte order mark the text began with, if any.
    QByteArray Text() const;

    // The value decoded as UTF-8 with blanks trimmed, or an empty text when the key is absent.
    QString Value(const QString& section, const QString& key) const;
    bool Contains(const QString& section, const QString& key) const;
    // Leaves the key's line untouched when its value already reads as value; otherwise writes
    // "key=value" in UTF-8, with blanks for line breaks, which would start lines of their own.
    void SetValue(const QString& section, const QString& key, const QString& value);

private:
    // A "[name]" line and the lines up to the next one. The lines before the first of them form
    // a section without a header, which no lookup finds.
    struct Section {
        QList<QByteArray> Lines;
        // Each key, case-folded, with the index of its first line.
        QHash<QByteArray, qsizetype> KeyLines;
    };

    void AppendLine(QByteArrayView line);
    const QByteArray* FindLine(const QString& section, const QString& key) const;
    QByteArray Joined(QByteArrayView lineEnd) const;

    bool ByteOrderMark = false;
    std::vector<Section> Sections;
    // Each section name, case-folded, with the index of its first section.
    QHash<QByteArray, size_t> SectionIndex;
};
