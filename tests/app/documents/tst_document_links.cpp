/*
 * Follows a phone number or an address from what was typed to what the desktop is asked to open.
 * whatsAppNumber normalises the number, whatsAppUrl builds the link, UrlOpener filters addresses
 * and passes the accepted ones to the launcher, and openWhatsApp tells the user when that fails.
 * FakeLauncher takes the place of the platform plugin and records what reaches it, which separates
 * a refused address from a failed launch. It must be installed before the call under test, and
 * rows without a launcher rely on cleanup having emptied the registry. Opening is asynchronous, so
 * await turns its result into a plain value.
 */
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrlQuery>

#include "await.h"
#include "core/platform/plugin_registry.h"
#include "core/services/documents/document_folder.h"
#include "core/services/documents/url_opener.h"
#include "core/services/documents/whatsapp.h"
#include "core/shell.h"
#include "fake_launcher.h"

class TestDocumentLinks : public QObject {
    Q_OBJECT

  private slots:
    // The file test writes into the document folder, which test mode moves away from the user's
    // real cache.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { PluginRegistry::instance().clear(); }

    void whatsAppLinksCarryTheTextIntact_data();
    void whatsAppLinksCarryTheTextIntact();

    void onlyWebPhoneAndMailAddressesOpen_data();
    void onlyWebPhoneAndMailAddressesOpen();

    void openingReportsWhetherAnythingOpened_data();
    void openingReportsWhetherAnythingOpened();

    void onlyPrivateDocumentsOpenAsFiles();

    void whatsAppNumbers_data();
    void whatsAppNumbers();
    void whatsAppSaysWhenNothingOpenedIt_data();
    void whatsAppSaysWhenNothingOpenedIt();
};

void TestDocumentLinks::whatsAppLinksCarryTheTextIntact_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Text is encoded byte by byte from UTF-8, so é becomes %C3%A9. With no phone, the link keeps
    // its slash and has no number.
    QTest::newRow("accents") << QString() << QStringLiteral("Réservez l'été")
                             << QStringLiteral("https://wa.me/?text=R%C3%A9servez%20l'%C3%A9t%C3%A9");
    // Left as they are, & and # would end the text early, and the rest of the message would be
    // lost.
    QTest::newRow("query delimiters") << QString() << QStringLiteral("a&b=c?d#e")
                                      << QStringLiteral("https://wa.me/?text=a%26b%3Dc%3Fd%23e");
    // A bare plus is read as a space by many query parsers, so it has to travel as %2B; the
    // percent sign itself becomes %25.
    QTest::newRow("plus, slash and percent")
        << QString() << QStringLiteral("1+1/2 = 100%")
        << QStringLiteral("https://wa.me/?text=1%2B1%2F2%20%3D%20100%25");
    QTest::newRow("new lines") << QString() << QStringLiteral("Bonjour\n\nMerci")
                               << QStringLiteral("https://wa.me/?text=Bonjour%0A%0AMerci");
    QTest::newRow("emoji") << QString() << QStringLiteral("👉 ok")
                           << QStringLiteral("https://wa.me/?text=%F0%9F%91%89%20ok");
    // These are the marks that JavaScript's encodeURIComponent leaves alone.
    QTest::newRow("marks a URI component keeps") << QString() << QStringLiteral("a-b_c.d!e~f*g'h(i)")
                                                 << QStringLiteral("https://wa.me/?text=a-b_c.d!e~f*g'h(i)");
    QTest::newRow("phone reduced to digits")
        << QStringLiteral("+225 07 00-00 00 00") << QStringLiteral("Salut")
        << QStringLiteral("https://wa.me/2250700000000?text=Salut");
    // The short number is treated as local and gets 225 in front. Without a message the query is
    // left out altogether, rather than ending in an empty text parameter.
    QTest::newRow("no text") << QStringLiteral("0700") << QString()
                             << QStringLiteral("https://wa.me/2250700");
}

void TestDocumentLinks::whatsAppLinksCarryTheTextIntact() {
    QFETCH(QString, phone);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString url = whatsAppUrl(phone, text);
    QCOMPARE(url, expected);
    // What WhatsApp reads back is exactly the message.
    const QUrl parsed(url, QUrl::StrictMode);
    // Strict mode rejects malformed percent sequences instead of repairing them, so an encoding
    // slip shows up here.
    QVERIFY(parsed.isValid());
    // The row without text passes as well, because a missing query item reads as an empty string.
    QCOMPARE(QUrlQuery(parsed).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), text);
    // The link must also pass the opener's own filter, or it would be built correctly and then
    // refused.
    QVERIFY(UrlOpener::isOpenable(parsed));
}

void TestDocumentLinks::onlyWebPhoneAndMailAddressesOpen_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("openable");

    QTest::newRow("https") << QStringLiteral("https://zelka.ci/r/abc") << true;
    QTest::newRow("http") << QStringLiteral("http://example.com") << true;
    // QUrl lower-cases the scheme, which lets the filter accept it; the launcher still has to
    // receive the address exactly as typed.
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://zelka.ci") << true;
    QTest::newRow("whatsapp") << QStringLiteral("https://wa.me/?text=Bonjour") << true;
    QTest::newRow("phone") << QStringLiteral("tel:+2250700000000") << true;
    QTest::newRow("mail") << QStringLiteral("mailto:contact@zelka.ci?subject=Devis") << true;
    // The scheme alone is not enough: a web address needs a host, just as a phone link needs a
    // number.
    QTest::newRow("web without host") << QStringLiteral("https:///chemin") << false;
    QTest::newRow("phone without number") << QStringLiteral("tel:") << false;
    // A mail link may lack a recipient as long as its query carries something. The two rows below
    // have neither, so they are refused.
    QTest::newRow("mail draft without recipient")
        << QStringLiteral("mailto:?subject=R%C3%A9servez&body=Bonjour%0A%0Ahttps%3A%2F%2Fzelka.ci%2Fr%2Fabc")
        << true;
    QTest::newRow("mail without address") << QStringLiteral("mailto:") << false;
    QTest::newRow("mail with an empty query") << QStringLiteral("mailto:?") << false;
    // Local files are refused here even though documents can be opened: they go through openFile,
    // which has its own check.
    QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("inline data") << QStringLiteral("data:text/html,<script>x</script>") << false;
    // The application's own scheme is not on the list, so WhatsApp is reached through its https
    // address.
    QTest::newRow("whatsapp app scheme") << QStringLiteral("whatsapp://send?text=x") << false;
    QTest::newRow("network share") << QStringLiteral("smb://serveur/partage") << false;
    // Without a scheme the text parses as a relative path, not as a web site.
    QTest::newRow("no scheme") << QStringLiteral("zelka.ci") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestDocumentLinks::onlyWebPhoneAndMailAddressesOpen() {
    QFETCH(QString, url);
    QFETCH(bool, openable);
    QCOMPARE(UrlOpener::isOpenable(QUrl(url, QUrl::StrictMode)), openable);

    // The launcher would accept anything, so a false result can only come from the filter.
    FakeLauncher *launcher = FakeLauncher::install(FakeLauncher::Answer::Opened);
    QCOMPARE(await(UrlOpener::open(url)), openable);
    // A refused address never reaches the desktop.
    QCOMPARE(launcher->opened, openable ? QStringList{QStringLiteral("launch ") + url} : QStringList());
}

void TestDocumentLinks::openingReportsWhetherAnythingOpened_data() {
    QTest::addColumn<bool>("pluginPresent");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("expected");

    QTest::newRow("an application opened it") << true << int(FakeLauncher::Answer::Opened) << true;
    QTest::newRow("no application for it") << true << int(FakeLauncher::Answer::NothingOpened) << false;
    // An error in the host must come out as a plain false, the same as finding no application.
    QTest::newRow("the host refused it") << true << int(FakeLauncher::Answer::Fails) << false;
    // The 0 is only a filler: with no plugin present, the answer is not read.
    QTest::newRow("no launcher on this computer") << false << 0 << false;
}

void TestDocumentLinks::openingReportsWhetherAnythingOpened() {
    QFETCH(bool, pluginPresent);
    QFETCH(int, answer);
    QFETCH(bool, expected);
    if (pluginPresent)
        FakeLauncher::install(FakeLauncher::Answer(answer));
    // A phone link passes the filter, so the result depends on the launcher alone.
    QCOMPARE(await(UrlOpener::open(QStringLiteral("tel:+2250700000000"))), expected);
}

void TestDocumentLinks::onlyPrivateDocumentsOpenAsFiles() {
    FakeLauncher *launcher = FakeLauncher::install(FakeLauncher::Answer::Opened);
    // The space and the accent make the path differ from its URL form, so the comparison below
    // proves that encoding and decoding cancel out.
    const QString path = DocumentFolder::instance().write(QStringLiteral("affiche à imprimer.pdf"), "%PDF");
    QVERIFY(await(UrlOpener::openFile(path)));
    QVERIFY(!await(UrlOpener::openFile(QStringLiteral("/etc/passwd"))));
    // The folder itself is refused too; only files inside it can be opened.
    QVERIFY(!await(UrlOpener::openFile(DocumentFolder::instance().path())));
    QCOMPARE(launcher->opened.size(), 1);
    // The record reads as a word, a space and the URL. Taking everything after the first space
    // leaves the URL, whose own spaces must be encoded for strict parsing to accept it.
    const QUrl opened(launcher->opened.first().section(u' ', 1), QUrl::StrictMode);
    QVERIFY(opened.isLocalFile());
    QCOMPARE(opened.toLocalFile(), path);
    // Cleanup in this class only clears the plugins, so the test deletes its own folder.
    DocumentFolder::instance().remove();
}

// Every way a customer's number gets typed reaches the same chat.
void TestDocumentLinks::whatsAppNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("number");
    // Ten digits without an international prefix are local: 0708091011 gets 225 in front and keeps
    // its leading zero.
    QTest::newRow("local, in pairs") << "07 08 09 10 11"
                                     << "2250708091011";
    QTest::newRow("local, in one") << "0708091011"
                                   << "2250708091011";
    QTest::newRow("with +225") << "+225 07 08 09 10 11"
                               << "2250708091011";
    // The leading 00 means the same as a plus: it is dropped and the country code after it is
    // kept.
    QTest::newRow("with 00225") << "00225 07 08 09 10 11"
                                << "2250708091011";
    QTest::newRow("with dots and dashes") << " 07.08-09.10-11 "
                                          << "2250708091011";
    // Already 225 followed by ten digits, so the country code must not be added a second time.
    QTest::newRow("already 225, no plus") << "2250708091011"
                                          << "2250708091011";
    // Starts with 25, not 225, and has ten digits, so it is still local and becomes 2252521000000.
    QTest::newRow("local fixed line starting 25") << "2521000000"
                                                  << "2252521000000";
    // Another country's code stays as typed: 0033612345678 loses its 00 and gets no 225.
    QTest::newRow("foreign, 00 33") << "0033612345678"
                                    << "33612345678";
    QTest::newRow("foreign, +33") << "+33 6 12 34 56 78"
                                  << "33612345678";
    QTest::newRow("none") << ""
                          << "";
    // A plus with no digits after it counts for nothing. The result is empty, not a lone 225.
    QTest::newRow("letters only") << "abc-+"
                                  << "";
}

void TestDocumentLinks::whatsAppNumbers() {
    QFETCH(QString, typed);
    QFETCH(QString, number);
    QCOMPARE(whatsAppNumber(typed), number);
    const QString url = whatsAppUrl(typed, QStringLiteral("x"));
    QCOMPARE(url, QStringLiteral("https://wa.me/") + number + QStringLiteral("?text=x"));
}

// The platform's opener answers whether anything took the link; when
// nothing did, the user is told, in the error colour.
void TestDocumentLinks::whatsAppSaysWhenNothingOpenedIt_data() {
    QTest::addColumn<bool>("pluginPresent");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("WhatsApp opened") << true << int(FakeLauncher::Answer::Opened) << true;
    QTest::newRow("no application for it") << true << int(FakeLauncher::Answer::NothingOpened) << false;
    QTest::newRow("the host refused it") << true << int(FakeLauncher::Answer::Fails) << false;
    QTest::newRow("no launcher") << false << 0 << false;
}

void TestDocumentLinks::whatsAppSaysWhenNothingOpenedIt() {
    QFETCH(bool, pluginPresent);
    QFETCH(int, answer);
    QFETCH(bool, opened);
    if (pluginPresent)
        FakeLauncher::install(FakeLauncher::Answer(answer));
    // The shell is shared, so the spy is created inside the row and counts only the messages sent
    // from here on.
    QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
    // The message must already have been sent when await returns, because the checks below do not
    // wait.
    QCOMPARE(await(openWhatsApp(whatsAppUrl(QStringLiteral("0708091011"), QStringLiteral("Reçu")))), opened);
    if (opened) {
        QCOMPARE(snacks.size(), 0);
        return;
    }
    QCOMPARE(snacks.size(), 1);
    // Shorter than the text DocumentJob shows for the same failure, which adds "sur cet appareil";
    // the two wordings are checked separately.
    QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("WhatsApp non disponible"));
    QVERIFY(snacks.first().at(2).toBool()); // the error colour
}

QTEST_GUILESS_MAIN(TestDocumentLinks)
#include "tst_document_links.moc"
