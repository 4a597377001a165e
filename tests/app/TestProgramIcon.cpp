// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramIcon.h"

#include <QTest>

class TestProgramIcon : public QObject {
    Q_OBJECT

private slots:
    void DrawnAtEverySize_data();
    void DrawnAtEverySize();
};

void TestProgramIcon::DrawnAtEverySize_data()
{
    QTest::addColumn<int>("size");

    for (const int size : {16, 22, 24, 32, 48, 64})
        QTest::addRow("%d", size) << size;
}

// Each size is a drawing of its own, not a scaled copy of another, and holds the coloured arrows
// rather than an empty or grey picture.
void TestProgramIcon::DrawnAtEverySize()
{
    QFETCH(int, size);

    const QIcon icon = ProgramIcon();
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(!image.allGray());
}

QTEST_MAIN(TestProgramIcon)
#include "TestProgramIcon.moc"
