// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogSkin.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestDialogSkin : public QObject {
    Q_OBJECT

private slots:
    void MessageBoxInTheSkin_data();
    void MessageBoxInTheSkin();
};

void TestDialogSkin::MessageBoxInTheSkin_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("pressed");
    QTest::newRow("Yes") << QMessageBox::Yes;
    QTest::newRow("No") << QMessageBox::No;
}

void TestDialogSkin::MessageBoxInTheSkin()
{
    QFETCH(QMessageBox::StandardButton, pressed);

    const QString question = QStringLiteral("This will clear the log file.  Continue?");
    QImage face;
    QString title;
    QString text;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        face = box->grab().toImage();
        box->button(pressed)->click();
    });
    const QMessageBox::StandardButton answer =
        SkinnedMessageBox(nullptr, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No);

    QCOMPARE(answer, pressed);
    QCOMPARE(title, QStringLiteral("Tallybird"));
    QCOMPARE(text, question);
    // Dark, not the platform's light grey, in the corner away from the icon and the text.
    QCOMPARE(face.pixelColor(face.width() - 2, 2), QColor(0x2B, 0x2B, 0x2B));
}

QTEST_MAIN(TestDialogSkin)
#include "TestDialogSkin.moc"
