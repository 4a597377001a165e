// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeLimit.h"
#include "SafeWrite.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TestSafeWrite : public QObject {
    Q_OBJECT

private slots:
    void WholeFile_data();
    void WholeFile();
    void MoveAsideFailureTold();
};

namespace {

// The file's contents before each write; after a failed write they must still be there unchanged.
const QByteArray OldContents = QByteArrayLiteral("[Program]\nExists=YES\nTop=20\n");

} // namespace

void TestSafeWrite::WholeFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("limit"); // 0: none
    QTest::addColumn<QString>("reason");

    QTest::newRow("small") << 100 << 0 << QString();
    QTest::newRow("larger than Qt's buffer") << 100'000 << 0 << QString();
    // Zero bytes still replace the old contents, leaving an empty file.
    QTest::newRow("empty") << 0 << 0 << QString();
    // A size equal to the limit is written; one byte more fails, as the 1025 row shows.
    QTest::newRow("just within the limit") << 4096 << 4096 << QString();
    // Below Qt's 16 KiB buffer the failure would only show at the flush, after commit() had
    // already renamed the short file into place.
    QTest::newRow("buffered size over the limit") << 5000 << 1024 << "File too large";
    QTest::newRow("large write over the limit") << 100'000 << 1024 << "File too large";
    QTest::newRow("one byte over the limit") << 1025 << 1024 << "File too large";
}

void TestSafeWrite::WholeFile()
{
    QFETCH(int, size);
    QFETCH(int, limit);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tallybird.ini"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(OldContents);
    old.close();

    const QByteArray contents(size, 'x');
    QString error;
    bool written;
    {
        // The limit object exists only when the row sets one, and only for the WriteWholeFile
        // call.
        std::optional<FileSizeLimit> limited;
        if (limit > 0)
            limited.emplace(limit);
        written = WriteWholeFile(path, contents, &error);
    }
    QCOMPARE(written, reason.isEmpty());
    if (written) {
        QVERIFY(error.isEmpty());
        QCOMPARE(ReadFile(path), contents);
    } else {
        // Errors read as the path, a colon and a blank, then the reason.
        QCOMPARE(error, path + QStringLiteral(": ") + reason);
        QCOMPARE(ReadFile(path), OldContents);
    }
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Tallybird.ini")});
}

void TestSafeWrite::MoveAsideFailureTold()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.xml"));
    QString error;
    // Moving a missing file aside returns an empty path and an error that names the file and its
    // target, the same path with .bad appended.
    QCOMPARE(MoveFileAside(path, &error), QString());
    QCOMPARE(error, path + QStringLiteral(" cannot be moved aside as ") + path + QStringLiteral(".bad: ") +
                        QStringLiteral("Source file does not exist."));
}

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "TestSafeWrite.moc"
