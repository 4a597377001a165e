// SPDX-License-Identifier: GPL-3.0-or-later
#include "IPHelper.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>

#include <algorithm>

namespace {

// What sysfs says of one interface at one moment.
struct SysfsLink {
    // The kernel's ifindex, compared with each row's Index.
    uint32_t Index = 0;
    // Set from bit 0x8 of the flags file, the kernel's IFF_LOOPBACK.
    bool Loopback = false;
    quint64 InOctets = 0;
    quint64 OutOctets = 0;
};

// A file that cannot be opened, or text that does not parse, gives 0. Base 0 also reads the
// decimal counters.
quint64 ReadNumber(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return file.readAll().trimmed().toULongLong(nullptr, 0); // flags are written as hex
}

// A snapshot of every directory under /sys/class/net, keyed by interface name. links[name] inserts
// a default entry that the next lines fill.
QHash<QString, SysfsLink> ReadSysfs()
{
    const QString root = QStringLiteral("/sys/class/net/");
    QHash<QString, SysfsLink> links;
    for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = root + name;
        SysfsLink& link = links[name];
        link.Index = static_cast<uint32_t>(ReadNumber(folder + QStringLiteral("/ifindex")));
        link.Loopback = ReadNumber(folder + QStringLiteral("/flags")) & 0x8;
        link.InOctets = ReadNumber(folder + QStringLiteral("/statistics/rx_bytes"));
        link.OutOctets = ReadNumber(folder + QStringLiteral("/statistics/tx_bytes"));
    }
    return links;
}

} // namespace

class TestSystemInterfaceTable : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void ListsTheInterfacesLessLoopback();
    void RowMatchesSysfs_data();
    void RowMatchesSysfs();
    void SecondReadingKeepsTheIndexes();

private:
    // Made when the test object is constructed. Rows, Before and After are filled once in
    // initTestCase and read by the later slots.
    std::unique_ptr<InterfaceTable> Table = CreateSystemInterfaceTable();
    std::vector<InterfaceRow> Rows;
    QHash<QString, SysfsLink> Before;
    QHash<QString, SysfsLink> After;
};

void TestSystemInterfaceTable::initTestCase()
{
    if (!QDir(QStringLiteral("/sys/class/net")).exists()) {
        // A QSKIP in initTestCase skips every test of the class.
        QSKIP("no /sys/class/net to compare with");
    }
    // A stale row must not survive into the reading.
    Rows.push_back({12345, 1, 2, QStringLiteral("stale")});
    // Sysfs is read both before and after the table, so counters still rising during the read lie
    // between the two snapshots.
    Before = ReadSysfs();
    QCOMPARE(Table->ReadInterfaceTable(Rows), TableResult::Success);
    After = ReadSysfs();
}

// Compares names as sets: the rows' descriptions must equal the sysfs names of the non-loopback
// interfaces, and sorting takes order out of the check.
void TestSystemInterfaceTable::ListsTheInterfacesLessLoopback()
{
    QStringList expected;
    for (auto it = Before.cbegin(); it != Before.cend(); ++it) {
        if (!it->Loopback) {
            expected << it.key();
        }
    }
    QStringList names;
    for (const InterfaceRow& row : Rows) {
        names << row.Description;
    }
    expected.sort();
    names.sort();
    QCOMPARE(names, expected);
}

void TestSystemInterfaceTable::RowMatchesSysfs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("index");
    QTest::addColumn<quint64>("inOctets");
    QTest::addColumn<quint64>("outOctets");
    QTest::addColumn<bool>("counters64");
    // QTest calls this after initTestCase, so Rows is already filled. Each interface gets one data
    // row, named after its description.
    for (const InterfaceRow& row : Rows) {
        QTest::newRow(qPrintable(row.Description)) << row.Description << row.Index << quint64(row.InOctets)
                                                   << quint64(row.OutOctets) << (row.Width == CounterWidth::Bits64);
    }
}

void TestSystemInterfaceTable::RowMatchesSysfs()
{
    QFETCH(QString, name);
    QFETCH(uint, index);
    QFETCH(quint64, inOctets);
    QFETCH(quint64, outOctets);
    QFETCH(bool, counters64);
    // An interface that came or went between the two snapshots fails here.
    QVERIFY(Before.contains(name) && After.contains(name));
    const SysfsLink& before = Before[name];
    const SysfsLink& after = After[name];
    QCOMPARE(index, before.Index);
    // The kernel gives every link 64-bit counters; the reading lies between the two sysfs readings.
    QVERIFY(counters64);
    QVERIFY2(
        before.InOctets <= inOctets && inOctets <= after.InOctets,
        qPrintable(QStringLiteral("received %1, sysfs %2..%3").arg(inOctets).arg(before.InOctets).arg(after.InOctets)));
    QVERIFY2(
        before.OutOctets <= outOctets && outOctets <= after.OutOctets,
        qPrintable(QStringLiteral("sent %1, sysfs %2..%3").arg(outOctets).arg(before.OutOctets).arg(after.OutOctets)));
}

void TestSystemInterfaceTable::SecondReadingKeepsTheIndexes()
{
    // The same vector again: the first reading's rows must be replaced, not added to.
    std::vector<InterfaceRow> rows = Rows;
    QCOMPARE(Table->ReadInterfaceTable(rows), TableResult::Success);
    // Lists the indexes in table order, so both the count and the order are compared.
    const auto indexes = [](const std::vector<InterfaceRow>& table) {
        QList<uint> list;
        for (const InterfaceRow& row : table) {
            list << row.Index;
        }
        return list;
    };
    QCOMPARE(indexes(rows), indexes(Rows));
}

QTEST_GUILESS_MAIN(TestSystemInterfaceTable)
#include "TestSystemInterfaceTable.moc"
