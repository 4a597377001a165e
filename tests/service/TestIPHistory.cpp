// SPDX-License-Identifier: GPL-3.0-or-later
#include "Globals.h"
#include "IPHistory.h"
#include "TestFiles.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TestIPHistory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void FileBytes();
    void TextsRoundTrip_data();
    void TextsRoundTrip();
    void RecordingInALocaleBeyondAscii();
    void IdsWrittenBackUnchanged();
    void MissingFileThenOneRecording();
    void Reading_data();
    void Reading();
    void DamagedFileSetAside_data();
    void DamagedFileSetAside();
    void FailedSaveKeepsTheEntry();
    void ClearDeletesFileAndEntries();

private:
    // Ends in "/", since the history is given a folder prefix to which the file name is appended.
    QString Folder() const { return Temporary->path() + u'/'; }
    QString FilePath() const { return Folder() + IPHistory::FileName; }

    // Optional so init can make a new folder for each case; emplace deletes the previous one
    // first.
    std::optional<QTemporaryDir> Temporary;
};

// Lets an entry be a column of test data.
Q_DECLARE_METATYPE(IPHistoryEntry)

char* toString(const IPHistoryEntry& entry)
{
    // Prints an entry as "ID|Date|Time|IP" when a comparison fails.
    return QTest::toString(QStringList{entry.ID, entry.Date, entry.Time, entry.IP}.join(u'|'));
}

namespace {

// One entry as the saver writes it: fields in the order ID, DATE, TIME, IP, each line ended by CR
// LF; the fields are pasted raw, so callers pass text already escaped.
QByteArray Entry(const QByteArray& id, const QByteArray& date, const QByteArray& time, const QByteArray& ip)
{
    return "<IPDETAIL>\r\n<ID>" + id + "</ID>\r\n<DATE>" + date + "</DATE>\r\n<TIME>" + time + "</TIME>\r\n<IP>" + ip +
           "</IP>\r\n</IPDETAIL>\r\n";
}

// Wraps entries in the declaration, the document element and IPS, each line ended by CR LF, as a
// saved file is laid out.
QByteArray Document(const QByteArray& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<tallybird>\r\n<IPS>\r\n" + entries +
           "</IPS>\r\n</tallybird>\r\n";
}

// Elements nested as deep as a damaged or hostile file may nest them, around a text.
constexpr int DeepLevels = 100000;
// Builds DeepLevels open DEEP tags, the text, then as many close tags unless closed is false; e.g.
// Nested("7") is 600000 bytes of open tags, "7" and 700000 bytes of close tags.
QByteArray Nested(const QByteArray& text, bool closed = true)
{
    return QByteArray("<DEEP>").repeated(DeepLevels) + text +
           (closed ? QByteArray("</DEEP>").repeated(DeepLevels) : "");
}

} // namespace

void TestIPHistory::init()
{
    // Each case starts in US English, so short dates and long times read "12/12/2026" and
    // "10:00:00 AM"; one case changes the default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A fresh empty folder per case.
    Temporary.emplace();
    QVERIFY(Temporary->isValid());
}

void TestIPHistory::cleanupTestCase()
{
    // Deletes the last folder.
    Temporary.reset();
}

void TestIPHistory::FileBytes()
{
    IPHistory history(Folder());
    // Adding rows only changes memory; the save writes the whole file.
    history.AddIPHistoryRow("0", "12/12/2026", "10:00:00 AM", "203.0.113.7");
    history.AddIPHistoryRow("5", "1/2/2027", "9:05:01 PM", "198.51.100.20");
    QString error;
    QVERIFY2(history.SaveIPHistory(&error), qPrintable(error));

    QCOMPARE(ReadFile(FilePath()), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                              "<tallybird>\r\n"
                                              "<IPS>\r\n"
                                              "<IPDETAIL>\r\n"
                                              "<ID>0</ID>\r\n"
                                              "<DATE>12/12/2026</DATE>\r\n"
                                              "<TIME>10:00:00 AM</TIME>\r\n"
                                              "<IP>203.0.113.7</IP>\r\n"
                                              "</IPDETAIL>\r\n"
                                              "<IPDETAIL>\r\n"
                                              "<ID>5</ID>\r\n"
                                              "<DATE>1/2/2027</DATE>\r\n"
                                              "<TIME>9:05:01 PM</TIME>\r\n"
                                              "<IP>198.51.100.20</IP>\r\n"
                                              "</IPDETAIL>\r\n"
                                              "</IPS>\r\n"
                                              "</tallybird>\r\n"));

    // A history with no entries still writes the declaration, the document element and an empty
    // IPS.
    IPHistory empty(Folder());
    QVERIFY(empty.SaveIPHistory());
    QCOMPARE(ReadFile(FilePath()), Document(""));
}

void TestIPHistory::TextsRoundTrip_data()
{
    // Each row: the entry written, its lines in the file, and the entry read back.
    QTest::addColumn<IPHistoryEntry>("written");
    QTest::addColumn<QByteArray>("stored"); // the entry's lines in the file
    QTest::addColumn<IPHistoryEntry>("read");

    const IPHistoryEntry markup{"<0>", "a & b", "1 < 2 > 0", "&amp;"};
    // <, > and & are escaped; text already escaped is escaped again, so "&amp;" reads back as
    // written.
    QTest::newRow("markup characters") << markup << Entry("&lt;0&gt;", "a &amp; b", "1 &lt; 2 &gt; 0", "&amp;amp;")
                                       << markup;
    const IPHistoryEntry quotes{"\"0\"", "'12'", "\"", "]]>"};
    // Quotes are left as they are; the ">" of "]]>" is escaped.
    QTest::newRow("quotes and a CDATA end") << quotes << Entry("\"0\"", "'12'", "\"", "]]&gt;") << quotes;
    const IPHistoryEntry beyondAscii{"0", QStringLiteral("2026. 12. 12."), QStringLiteral("\uC624\uD6C4 3:04:05"),
                                     QStringLiteral("\u0661\u0660.\u0660.\u0660.\u0661 \U0001F310")};
    // Text beyond ASCII is stored as its UTF-8 bytes.
    QTest::newRow("beyond ASCII") << beyondAscii
                                  << Entry("0", "2026. 12. 12.", "\xEC\x98\xA4\xED\x9B\x84 3:04:05",
                                           "\xD9\xA1\xD9\xA0.\xD9\xA0.\xD9\xA0.\xD9\xA1 \xF0\x9F\x8C\x90")
                                  << beyondAscii;
    // An address of the longest form, whole.
    const IPHistoryEntry ipv6{"0", "12/12/2026", "10:00:00 AM", "2a02:8070:6389:7d00:1234:5678:9abc:def0"};
    QTest::newRow("IPv6 address") << ipv6
                                  << Entry("0", "12/12/2026", "10:00:00 AM", "2a02:8070:6389:7d00:1234:5678:9abc:def0")
                                  << ipv6;
    const IPHistoryEntry blanks{" ", "", "\t12/12/2026 ", "  10.0.0.1"};
    // Blanks and empty fields are kept; nothing is trimmed.
    QTest::newRow("blanks and empty texts") << blanks << Entry(" ", "", "\t12/12/2026 ", "  10.0.0.1") << blanks;
    const IPHistoryEntry breaks{"0", "12/12\r\n2026", "\r", "\n"};
    // Line breaks go out as character references because an XML reader turns a literal CR LF in
    // text into LF; references come back as written.
    QTest::newRow("line breaks") << breaks << Entry("0", "12/12&#13;&#10;2026", "&#13;", "&#10;") << breaks;
    // XML cannot carry them even as references: left out, so the file still reads.
    QTest::newRow("characters XML cannot hold")
        << IPHistoryEntry{"0", QStringLiteral("12\u0001/12"), QStringLiteral("\uFFFE"), QString(QChar(0xD800))}
        << Entry("0", "12/12", "", "") << IPHistoryEntry{"0", "12/12", "", ""};
}

void TestIPHistory::TextsRoundTrip()
{
    QFETCH(IPHistoryEntry, written);
    QFETCH(QByteArray, stored);
    QFETCH(IPHistoryEntry, read);

    IPHistory history(Folder());
    // A fixed first entry, so the row's entry is checked in second place with its neighbour
    // unharmed.
    history.AddIPHistoryRow("7", "1/1/2026", "1:00:00 AM", "192.0.2.1");
    history.AddIPHistoryRow(written.ID, written.Date, written.Time, written.IP);
    QString error;
    QVERIFY2(history.SaveIPHistory(&error), qPrintable(error));
    QCOMPARE(ReadFile(FilePath()), Document(Entry("7", "1/1/2026", "1:00:00 AM", "192.0.2.1") + stored));

    IPHistory loaded(Folder());
    // An empty message means the file read without trouble.
    QCOMPARE(loaded.LoadIPHistory(), QString());
    QCOMPARE(loaded.Entries(), (QList<IPHistoryEntry>{{"7", "1/1/2026", "1:00:00 AM", "192.0.2.1"}, read}));
}

void TestIPHistory::RecordingInALocaleBeyondAscii()
{
    // Its long time carries a Korean designator before the hour.
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    const QDateTime now(QDate(2026, 12, 12), QTime(15, 4, 5));
    // Both formatted in the Korean default locale, giving the texts the recording is expected to
    // store.
    const QString date = FormatShortDate(now.date());
    const QString time = FormatLongTime(now.time());
    // Confirms the time really holds non-ASCII text, so the case checks it.
    QVERIFY2(time.contains(QStringLiteral("\uC624\uD6C4")), qPrintable(time));

    IPHistory history(Folder());
    QString error;
    // Records with ID "0" and saves at once.
    QVERIFY2(history.RecordPublicAddress("203.0.113.7", now, &error), qPrintable(error));
    QCOMPARE(ReadFile(FilePath()), Document(Entry("0", date.toUtf8(), time.toUtf8(), "203.0.113.7")));

    IPHistory loaded(Folder());
    QCOMPARE(loaded.LoadIPHistory(), QString());
    QCOMPARE(loaded.Entries(), (QList<IPHistoryEntry>{{"0", date, time, "203.0.113.7"}}));
}

void TestIPHistory::IdsWrittenBackUnchanged()
{
    // Written by hand: other line ends, indentation, no declaration.
    WriteFile(FilePath(), "<tallybird>\n  <IPS>\n"
                          "    <IPDETAIL><ID>17</ID><DATE>1/1/2026</DATE><TIME>1:00:00 AM</TIME><IP>192.0.2.1</IP>"
                          "</IPDETAIL>\n"
                          "    <IPDETAIL><ID></ID><DATE>1/2/2026</DATE><TIME>2:00:00 AM</TIME><IP>192.0.2.2</IP>"
                          "</IPDETAIL>\n"
                          "    <IPDETAIL><ID>x-9</ID><DATE>1/3/2026</DATE><TIME>3:00:00 AM</TIME><IP>192.0.2.3</IP>"
                          "</IPDETAIL>\n"
                          "  </IPS>\n</tallybird>\n");
    IPHistory history(Folder());
    // The reader takes LF line ends, indentation and a file without declaration.
    QCOMPARE(history.LoadIPHistory(), QString());
    // Recording rewrites the file in the saver's layout; the IDs read, empty and non-numeric ones
    // too, go back as read, and the new entry takes "0" although "17" is present.
    QVERIFY(history.RecordPublicAddress("203.0.113.7", QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))));

    QCOMPARE(ReadFile(FilePath()), Document(Entry("17", "1/1/2026", "1:00:00 AM", "192.0.2.1") +
                                            Entry("", "1/2/2026", "2:00:00 AM", "192.0.2.2") +
                                            Entry("x-9", "1/3/2026", "3:00:00 AM", "192.0.2.3") +
                                            Entry("0", "12/12/2026", "10:00:00 AM", "203.0.113.7")));
}

void TestIPHistory::MissingFileThenOneRecording()
{
    IPHistory history(Folder());
    // A row added before loading is gone after it: loading replaces the entries even when the file
    // is missing.
    history.AddIPHistoryRow("3", "1/1/2026", "1:00:00 AM", "192.0.2.1");
    QCOMPARE(history.LoadIPHistory(), QString());
    QVERIFY(history.Entries().isEmpty());
    // A missing file is no error and loading does not create it.
    QVERIFY(!QFile::exists(FilePath()));

    QVERIFY(history.RecordPublicAddress("203.0.113.7", QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))));
    // The first recording creates the file.
    QCOMPARE(ReadFile(FilePath()), Document(Entry("0", "12/12/2026", "10:00:00 AM", "203.0.113.7")));
}

void TestIPHistory::Reading_data()
{
    // Rows: file bytes, and the entries the reader should find.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<IPHistoryEntry>>("entries");

    const QByteArray one = Entry("1", "1/1/2026", "1:00:00 AM", "192.0.2.1");
    const IPHistoryEntry first{"1", "1/1/2026", "1:00:00 AM", "192.0.2.1"};

    // An empty file reads as no entries, while a file of blank lines is set aside as damaged.
    QTest::newRow("empty file") << QByteArray() << QList<IPHistoryEntry>{};
    // Entries count only inside IPS under the document element.
    QTest::newRow("no IPS") << QByteArray("<tallybird><IPDETAIL><ID>1</ID></IPDETAIL></tallybird>")
                            << QList<IPHistoryEntry>{};
    QTest::newRow("IPS without IPDETAIL")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<tallybird>\r\n<IPS>\r\n</IPS>\r\n</tallybird>\r\n")
        << QList<IPHistoryEntry>{};
    QTest::newRow("empty document element") << QByteArray("<tallybird/>") << QList<IPHistoryEntry>{};
    // The document element's name is not checked.
    QTest::newRow("document element of another name")
        << "<history><IPS>" + one + "</IPS></history>" << QList<IPHistoryEntry>{first};
    // Missing children read as empty text.
    QTest::newRow("missing children read empty")
        << QByteArray("<tallybird><IPS><IPDETAIL><IP>192.0.2.9</IP></IPDETAIL><IPDETAIL/></IPS></tallybird>")
        << QList<IPHistoryEntry>{{"", "", "", "192.0.2.9"}, {"", "", "", ""}};
    // Only IPDETAIL directly inside the first IPS counts; wrapped entries, other elements and a
    // second IPS are passed over.
    QTest::newRow("other elements left out")
        << "<tallybird><NOTE>x</NOTE><IPS><OTHER><IPDETAIL/></OTHER>" + one + "<OTHER/></IPS><IPS>" +
               Entry("2", "", "", "") + "</IPS></tallybird>"
        << QList<IPHistoryEntry>{first};
    // The first child of each name wins; children nested deeper are not fields.
    QTest::newRow("first child of each name counts")
        << QByteArray("<a><IPS><IPDETAIL><IP>192.0.2.1</IP><IP>192.0.2.2</IP><X><ID>9</ID></X></IPDETAIL>"
                      "</IPS></a>")
        << QList<IPHistoryEntry>{{"", "", "", "192.0.2.1"}};
    // Read a level at a time, however deep: neither a field's text nor a skipped element may
    // cost a stack frame per level.
    QTest::newRow("a field nested deep") << Document("<IPDETAIL><ID>" + Nested("7") +
                                                     "</ID><IP>192.0.2.1</IP></IPDETAIL>")
                                         << QList<IPHistoryEntry>{{"7", "", "", "192.0.2.1"}};
    QTest::newRow("an unknown child nested deep")
        << Document("<IPDETAIL><ID>1</ID>" + Nested("x") + "<IP>192.0.2.1</IP></IPDETAIL>")
        << QList<IPHistoryEntry>{{"1", "", "", "192.0.2.1"}};
    QTest::newRow("nested deep beside the entries")
        << "<tallybird>" + Nested("x") + "<IPS>" + one + Nested("y") + "</IPS></tallybird>"
        << QList<IPHistoryEntry>{first};
    // References are decoded, CDATA is taken as text and comments are dropped, joining the text
    // around them: "1", a comment and "2" read as "12".
    QTest::newRow("references, CDATA and comments")
        << QByteArray("<a><IPS><IPDETAIL><ID>&#48;</ID><DATE><![CDATA[1<2]]></DATE>"
                      "<TIME>1<!-- n -->2</TIME><IP>&quot;&apos;</IP></IPDETAIL></IPS></a>")
        << QList<IPHistoryEntry>{{"0", "1<2", "12", "\"'"}};
}

void TestIPHistory::Reading()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<IPHistoryEntry>, entries);

    // Each row's file is written, then loaded over a history holding one added row.
    WriteFile(FilePath(), file);
    IPHistory history(Folder());
    history.AddIPHistoryRow("3", "1/1/2026", "1:00:00 AM", "192.0.2.1");
    QCOMPARE(history.LoadIPHistory(), QString());
    // The added row is gone and only the file's entries remain.
    QCOMPARE(history.Entries(), entries);
    // A readable file stays byte for byte as written, and no other file appears in the folder.
    QCOMPARE(ReadFile(FilePath()), file);
    QCOMPARE(QDir(Folder()).entryList(QDir::Files), QStringList{IPHistory::FileName});
}

void TestIPHistory::DamagedFileSetAside_data()
{
    // Rows: damaged bytes, names already taken, and the name the file should be kept as.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("aside");

    // The history file's name with ".bad"; when taken, ".1", ".2" and so on are tried in turn.
    const QString bad = QStringLiteral("iphistory.xml.bad");
    const QByteArray good = Document(Entry("1", "1/1/2026", "1:00:00 AM", "192.0.2.1"));
    QTest::newRow("garbage") << QByteArray("not a history at all") << QStringList{} << bad;
    // The length 12 is given so the leading NUL does not end the array.
    QTest::newRow("binary bytes") << QByteArray("\x00\x01\xFF\xFE\x89PNG\r\n\x1A\n", 12) << QStringList{} << bad;
    // Each of these is no well-formed XML document: cut short, not UTF-8, an unescaped &, content
    // after the document element, no element at all, or elements never closed.
    QTest::newRow("missing end tag") << good.left(good.lastIndexOf("</tallybird>")) << QStringList{} << bad;
    QTest::newRow("cut within an entry") << good.left(good.indexOf("</IP>")) << QStringList{} << bad;
    QTest::newRow("invalid UTF-8 in a value")
        << Document(Entry("1", "1/1/2026", "1:00:00 \xC3(", "192.0.2.1")) << QStringList{} << bad;
    QTest::newRow("unescaped ampersand") << Document(Entry("1", "1/1/2026", "1:00:00 AM", "a & b")) << QStringList{}
                                         << bad;
    QTest::newRow("content after the document") << good + "<tallybird/>" << QStringList{} << bad;
    QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") << QStringList{}
                                      << bad;
    QTest::newRow("blank lines only") << QByteArray("\r\n\r\n") << QStringList{} << bad;
    QTest::newRow("nested deep, never closed")
        << "<tallybird><IPS><IPDETAIL><ID>" + Nested("7", false) << QStringList{} << bad;
    // "<" is the shortest damaged file; the existing .bad pushes it to .bad.1.
    QTest::newRow(".bad taken") << QByteArray("<") << QStringList{bad} << bad + ".1";
    QTest::newRow(".bad and .bad.1 taken") << QByteArray("<") << QStringList{bad, bad + ".1"} << bad + ".2";
}

void TestIPHistory::DamagedFileSetAside()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, taken);
    QFETCH(QString, aside);

    // Fills the names already taken with other content so they can be checked untouched
    // afterwards.
    for (const QString& name : taken)
        WriteFile(Folder() + name, "earlier");
    WriteFile(FilePath(), file);
    IPHistory history(Folder());
    // Loading names the file the damaged one was kept as.
    QCOMPARE(history.LoadIPHistory(), QStringLiteral("IP history unreadable, kept as ") + aside);
    QVERIFY(history.Entries().isEmpty());
    // The damaged file is moved, not copied, and keeps its bytes.
    QVERIFY(!QFile::exists(FilePath()));
    QCOMPARE(ReadFile(Folder() + aside), file);
    for (const QString& name : taken)
        QCOMPARE(ReadFile(Folder() + name), QByteArray("earlier"));

    // Recording then writes a fresh file.
    QVERIFY(history.RecordPublicAddress("203.0.113.7", QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))));
    QCOMPARE(ReadFile(FilePath()), Document(Entry("0", "12/12/2026", "10:00:00 AM", "203.0.113.7")));
    // Told once: the new file reads.
    IPHistory again(Folder());
    QCOMPARE(again.LoadIPHistory(), QString());
    QCOMPARE(again.Entries().size(), 1);
}

void TestIPHistory::FailedSaveKeepsTheEntry()
{
    // A subfolder that does not exist yet, so the save cannot create the file.
    const QString data = Folder() + QStringLiteral("data/");
    IPHistory history(data);
    QString error;
    QVERIFY(!history.RecordPublicAddress("203.0.113.7", QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)), &error));
    // The message is the file's native path, ": " and the system's text.
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(data + IPHistory::FileName) + QStringLiteral(": ")),
             qPrintable(error));
    QVERIFY2(error.endsWith(QStringLiteral("No such file or directory")), qPrintable(error));
    // The entry stays in memory though the save failed.
    QCOMPARE(history.Entries().size(), 1);

    QVERIFY(QDir().mkpath(data));
    // Once the folder exists, the next recording saves both entries; each new recording takes ID
    // "0".
    QVERIFY(history.RecordPublicAddress("198.51.100.20", QDateTime(QDate(2026, 12, 12), QTime(11, 0, 0)), &error));
    QCOMPARE(ReadFile(data + IPHistory::FileName), Document(Entry("0", "12/12/2026", "10:00:00 AM", "203.0.113.7") +
                                                            Entry("0", "12/12/2026", "11:00:00 AM", "198.51.100.20")));
}

void TestIPHistory::ClearDeletesFileAndEntries()
{
    IPHistory history(Folder());
    QVERIFY(history.RecordPublicAddress("203.0.113.7", QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))));
    QString error;
    // Clearing deletes the file and the entries.
    QVERIFY2(history.ClearIPHistory(&error), qPrintable(error));
    QVERIFY(history.Entries().isEmpty());
    QVERIFY(!QFile::exists(FilePath()));
    QVERIFY2(history.ClearIPHistory(&error), qPrintable(error)); // nothing left to delete

    // Recording afterwards starts a new file.
    QVERIFY(history.RecordPublicAddress("198.51.100.20", QDateTime(QDate(2026, 12, 12), QTime(11, 0, 0))));
    QCOMPARE(ReadFile(FilePath()), Document(Entry("0", "12/12/2026", "11:00:00 AM", "198.51.100.20")));
}

QTEST_GUILESS_MAIN(TestIPHistory)
#include "TestIPHistory.moc"
