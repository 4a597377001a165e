// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBAbout.h"

#include "FakeEnvironment.h"
#include "WidgetChecks.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocumentFragment>

// Each slot builds its own Fixture, so no window or recorded URL carries over from one test to the
// next.
class TestTBAbout : public QObject {
    Q_OBJECT

private slots:
    void ShowsNameVersionAndLinks();
    void LinksOpenTheirPages_data();
    void LinksOpenTheirPages();
    void LinksWorkFromTheKeyboard();
    void CloseClosesIt();
    void TitleBarDragsIt();
};

namespace {

// The window over a settings record, with the fake Environment recording what it opens.
class Fixture {
public:
    // Empty strings by default leave the service URL and support mail settings unset. Members are
    // built in declaration order (Env, Settings, Dialog), so the record and the environment exist
    // before Dialog is constructed over them. Moving Dialog above them would hand it unbuilt
    // objects.
    explicit Fixture(const QString& serviceUrl = QString(), const QString& supportMail = QString())
        : Settings(Stored(serviceUrl, supportMail)), Dialog(Settings, Env)
    {
    }

    // qFatal ends the whole run when no child has that object name, so callers can dereference the
    // result without a null check.
    template <typename T> T* Child(const QString& name)
    {
        T* child = Dialog.findChild<T*>(name);
        if (!child)
            qFatal("no control %s", qPrintable(name));
        return child;
    }
    // Converting from HTML drops the link markup and entities, so tests can compare only the words
    // the user sees.
    QString Text(const char* name)
    {
        return QTextDocumentFragment::fromHtml(Child<QLabel>(QString::fromLatin1(name))->text()).toPlainText();
    }

    // Collects every URL the dialog asks to open. Tests read OpenedUrls to see exactly what a
    // click or key triggered.
    FakeEnvironment Env;
    SettingsRecord Settings;
    TfmTBAbout Dialog;

private:
    // Only these two fields are set; every other field keeps its SettingsRecord default.
    static SettingsRecord Stored(const QString& serviceUrl, const QString& supportMail)
    {
        SettingsRecord settings;
        settings.ServiceURL = serviceUrl;
        settings.SupportMail = supportMail;
        return settings;
    }
};

} // namespace

void TestTBAbout::ShowsNameVersionAndLinks()
{
    Fixture fixture;
    fixture.Dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Dialog));

    QCOMPARE(fixture.Dialog.windowTitle(), QStringLiteral("About"));
    QVERIFY(fixture.Dialog.windowFlags() & Qt::FramelessWindowHint);
    // The size is fixed at 465 by 300.
    QCOMPARE(fixture.Dialog.size(), QSize(465, 300));
    // An odd width leaves the half pixel to one side.
    const QPoint offCentre =
        fixture.Dialog.geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    // Allows at most one pixel off in each axis. The failure message shows only the x offset.
    QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1, qPrintable(QString::number(offCentre.x())));
    QCOMPARE(fixture.Child<QWidget>("imgBarTop")->accessibleName(), QStringLiteral("About Tallybird"));

    QCOMPARE(fixture.Text("lblTitle"), QStringLiteral("Tallybird"));
    QCOMPARE(fixture.Text("lblVersion"), QStringLiteral("version 7.04"));
    QCOMPARE(fixture.Text("lblEmail"), QStringLiteral("contact support"));
    QCOMPARE(fixture.Text("lblMoreCreditsCaption"), QStringLiteral("More credits:"));
    QCOMPARE(fixture.Text("lblMoreCredits"), QStringLiteral("click here"));
    QCOMPARE(fixture.Text("lblReviewersCaption"), QStringLiteral("Reviewers, Magazines, Publishers"));
    QCOMPARE(fixture.Text("lblReviewers"), QStringLiteral("click here"));
    QCOMPARE(fixture.Text("lblVisitWeb"), QStringLiteral("Visit the Tallybird web site"));
    QCOMPARE(fixture.Child<QPushButton>("btnClose")->text(), QStringLiteral("Close"));
    // The Close button holds focus as soon as the window is shown.
    QCOMPARE(fixture.Dialog.focusWidget(), fixture.Child<QPushButton>("btnClose"));
    QCOMPARE(fixture.Child<QLabel>("imgLogo")->pixmap().size(), QSize(85, 85));

    // ClippedLabels must return an empty list for the shown window.
    QCOMPARE(ClippedLabels(fixture.Dialog), QStringList());
    // The raw label text is searched, so markup counts as well as visible words.
    for (const QLabel* label : fixture.Dialog.findChildren<QLabel*>())
        QVERIFY2(!label->text().contains(QStringLiteral("Windows")), qPrintable(label->text()));
    // Each of the four link labels must be underlined and show a pointing hand. The label name
    // serves as the failure message.
    for (const char* link : {"lblEmail", "lblMoreCredits", "lblReviewers", "lblVisitWeb"}) {
        const QLabel* label = fixture.Child<QLabel>(QString::fromLatin1(link));
        QVERIFY2(label->font().underline(), link);
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    }
    // Showing the window must not open anything.
    QVERIFY(fixture.Env.OpenedUrls.isEmpty());
}

// With an empty serviceUrl, links go to the built-in site. A set serviceUrl replaces only the
// base, and the page path is appended to it. The mail link takes its address from supportMail when
// that is set. Its subject always carries the name and version.
void TestTBAbout::LinksOpenTheirPages_data()
{
    QTest::addColumn<QString>("serviceUrl");
    QTest::addColumn<QString>("supportMail");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");

    QTest::newRow("credits, service off") << ""
                                          << ""
                                          << "lblMoreCredits"
                                          << "https://www.tallybird.net/credits.php";
    QTest::newRow("reviewers, service off") << ""
                                            << ""
                                            << "lblReviewers"
                                            << "https://www.tallybird.net/reviewers.php";
    QTest::newRow("web site, service off") << ""
                                           << ""
                                           << "lblVisitWeb"
                                           << "https://www.tallybird.net/";
    QTest::newRow("credits, service set") << "http://127.0.0.1:8080"
                                          << ""
                                          << "lblMoreCredits"
                                          << "http://127.0.0.1:8080/credits.php";
    QTest::newRow("reviewers, service set") << "http://127.0.0.1:8080"
                                            << ""
                                            << "lblReviewers"
                                            << "http://127.0.0.1:8080/reviewers.php";
    QTest::newRow("web site, service set") << "http://127.0.0.1:8080"
                                           << ""
                                           << "lblVisitWeb"
                                           << "http://127.0.0.1:8080/";
    // The space in the subject appears as %20 because the test compares the FullyEncoded form.
    QTest::newRow("support, default address") << ""
                                              << ""
                                              << "lblEmail"
                                              << "mailto:support@tallybird.net?subject=Tallybird%207.04";
    QTest::newRow("support, address of the setting") << "http://127.0.0.1:8080"
                                                     << "help@127.0.0.1"
                                                     << "lblEmail"
                                                     << "mailto:help@127.0.0.1?subject=Tallybird%207.04";
}

void TestTBAbout::LinksOpenTheirPages()
{
    QFETCH(QString, serviceUrl);
    QFETCH(QString, supportMail);
    QFETCH(QString, link);
    QFETCH(QString, opened);

    Fixture fixture(serviceUrl, supportMail);
    fixture.Dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Dialog));
    // A single left click on the label must be enough to follow the link.
    QTest::mouseClick(fixture.Child<QLabel>(link), Qt::LeftButton);
    // Exactly one URL per click: a second entry would mean the link fired twice.
    QCOMPARE(fixture.Env.OpenedUrls.size(), 1);
    QCOMPARE(fixture.Env.OpenedUrls.first().toString(QUrl::FullyEncoded), opened);
    // A link opens its page and leaves the window open for the next one.
    QVERIFY(fixture.Dialog.isVisible());
}

// With Qt::TabFocus, the link can be reached by Tab but not by clicking.
void TestTBAbout::LinksWorkFromTheKeyboard()
{
    Fixture fixture;
    fixture.Dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Dialog));
    auto* link = fixture.Child<QLabel>("lblVisitWeb");
    QCOMPARE(link->focusPolicy(), Qt::TabFocus);
    link->setFocus();
    // Space activates the focused link.
    QTest::keyClick(link, Qt::Key_Space);
    // A must open nothing, so the list holds only the URL opened by Space.
    QTest::keyClick(link, Qt::Key_A);
    QCOMPARE(fixture.Env.OpenedUrls, QList<QUrl>{QUrl(QStringLiteral("https://www.tallybird.net/"))});
}

// Close must accept the dialog rather than reject it, and must open no URL.
void TestTBAbout::CloseClosesIt()
{
    Fixture fixture;
    fixture.Dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Dialog));
    QTest::mouseClick(fixture.Child<QPushButton>("btnClose"), Qt::LeftButton);
    QVERIFY(!fixture.Dialog.isVisible());
    QCOMPARE(fixture.Dialog.result(), int(QDialog::Accepted));
    QVERIFY(fixture.Env.OpenedUrls.isEmpty());
}

void TestTBAbout::TitleBarDragsIt()
{
    Fixture fixture;
    fixture.Dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Dialog));
    const QPoint start = fixture.Dialog.pos();
    auto* title = fixture.Child<QWidget>("imgBarTop");
    // Pressed on the red bar along the title's bottom, which lies over the picture.
    auto* bar = fixture.Child<QWidget>("barTitle");
    // The bar sits 27 pixels down inside the title, so a press at y=1 on the bar is y=28 in title
    // coordinates.
    QCOMPARE(bar->mapTo(title, QPoint(100, 1)), QPoint(100, 28));
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 1));
    // Moving from (100,28) to (130,48) in title coordinates is a shift of (30,20). The window must
    // move by that same shift, even though the press landed on the bar and not the title.
    QTest::mouseMove(title, QPoint(130, 48));
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(130, 48));
    QCOMPARE(fixture.Dialog.pos(), start + QPoint(30, 20));
}

// QTEST_MAIN creates the application object and runs the private slots. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTBAbout)
#include "TestTBAbout.moc"
