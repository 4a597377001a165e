// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeLimit.h"
#include "Globals.h"
#include "IniFile.h"
#include "Settings.h"
#include "TestFiles.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// A fixed day, so the first-run file's date and NextChkUpdate come out the same on every run.
const QDate Today(2024, 3, 9);
// The date NextChkUpdate takes when its key is absent or unreadable. It is also the day that
// TestGlobals maps to value 0.
const QDate ZeroDate(1899, 12, 30);
// The executable path the store writes into the autostart entry.
const QString ExecutablePath = QStringLiteral("/usr/bin/tallybird");

QStringList ReadLines(const QString& path)
{
    // Splitting on LF leaves a CR at the end of each line of a CR LF file. The empty piece after
    // the final line break is dropped, so an empty file gives an empty list.
    QStringList lines = QString::fromUtf8(ReadFile(path)).split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The file of a first run, from the table of keys, defaults and their order.
QStringList FirstRunLines()
{
    // The reference file lists the keys in the order, and with the values, that a first run
    // writes. %TODAY% stands for the date in the locale's short form.
    QStringList lines = ReadLines(QStringLiteral(TESTS_DATA_DIR "/settings/FirstRun.ini"));
    lines.replaceInStrings(QStringLiteral("%TODAY%"), FormatShortDate(Today));
    return lines;
}

QStringList KeyOrder()
{
    QStringList keys;
    // The first line is the section header, so the keys start at the second.
    for (const QString& line : FirstRunLines().mid(1))
        keys.append(line.section(u'=', 0, 0));
    return keys;
}

QByteArray FirstRunBytes()
{
    // The reference lines joined with LF plus a final line break, the form a save is expected to
    // write.
    return (FirstRunLines().join(u'\n') + u'\n').toUtf8();
}

QString SavedValue(const SettingsStore& store, const QString& key)
{
    IniFile ini;
    // Reads the saved file with IniFile directly, apart from LoadSettings; a missing file or key
    // gives an empty text.
    ini.Load(store.FilePath());
    return ini.Value(SettingsStore::Section, key);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void FirstRunWritesEveryKeyInOrder();
    void MissingMarkerReadsNothing_data();
    void MissingMarkerReadsNothing();
    void AbsentKeysReadAsZero();
    void UnreadableValuesFallBack_data();
    void UnreadableValuesFallBack();
    void ParseInteger_data();
    void ParseInteger();
    void FixedTexts();
    void OldSpellingUpdatedInPlace();
    void UnknownLinesKept();
    void CrLfFile();
    void FirstOfTwoLinesCounts();
    void RoundTrip();
    void SaveKeepsFileBytes_data();
    void SaveKeepsFileBytes();
    void ServiceEndpoints_data();
    void ServiceEndpoints();
    void TimeServerFallsBackOnGarbage_data();
    void TimeServerFallsBackOnGarbage();

    void AutostartEntryFollowsStartWithWin();
    void AutostartEntryQuotesPath_data();
    void AutostartEntryQuotesPath();
    void UnwritableDataFolder();
    void SaveFailureKeepsOldFiles_data();
    void SaveFailureKeepsOldFiles();

private:
    // One temporary folder serves every test function, so files left by one test are seen by the
    // next. Tests that need a clean start remove them first.
    QTemporaryDir Dir;
    QString DataFolder() const { return Dir.filePath(QStringLiteral("data")); }
    QString AutostartFolder() const { return Dir.filePath(QStringLiteral("config/autostart")); }
    // Builds a new store on the shared data and autostart folders on each call. The executable
    // path can be overridden for the quoting rows.
    SettingsStore Store(const QString& executable = ExecutablePath) const
    {
        return SettingsStore(DataFolder(), AutostartFolder(), executable);
    }
    void WriteSettings(const QByteArray& bytes) const { WriteFile(Store().FilePath(), bytes); }
};

void TestSettings::initTestCase()
{
    // A short date that is no ISO date, so the date key really goes through the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(Dir.isValid());
    // The data folder must exist before WriteSettings puts a file into it.
    QVERIFY(QDir().mkpath(DataFolder()));
}

void TestSettings::FirstRunWritesEveryKeyInOrder()
{
    // With no file, LoadSettings fails, which is the state of a first run.
    QFile::remove(Store().FilePath());
    SettingsRecord settings;
    QVERIFY(!Store().LoadSettings(settings));

    SettingsStore::ApplyDefaultSettings(settings, Today);
    QVERIFY(Store().SaveSettings(settings));
    // The saved file must equal the reference line for line, order included.
    QCOMPARE(ReadLines(Store().FilePath()), FirstRunLines());

    SettingsRecord loaded;
    QVERIFY(Store().LoadSettings(loaded));
    // The date written on the first run reads back through the German short form.
    QCOMPARE(loaded.NextChkUpdate, Today);
}

void TestSettings::MissingMarkerReadsNothing_data()
{
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("no file") << QByteArray();
    // Exists is the marker. When it is empty, blank, absent or outside [Program], the file counts
    // as having none.
    QTest::newRow("empty marker") << QByteArray("[Program]\nExists=\nTop=5\nMonitorAll=1\n");
    QTest::newRow("blank marker") << QByteArray("[Program]\nExists=   \nTop=5\n");
    QTest::newRow("no marker") << QByteArray("[Program]\nTop=5\n");
    QTest::newRow("marker in another section") << QByteArray("[Other]\nExists=YES\nTop=5\n");
    // Here the marker line comes before any section header, so it belongs to no section.
    QTest::newRow("binary bytes") << QByteArrayLiteral("\x00\xFF\xFE\x01\nExists=YES\n\x80\x81");
}

void TestSettings::MissingMarkerReadsNothing()
{
    QFETCH(QByteArray, file);
    QFile::remove(Store().FilePath());
    if (!file.isEmpty())
        WriteSettings(file);

    SettingsRecord settings;
    settings.Top = 77;
    // A failed load leaves the record as it was: Top keeps the 77 set above.
    QVERIFY(!Store().LoadSettings(settings));
    QCOMPARE(settings.Top, 77);
}

void TestSettings::AbsentKeysReadAsZero()
{
    WriteSettings("[Program]\nExists=YES\n");
    SettingsRecord settings;
    // Defaults are applied first, so every check below shows a loaded value replacing a default.
    SettingsStore::ApplyDefaultSettings(settings, Today);
    QVERIFY(Store().LoadSettings(settings));

    // With only the marker present, keys read as 0 or empty. The small window's size, the time
    // port, the quota start day and quota notify have fallbacks of their own; NextChkUpdate falls
    // back to ZeroDate and QuotaNotified to an invalid date.
    QCOMPARE(settings.MonitorAll, 0);
    QCOMPARE(settings.MonitorAdapter, QString());
    QCOMPARE(settings.iSmallWidth, 240);
    QCOMPARE(settings.iSmallHeight, 132);
    QCOMPARE(settings.TimePort, 37);
    QCOMPARE(settings.NextChkUpdate, ZeroDate);
    QCOMPARE(settings.QuotaStartDay, 1);
    QCOMPARE(settings.QuotaNotify, 1);
    QCOMPARE(settings.QuotaNotified, QDate());

    // Every other key read as 0 or empty, whatever the record held before.
    QVERIFY(Store().SaveSettings(settings));
    // The keys whose saved value is not 0 or empty: the three fixed texts, the day-zero date in
    // short form, and the fallbacks checked above.
    const QHash<QString, QString> exceptions = {
        {QStringLiteral("Exists"), QStringLiteral("YES")},
        {QStringLiteral("Version"), ProgramVersion},
        {QStringLiteral("Vornel URL"), SettingsStore::ProductWebAddress},
        {QStringLiteral("NextChkUpdate"), FormatShortDate(ZeroDate)},
        {QStringLiteral("iSmallWidth"), QStringLiteral("240")},
        {QStringLiteral("iSmallHeight"), QStringLiteral("132")},
        {QStringLiteral("TimePort"), QStringLiteral("37")},
        {QStringLiteral("QuotaStartDay"), QStringLiteral("1")},
        {QStringLiteral("QuotaNotify"), QStringLiteral("1")},
    };
    // Every key of the first-run file is checked, so a new key without a fallback must save as 0
    // or empty.
    for (const QString& key : KeyOrder()) {
        const QString value = SavedValue(Store(), key);
        if (exceptions.contains(key))
            QCOMPARE(value, exceptions.value(key));
        else
            QVERIFY2(value == u"0" || value.isEmpty(), qPrintable(key + u'=' + value));
    }
}

void TestSettings::UnreadableValuesFallBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("saved");

    // A leading $ marks hexadecimal: $10 is 16.
    QTest::newRow("hexadecimal") << "Top" << QByteArray("$10") << "16";
    // 0xFFFFFFFF fills all 32 bits and reads as the int -1.
    QTest::newRow("all 32 bits") << "ColorBack" << QByteArray("0xFFFFFFFF") << "-1";
    // 2147483648 is one past the int maximum, so the value falls back to 0.
    QTest::newRow("too large") << "Top" << QByteArray("2147483648") << "0";
    QTest::newRow("trailing letters") << "Left" << QByteArray("12px") << "0";
    QTest::newRow("binary bytes") << "Width" << QByteArrayLiteral("\x00\xFF") << "0";
    // The small window's width and height fall back to 240 and 132 instead of 0, whether the text
    // is unreadable, too large or empty.
    QTest::newRow("small width unreadable") << "iSmallWidth" << QByteArray("wide") << "240";
    QTest::newRow("small height too large") << "iSmallHeight" << QByteArray("99999999999") << "132";
    QTest::newRow("small width empty") << "iSmallWidth" << QByteArray("") << "240";
    QTest::newRow("date unreadable") << "NextChkUpdate" << QByteArray("someday") << FormatShortDate(ZeroDate);
    QTest::newRow("quota start day unreadable") << "QuotaStartDay" << QByteArray("15th") << "1";
    QTest::newRow("quota notify unreadable") << "QuotaNotify" << QByteArray("yes") << "1";
    // The program's own date is ISO whatever the locale; a short date is no such date.
    QTest::newRow("quota notified as short date")
        << "QuotaNotified" << FormatShortDate(QDate(2026, 12, 15)).toUtf8() << "";
    QTest::newRow("quota notified") << "QuotaNotified" << QByteArray("2026-12-15") << "2026-12-15";
}

void TestSettings::UnreadableValuesFallBack()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(QString, saved);

    // The file holds only the marker and the key under test, so the saved value shows what the
    // load made of it.
    WriteSettings("[Program]\nExists=YES\n" + key.toUtf8() + '=' + value + '\n');
    SettingsRecord settings;
    QVERIFY(Store().LoadSettings(settings));
    QVERIFY(Store().SaveSettings(settings));
    QCOMPARE(SavedValue(Store(), key), saved);
}

void TestSettings::ParseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    constexpr int Min = std::numeric_limits<int>::min();
    constexpr int Max = std::numeric_limits<int>::max();
    QTest::newRow("zero") << "0" << true << 0;
    // Accepted: leading blanks or tabs, one sign, then decimal digits, or hex digits after $, x,
    // X, 0x or 0X.
    QTest::newRow("leading blanks") << "  \t42" << true << 42;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("minus") << "-7" << true << -7;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("largest") << "2147483647" << true << Max;
    QTest::newRow("smallest") << "-2147483648" << true << Min;
    QTest::newRow("dollar") << "$FF" << true << 255;
    QTest::newRow("x") << "xff" << true << 255;
    QTest::newRow("X") << "Xff" << true << 255;
    QTest::newRow("0x") << "0x10" << true << 16;
    QTest::newRow("0X") << "0X10" << true << 16;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    // Hexadecimal may use all 32 bits and wraps into the negative range, so $FFFFFFFF is -1 and
    // 0x80000000 is the int minimum. Decimal text must stay within the int range.
    QTest::newRow("hex all bits") << "$FFFFFFFF" << true << -1;
    QTest::newRow("hex sign bit") << "0x80000000" << true << Min;
    QTest::newRow("blanks then sign then hex") << "  -0x1" << true << -1;

    // Rejected: nothing after the blanks, sign or prefix; a blank after the sign, inside the
    // number or after it; a second sign; a decimal point; hex digits in decimal text; and
    // non-ASCII digits.
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("prefix only") << "$" << false << 0;
    QTest::newRow("0x only") << "0x" << false << 0;
    QTest::newRow("above largest") << "2147483648" << false << 0;
    QTest::newRow("below smallest") << "-2147483649" << false << 0;
    // Hex beyond 32 bits fails rather than wrapping.
    QTest::newRow("hex above 32 bits") << "$100000000" << false << 0;
    QTest::newRow("far too large") << "99999999999999999999999" << false << 0;
    QTest::newRow("two signs") << "+-1" << false << 0;
    QTest::newRow("blank after sign") << "- 1" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    QTest::newRow("hex digit in decimal") << "12a" << false << 0;
    QTest::newRow("bad hex digit") << "$1G" << false << 0;
    QTest::newRow("other digits") << QStringLiteral("\u0663") << false << 0;
}

void TestSettings::ParseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);

    // parsed starts at an arbitrary value, so a success must really write the result.
    int parsed = 12345;
    QCOMPARE(SettingsStore::ParseInteger(text, parsed), ok);
    if (ok)
        QCOMPARE(parsed, value);
}

// Exists, Vornel URL and Version always hold the program's own texts, whatever the file or the
// record says: a later run, which reads the other keys, writes them as the first run did.
void TestSettings::FixedTexts()
{
    // The file holds other spellings and values for the three fixed keys.
    WriteSettings("[Program]\nExists=yes\nVornel URL=http://old.example/\nVersion=1.0\n");
    SettingsRecord settings;
    QVERIFY(Store().LoadSettings(settings));
    QCOMPARE(settings.Exists, QStringLiteral("YES"));
    QCOMPARE(settings.VornelURL, SettingsStore::ProductWebAddress);
    QCOMPARE(settings.Version, ProgramVersion);

    settings.Exists = QStringLiteral("no");
    settings.VornelURL = QStringLiteral("https://new.example/");
    settings.Version = QStringLiteral("0.1");
    QVERIFY(Store().SaveSettings(settings));
    const QStringList lines = ReadLines(Store().FilePath());
    const QStringList expected = {
        QStringLiteral("Exists=YES"),
        QStringLiteral("Vornel URL=") + SettingsStore::ProductWebAddress,
        QStringLiteral("Version=") + ProgramVersion,
    };
    // The three fixed lines keep their places right after the header.
    QCOMPARE(lines.mid(1, 3), expected);
    // There is exactly one Version line: the old one is replaced, not followed by a new one.
    QCOMPARE(lines.filter(QStringLiteral("Version=")).size(), 1);
}

void TestSettings::OldSpellingUpdatedInPlace()
{
    WriteSettings("[Program]\nExists=YES\nHidestatus=1\nTop=3\n");
    SettingsRecord settings;
    QVERIFY(Store().LoadSettings(settings));
    // Hidestatus is read as HideStatus, since key names match without regard to case.
    QCOMPARE(settings.HideStatus, 1);

    settings.HideStatus = 0;
    QVERIFY(Store().SaveSettings(settings));
    const QStringList lines = ReadLines(Store().FilePath());
    // The changed value goes on the old line, the third one, with the current spelling, and no
    // second HideStatus line appears.
    QCOMPARE(lines.at(2), QStringLiteral("HideStatus=0"));
    QCOMPARE(lines.filter(QStringLiteral("hidestatus="), Qt::CaseInsensitive).size(), 1);
}

void TestSettings::UnknownLinesKept()
{
    const QStringList before = {
        QStringLiteral("; written by hand"),
        QStringLiteral("[Before]"),
        QStringLiteral("Top=1"),
        QString(),
        QStringLiteral("[Program]"),
        QStringLiteral("Exists=YES"),
        QStringLiteral("HomePage=http://127.0.0.1:8080/"),
        QStringLiteral("; a comment"),
        QStringLiteral("garbage"),
        QStringLiteral("Top=7"),
    };
    const QStringList after = {QString(), QStringLiteral("[After]"), QStringLiteral("Left=2")};
    // The file has lines before and after [Program], comments, a line without an equals sign and
    // an unknown key. Only the marker and Top=7 are known keys in the section.
    WriteSettings(((before + after).join(u'\n') + u'\n').toUtf8());

    SettingsRecord settings;
    QVERIFY(Store().LoadSettings(settings));
    QCOMPARE(settings.Top, 7);
    // The Left lines lie in other sections, so Left is not read and stays 0.
    QCOMPARE(settings.Left, 0);
    QVERIFY(Store().SaveSettings(settings));

    QStringList added = KeyOrder();
    added.removeAll(QStringLiteral("Exists"));
    added.removeAll(QStringLiteral("Top"));
    const QStringList lines = ReadLines(Store().FilePath());
    // The keys the file lacked are inserted after Top=7, the section's last line, in first-run
    // order. Every other line keeps its place.
    QCOMPARE(lines.size(), before.size() + added.size() + after.size());
    QCOMPARE(lines.mid(0, before.size()), before);
    QCOMPARE(lines.mid(lines.size() - after.size()), after);
    QStringList addedKeys;
    for (const QString& line : lines.mid(before.size(), added.size()))
        addedKeys.append(line.section(u'=', 0, 0));
    QCOMPARE(addedKeys, added);
}

void TestSettings::CrLfFile()
{
    WriteSettings("[Program]\r\nExists=YES\r\nTop=12\r\nMonitorAdapter=eth0\r\nNextChkUpdate=" +
                  FormatShortDate(Today).toUtf8() + "\r\n");
    SettingsRecord settings;
    QVERIFY(Store().LoadSettings(settings));
    QCOMPARE(settings.Top, 12);
    QCOMPARE(settings.MonitorAdapter, QStringLiteral("eth0"));
    QCOMPARE(settings.NextChkUpdate, Today);

    QVERIFY(Store().SaveSettings(settings));
    const QStringList lines = ReadLines(Store().FilePath());
    QCOMPARE(lines.at(2), QStringLiteral("Top=12"));
#ifndef Q_OS_WIN
    // Outside Windows the saved file holds no CR at all.
    QVERIFY(!ReadFile(Store().FilePath()).contains('\r'));
#endif
}

void TestSettings::FirstOfTwoLinesCounts()
{
    WriteSettings("[Program]\nExists=YES\nTop=1\nTop=2\n");
    SettingsRecord settings;
    QVERIFY(Store().LoadSettings(settings));
    QCOMPARE(settings.Top, 1);

    settings.Top = 5;
    QVERIFY(Store().SaveSettings(settings));
    const QStringList lines = ReadLines(Store().FilePath());
    // Saving rewrites the first Top line and leaves the second as it was.
    QCOMPARE(lines.mid(2, 2), QStringList({QStringLiteral("Top=5"), QStringLiteral("Top=2")}));
    QVERIFY(Store().LoadSettings(settings));
    // The reload again takes the first line, which now says 5.
    QCOMPARE(settings.Top, 5);
}

void TestSettings::RoundTrip()
{
    QFile::remove(Store().FilePath());
    SettingsRecord settings;
    SettingsStore::ApplyDefaultSettings(settings, Today);
    settings.Top = -20;
    // The extremes of int, an adapter name with an equals sign and non-Latin letters, and a
    // message with quotes, a semicolon and brackets show that values survive a save and a load
    // unchanged.
    settings.Left = std::numeric_limits<int>::min();
    settings.Width = std::numeric_limits<int>::max();
    settings.StartWithWin = 0;
    settings.ColorBack = 1973790;
    settings.MonitorAll = 0;
    settings.MonitorAdapter = QStringLiteral("Intel(R) Ethernet = #2 \u00E4\u6F22");
    settings.NotifyMessage = QStringLiteral("say \"hi\"; [not a section]");
    settings.NextChkUpdate = QDate(2031, 1, 31);
    settings.iSmallWidth = 300;
    settings.QuotaStartDay = 31;
    settings.QuotaNotified = QDate(2027, 1, 31);
    QVERIFY(Store().SaveSettings(settings));
    // QuotaNotified is stored in ISO form, unlike NextChkUpdate, which uses the locale's short
    // date.
    QCOMPARE(SavedValue(Store(), QStringLiteral("QuotaNotified")), QStringLiteral("2027-01-31"));

    SettingsRecord loaded;
    QVERIFY(Store().LoadSettings(loaded));
    QCOMPARE(loaded.Left, settings.Left);
    QCOMPARE(loaded.MonitorAdapter, settings.MonitorAdapter);
    QCOMPARE(loaded.NotifyMessage, settings.NotifyMessage);
    QCOMPARE(loaded.NextChkUpdate, settings.NextChkUpdate);
    QCOMPARE(loaded.QuotaStartDay, 31);
    QCOMPARE(loaded.QuotaNotified, settings.QuotaNotified);

    // Every key: the reloaded record writes the same file again.
    QTemporaryDir other;
    // Neither file has an older file to merge into, so equal bytes mean equal values for every
    // key.
    QVERIFY(SettingsStore(other.path(), AutostartFolder(), ExecutablePath).SaveSettings(loaded));
    QCOMPARE(ReadFile(QDir(other.path()).filePath(SettingsStore::FileName)), ReadFile(Store().FilePath()));
}

void TestSettings::SaveKeepsFileBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");

    QByteArray font = FirstRunBytes();
    // Replaces the font line of the reference file with Latin-1 bytes; the row relies on that
    // exact line being present.
    font.replace("sFontName=Tahoma\n", "sFontName=Ar\xE9"
                                       "al\n");
    QTest::newRow("Latin-1 font name") << font << font;
    const QByteArray section = FirstRunBytes() + "\n[Werkzeug]\nS\xE4ge=gro\xDF\n";
    QTest::newRow("Latin-1 section of another program") << section << section;

    // Every byte value, none of them a line's end or a marker.
    QByteArray binary;
    for (int i = 0; i < 512; ++i)
        binary.append(char(i * 37));
    // A file that ends without a line break gets one after its last line on save; nothing else
    // changes.
    QTest::newRow("binary lines after the keys") << FirstRunBytes() + binary << FirstRunBytes() + binary + '\n';
    // A binary file has no marker, so the load fails and defaults are applied. The whole key
    // section is then appended after the old bytes and a line break.
    QTest::newRow("binary file") << binary << binary + '\n' + FirstRunBytes();
}

// A save that changes no value leaves every line as it was; keys it adds come after them.
void TestSettings::SaveKeepsFileBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);

    WriteSettings(file);
    SettingsRecord settings;
    // A file that fails to load is saved from defaults, as on a first run.
    if (!Store().LoadSettings(settings))
        SettingsStore::ApplyDefaultSettings(settings, Today);
    QVERIFY(Store().SaveSettings(settings));
    QCOMPARE(ReadFile(Store().FilePath()), saved);
}

void TestSettings::ServiceEndpoints_data()
{
    QTest::addColumn<QString>("serviceUrl");
    QTest::addColumn<QString>("probeUrl");
    QTest::addColumn<QString>("geoKey");
    QTest::addColumn<QString>("supportMail");
    QTest::addColumn<QString>("geoLookupKey");
    QTest::addColumn<QString>("supportAddress");
    // Empty service settings load back empty; an empty geo key or support address gives the
    // built-in fallback.
    QTest::newRow("channel off") << "" << "" << "" << "" << "q7md3z" << "support@tallybird.net";
    // A given geo key and support address are used as they are.
    QTest::newRow("probe at the service's root")
        << "http://127.0.0.1:8080" << "" << "k1" << "help@127.0.0.1" << "k1" << "help@127.0.0.1";
    // A support address of only blanks also falls back.
    QTest::newRow("probe of its own") << "http://127.0.0.1:8080" << "http://127.0.0.1:9/up" << "q7md3z" << "  "
                                      << "q7md3z" << "support@tallybird.net";
}

void TestSettings::ServiceEndpoints()
{
    QFETCH(QString, serviceUrl);
    QFETCH(QString, probeUrl);
    QFETCH(QString, geoKey);
    QFETCH(QString, supportMail);
    QFETCH(QString, geoLookupKey);
    QFETCH(QString, supportAddress);
    SettingsRecord settings;
    SettingsStore::ApplyDefaultSettings(settings, Today);
    settings.ServiceURL = serviceUrl;
    settings.ProbeURL = probeUrl;
    settings.GeoKey = geoKey;
    settings.SupportMail = supportMail;
    QVERIFY(Store().SaveSettings(settings));
    SettingsRecord loaded;
    QVERIFY(Store().LoadSettings(loaded));
    // The pages built from them are VendorPages' rules.
    QCOMPARE(loaded.ServiceURL, serviceUrl);
    QCOMPARE(loaded.ProbeURL, probeUrl);
    // GeoLookupKey and SupportAddress apply the fallbacks, while the stored fields stay as
    // written.
    QCOMPARE(SettingsStore::GeoLookupKey(loaded), geoLookupKey);
    QCOMPARE(SettingsStore::SupportAddress(loaded), supportAddress);
}

void TestSettings::TimeServerFallsBackOnGarbage_data()
{
    QTest::addColumn<QByteArray>("serverLine");
    QTest::addColumn<QByteArray>("portLine");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("own server") << QByteArray("TimeServer=time.example.org") << QByteArray("TimePort=3737")
                                << "time.example.org" << 3737;
    QTest::newRow("IPv4 address") << QByteArray("TimeServer=127.0.0.1") << QByteArray("TimePort=37") << "127.0.0.1"
                                  << 37;
    QTest::newRow("IPv6 address") << QByteArray("TimeServer=::1") << QByteArray("TimePort=37") << "::1" << 37;
    // Missing or empty keys fall back to the default server and to port 37.
    QTest::newRow("keys absent") << QByteArray() << QByteArray() << "time.nist.gov" << 37;
    QTest::newRow("empty") << QByteArray("TimeServer=") << QByteArray("TimePort=") << "time.nist.gov" << 37;
    // Text that is no host name or IP address, such as one with blanks and slashes, a scheme, or a
    // 64-character label, brings back the default server.
    QTest::newRow("not a host name, port text")
        << QByteArray("TimeServer=time server/..") << QByteArray("TimePort=abc") << "time.nist.gov" << 37;
    // Ports outside 1 to 65535, and ports that are not numbers, fall back to 37.
    QTest::newRow("scheme, port too large")
        << QByteArray("TimeServer=http://time.example.org") << QByteArray("TimePort=65536") << "time.nist.gov" << 37;
    QTest::newRow("label too long, port 0")
        << (QByteArray("TimeServer=") + QByteArray(64, 'a') + ".org") << QByteArray("TimePort=0") << "time.nist.gov"
        << 37;
    // Host and port fall back separately: a good host is kept when only the port is bad.
    QTest::newRow("negative port") << QByteArray("TimeServer=time.example.org") << QByteArray("TimePort=-37")
                                   << "time.example.org" << 37;
}

void TestSettings::TimeServerFallsBackOnGarbage()
{
    QFETCH(QByteArray, serverLine);
    QFETCH(QByteArray, portLine);
    QFETCH(QString, host);
    QFETCH(int, port);
    QByteArray text = ReadFile(QStringLiteral(TESTS_DATA_DIR "/settings/FirstRun.ini"));
    // The lines are swapped in the raw reference file, so the rest is a valid first-run file; an
    // empty replacement drops the key.
    text.replace("TimeServer=time.nist.gov", serverLine);
    text.replace("TimePort=37", portLine);
    WriteSettings(text);
    SettingsRecord loaded;
    QVERIFY(Store().LoadSettings(loaded));
    QCOMPARE(SettingsStore::TimeServerHost(loaded), host);
    QCOMPARE(int(SettingsStore::TimeServerPort(loaded)), port);
}

void TestSettings::AutostartEntryFollowsStartWithWin()
{
    // Starts with no autostart folder, so the save must create it.
    QDir(AutostartFolder()).removeRecursively();
    const QString entry = QDir(AutostartFolder()).filePath(SettingsStore::AutostartFileName);
    SettingsRecord settings;
    SettingsStore::ApplyDefaultSettings(settings, Today);

    settings.StartWithWin = 1;
    QVERIFY(Store().SaveSettings(settings));
    const QByteArray written = ReadFile(entry);
    QVERIFY(written.startsWith("[Desktop Entry]\n"));

    // An entry with other contents is rewritten in full on the next save.
    WriteFile(entry, "stale");
    QVERIFY(Store().SaveSettings(settings));
    QCOMPARE(ReadFile(entry), written);

    settings.StartWithWin = 0;
    QVERIFY(Store().SaveSettings(settings));
    // Switching autostart off removes the entry.
    QVERIFY(!QFile::exists(entry));
    // Updating again with no entry to remove still succeeds.
    QVERIFY(Store().UpdateStartupShortcut(settings));

    // Only 1 switches it on.
    settings.StartWithWin = 2;
    QVERIFY(Store().UpdateStartupShortcut(settings));
    QVERIFY(!QFile::exists(entry));
}

void TestSettings::AutostartEntryQuotesPath_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("folder");

    QTest::newRow("plain") << "/usr/bin/tallybird"
                           << R"(Exec="/usr/bin/tallybird")"
                           << "Path=/usr/bin";
    QTest::newRow("blank and quote") << R"(/opt/my "best" app/tallybird)"
                                     << R"(Exec="/opt/my \\"best\\" app/tallybird")"
                                     << R"(Path=/opt/my "best" app)";
    QTest::newRow("dollar and backtick") << "/opt/$HOME/`id`/tallybird"
                                         << R"(Exec="/opt/\\$HOME/\\`id\\`/tallybird")"
                                         << "Path=/opt/$HOME/`id`";
    QTest::newRow("backslash") << R"(/opt/a\b/tallybird)"
                               << R"(Exec="/opt/a\\\\b/tallybird")"
                               << R"(Path=/opt/a\\b)";
    QTest::newRow("percent") << "/opt/100%/tallybird"
                             << R"(Exec="/opt/100%%/tallybird")"
                             << "Path=/opt/100%";
}

void TestSettings::AutostartEntryQuotesPath()
{
    QFETCH(QString, executable);
    QFETCH(QString, exec);
    QFETCH(QString, folder);

    SettingsRecord settings;
    settings.StartWithWin = 1;
    // Only the autostart entry is written here; the record needs no defaults, just StartWithWin
    // set to 1.
    QVERIFY(Store(executable).UpdateStartupShortcut(settings));
    const QStringList expected = {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Tallybird"),
        exec,
        folder,
        QStringLiteral("Icon=net.tallybird.Tallybird"),
        QStringLiteral("Terminal=false"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    QCOMPARE(ReadLines(QDir(AutostartFolder()).filePath(SettingsStore::AutostartFileName)), expected);
}

void TestSettings::UnwritableDataFolder()
{
    QDir(AutostartFolder()).removeRecursively();
    // A file where the data folder should be stops the write even for a privileged user.
    const QString blocker = Dir.filePath(QStringLiteral("blocker"));
    WriteFile(blocker, "");
    SettingsRecord settings;
    // With the default record the entry is expected to appear, so the defaults have autostart
    // switched on.
    SettingsStore::ApplyDefaultSettings(settings, Today);

    QString error;
    QVERIFY(!SettingsStore(blocker, AutostartFolder(), ExecutablePath).SaveSettings(settings, &error));
    QVERIFY(!error.isEmpty());
    // The autostart entry is still brought up to date.
    QVERIFY(QFile::exists(QDir(AutostartFolder()).filePath(SettingsStore::AutostartFileName)));
}

void TestSettings::SaveFailureKeepsOldFiles_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("entryFails");

    // The settings file holds about 1.9 KB, the autostart entry about 130 bytes.
    QTest::newRow("settings file over the limit") << 1024 << false;
    // At 1024 only the settings file is too large; at 64 the entry fails as well.
    QTest::newRow("both over the limit") << 64 << true;
}

void TestSettings::SaveFailureKeepsOldFiles()
{
    QFETCH(int, limit);
    QFETCH(bool, entryFails);

    QDir(AutostartFolder()).removeRecursively();
    // Recreated at once, because WriteFile below puts the old entry into it.
    QVERIFY(QDir().mkpath(AutostartFolder()));
    const QString entry = QDir(AutostartFolder()).filePath(SettingsStore::AutostartFileName);
    const QByteArray oldSettings("[Program]\nExists=YES\nTop=20\n");
    const QByteArray oldEntry("[Desktop Entry]\nType=Application\n");
    WriteSettings(oldSettings);
    WriteFile(entry, oldEntry);
    SettingsRecord settings;
    SettingsStore::ApplyDefaultSettings(settings, Today);

    QString error;
    bool saved;
    {
        // The limit holds only while SaveSettings runs.
        const FileSizeLimit limited(limit);
        saved = Store().SaveSettings(settings, &error);
    }
    QVERIFY(!saved);
    QString expected = Store().FilePath() + QStringLiteral(": File too large");
    // The errors for both files are joined by a line break, the settings file first.
    if (entryFails)
        expected += u'\n' + entry + QStringLiteral(": File too large");
    QCOMPARE(error, expected);
    QCOMPARE(ReadFile(Store().FilePath()), oldSettings);
    // The entry is replaced when it fits under the limit and kept as it was when it does not.
    QCOMPARE(ReadFile(entry) == oldEntry, entryFails);
    // No temporary files remain in either folder.
    QCOMPARE(QDir(DataFolder()).entryList(QDir::Files), QStringList{SettingsStore::FileName});
    QCOMPARE(QDir(AutostartFolder()).entryList(QDir::Files), QStringList{SettingsStore::AutostartFileName});
}

QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
