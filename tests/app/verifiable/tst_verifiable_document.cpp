/*
 * Checks the receipt and waiver PDF from the typed fields to the page a scanned code opens. Most
 * cases fill a DocumentData, generate the PDF, then read it back as text or as a rendered picture
 * whose QR code is decoded. Others work on DocumentForm alone: what it refuses, what it sends to
 * register a document and how it reads the answer. The last case joins both halves against a
 * running TestServer: register, print, scan, fetch. Text read from a PDF is compared without its
 * spaces, so expected strings are written that way or stripped first.
 */
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QTest>

#include "features/documents/data/document_form.h"
#include "features/documents/data/zelka_document.h"
#include "qr_reader.h"
#include "read_pdf.h"
#include "test_server.h"

namespace {
// The smallest document the cases start from. Amount, payment mode, own text, address and code are
// left unset, so a test adds just what it is about and can rely on the others being missing.
DocumentData base(DocType type) {
    DocumentData d;
    d.type = type;
    // Written out to agree with the date below: 14 January 2025 at 15:30 gives 250114-1530, after
    // a prefix for the kind.
    d.numero = type == DocType::recu ? QStringLiteral("REC-250114-1530") : QStringLiteral("DEC-250114-1530");
    d.date = QDateTime(QDate(2025, 1, 14), QTime(15, 30));
    d.lieu = QStringLiteral("Abidjan");
    d.nom = QStringLiteral("Awa Koné");
    d.objet = QStringLiteral("Location de la salle A");
    return d;
}

// The status stays 0 when no HTTP answer came, so a failed connection cannot pass for a 200 or a
// 404.
struct Page {
    int status = 0;
    QByteArray contentType;
    QString html;
};

// The page a phone opens after scanning: a plain GET, no token.
Page fetch(const QString &url) {
    // Waits for the reply in a local event loop, which makes the asynchronous request read like a
    // plain call. Connecting after get() loses nothing, as finished is delivered once the loop
    // runs.
    QNetworkAccessManager http;
    QNetworkReply *reply = http.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The status, header and body are copied out before the reply is handed to deleteLater.
    Page page{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
              reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
              QString::fromUtf8(reply->readAll())};
    reply->deleteLater();
    return page;
}
} // namespace

// The waiver and receipt PDF: what its body and rows say for each kind of
// content, its verification block only with an address, and the QR code
// of a registered document read back to the back end's own page.
class VerifiableDocumentTest : public QObject {
    Q_OBJECT

  private slots:
    // The variant numbers are the contract with contentOfThePage(): 0 and 1 are receipts, 2 to 6
    // waivers, and the ifs there add what each one needs. A new row needs a number of its own and,
    // if it differs from the base, a branch there.
    void contentOfThePage_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // Without an amount the sentence shows a dash in its place, and without a payment mode
        // there is no bracket at all, hence the lone "(" among the absent texts.
        QTest::newRow("receipt without amount nor mode")
            << 0 << QStringList{"ReçudeAwaKonélasommede—autitredel'objetprécisé", "REÇU", "Motif"}
            << QStringList{"Montant", "Modedepaiement", "Documentauthentique", "(", "Code:"};
        // The mode goes in brackets before "au titre". A receipt labels its purpose "Motif" where
        // a waiver says "Objet", so each label is checked as absent from the other kind.
        QTest::newRow("receipt with amount and mode")
            << 1 << QStringList{"(Wave)autitre", "Modedepaiement", "Montant", "25000"}
            << QStringList{"Objet"};
        QTest::newRow("waiver without amount")
            << 2 << QStringList{"décharge Zelka Ridad", "DÉCHARGE", "Objet", "Ledéclarant"}
            << QStringList{",pourunmontantde", "Motif"};
        // The typed text takes the place of the standard wording, so the usual "reconnais par la
        // présente" must be gone.
        QTest::newRow("waiver with its own text")
            << 3 << QStringList{"Termesconvenusentrelesparties."} << QStringList{"reconnaisparlaprésente"};
        QTest::newRow("registered: address and code")
            << 4 << QStringList{"Documentauthentique", "Code:ABCD-EFGH", "vérifiezsurhttps://verif.example"}
            << QStringList{};
        QTest::newRow("address without code")
            << 5 << QStringList{"Documentauthentique"} << QStringList{"Code:"};
        // A code alone brings no block, not even the code's own line; the address is what decides.
        QTest::newRow("code without address: no block")
            << 6 << QStringList{} << QStringList{"Documentauthentique", "Code:"};
    }
    void contentOfThePage() {
        QFETCH(int, variant);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // Follows the numbering of the data table: up to 1 is a receipt, above it a waiver.
        DocumentData d = base(variant <= 1 ? DocType::recu : DocType::decharge);
        if (variant == 1) {
            d.montant = 25000;
            d.modePaiement = QStringLiteral("Wave");
        }
        if (variant == 3)
            d.texte = QStringLiteral("  Termes convenus entre les parties.  ");
        if (variant == 4) {
            d.url = QStringLiteral("https://verif.example/verifier/ABCD-EFGH");
            d.code = QStringLiteral("ABCD-EFGH");
        }
        if (variant == 5)
            d.url = QStringLiteral("https://verif.example/verifier/X");
        if (variant == 6)
            d.code = QStringLiteral("ABCD");
        ReadPdf pdf(ZelkaDocumentPdf::generate(d));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), 1);
        const QString flat = pdf.flat();
        // The expected text is stripped the same way as the page, so "décharge Zelka Ridad" in the
        // table matches however the line was broken or spaced.
        for (const QString &text : present)
            QVERIFY2(flat.contains(withoutSpaces(text)), qPrintable(text + " missing from " + flat));
        for (const QString &text : absent)
            QVERIFY2(!flat.contains(withoutSpaces(text)), qPrintable(text + " found in " + flat));
        // The predicate has to agree with what was printed: true for the two variants with an
        // address, false for the code alone.
        QCOMPARE(ZelkaDocumentPdf::aBlocVerification(d), variant == 4 || variant == 5);
    }

    // Signed on screen, with both photos of the identity document: still
    // one page, the block at its foot.
    void signaturesAndPhotos() {
        DocumentData d = base(DocType::recu);
        d.montant = 75000;
        d.modePaiement = QStringLiteral("Orange Money");
        d.responsable = QStringLiteral("M. Traoré");
        QImage ink(400, 120, QImage::Format_RGB32);
        // A new QImage holds undefined pixels until it is filled.
        ink.fill(Qt::white);
        {
            // The painter lives in its own scope so that it is finished with the image before
            // preparePhoto reads it.
            QPainter pen(&ink);
            pen.setPen(QPen(Qt::black, 6));
            pen.drawLine(20, 90, 160, 20);
            pen.drawLine(160, 20, 380, 100);
        }
        QImage photo(1400, 900, QImage::Format_RGB32);
        photo.fill(QColor(0x33, 0x66, 0x99));
        // The drawn signature goes through the same preparation as the photos.
        d.signatureClient = DocumentForm::preparePhoto(ink);
        d.pieceRecto = DocumentForm::preparePhoto(photo);
        d.pieceVerso = d.pieceRecto;
        d.url = QStringLiteral("https://verif.example/verifier/ABCD-EFGH-JKLM-NPQR");
        d.code = QStringLiteral("ABCD-EFGH-JKLM-NPQR");
        ReadPdf pdf(ZelkaDocumentPdf::generate(d));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), 1);
        const QString flat = pdf.flat();
        QVERIFY(flat.contains(QStringLiteral("Signéélectroniquement")));
        QVERIFY(flat.contains(QStringLiteral("PIÈCED'IDENTITÉ")));
        QVERIFY(flat.contains(QStringLiteral("PourZelkaRidadM.Traoré")));
        QVERIFY(flat.contains(QStringLiteral("(OrangeMoney)")));
        QDir().mkpath(QStringLiteral(ZELKA_TEST_OUTPUT));
        pdf.renderOnWhite(0, 110).save(QStringLiteral(ZELKA_TEST_OUTPUT "/receipt-pdf-signed.png"));
        // The address is read back from the rendered page, which shows the code stays readable
        // with the signature and both photos on the same page.
        QCOMPARE(readQr(pdf.renderOnWhite(0, 200)).text, *d.url);
    }

    void templatesFillTheirBlanks() {
        const QDateTime date(QDate(2025, 1, 14), QTime(15, 30));
        // A name made of a single space counts as missing: it is replaced by dots like the empty
        // amount, and an empty manager becomes "le responsable".
        const QString blank =
            DechargeTemplates::fill(DechargeTemplates::all().at(2).texte, " ", date, "", "", "");
        QVERIFY(
            blank.startsWith(QStringLiteral("Je soussigné(e) …………… reconnais avoir reçu la somme de ……………")));
        QVERIFY(blank.contains(QStringLiteral("décharge le responsable")));
        QVERIFY(blank.endsWith(QStringLiteral("Fait le 14/01/2025.")));
        DocumentForm form;
        // The padded " Awa " and " 5000 " must come out trimmed, since this comparison, unlike
        // those on PDF text, keeps its spaces.
        const QString filled = form.appliquerModele(1, " Awa ", " 5000 ", "Caution", "M. Traoré", date);
        QVERIFY(filled.contains(
            QStringLiteral("Awa reconnais avoir reçu la somme de 5000 FCFA au titre de : Caution.")));
        QCOMPARE(numeroDocument(DocType::decharge, date), QStringLiteral("DEC-250114-1530"));
    }

    // What the form refuses before anything is sent: the amount is required
    // on a receipt only, and read as every typed amount is.
    void requiredFields_data() {
        // The refused column lists the exact keys verifier() returns, so a row also fails if some
        // other field is refused.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("montant");
        QTest::addColumn<QStringList>("refused");
        QTest::newRow("receipt without amount") << "recu"
                                                << "" << QStringList{"montant"};
        // A typed 0 is an amount; only a missing one is refused on a receipt.
        QTest::newRow("receipt of 0") << "recu"
                                      << "0" << QStringList{};
        QTest::newRow("waiver without amount") << "decharge"
                                               << "" << QStringList{};
        QTest::newRow("grouped amount") << "recu"
                                        << "12 500" << QStringList{};
        // The amount is optional on a waiver, yet one that was typed and can't be read is still
        // refused. A point is not taken as a grouping mark, though the space in "12 500" is.
        QTest::newRow("amount with dots") << "decharge"
                                          << "12.500" << QStringList{"montant"};
    }

    // Each field takes no more than the back end registers: a longer name
    // was refused there, and the document came out without its block.
    void fieldsTakeWhatTheBackEndTakes_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("longest");
        QTest::newRow("name") << "nom" << 120;
        QTest::newRow("phone") << "telephone" << 30;
        QTest::newRow("identity number") << "numeroPiece" << 60;
        QTest::newRow("purpose") << "objet" << 2000;
        // Kept on the device: a few pages at most.
        QTest::newRow("waiver text") << "texte" << 10000;
    }
    void fieldsTakeWhatTheBackEndTakes() {
        QFETCH(QString, field);
        QFETCH(int, longest);
        DocumentForm form;
        form.setType(QStringLiteral("recu"));
        QCOMPARE(form.limites().value(field).toInt(), longest);
        // These three values are enough for a receipt to pass, and the insert below replaces or
        // adds the field under test. An error under its key then comes from its length alone.
        QVariantMap fields{{"nom", "Awa"}, {"objet", "Salle"}, {"montant", "5000"}};
        fields.insert(field, QString(longest, u'a'));
        QVERIFY(!form.verifier(fields).contains(field));
        // Both sides of the limit are tried: for the name, 120 characters pass and 121 give "120
        // caractères au plus". The figure is also the one limites() gives out.
        fields.insert(field, QString(longest + 1, u'a'));
        QCOMPARE(form.verifier(fields).value(field).toString(),
                 QStringLiteral("%1 caractères au plus").arg(longest));
    }
    void requiredFields() {
        QFETCH(QString, type);
        QFETCH(QString, montant);
        QFETCH(QStringList, refused);
        DocumentForm form;
        form.setType(type);
        QVariantMap fields{{"nom", "Awa"}, {"objet", "Salle"}, {"montant", montant}};
        // keys() of an empty map is an empty list, which is what the accepted rows expect.
        QCOMPARE(form.verifier(fields).keys(), refused);
        // Spaces alone don't make a name, whatever the kind of document.
        fields.insert("nom", "   ");
        QVERIFY(form.verifier(fields).contains("nom"));
    }

    // A text longer than a page is never cut nor refused: the document goes
    // on over the next pages, and each says its number and "Page n/N" and
    // carries the code a phone reads back to the registered document.
    void aLongDocumentGoesOnOverPagesEachVerifiable_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("pages");
        // The page counts depend on the layout: a change of font, margin or spacing in the PDF can
        // move them without anything being lost.
        QTest::newRow("waiver, its own text of 10 000 characters") << int(DocType::decharge) << 3;
        QTest::newRow("receipt, a purpose of 2 000 characters and both photos") << int(DocType::recu) << 2;
    }
    void aLongDocumentGoesOnOverPagesEachVerifiable() {
        QFETCH(int, type);
        QFETCH(int, pages);
        DocumentData d = base(DocType(type));
        d.url = QStringLiteral("https://verif.example/verifier/ABCD-EFGH-JKLM-NPQR");
        d.code = QStringLiteral("ABCD-EFGH-JKLM-NPQR");
        d.responsable = QStringLiteral("M. Traoré");
        QString whole;
        if (d.type == DocType::decharge) {
            // The sentence is 43 characters with its space, so 231 of them make 9 933, and the 43
            // of the closing line bring the text to 9 976, just under the limit of 10 000.
            d.texte = QStringLiteral("Une clause qui se répète encore et encore. ").repeated(231) +
                      QStringLiteral("Fait pour servir et valoir ce que de droit.");
            whole = *d.texte;
        } else {
            d.montant = 75000;
            // 37 characters repeated 54 times make 1 998, just under the 2 000 a purpose may have.
            d.objet = QStringLiteral("Location de la salle et du matériel. ").repeated(54);
            QImage photo(1400, 900, QImage::Format_RGB32);
            photo.fill(QColor(0x33, 0x66, 0x99));
            d.pieceRecto = DocumentForm::preparePhoto(photo);
            d.pieceVerso = d.pieceRecto;
            // Kept aside to be looked for in one piece once the pages are joined.
            whole = d.objet;
        }
        ReadPdf pdf(ZelkaDocumentPdf::generate(d));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), pages);
        QString flat;
        for (int page = 0; page < pdf.pages(); ++page) {
            QString text = withoutSpaces(pdf.text(page));
            const QString mark = QStringLiteral("Page%1/%2").arg(page + 1).arg(pages);
            // On a failure the message shows the last 200 characters of the page, about where the
            // mark is expected.
            QVERIFY2(text.contains(mark),
                     qPrintable(QStringLiteral("page %1: ").arg(page + 1) + text.right(200)));
            const ReadQr qr = readQr(pdf.renderOnWhite(page, 200));
            QVERIFY2(qr.found, qPrintable(QStringLiteral("no code on page %1").arg(page + 1)));
            QCOMPARE(qr.text, *d.url);
            // The marks and the foot aside, the pages read as one text.
            for (const QString &foot : {mark, d.numero, QStringLiteral("Documentauthentique"),
                                        QStringLiteral("ScannezleQRouvérifiezsur") + *d.url,
                                        QStringLiteral("Code:ABCD-EFGH-JKLM-NPQR"),
                                        QStringLiteral("DocumentgénéréparZelkaRidad·Zelka—Côted'Ivoire")}) {
                // Checked before it is removed: each of these texts has to be on every page, not
                // just the first or the last.
                QVERIFY2(text.contains(foot),
                         qPrintable(QStringLiteral("page %1 without %2").arg(page + 1).arg(foot)));
                // Left in, these texts would fall in the middle of the long text at each page
                // break, and the search for it in one piece would fail.
                text.remove(foot);
            }
            flat += text;
        }
        // Finding the whole text unbroken proves that no line was dropped or repeated where one
        // page ends and the next begins.
        QVERIFY(flat.contains(withoutSpaces(whole)));
        QVERIFY(flat.contains(QStringLiteral("PourZelkaRidadM.Traoré")));
        QDir().mkpath(QStringLiteral(ZELKA_TEST_OUTPUT));
        pdf.renderOnWhite(pages - 1, 110)
            .save(QStringLiteral(ZELKA_TEST_OUTPUT "/%1-pdf-last-page.png").arg(labelOf(d.type).toLower()));

        // The form takes such a text: only one past its limit is refused.
        DocumentForm form;
        form.setType(d.type == DocType::recu ? QStringLiteral("recu") : QStringLiteral("decharge"));
        QVariantMap fields{{"nom", "Awa"}, {"objet", d.objet}, {"montant", "75000"}};
        if (d.texte)
            fields.insert("texte", *d.texte);
        // An empty map means that no field was refused. The same lengths that were just printed
        // are thus ones the form accepts.
        QCOMPARE(form.verifier(fields), QVariantMap{});
    }

    // Names and purposes go out trimmed, and the kind becomes the back end's own word, RECEIPT.
    // The answer is read defensively: a wrong type gives a missing value, not an error.
    void registrationBodyAndAnswer() {
        const QVariantMap fields{{"nom", " Awa "},
                                 {"montant", "12 500"},
                                 {"objet", " Salle "},
                                 {"telephone", ""},
                                 {"numeroPiece", "CI-42"}};
        const QJsonObject body =
            DocumentForm::registration(DocType::recu, fields, QDateTime(QDate(2025, 1, 14), QTime(0, 0)));
        QCOMPARE(body.value("type").toString(), QStringLiteral("RECEIPT"));
        QCOMPARE(body.value("guestName").toString(), QStringLiteral("Awa"));
        QCOMPARE(body.value("amount").toDouble(), 12500.0); // read the French way
        // The date goes out with milliseconds and without a time zone.
        QCOMPARE(body.value("docDate").toString(), QStringLiteral("2025-01-14T00:00:00.000"));
        // The whole object is compared, so the empty telephone must be left out, not sent as an
        // empty text.
        QCOMPARE(body.value("details").toObject(),
                 (QJsonObject{{"objet", "Salle"}, {"numeroPiece", "CI-42"}}));
        QVERIFY(body.contains("baseUrl"));
        // Only a text code counts; a url that is not text is left out.
        const auto good = DocumentForm::readAnswer(QJsonObject{{"code", "C"}, {"url", "https://x/v/C"}});
        QCOMPARE(good.url, std::optional<QString>(QStringLiteral("https://x/v/C")));
        const auto noUrl = DocumentForm::readAnswer(QJsonObject{{"code", "C"}, {"url", 5}});
        QVERIFY(noUrl.code && !noUrl.url);
        // The code is the condition for the rest: without a usable one even a well-formed address
        // is dropped, so no document carries an address with no code from the back end.
        const auto noCode = DocumentForm::readAnswer(QJsonObject{{"code", 5}, {"url", "https://x"}});
        QVERIFY(!noCode.code && !noCode.url);
        // An answer that is no object at all reads as not registered.
        QVERIFY(!DocumentForm::readAnswer(QJsonValue(QStringLiteral("ok"))).code);
    }

    void scannedCodeLeadsToTheRegisteredDocument() {
        TestServer server;
        QVERIFY(server.start());
        const TestServer::Account owner = server.registerAccount(QStringLiteral("verif@zelka.test"));
        // The tags and the ampersand are there for the end of the test, which looks at how the
        // public page shows them.
        QVariantMap fields{{"nom", "Awa <b>Koné</b>"}, {"montant", "25000"}, {"objet", "Caution & clés"}};
        QJsonObject body = DocumentForm::registration(DocType::recu, fields, QDateTime::currentDateTime());
        // Whatever base address the client names, the back end uses its own.
        body.insert("baseUrl", "https://evil.example");
        const TestServer::Answer answer = server.call("POST", "/documents", body, owner.access);
        QCOMPARE(answer.status, 201);
        const DocumentForm::Registered registered = DocumentForm::readAnswer(answer.body);
        // Both are dereferenced below. QVERIFY returns from the function when it fails, so that is
        // never done on an empty optional.
        QVERIFY(registered.code && registered.url);
        QVERIFY2(registered.url->startsWith(server.origin() + QStringLiteral("/verifier/")),
                 qPrintable(*registered.url));

        // The same fields that were registered go into the printed document, together with the
        // address and code of the answer.
        const DocumentData d = DocumentForm::dataOf(DocType::recu, fields, {}, {}, {}, {}, registered,
                                                    QDateTime::currentDateTime());
        ReadPdf pdf(ZelkaDocumentPdf::generate(d));
        QVERIFY(pdf.ok());
        const ReadQr qr = readQr(pdf.renderOnWhite(0, 200));
        QVERIFY(qr.found);
        QCOMPARE(qr.text, *registered.url);

        // The address used is the one decoded from the picture, so the whole way from paper to
        // page is tried, not just the answer of the back end.
        const Page page = fetch(qr.text);
        QCOMPARE(page.status, 200);
        QVERIFY(page.contentType.startsWith("text/html"));
        QVERIFY(page.html.contains(QStringLiteral("Document authentique")));
        QVERIFY(page.html.contains(*registered.code));
        // What the client sent is shown as text, never as markup.
        QVERIFY(page.html.contains(QStringLiteral("Awa &lt;b&gt;Koné&lt;/b&gt;")));
        // The escaped form being present is not enough: the raw tag must be absent too, in case
        // the name is shown in more than one place.
        QVERIFY(!page.html.contains(QStringLiteral("<b>Koné")));
        QVERIFY(page.html.contains(QStringLiteral("Caution &amp; clés")));

        // A code with the usual shape but never registered gives a 404 that still carries a
        // readable page for whoever scanned it.
        const Page unknown = fetch(server.origin() + QStringLiteral("/verifier/AAAA-BBBB-CCCC-DDDD"));
        QCOMPARE(unknown.status, 404);
        QVERIFY(unknown.html.contains(QStringLiteral("Document introuvable")));
    }
};

QTEST_MAIN(VerifiableDocumentTest)
#include "tst_verifiable_document.moc"
