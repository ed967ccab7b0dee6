#include <QDir>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "core/navigation/navigator.h"
#include "core/services/documents/document_job.h"
#include "read_pdf.h"
#include "screen_test.h"

// The waiver form from the Plus hub: a template filled from the fields,
// the document registered with the back end and offered in its sheet, with
// the verification block, and without it when the back end fails.
class DocumentFormScreenTest : public ScreenTest {
    Q_OBJECT
  public:
    DocumentFormScreenTest() : ScreenTest(QStringLiteral("waiver")) {}

  private:
    DocumentJob *latestJob() const {
        QQuickItem *page = ui->anyItem(QStringLiteral("documentFormScreen"));
        if (!page)
            return nullptr;
        const QList<DocumentJob *> jobs = page->findChildren<DocumentJob *>(Qt::FindDirectChildrenOnly);
        return jobs.isEmpty() ? nullptr : jobs.last();
    }
    // The document's page as printed, beside the screens' pictures.
    void savePage(const QByteArray &pdf, const QString &name) {
        ReadPdf read(pdf);
        QVERIFY(read.ok());
        QCOMPARE(read.pages(), 1);
        QDir().mkpath(QStringLiteral(ZELKA_TEST_OUTPUT));
        QVERIFY(read.renderOnWhite(0, 110).save(QStringLiteral(ZELKA_TEST_OUTPUT "/") + name + ".png"));
    }
    void grabStill(const QString &shot) {
        // The pointer off every control, so no tooltip shows in the pictures.
        QTest::mouseMove(view.get(), QPoint(view->width() - 2, view->height() / 2));
        QTest::qWait(300);
        grabThemes(shot);
    }
    void generate(QByteArray &pdf) {
        QPointer<DocumentJob> before = latestJob();
        ui->click(QStringLiteral("documentGenerer"));
        QTRY_VERIFY(latestJob() && latestJob() != before.data());
        DocumentJob *job = latestJob();
        QTRY_VERIFY(job->ready());
        QTRY_VERIFY(shown(QStringLiteral("exportShare")));
        pdf = job->pdf();
    }

  private slots:
    void initTestCase() { QVERIFY2(startSignedIn(), qPrintable(failure)); }

    void aWaiverRegisteredThenOneWithoutTheBackEnd() {
        // As the hub's "Décharge" card opens it.
        Navigator::instance()->push(QStringLiteral("DocumentFormScreen"), {{"type", "decharge"}});
        QTRY_VERIFY(shown(QStringLiteral("documentFormScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Nouveau — Décharge")));
        QVERIFY(!shown(QStringLiteral("mode_Wave")));
        grabStill(QStringLiteral("form"));

        // Required fields first.
        ui->click(QStringLiteral("documentGenerer"));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("docNom"))->property("errorText").toString(),
                     QStringLiteral("Champ requis"));
        QVERIFY(server.requestBodies("POST", "/documents").isEmpty());

        typeInto(QStringLiteral("docNom"), QStringLiteral("Awa Koné"));
        typeInto(QStringLiteral("docObjet"), QStringLiteral("Salle A, clés et sono"));
        typeInto(QStringLiteral("docMontant"), QStringLiteral("50 000"));
        ui->click(QStringLiteral("modele_1"));
        QTRY_VERIFY(textOf(QStringLiteral("docTexte"))
                        .startsWith(QStringLiteral(
                            "Je soussigné(e) Awa Koné reconnais avoir reçu la somme de 50 000 FCFA")));

        QByteArray registered;
        generate(registered);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(textOf(QStringLiteral("exportTitle")), QStringLiteral("Décharge prêt"));
        QVERIFY(!shown(QStringLiteral("exportWhatsApp")));
        const QJsonObject sent = server.lastBody("POST", "/documents");
        QCOMPARE(sent.value("type").toString(), QStringLiteral("DECHARGE"));
        QCOMPARE(sent.value("amount").toDouble(), 50000.0);
        QVERIFY(withoutSpaces(ReadPdf(registered).allText()).contains(QStringLiteral("Documentauthentique")));
        grabStill(QStringLiteral("sheet"));
        savePage(registered, QStringLiteral("waiver-pdf-verified"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("exportShare")));

        // The back end fails: the document comes out all the same, silently,
        // without the block.
        server.script("POST", "/documents", 500, QJsonObject{{"message", "Panne"}});
        QByteArray unregistered;
        generate(unregistered);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(
            !withoutSpaces(ReadPdf(unregistered).allText()).contains(QStringLiteral("Documentauthentique")));
        savePage(unregistered, QStringLiteral("waiver-pdf-unverified"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("exportShare")));
    }
};

QTEST_MAIN(DocumentFormScreenTest)
#include "tst_document_form_screen.moc"
