// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBShowIPs.h"

#include "FakeEnvironment.h"
#include "IPHistory.h"
#include "TestFiles.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

// Each slot builds its own Fixture, so no file, answer or dialog carries over from one test to the
// next; each _data slot feeds its rows to the slot of the same name without the suffix.
class TestTBShowIPs : public QObject {
    Q_OBJECT

private slots:
    void ListsNewestFirst();
    void DamagedFileTold();
    void Clear_data();
    void Clear();
    void ClearThenRecordWritesOneEntry();
    void ClearFailureIsAnError();
    void TabLeavesTheList_data();
    void TabLeavesTheList();
    void ExportStopsWithoutAFile_data();
    void ExportStopsWithoutAFile();
    void ExportAppendsNewestFirst();
    void ExportToAnUnwritableTarget();
    void CloseAccepts();
};

namespace {

// Three entries in file order, oldest first, with CRLF line ends. Two share ID 0, yet all three
// are still listed. Clear and CloseAccepts compare the file against these exact bytes to show that
// nothing rewrote it.
const QByteArray ThreeEntries =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<tallybird>\r\n<IPS>\r\n"
    "<IPDETAIL>\r\n<ID>0</ID>\r\n<DATE>1/1/2026</DATE>\r\n<TIME>1:00:00 AM</TIME>\r\n<IP>192.0.2.1</IP>\r\n"
    "</IPDETAIL>\r\n"
    "<IPDETAIL>\r\n<ID>0</ID>\r\n<DATE>2/2/2026</DATE>\r\n<TIME>2:00:00 PM</TIME>\r\n<IP>192.0.2.2</IP>\r\n"
    "</IPDETAIL>\r\n"
    "<IPDETAIL>\r\n<ID>4</ID>\r\n<DATE>3/3/2026</DATE>\r\n<TIME>3:00:00 AM</TIME>\r\n<IP>192.0.2.3</IP>\r\n"
    "</IPDETAIL>\r\n"
    "</IPS>\r\n</tallybird>\r\n";

// Env records each question it is asked, and the tests compare that record with these strings, so
// they must match the dialog's wording exactly, spaces included.
const QString ClearQuestion = QStringLiteral("Are you sure you wish to clear all IP History details?");
const QString ExportQuestion = QStringLiteral("IP History details will be exported.  Continue?");

// A tick as the main window keeps it: pausing says whether it ran.
struct FakeTick {
    // Starts true, so the first Pause reports a running tick.
    bool Ticking = true;
    int Pauses = 0;
    QList<bool> Resumed;
    // Counts each call, stops the tick and returns whether it was running, so a second Pause
    // without a Resume in between returns false.
    std::function<bool()> Pause = [this] {
        ++Pauses;
        return std::exchange(Ticking, false);
    };
    // Each value handed back is recorded, so a test can check that the export passed on what Pause
    // returned.
    std::function<void(bool)> Resume = [this](bool wasTicking) {
        Resumed << wasTicking;
        Ticking = wasTicking;
    };
};

// The window over a history file written before it opens.
class Fixture {
public:
    // The history file is written before the dialog is built, since the tests read the list
    // straight after construction without loading it. If mkpath fails, QVERIFY records the failure
    // and returns early, leaving Dialog null.
    explicit Fixture(const QByteArray& file = ThreeEntries)
    {
        QVERIFY(QDir().mkpath(Env.DataFolder()));
        WriteFile(FilePath(), file);
        Dialog = std::make_unique<TfmTBShowIPs>(History, Env, Tick.Pause, Tick.Resume);
    }

    QString FilePath() const { return History.FilePath(); }
    // Looks a control up by object name. qFatal stops the whole run and names the missing control,
    // so a renamed control fails loudly instead of as a null dereference later.
    template <typename T> T* Child(const char* name)
    {
        T* child = Dialog->findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    QString Text(const char* label) { return Child<QLabel>(label)->text(); }
    void Click(const char* button) { Child<QPushButton>(button)->click(); }
    // The list as shown: Date, Time and IP of each row, top first.
    QList<QStringList> Rows()
    {
        // Reads the model rather than the view, so the hidden header and the column widths play no
        // part. Every column the model has is read.
        const QAbstractItemModel* model = Child<QTableView>("lvLog")->model();
        QList<QStringList> rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList fields;
            for (int column = 0; column < model->columnCount(); ++column)
                fields << model->index(row, column).data().toString();
            rows << fields;
        }
        return rows;
    }

    // Members are built in declaration order: Env before History, which takes its folder from it,
    // and Tick before Dialog, which takes its functions. They are destroyed in reverse, so Dialog
    // goes first while the others still exist.
    FakeEnvironment Env;
    IPHistory History{Env.DataFolder()};
    FakeTick Tick;
    std::unique_ptr<TfmTBShowIPs> Dialog;
};

// The rows of ThreeEntries reversed, in the three-column shape that Rows returns.
const QList<QStringList> NewestFirst{{"3/3/2026", "3:00:00 AM", "192.0.2.3"},
                                     {"2/2/2026", "2:00:00 PM", "192.0.2.2"},
                                     {"1/1/2026", "1:00:00 AM", "192.0.2.1"}};

} // namespace

// The list and History both hold three entries straight after construction. The rest checks the
// fixed texts, the frameless flag, the hidden header, the 80, 80 and 100 column widths and the
// pointing-hand cursors.
void TestTBShowIPs::ListsNewestFirst()
{
    Fixture fixture;
    QCOMPARE(fixture.Rows(), NewestFirst);
    QCOMPARE(fixture.History.Entries().size(), 3);

    TfmTBShowIPs& dialog = *fixture.Dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tallybird - Show IP History"));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(fixture.Text("lblHeading"), QStringLiteral("Show IP History"));
    QCOMPARE(fixture.Text("lblInformation"),
             QStringLiteral("Tallybird keeps a record of internet protocol (IP) addresses assigned to your internet "
                            "session by your Internet Service Provider (ISP). You can view this information below."));
    QCOMPARE((QStringList{fixture.Text("lblCaption0"), fixture.Text("lblCaption1"), fixture.Text("lblCaption2")}),
             (QStringList{"Date", "Time", "IP Address"}));
    QCOMPARE(fixture.Child<QPushButton>("btnExport")->text(), QStringLiteral("Export..."));
    QCOMPARE(fixture.Child<QPushButton>("btnClear")->text(), QStringLiteral("Clear"));
    QCOMPARE(fixture.Child<QPushButton>("btnClose")->text(), QStringLiteral("Close"));
    QCOMPARE(fixture.Text("lblNotice"), QString());

    QTableView* list = fixture.Child<QTableView>("lvLog");
    QVERIFY(list->horizontalHeader()->isHidden());
    QCOMPARE((QList<int>{list->columnWidth(0), list->columnWidth(1), list->columnWidth(2)}), (QList<int>{80, 80, 100}));
    for (const char* name : {"imgBarTop", "btnExport", "btnClear", "btnClose"})
        QCOMPARE(fixture.Child<QWidget>(name)->cursor().shape(), Qt::PointingHandCursor);
}

// A truncated file: the notice appears both from LoadNotice and on lblNotice, the list stays
// empty, and the damaged bytes are found unchanged under the name with ".bad" appended.
void TestTBShowIPs::DamagedFileTold()
{
    Fixture fixture("<tallybird><IPS>");
    const QString notice = QStringLiteral("IP history unreadable, kept as iphistory.xml.bad");
    QCOMPARE(fixture.Dialog->LoadNotice(), notice);
    QCOMPARE(fixture.Text("lblNotice"), notice);
    QVERIFY(fixture.Rows().isEmpty());
    QCOMPARE(ReadFile(fixture.FilePath() + QStringLiteral(".bad")), QByteArray("<tallybird><IPS>"));
}

void TestTBShowIPs::Clear_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps everything") << false;
    QTest::newRow("Yes deletes the file and empties the list") << true;
}

// Env.Answers supplies the single answer to the confirmation, and Questions shows it was asked
// exactly once. A yes removes the file and empties both the list and History. A no leaves the file
// byte for byte as written. Neither case shows a message.
void TestTBShowIPs::Clear()
{
    QFETCH(bool, yes);

    Fixture fixture;
    fixture.Env.Answers = {yes};
    fixture.Click("btnClear");
    QCOMPARE(fixture.Env.Questions, QStringList{ClearQuestion});
    QCOMPARE(QFile::exists(fixture.FilePath()), !yes);
    QCOMPARE(fixture.Rows(), yes ? QList<QStringList>{} : NewestFirst);
    QCOMPARE(fixture.History.Entries().size(), yes ? 0 : 3);
    if (!yes)
        QCOMPARE(ReadFile(fixture.FilePath()), ThreeEntries);
    QVERIFY(fixture.Env.Messages.isEmpty());
}

// After Close, a new IPHistory read from the same folder reports no load notice (an empty string)
// and holds only the address recorded after the clear.
void TestTBShowIPs::ClearThenRecordWritesOneEntry()
{
    Fixture fixture;
    fixture.Env.Answers = {true};
    fixture.Click("btnClear");
    // A new address while the window is still open must not bring the cleared ones back.
    QVERIFY(fixture.History.RecordPublicAddress("203.0.113.7", QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))));
    fixture.Click("btnClose");

    IPHistory reloaded(fixture.Env.DataFolder());
    QCOMPARE(reloaded.LoadIPHistory(), QString());
    QCOMPARE(reloaded.Entries().size(), 1);
    QCOMPARE(reloaded.Entries().first().IP, QStringLiteral("203.0.113.7"));
}

// A folder holding a child stands where the file was, so removing it as a file fails. The one
// error starts with the fixed prefix and is also the only message, and the list keeps all three
// rows. QVERIFY2 prints the actual error text if the prefix differs.
void TestTBShowIPs::ClearFailureIsAnError()
{
    Fixture fixture;
    // A folder where the file was: it cannot be deleted as a file.
    QVERIFY(QFile::remove(fixture.FilePath()));
    QVERIFY(QDir().mkpath(fixture.FilePath() + QStringLiteral("/kept")));
    fixture.Env.Answers = {true};
    fixture.Click("btnClear");

    QCOMPARE(fixture.Env.Errors.size(), 1);
    QVERIFY2(fixture.Env.Errors.constFirst().startsWith(QStringLiteral("The IP history could not be cleared: ")),
             qPrintable(fixture.Env.Errors.constFirst()));
    QCOMPARE(fixture.Env.Messages, fixture.Env.Errors);
    QCOMPARE(fixture.Rows(), NewestFirst);
}

void TestTBShowIPs::TabLeavesTheList_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("focused");

    // The list comes first in the window, Close last.
    QTest::newRow("Tab: the next control") << int(Qt::Key_Tab) << 1 << "btnExport";
    QTest::newRow("Shift+Tab: the previous control") << int(Qt::Key_Backtab) << 1 << "btnClose";
    QTest::newRow("four Tabs: round the controls, back to the list") << int(Qt::Key_Tab) << 4 << "lvLog";
}

// A fourth row and a current cell are set first, so a list that moved from cell to cell on Tab
// would keep the focus and fail the check.
void TestTBShowIPs::TabLeavesTheList()
{
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(QString, focused);

    Fixture fixture;
    QVERIFY(fixture.History.RecordPublicAddress("203.0.113.7", QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))));
    fixture.Dialog->LoadHistoryList();
    QCOMPARE(fixture.Rows().size(), 4);
    fixture.Dialog->show();
    fixture.Dialog->activateWindow();
    // Focus changes only in the active window, so the test waits for activation before setting the
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(fixture.Dialog.get()));
    auto* list = fixture.Child<QTableView>("lvLog");
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(0, 0));
    QCOMPARE(QApplication::focusWidget(), list);

    // Each press goes to whichever widget has the focus now, so every press starts where the
    // previous one left off. Backtab is sent with Shift, as the keyboard sends it.
    for (int press = 0; press < presses; ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

void TestTBShowIPs::ExportStopsWithoutAFile_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("saveDialogs");

    // The No row still supplies a save answer, so an empty SaveDialogs shows that no save dialog
    // was opened at all. The cancelled row supplies none, and one dialog is recorded as
    // "title|filter".
    QTest::newRow("No") << false << QStringList{};
    QTest::newRow("save dialog cancelled") << true << QStringList{"Save Report|Excel .csv (*.csv)"};
}

// Without a chosen file, nothing is written, the tick is never paused and no message is shown.
void TestTBShowIPs::ExportStopsWithoutAFile()
{
    QFETCH(bool, yes);
    QFETCH(QStringList, saveDialogs);

    Fixture fixture;
    fixture.Env.Answers = {yes};
    const QString target = fixture.Env.Folders.filePath(QStringLiteral("history.csv"));
    if (!yes)
        fixture.Env.SaveAnswers = {target};
    fixture.Click("btnExport");
    QCOMPARE(fixture.Env.Questions, QStringList{ExportQuestion});
    QCOMPARE(fixture.Env.SaveDialogs, saveDialogs);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(fixture.Tick.Pauses, 0);
    QVERIFY(fixture.Env.Messages.isEmpty());
}

// The save answer has no extension, yet history.csv receives the output. Earlier lines are kept,
// and the rows follow newest first as quoted, comma-space separated CRLF lines. The tick is paused
// once and resumed with true, the value that Pause returned.
void TestTBShowIPs::ExportAppendsNewestFirst()
{
    Fixture fixture;
    const QString target = fixture.Env.Folders.filePath(QStringLiteral("history.csv"));
    const QByteArray earlier = "\"earlier\", \"lines\"\r\n\"stay\"\r\n";
    WriteFile(target, earlier);
    fixture.Env.Answers = {true};
    fixture.Env.SaveAnswers = {fixture.Env.Folders.filePath(QStringLiteral("history"))};
    fixture.Click("btnExport");

    QCOMPARE(ReadFile(target), earlier + "\"3/3/2026\", \"3:00:00 AM\", \"192.0.2.3\"\r\n"
                                         "\"2/2/2026\", \"2:00:00 PM\", \"192.0.2.2\"\r\n"
                                         "\"1/1/2026\", \"1:00:00 AM\", \"192.0.2.1\"\r\n");
    QCOMPARE(fixture.Tick.Pauses, 1);
    QCOMPARE(fixture.Tick.Resumed, QList<bool>{true});
    QVERIFY(fixture.Env.Messages.isEmpty());
}

// The target is a folder, so opening it for writing fails. The error names the native path
// followed by ": Is a directory". The tick is still resumed and running afterwards, and the list
// is left as it was.
void TestTBShowIPs::ExportToAnUnwritableTarget()
{
    Fixture fixture;
    const QString target = fixture.Env.Folders.filePath(QStringLiteral("folder.csv"));
    QVERIFY(QDir().mkpath(target));
    fixture.Env.Answers = {true};
    fixture.Env.SaveAnswers = {target};
    fixture.Click("btnExport");

    QCOMPARE(fixture.Env.Errors, QStringList{QStringLiteral("The IP history could not be exported: ") +
                                             QDir::toNativeSeparators(target) + QStringLiteral(": Is a directory")});
    QCOMPARE(fixture.Env.Messages, fixture.Env.Errors);
    QCOMPARE(fixture.Tick.Resumed, QList<bool>{true});
    QVERIFY(fixture.Tick.Ticking);
    QCOMPARE(fixture.Rows(), NewestFirst);
}

// Close ends the dialog as Accepted and leaves the history file untouched.
void TestTBShowIPs::CloseAccepts()
{
    Fixture fixture;
    fixture.Click("btnClose");
    QCOMPARE(fixture.Dialog->result(), int(QDialog::Accepted));
    QCOMPARE(ReadFile(fixture.FilePath()), ThreeEntries);
}

QTEST_MAIN(TestTBShowIPs)
#include "TestTBShowIPs.moc"
