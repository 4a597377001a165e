// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogSkin.h"
#include "SkinWidgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The filter given to every save dialog here; the dialog's nameFilters must equal exactly this one
// entry.
const QString CsvFilter = QStringLiteral("Excel .csv (*.csv)");
// The skin's panel colour, expected on the message box, on the save dialog's face and in the
// menu's body.
const QColor DialogColor(0x2B, 0x2B, 0x2B);

// Whether a colour is as dark as the skin's panels, far from the platform's #EFEFEF and white.
bool IsDark(const QColor& color)
{
    // For a grey, lightness is its channel value. DialogColor at 0x2B is 43 and passes the 0x40
    // (64) bound, while #EFEFEF at 239 does not.
    return color.lightness() < 0x40;
}

} // namespace

class TestDialogSkin : public QObject {
    Q_OBJECT

private slots:
    void MessageBoxInTheSkin_data();
    void MessageBoxInTheSkin();
    void SaveDialogSetUp();
    void SaveDialogDarkUnderAnyWindow_data();
    void SaveDialogDarkUnderAnyWindow();
    void SaveDialogTakesTheName_data();
    void SaveDialogTakesTheName();
    void MenuInTheSkin();
};

void TestDialogSkin::MessageBoxInTheSkin_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("pressed");
    QTest::newRow("Yes") << QMessageBox::Yes;
    QTest::newRow("No") << QMessageBox::No;
}

// SkinnedMessageBox runs the box modally and returns only once it closes. So the box is inspected
// and answered from a zero-delay timer that fires inside its event loop.
void TestDialogSkin::MessageBoxInTheSkin()
{
    QFETCH(QMessageBox::StandardButton, pressed);

    const QString question = QStringLiteral("This will clear the log file.  Continue?");
    QImage face;
    QString title;
    QString text;
    // The lambda captures the locals by reference; it runs before SkinnedMessageBox returns, while
    // they are still alive.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        // The face is grabbed before the click, which closes the box.
        face = box->grab().toImage();
        // Clicking the row's button ends the box with that button, which SkinnedMessageBox must
        // return.
        box->button(pressed)->click();
    });
    const QMessageBox::StandardButton answer =
        SkinnedMessageBox(nullptr, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No);

    QCOMPARE(answer, pressed);
    // No title is passed to SkinnedMessageBox, so the title checked here comes from the skin.
    QCOMPARE(title, QStringLiteral("Tallybird"));
    QCOMPARE(text, question);
    // Dark, not the platform's light grey, in the corner away from the icon and the text.
    QCOMPARE(face.pixelColor(face.width() - 2, 2), QColor(0x2B, 0x2B, 0x2B));
}

void TestDialogSkin::SaveDialogSetUp()
{
    // The dialog comes back owned by a unique_ptr and not yet shown, so its settings can be read
    // directly.
    const std::unique_ptr<QFileDialog> dialog =
        SkinnedSaveDialog(nullptr, QStringLiteral("Save Report"), CsvFilter, QStringLiteral("csv"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Save Report"));
    // Qt's own dialog: the platform's would be drawn light.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // Choosing an existing file asks nothing, as the export appends to it.
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    // The suffix is added to a name typed without one.
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("csv"));
    QCOMPARE(dialog->nameFilters(), QStringList{CsvFilter});
}

void TestDialogSkin::SaveDialogDarkUnderAnyWindow_data()
{
    QTest::addColumn<QString>("parentStyle");

    QTest::newRow("no window") << QString();
    // The address history window's rules reach the dialogs it opens: light labels, meant for its
    // dark panels.
    QTest::newRow("a window with light labels")
        << "QLabel { color: #C8C8C8; font-family: 'DejaVu Sans'; font-size: 11px; background: transparent; }";
}

void TestDialogSkin::SaveDialogDarkUnderAnyWindow()
{
    QFETCH(QString, parentStyle);

    // The window is the parent only when the row gives it a style sheet; its rules then cascade
    // into the dialog's children.
    QWidget window;
    window.setStyleSheet(parentStyle);
    const std::unique_ptr<QFileDialog> dialog = SkinnedSaveDialog(
        parentStyle.isEmpty() ? nullptr : &window, QStringLiteral("Save Report"), CsvFilter, QStringLiteral("csv"));
    // An empty folder: the list's corner shows its background, not a file's name.
    const QTemporaryDir folder;
    dialog->setDirectory(folder.path());
    // A fixed size keeps the corner pixels on the dialog's face and on the lists' backgrounds.
    dialog->resize(600, 400);
    dialog->show();
    // Waiting for exposure lets the dialog lay out its children before they are grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    const QImage face = dialog->grab().toImage();
    // Two pixels in from the bottom-left corner, clear of any frame.
    QCOMPARE(face.pixelColor(2, face.height() - 2), DialogColor);
    // The folder list and the file list, whichever view shows them.
    int lists = 0;
    for (const QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        // Hidden views are skipped, such as the one for the view mode not in use.
        if (!view->isVisible())
            continue;
        ++lists;
        // Only the viewport is grabbed, so the view's frame and scroll bars are not read.
        const QImage shown = view->viewport()->grab().toImage();
        const QColor corner = shown.pixelColor(shown.width() - 2, shown.height() - 2);
        QVERIFY2(IsDark(corner), qPrintable(view->objectName() + " " + corner.name()));
    }
    // At least two views must have been checked, so the loop cannot pass by finding none.
    QVERIFY(lists >= 2);
    // Every caption readable: light text on the dark face.
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    QVERIFY(!labels.isEmpty());
    for (const QLabel* label : labels) {
        const QColor text = label->palette().color(label->foregroundRole());
        // Each label's text must be more than 0x80 lighter than the face. The parent's #C8C8C8,
        // lightness 200, is 157 above DialogColor's 43 and passes; a dark default text would fail.
        QVERIFY2(text.lightness() - DialogColor.lightness() > 0x80, qPrintable(label->text() + " " + text.name()));
    }
    dialog->close();
}

void TestDialogSkin::SaveDialogTakesTheName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("without a suffix: .csv added") << "report"
                                                  << "report.csv";
    QTest::newRow("with the suffix") << "report.csv"
                                     << "report.csv";
    // The export appends to it, so choosing it asks nothing.
    QTest::newRow("an existing file, without a question") << "existing.csv"
                                                          << "existing.csv";
}

void TestDialogSkin::SaveDialogTakesTheName()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    QTemporaryDir folder;
    // An empty existing.csv in the folder, which the third row types.
    QFile existing(folder.filePath(QStringLiteral("existing.csv")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    const std::unique_ptr<QFileDialog> dialog =
        SkinnedSaveDialog(nullptr, QStringLiteral("Save Report"), CsvFilter, QStringLiteral("csv"));
    dialog->setDirectory(folder.path());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // fileNameEdit is the object name Qt's own file dialog gives its name field. It exists because
    // the dialog is not the platform's.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    // Clears any name the dialog put there before typing the row's.
    name->clear();
    QTest::keyClicks(name, typed);

    // A question would wait for an answer: it is noted and refused instead.
    QString asked;
    // If accept raised a modal question, this records its title and closes it, so the run does not
    // wait for an answer.
    QTimer::singleShot(0, this, [&] {
        if (QWidget* box = QApplication::activeModalWidget(); box && box != dialog.get()) {
            asked = box->windowTitle();
            box->close();
        }
    });
    // As its Save button does.
    static_cast<QDialog&>(*dialog).accept();
    QCOMPARE(asked, QString());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The chosen file is the full path in the folder, with .csv added when the name was typed
    // without it.
    QCOMPARE(dialog->selectedFiles(), QStringList{folder.filePath(chosen)});
}

void TestDialogSkin::MenuInTheSkin()
{
    // The unique_ptr takes ownership of the menu, which has no parent.
    const std::unique_ptr<QMenu> menu(SkinnedMenu(nullptr));
    menu->addAction(QStringLiteral("Show/Hide"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("E&xit"));
    // The menu pops up at a fixed point and is waited for, so the grab shows it laid out.
    menu->popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));

    const QImage face = menu->grab().toImage();
    // The top-left pixel is the border colour, distinct from the body checked next.
    QCOMPARE(face.pixelColor(0, 0), QColor(0x3C, 0x41, 0x48));
    // Four pixels in from the right edge, halfway down, the body colour is expected.
    QCOMPARE(face.pixelColor(face.width() - 4, face.height() / 2), DialogColor);
    // The items' text is light on it.
    int light = 0;
    // Counts pixels lighter than 0xA0 (160). More than 20 can come only from text drawn light, and
    // the count is shown on failure.
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            light += face.pixelColor(x, y).lightness() > 0xA0 ? 1 : 0;
    QVERIFY2(light > 20, qPrintable(QString::number(light)));
    menu->close();
}

// A full QApplication, as the dialogs and the menu are widgets.
QTEST_MAIN(TestDialogSkin)
#include "TestDialogSkin.moc"
