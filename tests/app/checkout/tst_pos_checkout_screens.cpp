// Checkout's sheets on a small host page, driven the way a cashier would:
// the checkout sheet with a discount and a mixed payment, the WhatsApp
// dialog, the ticket codes (each QR scanned back as a phone would) and the
// receipt sheet; every one saved as a picture, light and dark, wide and
// narrow, with the receipt PDF itself.
#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPdfDocument>
#include <QQuickItemGrabResult>
#include <QSignalSpy>
#include <QTest>

#include "../documents/read_pdf.h"
#include "await.h"
#include "core/session/view_only.h"
#include "core/theme/app_colors.h"
#include "core/theme/formats.h"
#include "fake_preferences.h"
#include "features/pos/data/pos_recu.h"
#include "features/pos/data/pos_storage.h"
#include "kit_view.h"
#include "qr_reader.h"
#include "screen_driver.h"

namespace {
QJsonObject produit(const QString &id, const QString &nom, const QString &categorie, double prix) {
    return {{"id", id}, {"nom", nom}, {"categorie", categorie}, {"prix", prix}};
}

// The lines come to 2 × 300 + 2 × 200 + 1 × 1500 = 2500. With the 10 % discount 250 comes off and
// 2250 is due. The tests below compare against these three amounts, so a changed price or quantity
// must be carried over to them.
QVariantMap commande(bool remise) {
    QJsonObject order{{"label", "Table 5"},
                      {"lignes", QJsonArray{QJsonObject{{"produit", produit("p1", "Soda", "boisson", 300)}, {"quantite", 2}},
                                            QJsonObject{{"produit", produit("p2", "Ticket VIP", "ticket", 200)}, {"quantite", 2}},
                                            QJsonObject{{"produit", produit("p3", "Brochettes de bœuf", "nourriture", 1500)}, {"quantite", 1}}}},
                      {"clientNom", "Awa Koné"},
                      {"clientTel", "0701020304"}};
    if (remise)
        order.insert("remise", QJsonObject{{"estPourcentage", true}, {"valeur", 10}, {"motif", "fidelite"}});
    return order.toVariantMap();
}

// The id here is the one the tests later give to loadVentesCaisse() when they read the stored
// sales back.
const QVariantMap kCaisse{{"id", "default"}, {"nom", "Caisse principale"}, {"createdAt", "2026-07-14T08:00:00.000"}};
const QVariantMap kServeur{{"id", "s1"}, {"nom", "Awa"}};

// Creates the output folder when it is missing, so a picture can be saved on a fresh build tree.
// mkpath() also succeeds when the folder is already there.
QString outputPath(const QString &name) {
    QDir().mkpath(QStringLiteral(ZELKA_TEST_OUTPUT));
    return QStringLiteral(ZELKA_TEST_OUTPUT) + QStringLiteral("/checkout-") + name + QStringLiteral(".png");
}
} // namespace

// The tests are one continuous scenario on a single page: Qt Test runs the slots in the order they
// are declared, and a test starts from the sheet the one before left open. Moving one, or running
// it alone, takes away its starting point.
class PosCheckoutScreensTest : public QObject {
    Q_OBJECT
    std::unique_ptr<KitView> kit;
    // Filled by the mixed payment test from what the flow hands back, then read by the ticket test
    // and the PDF test.
    QVariantMap soldSale;

    QObject *flow() { return kit->object(QStringLiteral("flow")); }

    void grabBoth(const QString &name) {
        ScreenDriver(&kit->view()).grabWidthsAndThemes(QStringLiteral("checkout"), name);
    }

    // The click comes first because it gives the field the focus that the typed keys need. A
    // failed QVERIFY2 here leaves this helper but not the test that called it.
    void typeInto(const QString &field, const QString &text) {
        QQuickItem *item = kit->item(field);
        QVERIFY2(item, qPrintable(field));
        kit->click(item);
        kit->type(text);
    }

    // The primary button of one sheet (every sheet has one of that name).
    QQuickItem *primaryOf(const QString &sheet) {
        // The search starts at the sheet's own object, since a search of the whole page by that
        // shared name could return another sheet's button. Null when the sheet or its button is
        // not there.
        QObject *popup = kit->object(sheet);
        return popup ? popup->findChild<QQuickItem *>(QStringLiteral("sheetPrimaryButton")) : nullptr;
    }

    // What the checkout sheet holds but does not show.
    QVariant checkoutProperty(const char *name) const {
        // The QML property holds the checkout as an object pointer. Without one the caller gets an
        // invalid QVariant, which reads as 0 or an empty string.
        const auto *checkout =
            kit->foundObject(QStringLiteral("encaisserSheet"))->property("checkout").value<QObject *>();
        return checkout ? checkout->property(name) : QVariant();
    }

    // False both for an object that does not exist and for one that is hidden, so a negative check
    // does not tell the two apart.
    bool shown(const QString &name) {
        QObject *found = kit->object(name);
        return found && found->property("visible").toBool();
    }

    // Calls the QML function by name, with each argument wrapped as a QVariant as untyped QML
    // parameters require. It returns once the sheet reports itself open, so callers can read its
    // content straight away.
    void open(bool remise) {
        QMetaObject::invokeMethod(flow(), "ouvrir", Q_ARG(QVariant, kCaisse), Q_ARG(QVariant, kServeur),
                                  Q_ARG(QVariant, commande(remise)), Q_ARG(QVariant, QStringLiteral("table-5")));
        QVERIFY(kit->waitOpened(QStringLiteral("encaisserSheet")));
    }

  private slots:
    void initTestCase() {
        KitView::prepareProcess();
        FakePreferences::install();
        // The host page keeps what the flow's signal carries in two properties of its root, sold
        // and soldKey. The tests read the outcome of a sale there. sold starts as null, which is
        // how a test can tell that nothing has been handed back yet.
        kit = std::make_unique<KitView>(
            "Rectangle { color: AppColors.background\n"
            "  property var sold: null\n"
            "  property string soldKey: ''\n"
            "  EncaissementFlow { objectName: 'flow'; anchors.fill: parent\n"
            "    onEncaisse: (vente, cle) => { parent.sold = vente; parent.soldKey = cle } }\n"
            "}",
            QSize(1280, 800));
        QVERIFY2(kit->load(), qPrintable(kit->errors()));
    }

    void checkoutSheetShowsTheOrderAndItsDiscount();
    void mixedPaymentThenConfirmStoresTheSale();
    void ticketCodesScanBackAndLeadToTheReceipt();
    void receiptPdfAsPictures();
    void aViewAsAnotherUserSaysWhyNothingIsSold();
};

void PosCheckoutScreensTest::checkoutSheetShowsTheOrderAndItsDiscount() {
    open(false);
    // Without a discount the gross amount would only repeat the total, so it is expected to stay
    // hidden.
    QVERIFY(!shown("encaisserBrut"));
    QCOMPARE(kit->read("encaisserTotal", "text").toString(), "Encaisser " + Formats::money(2500));
    QVERIFY(kit->read("encaisserServeur", "text").toString() == QStringLiteral("Serveur : Awa"));
    grabBoth(QStringLiteral("sheet-one-mode"));
    // Leaves a mode other than the first one chosen before closing, so that the next opening has
    // something to reset.
    kit->click(QStringLiteral("mode_2"));
    QTRY_COMPARE(checkoutProperty("mode").toInt(), 2);
    QMetaObject::invokeMethod(kit->object("encaisserSheet"), "close");
    QVERIFY(kit->waitOpened(QStringLiteral("encaisserSheet"), false));

    open(true); // a new opening starts again: discount shown, cash chosen
    QTRY_VERIFY(shown("encaisserBrut"));
    QCOMPARE(kit->read("encaisserBrut", "text").toString(), Formats::money(2500));
    QCOMPARE(kit->read("encaisserTotal", "text").toString(), "Encaisser " + Formats::money(2250));
    // The discount's block must have content of its own; the exact wording is checked on the
    // checkout object just after.
    QVERIFY(kit->foundObject("encaisserRemise")->findChildren<QObject *>().size() > 0);
    // 10 % of 2500 is 250, the saving named at the end of the text.
    QCOMPARE(checkoutProperty("remiseTexte").toString(),
             "-10% — Fidélité — Économie : " + Formats::money(250));
    grabBoth(QStringLiteral("sheet-discount"));
}

// Goes on with the discounted order the previous test left open, so 2250 is due and not 2500.
void PosCheckoutScreensTest::mixedPaymentThenConfirmStoresTheSale() {
    kit->click(QStringLiteral("paiementMixteButton"));
    QVERIFY(kit->waitOpened(QStringLiteral("paiementMixteSheet")));
    // This 250 and the 2000 typed next meet the 2250 due, which brings the remainder to 0.
    typeInto(QStringLiteral("mixteMontant_2"), QStringLiteral("250"));
    typeInto(QStringLiteral("mixteMontant_0"), QStringLiteral("2a0.00")); // only the digits go in: 2000
    QTRY_COMPARE(kit->read("mixteSaisi", "text").toString(), Formats::money(2250));
    QTRY_COMPARE(kit->read("mixteReste", "text").toString(), Formats::money(0));
    grabBoth(QStringLiteral("mixed-sheet"));
    // Checked before the click, since primaryOf() returns null when the sheet has no such button.
    QVERIFY(primaryOf("paiementMixteSheet"));
    kit->click(primaryOf("paiementMixteSheet"));
    QVERIFY(kit->waitOpened(QStringLiteral("paiementMixteSheet"), false));
    QTRY_VERIFY(shown("encaisserMixte"));
    grabBoth(QStringLiteral("sheet-mixed"));

    QObject *checkout = kit->foundObject("encaisserSheet")->property("checkout").value<QObject *>();
    QVERIFY2(checkout, "no checkout on encaisserSheet");
    // The sale is confirmed by calling the checkout's method directly, not by pressing the button.
    // The button itself is pressed in the view-only test.
    QMetaObject::invokeMethod(checkout, "confirmer");
    // The property begins as a QML null, so both checks are needed: the value must exist and must
    // no longer be null. QTRY keeps the event loop running until the signal has arrived.
    QTRY_VERIFY(kit->root()->property("sold").isValid() && !kit->root()->property("sold").isNull());
    soldSale = kit->root()->property("sold").toMap();
    QCOMPARE(kit->root()->property("soldKey").toString(), QStringLiteral("table-5"));
    // Reads the store itself and not the page. One sale is expected, with two parts, and its
    // single mode is cash although the field numbered 2 was filled first.
    const QList<Vente> stored = await(loadVentesCaisse(QStringLiteral("default")));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().paiementsMixtes.size(), 2);
    QCOMPARE(stored.first().modePaiement, ModePaiement::especes);
    QCOMPARE(stored.first().total, 2250.0);

    QVERIFY(kit->waitOpened(QStringLiteral("whatsAppRecuDialog")));
    // The number is the order's clientTel, carried through to the dialog without anyone typing it
    // again.
    QCOMPARE(kit->read("whatsAppTel", "text").toString(), QStringLiteral("0701020304"));
    grabBoth(QStringLiteral("whatsapp"));
}

void PosCheckoutScreensTest::ticketCodesScanBackAndLeadToTheReceipt() {
    // Passing over the dialog leads on to the tickets, so the codes are shown even when no message
    // is sent.
    kit->click(QStringLiteral("whatsAppIgnorer"));
    QVERIFY(kit->waitOpened(QStringLiteral("ticketsSheet")));
    const QVariantList lignes = soldSale.value("lignes").toList();
    // Index 1 is the "Ticket VIP" line of commande(), the one in the ticket category.
    const QString lineCode = lignes.at(1).toMap().value("qrCode").toString();
    QVERIFY(lineCode.startsWith("TKT_"));
    // That line has a quantity of 2, hence two codes to scan. Items are numbered from 1 while the
    // codes end in a number from 0: ticketQr_1 must read as the line's code followed by _0.
    for (int n = 1; n <= 2; ++n) {
        QQuickItem *qr = kit->item(QStringLiteral("ticketQr_%1").arg(n));
        QVERIFY(qr);
        // The picture loads on its own time; a grab made earlier would hold no code to read.
        QTRY_COMPARE(qr->property("status").toInt(), 1); // Image.Ready
        const QSharedPointer<QQuickItemGrabResult> grab = qr->grabToImage(QSize(320, 320));
        // The grab finishes in a later frame. The spy is attached before the event loop runs
        // again, so the signal cannot slip past it.
        QSignalSpy ready(grab.data(), &QQuickItemGrabResult::ready);
        QVERIFY(ready.wait(deadline(3000)));
        const ReadQr read = readQr(grab->image());
        QVERIFY2(read.found, qPrintable(QStringLiteral("ticket %1 does not scan").arg(n)));
        QCOMPARE(read.text, lineCode + QStringLiteral("_%1").arg(n - 1));
    }
    // Two cards and no third: the soda and the food lines must not produce tickets.
    QVERIFY(!kit->object(QStringLiteral("ticketCard_3")));
    grabBoth(QStringLiteral("tickets"));

    QVERIFY(primaryOf("ticketsSheet"));
    kit->click(primaryOf("ticketsSheet"));
    QVERIFY(kit->waitOpened(QStringLiteral("recuSheet")));
    QTRY_VERIFY(kit->object(QStringLiteral("recu_share")));
    QTRY_VERIFY(kit->object(QStringLiteral("recu_print")));
    grabBoth(QStringLiteral("receipt-sheet"));
}

void PosCheckoutScreensTest::receiptPdfAsPictures() {
    // The receipt is built from the map the flow handed back, so this also shows that the map
    // converts to a full Vente again.
    ReadPdf receipt(PosRecuGenerator::generate(Vente::fromJson(QJsonObject::fromVariantMap(soldSale))));
    QVERIFY(receipt.ok());
    QPdfDocument &pdf = receipt.document;
    for (const QSize size : {QSize(1280, 800), QSize(400, 800)}) {
        const QSizeF points = pdf.pagePointSize(0);
        // The tighter side decides, with 20 pixels kept free on each edge. A page of 200 × 600
        // points on 1280 × 800 gives min(760 / 600, 1240 / 200), about 1.27, so it is drawn 760
        // pixels high.
        const double scale = qMin((size.height() - 40) / points.height(), (size.width() - 40) / points.width());
        const QImage page = pdf.render(0, (points * scale).toSize());
        QImage canvas(size, QImage::Format_RGB32);
        canvas.fill(QColor(0xE5, 0xE7, 0xEB));
        QPainter painter(&canvas);
        const QRect paper((size.width() - page.width()) / 2, 20, page.width(), page.height());
        // The rendered page has a transparent ground, so white paper is laid under it; otherwise
        // the grey canvas would show through.
        painter.fillRect(paper, Qt::white);
        painter.drawImage(paper.topLeft(), page);
        painter.end();
        QVERIFY(canvas.save(outputPath(QStringLiteral("receipt-pdf-%1").arg(size.width()))));
    }
}

// Viewing the app as the register's owner: the sheet says why the sale is
// not made, and the order stays on it.
void PosCheckoutScreensTest::aViewAsAnotherUserSaysWhyNothingIsSold() {
    // The ticket test ended with the receipt sheet open. It has to be closed before a new order
    // can be brought up.
    QMetaObject::invokeMethod(kit->object("recuSheet"), "close");
    QVERIFY(kit->waitOpened(QStringLiteral("recuSheet"), false));
    // Counted before the attempt and compared at the end, so the check holds however many sales
    // the earlier tests stored.
    const qsizetype before = await(loadVentesCaisse(QStringLiteral("default"))).size();
    // From here to ViewOnly::end() the app is in view-only mode. The mode must be ended before the
    // test returns, or it would stay on for whatever runs afterwards.
    await(ViewOnly::begin());
    open(false);
    kit->click(primaryOf("encaisserSheet"));
    QTRY_VERIFY(shown("encaisserErreur"));
    // Only the start of the text is compared, which leaves the sheet free to add something after
    // the message. On failure the text actually shown is printed.
    QVERIFY2(kit->read("encaisserErreur", "text").toString().startsWith(ViewOnly::message()),
             qPrintable(kit->read("encaisserErreur", "text").toString()));
    QVERIFY(shown("encaisserSheet"));
    grabBoth(QStringLiteral("sheet-view-only"));
    await(ViewOnly::end());
    QCOMPARE(await(loadVentesCaisse(QStringLiteral("default"))).size(), before);
}

QTEST_MAIN(PosCheckoutScreensTest)
#include "tst_pos_checkout_screens.moc"
