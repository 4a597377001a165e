// SPDX-License-Identifier: GPL-3.0-or-later
#include "Addresses.h"
#include "UpdateCheck.h"
#include "VendorPages.h"

#include <QTest>

// Checks how the addresses the program opens or calls are derived from a SettingsRecord. A blank
// or blanks-only ServiceURL falls back to the product's own site for the about links and leaves
// the command script and probe addresses empty, so nothing is sent. Otherwise the setting is
// trimmed and given exactly one trailing slash. That way a folder in it survives relative
// resolution and no address gets a doubled slash. ProbeURL, when set, replaces the service root as
// the page probed. The support mail link takes SupportMail, or a default address when it is empty,
// and adds a subject naming the product and its version.
class TestVendorPages : public QObject {
    Q_OBJECT

private slots:
    void Pages_data();
    void Pages();
    void ServiceAddresses_data();
    void ServiceAddresses();
    void ProbePage_data();
    void ProbePage();
    void SupportMail_data();
    void SupportMail();
};

void TestVendorPages::Pages_data()
{
    QTest::addColumn<QString>("serviceUrl");
    QTest::addColumn<QString>("credits");
    QTest::addColumn<QString>("reviewers");
    QTest::addColumn<QString>("root");
    // An empty setting gives the product's site, over https, for all three links.
    QTest::newRow("service off: the product's site") << ""
                                                     << "https://www.tallybird.net/credits.php"
                                                     << "https://www.tallybird.net/reviewers.php"
                                                     << "https://www.tallybird.net/";
    QTest::newRow("service root") << "http://127.0.0.1:8080"
                                  << "http://127.0.0.1:8080/credits.php"
                                  << "http://127.0.0.1:8080/reviewers.php"
                                  << "http://127.0.0.1:8080/";
    // A setting that already ends in a slash gets no second one.
    QTest::newRow("service root with its slash") << "http://127.0.0.1:8080/"
                                                 << "http://127.0.0.1:8080/credits.php"
                                                 << "http://127.0.0.1:8080/reviewers.php"
                                                 << "http://127.0.0.1:8080/";
    // Without its slash the last folder would be dropped by a relative resolution.
    QTest::newRow("service in a folder") << "http://127.0.0.1:8080/tb"
                                         << "http://127.0.0.1:8080/tb/credits.php"
                                         << "http://127.0.0.1:8080/tb/reviewers.php"
                                         << "http://127.0.0.1:8080/tb/";
    // Blanks around the setting are trimmed before any address is built from it.
    QTest::newRow("blanks around it") << " http://127.0.0.1:8080 "
                                      << "http://127.0.0.1:8080/credits.php"
                                      << "http://127.0.0.1:8080/reviewers.php"
                                      << "http://127.0.0.1:8080/";
    // Blanks only are empty once trimmed, so the product's site is used.
    QTest::newRow("blanks only: the product's site") << "  "
                                                     << "https://www.tallybird.net/credits.php"
                                                     << "https://www.tallybird.net/reviewers.php"
                                                     << "https://www.tallybird.net/";
}

void TestVendorPages::Pages()
{
    QFETCH(QString, serviceUrl);
    QFETCH(QString, credits);
    QFETCH(QString, reviewers);
    QFETCH(QString, root);
    SettingsRecord settings;
    settings.ServiceURL = serviceUrl;
    const AboutLinks links = AboutLinksFor(settings);
    QCOMPARE(links.Credits, QUrl(credits));
    QCOMPARE(links.Reviewers, QUrl(reviewers));
    // WebSite is the root itself, with its trailing slash.
    QCOMPARE(links.WebSite, QUrl(root));
}

void TestVendorPages::ServiceAddresses_data()
{
    QTest::addColumn<QString>("serviceUrl");
    QTest::addColumn<QString>("base"); // what every address below begins with

    QTest::newRow("as typed") << "http://127.0.0.1:8080"
                              << "http://127.0.0.1:8080/";
    QTest::newRow("with its slash") << "http://127.0.0.1:8080/"
                                    << "http://127.0.0.1:8080/";
    // Two trailing slashes collapse to one.
    QTest::newRow("with two slashes") << "http://127.0.0.1:8080//"
                                      << "http://127.0.0.1:8080/";
    // A folder keeps its place in every address built below.
    QTest::newRow("in a folder, with its slash") << "http://127.0.0.1:8080/tb/"
                                                 << "http://127.0.0.1:8080/tb/";
    QTest::newRow("blanks around it") << " http://127.0.0.1:8080/ "
                                      << "http://127.0.0.1:8080/";
}

// Every address on the service is built alike, whatever the setting ends with: a doubled slash
// makes the service answer 404.
void TestVendorPages::ServiceAddresses()
{
    QFETCH(QString, serviceUrl);
    QFETCH(QString, base);
    SettingsRecord settings;
    settings.ServiceURL = serviceUrl;

    // CommandScriptUrl, GeoLookupUrl and UpdatePageUrl take the raw setting rather than the
    // record, so each of them trims it and adds the slash itself.
    QCOMPARE(CommandScriptUrl(serviceUrl).toString(), base + "mj82/tallybird8.php");
    // The geo lookup carries the running version, the key and the IP address as query items in
    // that order. The comparison is on the whole string, so the order matters.
    QCOMPARE(GeoLookupUrl(serviceUrl, QStringLiteral("q7md3z"), QStringLiteral("203.0.113.7")),
             base + "geoip/tbgeo.php?v=7.04&k=q7md3z&ip=203.0.113.7");
    // UpdatePageUrl is compared straight with a QString, without toString.
    QCOMPARE(UpdatePageUrl(serviceUrl), base + "update.php");
    // With ProbeURL unset, the probed page is the service root with its slash.
    QCOMPARE(ProbePageUrl(settings).toString(), base);
    const AboutLinks links = AboutLinksFor(settings);
    QCOMPARE(links.Credits.toString(), base + "credits.php");
    QCOMPARE(links.Reviewers.toString(), base + "reviewers.php");
    QCOMPARE(links.WebSite.toString(), base);
}

void TestVendorPages::ProbePage_data()
{
    QTest::addColumn<QString>("serviceUrl");
    QTest::addColumn<QString>("probeUrl");
    QTest::addColumn<QString>("page");

    // An empty ProbeURL falls back to the service root.
    QTest::newRow("the service's root") << "http://127.0.0.1:8080"
                                        << ""
                                        << "http://127.0.0.1:8080/";
    // A ProbeURL is used as it stands, on any host or port, in place of the service.
    QTest::newRow("a page of its own") << "http://127.0.0.1:8080/"
                                       << "http://127.0.0.1:9090/up"
                                       << "http://127.0.0.1:9090/up";
    // Off, the channel sends nothing: the product's site is not probed in its place.
    QTest::newRow("no service") << ""
                                << ""
                                << "";
    // Blanks only in both settings count as unset: the probed page is an empty QUrl.
    QTest::newRow("blanks only") << "  "
                                 << " "
                                 << "";
}

void TestVendorPages::ProbePage()
{
    QFETCH(QString, serviceUrl);
    QFETCH(QString, probeUrl);
    QFETCH(QString, page);
    SettingsRecord settings;
    settings.ServiceURL = serviceUrl;
    settings.ProbeURL = probeUrl;
    QCOMPARE(ProbePageUrl(settings), QUrl(page));
    // Only rows whose service is off also check the command script address. It must be empty, so
    // no command is sent.
    if (serviceUrl.trimmed().isEmpty())
        QVERIFY(CommandScriptUrl(serviceUrl).isEmpty());
}

void TestVendorPages::SupportMail_data()
{
    QTest::addColumn<QString>("supportMail");
    QTest::addColumn<QString>("mailto");
    // An empty setting gives the default support address.
    QTest::newRow("default") << ""
                             << "mailto:support@tallybird.net?subject=Tallybird%207.04";
    QTest::newRow("own address") << "help@127.0.0.1"
                                 << "mailto:help@127.0.0.1?subject=Tallybird%207.04";
    // A query typed into the setting stays part of the address: no extra recipient, no other subject.
    QTest::newRow("query characters encoded")
        << "help@127.0.0.1?bcc=other@127.0.0.1&subject=x"
        << "mailto:help@127.0.0.1%3Fbcc=other@127.0.0.1&subject=x?subject=Tallybird%207.04";
    // A space in the address is encoded as %20 in the link.
    QTest::newRow("blank and space encoded") << "help desk@127.0.0.1"
                                             << "mailto:help%20desk@127.0.0.1?subject=Tallybird%207.04";
}

void TestVendorPages::SupportMail()
{
    QFETCH(QString, supportMail);
    QFETCH(QString, mailto);
    SettingsRecord settings;
    settings.SupportMail = supportMail;
    const QUrl url = AboutLinksFor(settings).SupportMail;
    // Fully encoded, the link must match the row character for character.
    QCOMPARE(url.toString(QUrl::FullyEncoded), mailto);
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    // The path is the address SettingsStore reports for the record, so the link and the settings
    // agree on it, whether it is the default or typed.
    QCOMPARE(url.path(), SettingsStore::SupportAddress(settings));
    // Decoded, the query holds only the subject, with its space restored.
    QCOMPARE(url.query(QUrl::FullyDecoded), QStringLiteral("subject=Tallybird 7.04"));
}

// A QCoreApplication without a GUI is enough, as QUrl and the settings need no widgets.
QTEST_GUILESS_MAIN(TestVendorPages)
#include "TestVendorPages.moc"
