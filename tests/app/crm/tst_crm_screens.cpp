#include <QJsonObject>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

#include "await.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "core/theme/app_colors.h"
#include "features/crm/data/prospect_store.h"
#include "features/notifications/data/notification_routes.h"
#include "features/notifications/data/notifications_notifier.h"
#include "screen_test.h"

// The pipeline, the prospect form and the prospect detail, driven as a user
// does from the Plus hub: a first prospect through the form, its moves on
// the board, won with its notification, which opens it again.
class CrmScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    CrmScreensTest() : ScreenTest(QStringLiteral("crm")) {}

  private:
    QString onlyProspectId() {
        const QList<Prospect> list = await(ProspectStore::load(Preferences::instance().account()));
        return list.size() == 1 ? list.first().id : QString();
    }
    template <typename T> T *named(const char *name) const {
        return view->rootObject()->findChild<T *>(QString::fromLatin1(name));
    }
    void grabStill(const QString &shot) {
        // The pointer off every control, so no tooltip shows in the pictures.
        QTest::mouseMove(view.get(), QPoint(view->width() - 2, view->height() / 2));
        QTest::qWait(300);
        grabThemes(shot);
    }

  private slots:
    void initTestCase() { QVERIFY2(startSignedIn(), qPrintable(failure)); }
    // The board's columns build their lists whole: a part of a list that
    // cannot be built is a fault, never a warning to live with.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Component is not ready"))); }

    void aFirstProspectThroughTheForm() {
        // The hub's cards push their screen; a wide window's side bar shows it in place.
        view->resize(899, 800);
        QTRY_VERIFY(shown(QStringLiteral("nav_Plus")));
        ui->click(QStringLiteral("nav_Plus"));
        QTRY_VERIFY(shown(QStringLiteral("hubCard_Processus commerciaux")));
        ui->click(QStringLiteral("hubCard_Processus commerciaux"));
        QTRY_VERIFY(shown(QStringLiteral("pipelineEmpty")));
        QTRY_VERIFY(shown(QStringLiteral("pipelineNouveau")));
        QVERIFY(!shown(QStringLiteral("pipelineSummary")));
        grabStill(QStringLiteral("pipeline-empty"));

        ui->click(QStringLiteral("pipelineAddFirst"));
        QTRY_VERIFY(shown(QStringLiteral("prospectFormScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Nouveau prospect")));
        // No name: nothing is stored.
        ui->click(QStringLiteral("prospectSave"));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("prospectNom"))->property("errorText").toString(),
                     QStringLiteral("Requis"));
        typeInto(QStringLiteral("prospectNom"), QStringLiteral("Awa Koné"));
        typeInto(QStringLiteral("prospectTel"), QStringLiteral("07 08 09 10 11"));
        typeInto(QStringLiteral("prospectNomEvenement"), QStringLiteral("Mariage Koné"));
        // A figure with dots is refused rather than stored as 0.
        typeInto(QStringLiteral("prospectBudget"), QStringLiteral("1.500.000"));
        ui->click(QStringLiteral("prospectSave"));
        QTRY_VERIFY(
            !ui->anyFound(QStringLiteral("prospectBudget"))->property("errorText").toString().isEmpty());
        QVERIFY(shown(QStringLiteral("prospectFormScreen")));
        QCOMPARE(onlyProspectId(), QString());
        ui->click(QStringLiteral("prospectBudget")); // in view, with its message
        grabStill(QStringLiteral("form-refused-budget"));

        setField(QStringLiteral("prospectBudget"), QStringLiteral("1 500 000"));
        ui->click(QStringLiteral("prospectSave"));
        QTRY_VERIFY(!ui->item(QStringLiteral("prospectFormScreen")));
        QTRY_VERIFY(shown(QStringLiteral("pipelineSummary")));
        QTRY_COMPARE(textOf(QStringLiteral("colonne_nouveau_count")), QStringLiteral("1"));
        QTRY_COMPARE(textOf(QStringLiteral("summaryEnCoursValue")), QStringLiteral("1"));
        QTRY_VERIFY(textOf(QStringLiteral("summaryValeurValue")).startsWith(QStringLiteral("1")));
        QTRY_VERIFY(textOf(QStringLiteral("summaryValeurValue")).endsWith(QStringLiteral("FCFA")));
        QTRY_COMPARE(textOf(QStringLiteral("summaryRelanceValue")), QStringLiteral("0"));
        const QString id = onlyProspectId();
        QVERIFY(!id.isEmpty());
        grabStill(QStringLiteral("pipeline"));
    }

    void movedWonAndOpenedFromItsNotification() {
        const QString id = onlyProspectId();
        ui->click(QStringLiteral("prospectCard_") + id);
        QTRY_VERIFY(shown(QStringLiteral("prospectDetailScreen")));
        QTRY_COMPARE(textOf(QStringLiteral("etapeCouranteLabel")), QStringLiteral("Nouveau"));
        QTRY_VERIFY(shown(QStringLiteral("actionWhatsApp")));
        QTRY_VERIFY(shown(QStringLiteral("actionCreerDevis")));
        grabStill(QStringLiteral("detail"));

        ui->click(QStringLiteral("etapeChip_contacte"));
        QTRY_COMPARE(textOf(QStringLiteral("etapeCouranteLabel")), QStringLiteral("Contacté"));

        // A follow-up planned for today is due at once.
        QObject *model = named<QObject>("prospectDetailModel");
        QVERIFY(model);
        QMetaObject::invokeMethod(model, "planifierRelance", Q_ARG(QString, id),
                                  Q_ARG(QDate, QDate::currentDate()));
        QTRY_VERIFY(shown(QStringLiteral("row_Relance prévue")));
        QTRY_COMPARE(
            ui->anyFound(QStringLiteral("row_Relance prévue_value"))->property("color").value<QColor>(),
            AppColors::error());

        // The quote form tells which quote it saved: the prospect links it
        // by its id and has now been sent one.
        QObject *request = named<QObject>("prospectDevisRequest");
        QVERIFY(request);
        QMetaObject::invokeMethod(request, "saved", Q_ARG(QString, QStringLiteral("devis-1")));
        QTRY_COMPARE(textOf(QStringLiteral("etapeCouranteLabel")), QStringLiteral("Devis envoyé"));
        QTRY_VERIFY(shown(QStringLiteral("actionVoirDevis")));
        QTRY_VERIFY(!shown(QStringLiteral("actionCreerDevis")));
        grabStill(QStringLiteral("detail-follow-up"));

        ui->click(QStringLiteral("actionPerdu"));
        QTRY_VERIFY(shown(QStringLiteral("motif_datePrise")));
        ui->tap(QStringLiteral("motif_datePrise"));
        QTRY_COMPARE(textOf(QStringLiteral("etapeCouranteLabel")), QStringLiteral("Perdu"));
        QTRY_COMPARE(textOf(QStringLiteral("row_Motif de perte_value")), QStringLiteral("Date déjà prise"));
        QTRY_VERIFY(!shown(QStringLiteral("actionGagne")));
        grabStill(QStringLiteral("detail-lost"));
        // Back to an active stage: the reason stays.
        ui->click(QStringLiteral("etapeChip_negociation"));
        QTRY_COMPARE(textOf(QStringLiteral("etapeCouranteLabel")), QStringLiteral("Négociation"));
        QVERIFY(shown(QStringLiteral("row_Motif de perte")));

        ui->click(QStringLiteral("actionGagne"));
        QTRY_COMPARE(textOf(QStringLiteral("etapeCouranteLabel")), QStringLiteral("Gagné"));
        QTRY_VERIFY(!shown(QStringLiteral("actionGagne")));
        const QList<Prospect> stored = await(ProspectStore::load(Preferences::instance().account()));
        QCOMPARE(stored.first().etape, EtapePipeline::gagne);

        // The notification leads back to this prospect.
        QVERIFY(ui->waitUntilStill(QStringLiteral("prospectDetailScreen")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(shown(QStringLiteral("pipelineScreen")));
        QTRY_COMPARE(textOf(QStringLiteral("colonne_gagne_count")), QStringLiteral("1"));
        QTRY_COMPARE(textOf(QStringLiteral("summaryEnCoursValue")), QStringLiteral("0"));
        const auto target = NotificationRoutes::target(QStringLiteral("prospect:") + id);
        QVERIFY(target);
        NotificationRoutes::open(*target);
        QTRY_VERIFY(shown(QStringLiteral("prospectDetailScreen")));
        QTRY_COMPARE(textOf(QStringLiteral("etapeCouranteLabel")), QStringLiteral("Gagné"));

        // Deleted: the screen closes, and the route finds nothing.
        ui->click(QStringLiteral("prospectDelete"));
        QTRY_VERIFY(shown(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY(!ui->item(QStringLiteral("prospectDetailScreen")));
        QTRY_COMPARE(onlyProspectId(), QString());
        NotificationRoutes::open(*target);
        QTRY_VERIFY(shown(QStringLiteral("prospectIntrouvable")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("prospectDetailScreen")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(!ui->item(QStringLiteral("prospectDetailScreen")));
        QTRY_VERIFY(shown(QStringLiteral("pipelineEmpty")));
    }
};

QTEST_MAIN(CrmScreensTest)
#include "tst_crm_screens.moc"
