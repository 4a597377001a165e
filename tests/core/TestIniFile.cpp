// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeLimit.h"
#include "IniFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void Values_data();
    void Values();
    void MissingFileReadsEmpty();
    void SetValue_data();
    void SetValue();
    void SaveWritesWholeText();
    void SaveKeepsLineBytes_data();
    void SaveKeepsLineBytes();
    void SaveToUnwritablePathFails();
    void SaveFailureKeepsOldFile();
};

void TestIniFile::Values_data()
{
    // file holds the raw bytes written to disk, so encodings, line ends and stray bytes reach Load
    // untouched.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << QByteArray("[Program]\nTop=5\n") << "Top" << true << "5";
    // Section and key names match without regard to case.
    QTest::newRow("section and key in other case") << QByteArray("[PROGRAM]\ntop=5\n") << "Top" << true << "5";
    // Blanks are dropped around the key, the value and the section name, including inside the
    // brackets.
    QTest::newRow("blanks trimmed") << QByteArray("  [ Program ]  \n  Top  =  5  \n") << "Top" << true << "5";
    QTest::newRow("inner blanks kept") << QByteArray("[Program]\nVornel URL= a b \n") << "vornel url" << true << "a b";
    // Only the first equals sign splits the key from the value.
    QTest::newRow("equals sign in value") << QByteArray("[Program]\nSummary=a=b\n") << "Summary" << true << "a=b";
    QTest::newRow("empty value") << QByteArray("[Program]\nSummary=\n") << "Summary" << true << "";
    // With two lines for one key the first wins, whatever the case of the second.
    QTest::newRow("first of two lines counts") << QByteArray("[Program]\nTop=1\nTOP=2\n") << "Top" << true << "1";
    QTest::newRow("CR LF") << QByteArray("[Program]\r\nName=eth0\r\nTop=5\r\n") << "Name" << true << "eth0";
    QTest::newRow("no line break at the end") << QByteArray("[Program]\nTop=5") << "Top" << true << "5";
    // A UTF-8 byte order mark before the first line does not spoil the section header.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Program]\nTop=5\n") << "Top" << true << "5";
    QTest::newRow("UTF-8 text") << QByteArray("[Program]\nName=K\xC3\xB6ln\n") << "Name" << true
                                << QStringLiteral("K\u00F6ln");
    // A byte that is not valid UTF-8 reads as U+FFFD rather than being taken as Latin-1.
    QTest::newRow("Latin-1 text") << QByteArray("[Program]\nName=K\xF6ln\n") << "Name" << true
                                  << QStringLiteral("K\uFFFDln");
    QTest::newRow("key of another section") << QByteArray("[Other]\nTop=5\n[Program]\n") << "Top" << false << "";
    // Key lines before the first header belong to no section.
    QTest::newRow("key before any section") << QByteArray("Top=5\n[Program]\n") << "Top" << false << "";
    QTest::newRow("missing section") << QByteArray("[Other]\nTop=5\n") << "Top" << false << "";
    QTest::newRow("line without equals sign") << QByteArray("[Program]\nTop\n") << "Top" << false << "";
    // An unclosed "[Program" line opens no section, and the garbage lines that follow are skipped.
    // Only the later "[Program]" section is read.
    QTest::newRow("garbage and binary bytes")
        << QByteArrayLiteral("[Program\n\xFF\xFE\x00\x01=\n=x\n[Program]\n\x80garbage\nTop=5\n") << "Top" << true
        << "5";
}

void TestIniFile::Values()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(bool, contains);
    QFETCH(QString, value);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.ini"));
    WriteFile(path, file);

    IniFile ini;
    QVERIFY(ini.Load(path));
    QCOMPARE(ini.Contains(QStringLiteral("Program"), key), contains);
    // An absent key reads as the empty string, the same as a key with an empty value; Contains
    // tells the two apart.
    QCOMPARE(ini.Value(QStringLiteral("Program"), key), value);
}

void TestIniFile::MissingFileReadsEmpty()
{
    QTemporaryDir dir;
    IniFile ini;
    ini.SetText("[Program]\nTop=5\n");
    // Loading a missing file fails and also clears the text set earlier, so no stale content
    // survives a failed load.
    QVERIFY(!ini.Load(dir.filePath(QStringLiteral("absent.ini"))));
    QCOMPARE(ini.Text(), QByteArray());
}

void TestIniFile::SetValue_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // An existing line is replaced where it stands, and the key is written with the spelling
    // passed to SetValue.
    QTest::newRow("replaced in place with the new spelling")
        << QByteArray("[Program]\nA=1\nHidestatus=1\nB=2\n") << "HideStatus"
        << "0" << QByteArray("[Program]\nA=1\nHideStatus=0\nB=2\n");
    QTest::newRow("first of two lines replaced") << QByteArray("[Program]\nA=1\na=2\n") << "A"
                                                 << "3" << QByteArray("[Program]\nA=3\na=2\n");
    // A new key goes straight after the section's last non-blank line, before the blank line that
    // separates it from the next section.
    QTest::newRow("appended after the last line of the section")
        << QByteArray("[Program]\nA=1\n\n[Other]\nB=2\n") << "C"
        << "3" << QByteArray("[Program]\nA=1\nC=3\n\n[Other]\nB=2\n");
    QTest::newRow("key of another section left alone") << QByteArray("[Other]\nA=1\n[Program]\n") << "A"
                                                       << "2" << QByteArray("[Other]\nA=1\n[Program]\nA=2\n");
    // A missing section is appended at the end together with its key; an empty text gets the same
    // treatment.
    QTest::newRow("missing section added") << QByteArray("[Other]\nA=1\n") << "A"
                                           << "2" << QByteArray("[Other]\nA=1\n[Program]\nA=2\n");
    QTest::newRow("empty file") << QByteArray() << "A"
                                << "2" << QByteArray("[Program]\nA=2\n");
    QTest::newRow("comments and garbage kept") << QByteArray("; note\n[Program]\n; note\ngarbage\nA=1\n") << "A"
                                               << "2" << QByteArray("; note\n[Program]\n; note\ngarbage\nA=2\n");
    // Each CR and each LF in a value becomes a blank, so "x\r\ny" is written as "x  y" on one
    // line.
    QTest::newRow("line break in a value flattened") << QByteArray("[Program]\n") << "A"
                                                     << "x\r\ny" << QByteArray("[Program]\nA=x  y\n");
}

void TestIniFile::SetValue()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    IniFile ini;
    ini.SetText(before);
    ini.SetValue(QStringLiteral("Program"), key, value);
    // Text returns the whole file as bytes, so the comparison also checks that the untouched lines
    // kept their exact form.
    QCOMPARE(ini.Text(), after);
}

void TestIniFile::SaveWritesWholeText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.ini"));
    // The file on disk starts with CR LF line ends.
    WriteFile(path, "[Program]\r\nTop=1\r\nLeft=2\r\n");

    IniFile ini;
    QVERIFY(ini.Load(path));
    ini.SetValue(QStringLiteral("Program"), QStringLiteral("Top"), QStringLiteral("K\u00F6ln"));
    QString error;
    QVERIFY(ini.Save(path, &error));
    QVERIFY(error.isEmpty());

#ifdef Q_OS_WIN
    QCOMPARE(ReadFile(path), QByteArray("[Program]\r\nTop=K\xC3\xB6ln\r\nLeft=2\r\n"));
#else
    QCOMPARE(ReadFile(path), QByteArray("[Program]\nTop=K\xC3\xB6ln\nLeft=2\n"));
#endif
}

void TestIniFile::SaveKeepsLineBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("saved");

    // Lines that Save does not change are written back byte for byte, so Latin-1 text in other
    // sections survives.
    QTest::newRow("Latin-1 lines of another section")
        << QByteArray("[Werkzeug]\nS\xE4ge=gro\xDF\n[Program]\nA=1\n") << "A"
        << "2" << QByteArray("[Werkzeug]\nS\xE4ge=gro\xDF\n[Program]\nA=2\n");
    // Setting a value equal to what the line already reads as, here U+FFFD for an undecodable
    // byte, leaves the original bytes alone.
    QTest::newRow("undecodable value set to what it reads as") << QByteArray("[Program]\nsFontName=Ar\xE9"
                                                                             "al\n")
                                                               << "sFontName" << QStringLiteral("Ar\uFFFDal")
                                                               << QByteArray("[Program]\nsFontName=Ar\xE9"
                                                                             "al\n");
    // An unchanged value likewise keeps its odd blanks and spelling, because the line is not
    // rewritten.
    QTest::newRow("same value keeps blanks and spelling") << QByteArray("[Program]\n hidestatus = 1 \n") << "HideStatus"
                                                          << "1" << QByteArray("[Program]\n hidestatus = 1 \n");
    // Only a changed value is re-encoded, as UTF-8.
    QTest::newRow("changed value written as UTF-8")
        << QByteArray("[Program]\nName=Ar\xE9"
                      "al\n")
        << "Name" << QStringLiteral("S\u00E4ge") << QByteArray("[Program]\nName=S\xC3\xA4ge\n");
    QTest::newRow("byte order mark kept") << QByteArray("\xEF\xBB\xBF[Program]\nA=1\n") << "A"
                                          << "2" << QByteArray("\xEF\xBB\xBF[Program]\nA=2\n");
    QTest::newRow("NUL and control bytes kept")
        << QByteArrayLiteral("[Bin]\n\x00\x01\xFF\x7F\n[Program]\nA=1\n") << "A"
        << "2" << QByteArrayLiteral("[Bin]\n\x00\x01\xFF\x7F\n[Program]\nA=2\n");
    // CR LF line ends are expected to come back as LF, while the undecodable byte on the untouched
    // B line stays as it was.
    QTest::newRow("CR LF written as the platform's line end") << QByteArray("[Program]\r\nA=1\r\nB=\xE9\r\n") << "A"
                                                              << "2" << QByteArray("[Program]\nA=2\nB=\xE9\n");
}

void TestIniFile::SaveKeepsLineBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, saved);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.ini"));
    WriteFile(path, file);

    IniFile ini;
    QVERIFY(ini.Load(path));
    ini.SetValue(QStringLiteral("Program"), key, value);
    QVERIFY(ini.Save(path));
    QCOMPARE(ReadFile(path), saved);
}

void TestIniFile::SaveToUnwritablePathFails()
{
    QTemporaryDir dir;
    // A file where the folder should be stops the write even for a privileged user.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    IniFile ini;
    ini.SetText("[Program]\nTop=1\n");
    QString error;
    // The target path runs through a regular file, so the save fails and error says why.
    QVERIFY(!ini.Save(blocker + QStringLiteral("/test.ini"), &error));
    QVERIFY(!error.isEmpty());
}

void TestIniFile::SaveFailureKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.ini"));
    const QByteArray old("[Program]\nTop=1\n");
    WriteFile(path, old);

    IniFile ini;
    QVERIFY(ini.Load(path));
    // A 2000-character value pushes the file well past the 1024-byte limit set below.
    ini.SetValue(QStringLiteral("Program"), QStringLiteral("Summary"), QString(2000, u'x'));
    QString error;
    bool saved;
    {
        // The limit object lives only for the Save call, so the later ReadFile calls are not
        // affected by it.
        const FileSizeLimit limit(1024);
        saved = ini.Save(path, &error);
    }
    QVERIFY(!saved);
    // The error is the path, a colon and a blank, then the reason.
    QCOMPARE(error, path + QStringLiteral(": File too large"));
    QCOMPARE(ReadFile(path), old);
    // Only the original file remains in the folder, so any temporary file used for the write has
    // been removed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("test.ini")});
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "TestIniFile.moc"
