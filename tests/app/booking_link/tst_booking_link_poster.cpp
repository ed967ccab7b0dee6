/*
 * Checks what a booking link is shared with, mostly by decoding the results: addresses are parsed
 * back into their message, and the drawn PDF is read as text, as an image and through its QR code.
 * Two local servers play the web, one answering with good and bad logos and one staying silent.
 * The message, heading and file name functions answer at once, while building a poster has to be
 * awaited because its logo may be fetched first. initTestCase must have run before the logo tests,
 * since their addresses hold ports chosen by the system.
 */
#include <QBuffer>
#include <QDir>
#include <QHttpServer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include "../documents/qr_reader.h"
#include "../documents/read_pdf.h"
#include "await.h"
#include "core/services/documents/document_folder.h"
#include "core/services/documents/file_names.h"
#include "features/booking_link/data/booking_link_share.h"
#include "features/booking_link/data/booking_poster.h"

namespace {
const QString kLink = QStringLiteral("https://zelka.ci/r/AbC123");
// Blue appears nowhere else on the poster: finding it means the logo is there.
const QColor kLogoBlue(0, 0, 255);

// Samples every second pixel in both directions, which still meets any solid block of two by two,
// and stops at the first hit. RGB32 gives every rendered page the same layout, whatever format it
// came in.
bool hasLogoPixels(const QImage &page) {
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); y += 2)
        for (int x = 0; x < rgb.width(); x += 2) {
            const QColor c = rgb.pixelColor(x, y);
            // The margins accept blue slightly changed by scaling or blending: (10, 10, 240)
            // passes, while white fails on its red of 255.
            if (c.blue() > 200 && c.red() < 40 && c.green() < 40)
                return true;
        }
    return false;
}

// A plain square is enough, as the tests look for its colour and not its shape. The buffer writes
// straight into the byte array that is returned.
QByteArray logoPng() {
    QImage logo(64, 64, QImage::Format_RGB32);
    logo.fill(kLogoBlue);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    logo.save(&out, "PNG");
    return png;
}
} // namespace

// What a booking link is shared with: the message and its addresses, the
// poster's file name, the A5 poster read back as a viewer and a phone would,
// and the logo fetch that must never spoil a poster.
class BookingLinkPosterTest : public QObject {
    Q_OBJECT
    QHttpServer logoServer;
    // Accepts connections and never answers.
    QTcpServer silentServer;
    QString logoBase;
    QString silentBase;
    QTemporaryDir files;

  private slots:
    void initTestCase() {
        const QByteArray png = logoPng();
        // Captured by value: the route runs long after this method has returned.
        logoServer.route("/logo.png", [png] { return QHttpServerResponse("image/png", png); });
        logoServer.route("/missing.png",
                         [] { return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound); });
        // A good image sent with status 202, so the status alone is what gets it refused.
        logoServer.route("/moved.png", [png] {
            return QHttpServerResponse("image/png", png, QHttpServerResponder::StatusCode::Accepted);
        });
        logoServer.route("/empty.png", [] { return QHttpServerResponse("image/png", QByteArray()); });
        // Labelled as PNG but holding text, so the content type does not settle whether there is a
        // logo.
        logoServer.route("/broken.png",
                         [] { return QHttpServerResponse("image/png", QByteArray("pas une image")); });
        // No port is given, so the system picks a free one and parallel runs do not collide.
        const int port = logoServer.listen(QHostAddress::LocalHost);
        QVERIFY(port > 0);
        logoBase = QStringLiteral("http://127.0.0.1:%1").arg(port);
        QVERIFY(silentServer.listen(QHostAddress::LocalHost));
        silentBase = QStringLiteral("http://127.0.0.1:%1").arg(silentServer.serverPort());
        QVERIFY(files.isValid());
    }

    void shareMessageAndWhatsAppAddress_data() {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("firstLine");
        const QString url = kLink;
        QTest::newRow("named space") << QVariantMap{{"url", url}, {"espaceNom", "Salle Ivoire"}}
                                     << QStringLiteral("Bonjour, réservez Salle Ivoire en ligne 👉 ") + url;
        QTest::newRow("no space name") << QVariantMap{{"url", url}}
                                       << QStringLiteral("Bonjour, réservez notre espace en ligne 👉 ") + url;
        QTest::newRow("blank space name")
            << QVariantMap{{"url", url}, {"espaceNom", "  "}}
            << QStringLiteral("Bonjour, réservez notre espace en ligne 👉 ") + url;
        // Left as they are, & would start a second parameter, # would start a fragment, + may be
        // read as a space and % would begin an escape.
        QTest::newRow("characters that cut an address")
            << QVariantMap{{"url", url + "?a=1&b=2#x"}, {"espaceNom", "Bar & Grill + 100% d'Été ?"}}
            << QStringLiteral("Bonjour, réservez Bar & Grill + 100% d'Été ? en ligne 👉 ") + url +
                   "?a=1&b=2#x";
        QTest::newRow("no address") << QVariantMap{{"espaceNom", "Jardin"}}
                                    << QStringLiteral("Bonjour, réservez Jardin en ligne 👉 ");
    }

    // message() is the reference for both addresses: each has to decode to exactly that text.
    void shareMessageAndWhatsAppAddress() {
        QFETCH(QVariantMap, record);
        QFETCH(QString, firstLine);
        const QString message = BookingShareUi::message(record);
        QCOMPARE(message,
                 firstLine + QStringLiteral("\n\nChoisissez votre date, vérifiez la disponibilité et "
                                            "confirmez en quelques secondes."));

        // No recipient; one "text" parameter that decodes back to the
        // message, with nothing in it left to end the parameter early.
        const QString wa = BookingShareUi::whatsAppUrl(record);
        const QUrl parsed(wa, QUrl::StrictMode);
        QVERIFY2(parsed.isValid(), qPrintable(wa));
        QCOMPARE(parsed.scheme(), QStringLiteral("https"));
        QCOMPARE(parsed.path(), QStringLiteral("/"));
        QVERIFY(!parsed.hasFragment());
        const QUrlQuery query(parsed);
        // An unescaped & in the space name would show up here as a second item.
        QCOMPARE(query.queryItems().size(), 1);
        QCOMPARE(query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), message);
        // Looks at the encoded form, where + has to be %2B and a line break %0A. QUrlQuery leaves
        // a raw + alone, so the decoded comparison above would not notice one.
        for (const QString &raw : {QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("+"),
                                   QStringLiteral("#"), QStringLiteral("👉")})
            QVERIFY2(!parsed.query(QUrl::FullyEncoded).contains(raw), qPrintable(wa));

        const QUrl mail(BookingShareUi::mailUrl(record), QUrl::StrictMode);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), message);
    }

    void posterHeading_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::newRow("default title") << "Réservation en ligne"
                                       << "RÉSERVATION EN LIGNE";
        QTest::newRow("empty") << ""
                               << "RÉSERVATION EN LIGNE";
        QTest::newRow("blank") << " \t "
                               << "RÉSERVATION EN LIGNE";
        QTest::newRow("own title, accents kept") << "  Soirée d'été à Assinie "
                                                 << "SOIRÉE D'ÉTÉ À ASSINIE";
    }

    // The title is trimmed and put in capitals, accented letters included; when nothing is left
    // after trimming, the default heading is used.
    void posterHeading() {
        QFETCH(QString, title);
        QFETCH(QString, heading);
        QCOMPARE(BookingShare::posterHeading(title), heading);
    }

    void posterFileNames_data() {
        QTest::addColumn<QString>("space");
        QTest::addColumn<QString>("expected"); // empty: only the safety rules apply
        QTest::newRow("plain") << "Salle Ivoire"
                               << "reservation_Salle Ivoire.pdf";
        QTest::newRow("default space") << "notre espace"
                                       << "reservation_notre espace.pdf";
        QTest::newRow("accents") << "Café d'Été"
                                 << "reservation_Café d'Été.pdf";
        QTest::newRow("slash") << "Salle A/B"
                               << "";
        QTest::newRow("climbs out") << "../../../etc/passwd"
                                    << "";
        QTest::newRow("backslashes") << "..\\..\\Windows\\win.ini"
                                     << "";
        // QStringLiteral keeps the null character at the end, where a plain C string would stop
        // short of it.
        QTest::newRow("control characters") << QStringLiteral("Bar\n\r\tLagune\u0000") << "";
        // Each piece has 7 characters but 8 bytes in UTF-8, so 60 of them make 420 characters and
        // 480 bytes.
        QTest::newRow("very long") << QStringLiteral("Éspace ").repeated(60) << "";
    }

    // Rows with an expected name are compared exactly; all rows must then meet the same rules,
    // whatever the name was reduced to.
    void posterFileNames() {
        QFETCH(QString, space);
        QFETCH(QString, expected);
        const QString name = BookingShare::posterFileName(space);
        if (!expected.isEmpty())
            QCOMPARE(name, expected);
        QVERIFY2(name.startsWith(QStringLiteral("reservation_")) && name.endsWith(QStringLiteral(".pdf")),
                 qPrintable(name));
        QVERIFY2(!name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral("..")),
                 qPrintable(name));
        // Refuses line breaks, tabs and the null character, while spaces and accented letters
        // pass.
        for (QChar c : name)
            QVERIFY2(c.isPrint(), qPrintable(name));
        // Measured in bytes, because an accented letter takes more than one.
        QVERIFY(name.toUtf8().size() <= kMaxFileNameBytes);
        // Written where the share sheet expects it, and nowhere else.
        const QString path = DocumentFolder::instance().write(name, QByteArray("%PDF-1.4"));
        QVERIFY(DocumentFolder::instance().contains(path));
        // write() must keep the name unchanged, with nothing added and no part taken as a folder.
        QCOMPARE(QFileInfo(path).fileName(), name);
    }

    void posterReadsBack_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("heading");
        QTest::newRow("default title, phone") << "Réservation en ligne"
                                              << " 07 00 00 00 00 "
                                              << "RÉSERVATION EN LIGNE";
        QTest::newRow("own title, no phone") << "Soirée d'été"
                                             << "   "
                                             << "SOIRÉE D'ÉTÉ";
    }

    void posterReadsBack() {
        QFETCH(QString, title);
        QFETCH(QString, phone);
        QFETCH(QString, heading);
        // The escaped space must come back from the QR code as %20, neither decoded nor escaped
        // again.
        const QString link = kLink + QStringLiteral("?espace=Salle%20Ivoire");
        ReadPdf pdf(await(
            buildBookingQrPoster(QStringLiteral("Maquis Chez Tantie Aïcha"), QString(), phone, title, link)));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.document.pageCount(), 1);
        // A5 is 148 by 210 mm; at 72 points to the inch that is 148 / 25.4 * 72 = 419.53 wide and
        // 595.28 high. Less than one point of difference is allowed for rounding.
        const QSizeF page = pdf.document.pagePointSize(0);
        QVERIFY2(qAbs(page.width() - 419.53) < 1 && qAbs(page.height() - 595.28) < 1,
                 qPrintable(QStringLiteral("%1 × %2").arg(page.width()).arg(page.height())));

        // The text is compared without spaces, as a PDF does not reliably give back the gaps
        // between words.
        const QString text = pdf.flat();
        const QStringList lines = {
            heading,
            QStringLiteral("Maquis Chez Tantie Aïcha"),
            QStringLiteral("Scannez & Réservez"),
            QStringLiteral("Visez ce code avec l'appareil photo de votre téléphone"),
            QStringLiteral("Les réservations se font UNIQUEMENT via ce QR ou ce numéro."),
            QStringLiteral("exigez votre confirmation."),
            QStringLiteral("Propulsé par Zelka Ridad")};
        for (const QString &line : lines)
            QVERIFY2(text.contains(withoutSpaces(line)),
                     qPrintable(line + QStringLiteral(" missing from: ") + text));
        const bool withPhone = !phone.trimmed().isEmpty();
        QCOMPARE(text.contains(QStringLiteral("Sansinternet?Appelezle0700000000")), withPhone);
        // Catches the question being printed with no number after it, which the longer text above
        // would miss.
        QCOMPARE(text.contains(QStringLiteral("Sansinternet")), withPhone);

        // A phone held up to the poster reads the link.
        const ReadQr read = readQr(pdf.render(0, 150));
        QVERIFY(read.found);
        QCOMPARE(read.text, link);
    }

    // fetched tells whether the address qualifies at all, and hasLogo whether an image comes of
    // it. The rows cover three outcomes: refused unasked, asked in vain, and drawn.
    void logoOnlyFromAWorkingWebAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fetched"); // the address is one to ask at all
        QTest::addColumn<bool>("hasLogo");
        // The file holds a valid image, so the two rows that use it are refused for their address
        // and not for their content.
        const QString localFile = files.filePath(QStringLiteral("logo.png"));
        QFile out(localFile);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(logoPng());
        out.close();
        QTest::newRow("http image") << logoBase + "/logo.png" << true << true;
        QTest::newRow("local file") << QUrl::fromLocalFile(localFile).toString() << false << false;
        QTest::newRow("bare path") << localFile << false << false;
        QTest::newRow("data address")
            << QStringLiteral("data:image/png;base64,") + QString::fromLatin1(logoPng().toBase64()) << false
            << false;
        QTest::newRow("qrc resource") << "qrc:/qt/qml/Zelka/App/core/ui/icons/link.svg" << false << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/logo.png" << false << false;
        // The scheme is right, but there is no host to ask.
        QTest::newRow("not an address") << "http://" << false << false;
        QTest::newRow("blank") << "   " << false << false;
        QTest::newRow("not found") << logoBase + "/missing.png" << true << false;
        QTest::newRow("other success status") << logoBase + "/moved.png" << true << false;
        QTest::newRow("empty body") << logoBase + "/empty.png" << true << false;
        QTest::newRow("not an image") << logoBase + "/broken.png" << true << false;
        // The address is well formed, so it is accepted and the failure comes later, when
        // connecting.
        QTest::newRow("nobody listening") << "http://127.0.0.1:1/logo.png" << true << false;
    }

    void logoOnlyFromAWorkingWebAddress() {
        QFETCH(QString, address);
        QFETCH(bool, fetched);
        QFETCH(bool, hasLogo);
        QCOMPARE(isPosterLogoAddress(address), fetched);
        // Each kind of failure ends in a null image, not in an exception that would stop the
        // poster.
        const QImage logo = await(fetchPosterLogo(address));
        QCOMPARE(!logo.isNull(), hasLogo);
        // The poster comes out either way, with the logo only when fetched.
        ReadPdf pdf(await(buildBookingQrPoster(QStringLiteral("Salle Ivoire"), address, QString(),
                                               QStringLiteral("Réservation en ligne"), kLink)));
        QVERIFY(pdf.ok());
        QVERIFY(pdf.flat().contains(QStringLiteral("SalleIvoire")));
        QCOMPARE(hasLogoPixels(pdf.render(0, 72)), hasLogo);
    }

    // The server takes the connection but stays mute, so the 300 ms limit is what ends the wait.
    void logoThatNeverComesIsGivenUp() {
        const QImage logo = await(fetchPosterLogo(silentBase + "/logo.png", std::chrono::milliseconds(300)));
        QVERIFY(logo.isNull());
    }

    // Besides checking that drawing works, it leaves two pictures for a person to look at: one
    // with every detail, one with name and link alone.
    void posterPicture() {
        ReadPdf pdf(await(buildBookingQrPoster(QStringLiteral("Maquis Chez Tantie Aïcha"),
                                               logoBase + "/logo.png", QStringLiteral("07 00 00 00 00"),
                                               QStringLiteral("Réservation en ligne"), kLink)));
        QVERIFY(pdf.ok());
        QDir().mkpath(QStringLiteral(ZELKA_TEST_OUTPUT));
        QVERIFY(pdf.render(0, 110).save(QStringLiteral(ZELKA_TEST_OUTPUT "/booking-link-poster.png")));
        // Draws directly from the details, with no fetch and so nothing to await.
        ReadPdf plain(drawBookingQrPoster(
            {QStringLiteral("Salle Ivoire — grande terrasse"), QString(), QString(), kLink}));
        QVERIFY(
            plain.render(0, 110).save(QStringLiteral(ZELKA_TEST_OUTPUT "/booking-link-poster-plain.png")));
    }
};

QTEST_MAIN(BookingLinkPosterTest)
#include "tst_booking_link_poster.moc"
