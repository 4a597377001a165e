// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The INI text of the settings and quota files. Sections and keys are matched without regard
// to letter case; of two lines with one key the first counts. Writing a key replaces its line
// in place or appends it at the end of its section, so unknown lines and their order survive.
class IniFile {
public:
    // Reads the file; a missing or unreadable file reads as empty. Accepts CR LF and LF.
    bool Load(const QString& path);
    // Replaces the file with the text, in the platform's line endings, so that a failed write
    // leaves the old file whole; false with the path and the system's reason in error.
    bool Save(const QString& path, QString* error = nullptr) const;

    void SetText(const QString& text);
    QString Text() const;

    // The value with blanks trimmed, or an empty text when the key is absent.
    QString Value(const QString& section, const QString& key) const;
    bool Contains(const QString& section, const QString& key) const;
    void SetValue(const QString& section, const QString& key, const QString& value);

private:
    int FindSection(const QString& section) const;
    int FindKey(int sectionLine, const QString& key) const;
    int SectionEnd(int sectionLine) const;
    QString Joined(QStringView lineEnd) const;

    QStringList Lines;
};
