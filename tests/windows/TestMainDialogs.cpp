// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEnvironment.h"
#include "FileSizeLimit.h"
#include "Main.h"
#include "WindowDriver.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Setup = std::function<void(FakeEnvironment&)>;
using Action = std::function<void(FakeEnvironment&, TfmMain&)>;

// A file where the data folder's parent should be: nothing can be made or written there.
void BlockDataFolder(FakeEnvironment& env)
{
    // Opening for writing creates an empty file named "data" in the folders' root. The file stays
    // after the QFile closes at the end of scope, so the block lasts through the window's
    // start-up.
    QFile blocker(env.Folders.path() + QStringLiteral("/data"));
    // A QVERIFY here only returns from this helper, so the test checks QTest::currentTestFailed()
    // after setup.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
}

// A folder where the settings file should be.
void BlockSettings(FakeEnvironment& env)
{
    // A directory at the settings file's path makes every write of that file fail.
    QVERIFY(QDir().mkpath(env.SettingsPath()));
}

// Three finished sessions in the log, before the window's own.
void EarlierSessions(FakeEnvironment& env)
{
    // Each run starts a window and takes its exit path at once, leaving one finished record before
    // the window under test adds its live one.
    for (int run = 0; run < 3; ++run)
        Started(env)->itemExitClick();
}

void SelectFirstSession(TfmMain& window)
{
    auto* list = window.findChild<QAbstractItemView*>(QStringLiteral("lvLog"));
    QVERIFY(list);
    // ClearAndSelect with Rows replaces any selection with the whole of row 0.
    list->selectionModel()->select(list->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void Nothing(FakeEnvironment&, TfmMain&) {}

void Hide(FakeEnvironment&, TfmMain& window)
{
    window.close();
}

void Exit(FakeEnvironment&, TfmMain& window)
{
    window.itemExitClick();
}

void DeleteOnAFullDisk(FakeEnvironment& env, TfmMain& window)
{
    SelectFirstSession(window);
    // One "yes" answers the confirmation question asked before the delete.
    env.Answers = {true};
    // The limit lives until this function returns, so it covers the click. 104 bytes hold one
    // record, while the log holds four.
    const FileSizeLimit full(104);
    Click(window, "btnDelete");
}

void ClearOnAFullDisk(FakeEnvironment& env, TfmMain& window)
{
    env.Answers = {true};
    // 50 bytes are less than one 104-byte record, so even the cleared log holding only the live
    // session does not fit.
    const FileSizeLimit full(50);
    Click(window, "btnClear");
}

void OpenReports(FakeEnvironment&, TfmMain& window)
{
    Click(window, "btnReport");
}

void Export(FakeEnvironment& env, TfmMain& window)
{
    // The typed name has no extension; the row expects the export to succeed all the same.
    env.SaveAnswers = {env.Folders.filePath(QStringLiteral("sessions"))};
    Click(window, "btnExport");
}

} // namespace

// Declaring both std::function types as metatypes lets them be table columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Action)

// What the main window tells in its boxes, and its pop-up menu, as a person sees them.
class TestMainDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void FailuresAreToldAsErrors_data();
    void FailuresAreToldAsErrors();
    void PopupMenuInTheSkin();
};

void TestMainDialogs::initTestCase()
{
    // A fixed US English locale keeps dates and times in the messages in one form on any machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestMainDialogs::FailuresAreToldAsErrors_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("told"); // how the last message begins
    QTest::addColumn<bool>("failure");

    const Setup none = [](FakeEnvironment&) {};
    // Each row prepares the folders, acts on the started window, and gives how the last message
    // begins and whether it must be an error.
    const auto row = [](const char* name, Setup setup, Action action, const char* told, bool failure) {
        QTest::newRow(name) << setup << action << QString::fromLatin1(told) << failure;
    };
    row("start-up problem", BlockDataFolder, Nothing, "The data folder cannot be created: ", true);
    row("settings not saved at a hide", BlockSettings, Hide, "The settings could not be saved: ", true);
    row("exit without the settings", BlockSettings, Exit, "Tallybird could not save everything before it ended:", true);
    row("log entry not deleted", EarlierSessions, DeleteOnAFullDisk, "The log entry could not be deleted: ", true);
    row("log not cleared", EarlierSessions, ClearOnAFullDisk, "The log file could not be cleared: ", true);
    // Beside the test there is no reports module.
    row("reports not opened", none, OpenReports, "The reports could not be opened: ", true);
    row("log exported", none, Export, "Export to CSV file complete.", false);
}

void TestMainDialogs::FailuresAreToldAsErrors()
{
    QFETCH(Setup, setup);
    QFETCH(Action, action);
    QFETCH(QString, told);
    QFETCH(bool, failure);

    FakeEnvironment env;
    setup(env);
    // Failures inside setup or action only leave those functions, so the row stops here rather
    // than checking the messages of a half-prepared run.
    if (QTest::currentTestFailed())
        return;
    auto window = Started(env);
    action(env, *window);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(!env.Messages.isEmpty());
    const QString last = env.Messages.constLast();
    QVERIFY2(last.startsWith(told), qPrintable(last));
    // A failure is told with the warning box, a success is not.
    QCOMPARE(env.Errors.contains(last), failure);
    // On a failure every message shown must be an error, so no information box came before the
    // warning.
    if (failure)
        QCOMPARE(env.Errors, env.Messages);
    else
        QVERIFY(env.Errors.isEmpty());
}

void TestMainDialogs::PopupMenuInTheSkin()
{
    FakeEnvironment env;
    auto window = Started(env);
    // The window's menu is the tray icon's too.
    QMenu* menu = env.TrayArea.Menu;
    QVERIFY(menu);
    // The menu pops up over the window's centre and is grabbed only once it is exposed.
    menu->popup(window->geometry().center());
    QVERIFY(QTest::qWaitForWindowExposed(menu));

    const QImage face = menu->grab().toImage();
    // The pixel four in from the right edge at mid-height counts as the menu's background. It must
    // be dark, with a lightness under 0x40 out of 255.
    const QColor background = face.pixelColor(face.width() - 4, face.height() / 2);
    QVERIFY2(background.lightness() < 0x40, qPrintable(background.name()));
    // The top-left pixel is the menu's border, the same #3C4148 as the buttons' border.
    QCOMPARE(face.pixelColor(0, 0), QColor(0x3C, 0x41, 0x48));
    menu->close();
}

QTEST_MAIN(TestMainDialogs)
#include "TestMainDialogs.moc"
