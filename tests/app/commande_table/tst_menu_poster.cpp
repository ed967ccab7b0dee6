/*
 * Builds the menu's printed documents as PDFs, renders their pages to images and reads the QR
 * codes back with the app's own reader, so the checks rest on what a customer would see. Posters
 * come through await(), while the sheet of table codes is returned directly. Two local servers
 * stand in for the web: one serves logos and counts the requests, the other accepts connections
 * and stays silent. initTestCase() has to succeed first, because the logo tests build their
 * addresses from the ports it opens. Page text is compared without spaces, and codes are compared
 * as sorted lists without repeats.
 */
#include <QBuffer>
#include <QDir>
#include <QHttpServer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "../documents/read_pdf.h"
#include "await.h"
#include "core/services/documents/pdf_canvas.h"
#include "core/services/documents/poster_logo.h"
#include "core/services/documents/qr_code.h"
#include "core/services/scanner/code_reader.h"
#include "features/commande_table/data/kitchen_ticket.h"
#include "features/commande_table/data/menu_qr_poster.h"
#include "features/commande_table/data/menu_tables_model.h"

namespace {
const QString kMenu = QStringLiteral("https://zelka.ci/menu/espace/e1");

// The number goes inside the token, so table 4 gets tok4-Xy_9 and two tables never share a link. A
// code missing from a sheet therefore shows up as a missing link.
QString tableUrl(int n) {
    return QStringLiteral("https://zelka.ci/menu/tok%1-Xy_9").arg(n);
}

// Numbering starts at 1, with the id as text and the numero as an integer. A count of 0 gives an
// empty list.
QVariantList tables(int count) {
    QVariantList out;
    for (int n = 1; n <= count; ++n)
        out.append(QVariantMap{{"id", QString::number(n)}, {"numero", n}, {"menuUrl", tableUrl(n)}});
    return out;
}

// Blue appears nowhere else on the poster: finding it means the logo is there.
bool hasLogoPixels(const QImage &page) {
    // Every second pixel of every second row is looked at, a quarter of the page. A blue area at
    // least 2 pixels wide and high cannot slip between the samples.
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); y += 2)
        for (int x = 0; x < rgb.width(); x += 2) {
            const QColor c = rgb.pixelColor(x, y);
            // The limits leave room for blended colours: pure blue passes, while white fails on
            // its red and green of 255.
            if (c.blue() > 200 && c.red() < 40 && c.green() < 40)
                return true;
        }
    return false;
}

// The codes a phone reads held over the page, one part at a time, with
// the app's own code reader (the scanner's).
QStringList codesSeenOn(const QImage &page, double dpi, double windowPt) {
    // A PDF point is 1/72 inch, so a 260 pt window at 100 dpi is 361 pixels. The dpi passed here
    // must be the one the page was rendered at, or the window no longer has the size asked for.
    const int window = int(windowPt * dpi / 72);
    // Moving by a third makes neighbouring windows overlap by two thirds, so a code up to two
    // thirds of the window wide lies whole in at least one of them. At 361 pixels the step is 120,
    // which suits codes up to 240. The window must come to at least 3 pixels, because with a step
    // of 0 the loops would not advance.
    const int step = window / 3;
    QStringList codes;
    for (int y = 0; y + step < page.height(); y += step)
        for (int x = 0; x + step < page.width(); x += step)
            for (const QVariant &code : CodeReader::read(page.copy(x, y, window, window)))
                codes.append(code.toString());
    // Overlapping windows read the same code several times. Once repeats are dropped and the rest
    // sorted, the result says which links are on the page, not where or how often, so an expected
    // list must be sorted too.
    codes.removeDuplicates();
    codes.sort();
    return codes;
}
} // namespace

// The menu's printable codes read back as a viewer and a phone would: the
// A5 poster (whole menu, one table, with and without logo) and the A4
// sheet of every table's code.
class MenuPosterTest : public QObject {
    Q_OBJECT
    QHttpServer logoServer;
    QTcpServer silentServer; // accepts and never answers
    QString logoBase;
    // The count grows across the whole run, so a test compares it before and after its own build.
    // The handlers run in this thread's event loop, which must keep turning while a poster is
    // awaited.
    int logoRequests = 0;

  private slots:
    void initTestCase() {
        // Solid pure blue is the colour hasLogoPixels() looks for.
        QImage logo(64, 64, QImage::Format_RGB32);
        logo.fill(QColor(0, 0, 255));
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        logo.save(&out, "PNG");
        // The image bytes are captured by value because the handler runs long after this function
        // has returned; a reference to the local would dangle.
        logoServer.route("/logo.png", [this, png] {
            ++logoRequests;
            return QHttpServerResponse("image/png", png);
        });
        logoServer.route("/missing.png", [this] {
            ++logoRequests;
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        });
        // A successful answer of the right type with no bytes: the request works, yet there is no
        // image to draw.
        logoServer.route("/empty.png", [this] {
            ++logoRequests;
            return QHttpServerResponse("image/png", QByteArray());
        });
        // No port is named, so the system picks a free one and test runs cannot collide on a fixed
        // number. The logo address can be put together only once the port is known.
        const int port = logoServer.listen(QHostAddress::LocalHost);
        QVERIFY(port > 0);
        logoBase = QStringLiteral("http://127.0.0.1:%1").arg(port);
        QVERIFY(silentServer.listen(QHostAddress::LocalHost));
    }

    // The scanner reads a generated table code back to the table's link.
    void scannerReadsATableCode() {
        // The link must survive two drawing sizes, and both ways of reading: read() at once and
        // readAway() through a future.
        for (int module : {3, 6}) {
            const QImage image = QrCode::encode(tableUrl(7), QrCode::Level::L).toImage(module);
            const QVariantList read = CodeReader::read(image);
            QCOMPARE(read.size(), 1);
            QCOMPARE(read.first().toString(), tableUrl(7));
            QCOMPARE(await(CodeReader::readAway(image)).value(0).toString(), tableUrl(7));
        }
    }

    void posterWholeMenuAndTable_data() {
        // An empty label stands for the poster of the whole menu. The footer is the sentence that
        // differs between the two kinds.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("footer");
        QTest::newRow("whole menu") << QString() << "Choisissez votre table ou « À emporter » en commandant.";
        QTest::newRow("table 4") << "Table 4"
                                 << "Votre commande arrive directement en cuisine.";
    }

    void posterWholeMenuAndTable() {
        QFETCH(QString, label);
        QFETCH(QString, footer);
        std::optional<QString> tableLabel;
        // The builder takes an optional label, so the row's empty text becomes no label at all
        // rather than a label that is blank.
        if (!label.isEmpty())
            tableLabel = label;
        ReadPdf pdf(
            await(buildMenuQrPoster(QStringLiteral("Maquis Chez Tantie"), QString(), kMenu, tableLabel)));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), 1);
        const QSizeF size = pdf.document.pagePointSize(0);
        // A5 is 148 by 210 mm, and 148 / 25.4 * 72 gives 419.53 points. The margin of one point
        // allows for a page size rounded to whole points.
        QVERIFY2(qAbs(size.width() - 419.53) < 1 && qAbs(size.height() - 595.28) < 1,
                 qPrintable(QString::number(size.width())));
        const QString text = pdf.flat();
        // Expected phrases lose their spaces before the search, so line wraps and letter spacing
        // in the PDF's text do not matter.
        for (const QString &expected : {QStringLiteral("MENUENLIGNE"), QStringLiteral("MaquisChezTantie"),
                                        QStringLiteral("Scannez&Commandez"),
                                        QStringLiteral("Visezcecodeavecl'appareilphotodevotretéléphone"),
                                        QStringLiteral("1Scannezle QRcode"), withoutSpaces(footer),
                                        QStringLiteral("PropulséparZelkaRidad")})
            QVERIFY2(text.contains(withoutSpaces(expected)), qPrintable(expected + " in " + text));
        // Checked both ways: the label must be on the table's poster and must be absent from the
        // whole menu's.
        QCOMPARE(text.contains(QStringLiteral("Table4")), !label.isEmpty());
        // Both rows pass the same link, so the label must change the words on the poster and leave
        // its code alone.
        QCOMPARE(codesSeenOn(pdf.renderOnWhite(0, 100), 100, 260), QStringList{kMenu});
    }

    // The logo is fetched only from a working web address, within its time
    // limit; the poster comes out either way.
    void posterLogo_data() {
        QTest::addColumn<QString>("address");
        // Whether the server was asked is kept apart from whether a logo was drawn, because a
        // missing or empty image costs a request and still leaves the poster without a logo.
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("hasLogo");
        QTest::newRow("logo") << "/logo.png" << true << true;
        QTest::newRow("not found") << "/missing.png" << true << false;
        QTest::newRow("empty body") << "/empty.png" << true << false;
        QTest::newRow("only spaces") << "   " << false << false;
        QTest::newRow("a file") << "file:///etc/hostname" << false << false;
    }

    void posterLogo() {
        QFETCH(QString, address);
        QFETCH(bool, asked);
        QFETCH(bool, hasLogo);
        // Paths get the test server's base in front. The other addresses go to the builder as they
        // stand, spaces included.
        const QString url = address.startsWith(u'/') ? logoBase + address : address;
        const int before = logoRequests;
        ReadPdf pdf(await(buildMenuQrPoster(QStringLiteral("Salle Ivoire"), url, kMenu)));
        QVERIFY(pdf.ok());
        // Exactly one request is expected, so a failed logo is not asked for a second time.
        QCOMPARE(logoRequests - before, asked ? 1 : 0);
        QCOMPARE(hasLogoPixels(pdf.render(0, 72)), hasLogo);
        QVERIFY(pdf.flat().contains(QStringLiteral("SalleIvoire")));
    }

    void aLogoThatNeverComesIsGivenUp() {
        // The connection is accepted but no answer follows, so the time limit is what ends the
        // wait. Passing 300 ms keeps the test short, and a null result means no logo.
        const QString silent = QStringLiteral("http://127.0.0.1:%1/logo.png").arg(silentServer.serverPort());
        QVERIFY(await(fetchPosterLogo(silent, std::chrono::milliseconds(300))).isNull());
    }

    void fileNames() {
        // Accents, spaces and the ampersand of the restaurant's name stay in the file name.
        QCOMPARE(MenuPoster::fichierMenu(QStringLiteral("Chez Aïcha & fils")),
                 QStringLiteral("menu_Chez Aïcha & fils.pdf"));
        QCOMPARE(MenuPoster::fichierTable(QStringLiteral("4")), QStringLiteral("menu_table_4.pdf"));
    }

    // Five tables: one page, a row of four and a row of one, under the header;
    // every code reads back to its own table's link.
    void sheetOfFiveTables() {
        ReadPdf pdf(drawMenuTablesQrSheet(QStringLiteral("Maquis"), tables(5)));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), 1);
        const QSizeF size = pdf.document.pagePointSize(0);
        // A4 is 210 by 297 mm, which gives 595.28 by 841.89 points.
        QVERIFY(qAbs(size.width() - 595.28) < 1 && qAbs(size.height() - 841.89) < 1);
        const QString text = pdf.flat();
        QVERIFY(text.contains(QStringLiteral("Scannezpourvoirlemenu&commander")));
        QVERIFY(text.contains(QStringLiteral("Maquis·ZelkaRidad")));
        // The caption is printed once per table, so counting it counts the cells drawn.
        QCOMPARE(text.count(QStringLiteral("Scannezpourcommander")), 5);
        QStringList expected;
        for (int n = 1; n <= 5; ++n) {
            // With numbers 1 to 5 no label is the beginning of another, so a match belongs to its
            // own table. With ten tables, Table1 would also be found inside Table10.
            QVERIFY(text.contains(QStringLiteral("Table%1").arg(n)));
            expected << tableUrl(n);
        }
        expected.sort();
        QCOMPARE(codesSeenOn(pdf.renderOnWhite(0, 150), 150, 140), expected);
    }

    // A table without a link gets no code (a code of nothing would send a
    // customer nowhere), and the documents still come out.
    void aTableWithoutLink() {
        QVariantList list = tables(2);
        // toMap() gives a copy, so removing the link changes nothing in the list until the map is
        // written back. Index 1 is table 2.
        QVariantMap bare = list.at(1).toMap();
        bare.remove("menuUrl");
        list[1] = bare;
        ReadPdf sheet(drawMenuTablesQrSheet(QStringLiteral("Maquis"), list));
        QVERIFY(sheet.ok());
        QVERIFY(sheet.flat().contains(QStringLiteral("Table2")));
        QVERIFY(sheet.flat().contains(QStringLiteral("Lienindisponible")));
        // Table 1's code must still be there, and nothing else may be readable on the page.
        QCOMPARE(codesSeenOn(sheet.renderOnWhite(0, 150), 150, 140), QStringList{tableUrl(1)});
        ReadPdf poster(await(
            buildMenuQrPoster(QStringLiteral("Maquis"), QString(), QString(), QStringLiteral("Table 2"))));
        QVERIFY(poster.ok());
        QVERIFY(poster.flat().contains(QStringLiteral("Lienindisponible")));
        QVERIFY(codesSeenOn(poster.renderOnWhite(0, 100), 100, 260).isEmpty());
    }

    // A poster that cannot be made is told, never swallowed; one at a time.
    void aPosterThatCannotBeMadeIsTold() {
        MenuPosterMaker maker;
        // The spies are connected before the first request, so no signal can be missed.
        QSignalSpy failed(&maker, &MenuPosterMaker::failed);
        QSignalSpy ready(&maker, &MenuPosterMaker::ready);
        // The first build waits until the second request has been made: a
        // build that fails at once may otherwise end before it is asked.
        QSemaphore asked;
        // The semaphore starts at 0, so the build stops here until release(). The watcher holds it
        // by reference and must be taken off before this function ends.
        setPdfBuildWatcher([&asked](const QString &) { asked.acquire(); });
        // A QR code holds at most 2,953 bytes, so a link with 5,000 extra characters cannot be
        // encoded and the build has to fail.
        maker.make(QStringLiteral("https://zelka.ci/menu/") + QString(5000, u'x'), QStringLiteral("Maquis"),
                   {});
        QVERIFY(maker.busy());
        // This request is valid by itself. Had it been accepted while the first was under way, it
        // would end in a ready signal, which the count of 0 below rules out.
        maker.make(kMenu, QStringLiteral("Maquis"), {});
        setPdfBuildWatcher({});
        // Two permits, so that a second build, had one started, would also finish and be seen
        // instead of hanging the test.
        asked.release(2);
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(ready.size(), 0);
        QVERIFY(!maker.busy());
        // A failure must leave the maker usable: the next request succeeds, and the table's number
        // reaches the file name.
        maker.make(kMenu, QStringLiteral("Maquis"), QStringLiteral("4"));
        QTRY_COMPARE(ready.size(), 1);
        QVERIFY(ready.first().first().toString().endsWith(QStringLiteral("/menu_table_4.pdf")));
    }

    // Many tables go on over further pages, each with the header again.
    void sheetOverPages() {
        // At four codes to a row, forty tables make ten rows, more than one page holds.
        ReadPdf pdf(drawMenuTablesQrSheet(QStringLiteral("Maquis"), tables(40)));
        QVERIFY(pdf.ok());
        QVERIFY(pdf.pages() >= 2);
        for (int page = 0; page < pdf.pages(); ++page)
            QVERIFY(
                withoutSpaces(pdf.text(page)).contains(QStringLiteral("Scannezpourvoirlemenu&commander")));
        // Exactly 40 captions over all the pages: no table is lost or drawn twice at a page break.
        QCOMPARE(pdf.flat().count(QStringLiteral("Scannezpourcommander")), 40);
        QVERIFY(pdf.flat().contains(QStringLiteral("Table40")));
    }

    void pictures() {
        // These images are for looking at; apart from the ticket's own check, the test asks just
        // that they can be saved. The folder is made first because QImage::save() does not create
        // it. The macro must expand to a quoted string, since it is joined to the file names as a
        // literal.
        QDir().mkpath(QStringLiteral(ZELKA_TEST_OUTPUT));
        ReadPdf menu(await(
            buildMenuQrPoster(QStringLiteral("Maquis Chez Tantie Aïcha"), logoBase + "/logo.png", kMenu)));
        QVERIFY(menu.render(0, 110).save(QStringLiteral(ZELKA_TEST_OUTPUT "/menu-poster.png")));
        ReadPdf table(await(buildMenuQrPoster(QStringLiteral("Maquis Chez Tantie Aïcha"), QString(),
                                              tableUrl(4), QStringLiteral("Table 4"))));
        QVERIFY(table.render(0, 110).save(QStringLiteral(ZELKA_TEST_OUTPUT "/menu-poster-table.png")));
        ReadPdf sheet(drawMenuTablesQrSheet(QStringLiteral("Maquis Chez Tantie Aïcha"), tables(18)));
        QVERIFY(sheet.renderOnWhite(0, 80).save(QStringLiteral(ZELKA_TEST_OUTPUT "/menu-qr-sheet.png")));
        // The kitchen ticket beside them, as the cooks get it.
        const QVariantMap order{
            {"id", "c1"},
            {"reference", "CMD-7F3A"},
            {"modeRetrait", "LIVRAISON"},
            {"zoneLivraison", "Cocody"},
            {"adresseLivraison", "Riviera 3, villa 12"},
            {"clientNom", "Awa"},
            {"note", "Sonner deux fois"},
            {"lignes", QVariantList{QVariantMap{{"nomProduit", "Poulet braisé"},
                                                {"quantite", 2},
                                                {"optionsTexte", "Attiéké, piment fort"},
                                                {"note", "Bien cuit"}},
                                    QVariantMap{{"nomProduit", "Bissap"}, {"quantite", 3}}}}};
        // A fixed date and time keep the ticket's picture the same from one run to the next.
        ReadPdf ticket(KitchenTicket::build(order, QStringLiteral("Maquis Chez Tantie Aïcha"),
                                            QDateTime(QDate(2026, 3, 4), QTime(21, 7))));
        QVERIFY(ticket.ok());
        QVERIFY(ticket.renderOnWhite(0, 150).save(QStringLiteral(ZELKA_TEST_OUTPUT "/kitchen-ticket.png")));
    }
};

QTEST_MAIN(MenuPosterTest)
#include "tst_menu_poster.moc"
