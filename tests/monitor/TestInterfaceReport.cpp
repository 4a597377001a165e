// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterfaceReport.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// A table that only knows the classes the test gives it.
class ClassTable : public InterfaceTable {
public:
    // Rows are always cleared and success is returned, because the report functions are handed
    // their rows directly and use this table only through ClassOf.
    int ReadInterfaceTable(std::vector<InterfaceRow>& rows) override
    {
        rows.clear();
        return TableResult::Success;
    }
    // QHash::value gives a default-constructed InterfaceClass for an index never inserted, which
    // is how row 9 gets no class.
    InterfaceClass ClassOf(uint32_t index) const override { return Classes.value(index); }

    QHash<uint32_t, InterfaceClass> Classes;
};

// Past 2^53, where a JSON writer that goes through double would lose the last byte.
constexpr uint64_t Huge = (uint64_t(1) << 53) + 1;

struct Fixture {
    Fixture()
    {
        // Each row gives index, received bytes, sent bytes, name, counter width and the counted
        // flag. Eth0's sent count of 5000000123 is above 2^32, so neither counter fits 32 bits.
        Rows = {{2, Huge, 5000000123, QStringLiteral("eth0"), CounterWidth::Bits64, true},
                {3, 0, 0, QStringLiteral("docker0"), CounterWidth::Bits64, false},
                {9, 12, 34, QStringLiteral("veth-long-name0"), CounterWidth::Bits64, false}};
        // Each class gives its kind, whether it is counted, and the reason shown in the report.
        Table.Classes.insert(2, {QStringLiteral("ethernet"), true, QStringLiteral("backed by a device")});
        Table.Classes.insert(3, {QStringLiteral("bridge"), false, QStringLiteral("a bridge relays bytes")});
        // Index 9 is unknown to the table: no kind, no reason.
    }

    std::vector<InterfaceRow> Rows;
    ClassTable Table;
};

} // namespace

class TestInterfaceReport : public QObject {
    Q_OBJECT

private slots:
    void JsonArrayOfInterfaces();
    void EmptyJsonArray();
    void TextTableAligned();
};

void TestInterfaceReport::JsonArrayOfInterfaces()
{
    const Fixture fixture;
    // The JSON is parsed back so that values are compared instead of spacing or key order.
    const QByteArray json = InterfaceReport::ReportJson(fixture.Rows, fixture.Table);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isArray());
    const QJsonArray expected{
        QJsonObject{{"name", "eth0"},
                    {"kind", "ethernet"},
                    {"counted", true},
                    {"reason", "backed by a device"},
                    {"rx_bytes", qint64(Huge)},
                    {"tx_bytes", qint64(5000000123)}},
        QJsonObject{{"name", "docker0"},
                    {"kind", "bridge"},
                    {"counted", false},
                    {"reason", "a bridge relays bytes"},
                    {"rx_bytes", 0},
                    {"tx_bytes", 0}},
        QJsonObject{{"name", "veth-long-name0"},
                    {"kind", "unknown"},
                    {"counted", false},
                    {"reason", ""},
                    {"rx_bytes", 12},
                    {"tx_bytes", 34}},
    };
    // Comparing parsed arrays may not show a counter that was rounded, so the raw text is searched
    // below for the exact digits of 2^53 + 1.
    QCOMPARE(document.array(), expected);
    // Every byte, written as a whole number.
    QVERIFY2(json.contains("\"rx_bytes\": 9007199254740993"), json.constData());
}

void TestInterfaceReport::EmptyJsonArray()
{
    const ClassTable table;
    // With no rows the output must still parse as an array, so an empty or failed document would
    // fail this check.
    const QJsonDocument document = QJsonDocument::fromJson(InterfaceReport::ReportJson({}, table));
    QVERIFY(document.isArray());
    QCOMPARE(document.array(), QJsonArray());
}

void TestInterfaceReport::TextTableAligned()
{
    const Fixture fixture;
    const QString text = InterfaceReport::ReportText(fixture.Rows, fixture.Table);
    QVERIFY(text.endsWith(u'\n'));
    // Dropping the final newline before splitting keeps a trailing empty string out of the list,
    // leaving the header and three rows.
    const QStringList lines = text.chopped(1).split(u'\n');
    QCOMPARE(lines.size(), 4);
    // simplified() collapses the padding, so these checks cover content only, and the alignment is
    // checked afterwards.
    QCOMPARE(lines[0].simplified(), QStringLiteral("Interface Kind Counted Received bytes Sent bytes Why"));
    QCOMPARE(lines[1].simplified(), QStringLiteral("eth0 ethernet yes 9007199254740993 5000000123 backed by a device"));
    QCOMPARE(lines[2].simplified(), QStringLiteral("docker0 bridge no 0 0 a bridge relays bytes"));
    QCOMPARE(lines[3].simplified(), QStringLiteral("veth-long-name0 unknown no 12 34"));

    // The columns line up: the kinds start together, the counters end together, the reasons start together.
    const qsizetype kind = lines[0].indexOf(QStringLiteral("Kind"));
    // Adding 10, the length of "Sent bytes", gives the column just past the right-aligned sent
    // counter.
    const qsizetype sentEnd = lines[0].indexOf(QStringLiteral("Sent bytes")) + 10;
    const qsizetype why = lines[0].indexOf(QStringLiteral("Why"));
    QCOMPARE(lines[1].indexOf(QStringLiteral("ethernet")), kind);
    QCOMPARE(lines[3].indexOf(QStringLiteral("unknown")), kind);
    // "5000000123" is also ten characters long, so its start plus 10 must land on that same
    // column.
    QCOMPARE(lines[1].indexOf(QStringLiteral("5000000123")) + 10, sentEnd);
    // The pattern starts one space before docker0's sent zero, so adding 2 steps past the zero to
    // where the counter ends.
    QCOMPARE(lines[2].indexOf(QStringLiteral(" 0  a bridge")) + 2, sentEnd);
    QCOMPARE(lines[1].indexOf(QStringLiteral("backed")), why);
    QCOMPARE(lines[2].indexOf(QStringLiteral("a bridge")), why);
    // A row without a reason ends at its counters.
    QVERIFY(lines[3].endsWith(QStringLiteral("34")));
    // The length equalling sentEnd shows that nothing, not even padding, follows the counters when
    // there is no reason.
    QCOMPARE(lines[3].size(), sentEnd);
}

QTEST_GUILESS_MAIN(TestInterfaceReport)
#include "TestInterfaceReport.moc"
