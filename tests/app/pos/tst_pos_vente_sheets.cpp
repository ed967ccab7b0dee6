// The models behind the selling screen's sheets: the discount with its
// manager PIN, the customer picker and the reservation picker, against the
// in-memory preferences and the local back end.
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "await.h"
#include "core/api/api_client.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/auth/data/auth_flows.h"
#include "features/pos/data/pos_storage.h"
#include "features/pos/data/pos_vente_sheets.h"
#include "features/reservations/data/reservations_providers.h"
#include "test_server.h"

namespace {
const QString kPassword = QStringLiteral("motdepasse1");
const QString kReservations = QStringLiteral("/vovad/reservations");

using Serveurs = QList<Serveur>;

// Awa is a waiter, Koné a manager.
Serveurs equipe() {
    return {Serveur::nouveau("s1", "Awa", "1111"), Serveur::nouveau("s2", "Koné", "2222", true)};
}

void typePin(RemiseModel &model, const QString &digits) {
    for (const QChar digit : digits)
        model.chiffre(QString(digit));
}

QVariantMap remiseMap(bool pct, double valeur, const QString &motif) {
    return {{"estPourcentage", pct}, {"valeur", valeur}, {"motif", motif}};
}
} // namespace

Q_DECLARE_METATYPE(Serveurs)

class PosVenteSheetsTest : public QObject {
    Q_OBJECT
    TestServer server;
    FakePreferences *prefs = nullptr;
    std::unique_ptr<ProviderContainer> container;
    QString token;

    // Opens the model the way the sheet does and waits for the waiters.
    void ouvrir(RemiseModel &model, double brut, const QString &serveurId = {}, const QVariantMap &actuelle = {}) {
        QSignalSpy pret(&model, &RemiseModel::pretAOuvrir);
        model.ouvrir(brut, serveurId, actuelle);
        QTRY_COMPARE(pret.size(), 1);
    }

    void charger(ReservationPickerModel &model, const QString &lie = {}) {
        model.charger(lie);
        QTRY_VERIFY(!model.loading());
    }

    QStringList labels(const ReservationPickerModel &model) {
        QStringList out;
        for (const QVariant &row : model.lignes()) {
            const QVariantMap r = row.toMap();
            out.append(r.value("id").toString() + u'|' + r.value("label").toString() +
                       (r.value("lie").toBool() ? QStringLiteral("|lie") : QString()));
        }
        return out;
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        MarketplaceConfig::setBaseUrl(server.origin());
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install();
        const QString email = QStringLiteral("remise%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
        server.registerAccount(email, kPassword);
        token = server.signIn(email, kPassword);
        container = std::make_unique<ProviderContainer>();
        // Failed loads are tried again at once, so a failure shows quickly.
        container->setRetryScheduler([](std::chrono::milliseconds, QObject *context, std::function<void()> retry) {
            QTimer::singleShot(0, context, std::move(retry));
        });
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        await(AuthFlows::signIn(container.get(), email, kPassword));
    }

    void init() {
        server.reset();
        await(saveServeurs({}));
        await(saveClients({}));
    }

    void cleanupTestCase() { ProviderContainer::setCurrent(nullptr); }

    // Who may grant a discount without typing a PIN, and when a PIN helps.
    void discountLockFollowsTheManagerRule_data() {
        QTest::addColumn<Serveurs>("serveurs");
        QTest::addColumn<QString>("aLaCaisse");
        QTest::addColumn<bool>("ouvert");
        QTest::addColumn<bool>("pinRequis");
        QTest::addColumn<bool>("message");
        QTest::newRow("no waiter on the device") << Serveurs{} << QString() << true << false << false;
        QTest::newRow("a manager at the register") << equipe() << "s2" << true << false << false;
        QTest::newRow("a plain waiter at the register") << equipe() << "s1" << false << true << false;
        QTest::newRow("nobody at the register") << equipe() << QString() << false << true << false;
        QTest::newRow("a waiter since deleted") << equipe() << "s9" << false << true << false;
        QTest::newRow("no manager at all") << Serveurs{equipe().first()} << QString() << false << false << true;
    }
    void discountLockFollowsTheManagerRule() {
        QFETCH(Serveurs, serveurs);
        QFETCH(QString, aLaCaisse);
        QFETCH(bool, ouvert);
        QFETCH(bool, pinRequis);
        QFETCH(bool, message);
        await(saveServeurs(serveurs));
        RemiseModel model;
        ouvrir(model, 15000, aLaCaisse);
        QCOMPARE(model.deverrouille(), ouvert);
        QCOMPARE(model.pinRequis(), pinRequis);
        QCOMPARE(!model.message().isEmpty(), message);
        QSignalSpy applique(&model, &RemiseModel::applique);
        model.appliquer();
        QCOMPARE(applique.size(), ouvert ? 1 : 0);
    }

    // A plain waiter's PIN is refused like a wrong one; three wrong PINs
    // make the keypad wait, even for the manager's, and reopening the sheet
    // does not lift the wait.
    void discountPinNeedsAManagerAndSlowsDown() {
        await(saveServeurs(equipe()));
        RemiseModel model;
        ouvrir(model, 15000);
        QSignalSpy applique(&model, &RemiseModel::applique);
        typePin(model, "1111");
        QVERIFY(!model.deverrouille());
        QVERIFY(model.pad()->erreur());
        QCOMPARE(model.pad()->saisis(), 0);
        model.chiffre("2"); // the next digit hides the message
        QVERIFY(!model.pad()->erreur());
        typePin(model, "999");
        typePin(model, "3333");
        QVERIFY(model.pad()->attente() > 0);
        ouvrir(model, 15000);
        QVERIFY(model.pad()->attente() > 0);
        typePin(model, "2222");
        QVERIFY(!model.deverrouille());
        model.appliquer();
        QCOMPARE(applique.size(), 0);

        RemiseModel autre;
        ouvrir(autre, 15000);
        typePin(autre, "2222");
        QVERIFY(autre.deverrouille());
        QSignalSpy accorde(&autre, &RemiseModel::applique);
        autre.appliquer();
        QCOMPARE(accorde.size(), 1);
        // Unlocked lives as long as one opening.
        ouvrir(autre, 15000);
        QVERIFY(!autre.deverrouille());
    }

    // What "Appliquer la remise" hands back, in the stored form. A fixed
    // amount reads as every typed amount does: grouped francs, never a
    // decimal; what does not read says why under the field.
    void discountResult_data() {
        QTest::addColumn<double>("pourcentage"); // 0: no chip tapped
        QTest::addColumn<QString>("montant");     // null: the amount box not tapped
        QTest::addColumn<int>("motif");           // -1: not changed
        QTest::addColumn<QVariantMap>("attendu"); // empty: nothing applied
        QTest::addColumn<bool>("refuse");         // the field shows a message
        QTest::newRow("defaults") << 0.0 << QString() << -1 << remiseMap(true, 10, "fidelite") << false;
        QTest::newRow("25 % promotion")
            << 25.0 << QString() << 1 << remiseMap(true, 25, "promotion") << false;
        QTest::newRow("fixed amount") << 0.0 << "2500" << 2 << remiseMap(false, 2500, "offert") << false;
        QTest::newRow("fixed grouped by a space")
            << 0.0 << "5 000" << -1 << remiseMap(false, 5000, "fidelite") << false;
        QTest::newRow("fixed grouped by a no-break space")
            << 0.0 << QStringLiteral("12\u00a0500") << -1 << remiseMap(false, 12500, "fidelite") << false;
        QTest::newRow("fixed decimal") << 0.0 << " 2500.5 " << -1 << QVariantMap() << true;
        QTest::newRow("fixed empty") << 0.0 << "" << -1 << QVariantMap() << false;
        QTest::newRow("fixed zero") << 0.0 << "0" << -1 << QVariantMap() << false;
        QTest::newRow("fixed negative") << 0.0 << "-500" << -1 << QVariantMap() << true;
        QTest::newRow("fixed comma") << 0.0 << "2,5" << -1 << QVariantMap() << true;
        QTest::newRow("fixed text") << 0.0 << "abc" << -1 << QVariantMap() << true;
        QTest::newRow("fixed overflow") << 0.0 << "1e999" << -1 << QVariantMap() << true;
        // A fixed amount takes off at most the order's total (15 000 here).
        QTest::newRow("fixed above the total") << 0.0 << "20000" << -1 << remiseMap(false, 15000, "fidelite") << false;
        QTest::newRow("fixed at 100 milliards")
            << 0.0 << "100 000 000 000" << -1 << remiseMap(false, 15000, "fidelite") << false;
        QTest::newRow("fixed past what a sale holds") << 0.0 << "100000000001" << -1 << QVariantMap() << true;
        QTest::newRow("fixed of 400 digits") << 0.0 << QString(400, u'9') << -1 << QVariantMap() << true;
        QTest::newRow("chip after amount") << 50.0 << "2500" << 4 << remiseMap(true, 50, "autre") << false;
    }
    void discountResult() {
        QFETCH(double, pourcentage);
        QFETCH(QString, montant);
        QFETCH(int, motif);
        QFETCH(QVariantMap, attendu);
        QFETCH(bool, refuse);
        RemiseModel model;
        ouvrir(model, 15000);
        if (!montant.isNull()) {
            model.choisirMontantFixe();
            model.setMontantTexte(montant);
        }
        QCOMPARE(!model.montantErreur().isEmpty(), refuse);
        if (pourcentage > 0)
            model.choisirPourcentage(pourcentage);
        if (motif >= 0)
            model.setMotif(motif);
        QSignalSpy applique(&model, &RemiseModel::applique);
        model.appliquer();
        if (attendu.isEmpty()) {
            QCOMPARE(applique.size(), 0);
            QVERIFY(!model.apercuVisible());
            return;
        }
        QCOMPARE(applique.size(), 1);
        QCOMPARE(applique.first().first().toMap(), attendu);
        // Read back as the order will store it.
        QCOMPARE(Remise::fromJson(QJsonObject::fromVariantMap(attendu)).toJson().toVariantMap(), attendu);
    }

    // The preview shows what the order will take off, in whole francs and
    // never more than its total: the saving and the result add up to it.
    void discountPreview_data() {
        QTest::addColumn<double>("brut");
        QTest::addColumn<double>("pourcentage");
        QTest::addColumn<QString>("montant");
        QTest::addColumn<qint64>("economie");
        QTest::addColumn<qint64>("resultat");
        QTest::newRow("10 % by default") << 15000.0 << 0.0 << QString() << qint64(1500) << qint64(13500);
        QTest::newRow("15 % of an odd total") << 333.0 << 15.0 << QString() << qint64(50) << qint64(283);
        QTest::newRow("50 % of an odd total") << 1001.0 << 50.0 << QString() << qint64(501) << qint64(500);
        QTest::newRow("25 % of 2 502") << 2502.0 << 25.0 << QString() << qint64(626) << qint64(1876);
        QTest::newRow("fixed above the total") << 15000.0 << 0.0 << "20000" << qint64(15000) << qint64(0);
    }
    void discountPreview() {
        QFETCH(double, brut);
        QFETCH(double, pourcentage);
        QFETCH(QString, montant);
        QFETCH(qint64, economie);
        QFETCH(qint64, resultat);
        RemiseModel model;
        ouvrir(model, brut);
        if (pourcentage > 0)
            model.choisirPourcentage(pourcentage);
        if (!montant.isNull()) {
            model.choisirMontantFixe();
            model.setMontantTexte(montant);
        }
        QVERIFY(model.apercuVisible());
        QCOMPARE(model.apercuEconomie(), QStringLiteral("Économie : ") + Formats::money(double(economie)));
        QCOMPARE(model.apercuResultat(), QStringLiteral("→ ") + Formats::money(double(resultat)));
        // What the order then takes off is what the preview said.
        QSignalSpy applique(&model, &RemiseModel::applique);
        model.appliquer();
        QCOMPARE(applique.size(), 1);
        const Remise remise = Remise::fromJson(QJsonObject::fromVariantMap(applique.first().first().toMap()));
        QCOMPARE(remise.calculer(brut), double(economie));
    }

    // Reopened on an order's discount: its values chosen, the amount field
    // empty, and the removal offered.
    void discountReopensOnTheOrdersOwn() {
        RemiseModel model;
        ouvrir(model, 15000, {}, remiseMap(true, 25, "promotion"));
        QVERIFY(model.supprimable());
        QVERIFY(model.estPourcentage());
        QCOMPARE(model.valeur(), 25.0);
        QCOMPARE(model.motif(), int(MotifRemise::promotion));

        ouvrir(model, 15000, {}, remiseMap(false, 3000, "offert"));
        QVERIFY(!model.estPourcentage());
        QVERIFY(model.montantTexte().isEmpty());
        QVERIFY(!model.apercuVisible());
        QSignalSpy applique(&model, &RemiseModel::applique);
        model.appliquer();
        QCOMPARE(applique.size(), 0);

        ouvrir(model, 15000);
        QVERIFY(!model.supprimable());
        QCOMPARE(model.valeur(), 10.0);
        QCOMPARE(model.motif(), int(MotifRemise::fidelite));
    }

    // No list of waiters, no PIN to check: locked, with the reason.
    void discountStaysLockedWhenWaitersAreUnreadable() {
        prefs->seedRecord(Preferences::instance().storageKey("pos_serveurs"), "bad", "{pas un objet");
        RemiseModel model;
        ouvrir(model, 15000, {}, remiseMap(true, 10, "fidelite"));
        QVERIFY(!model.deverrouille());
        QVERIFY(!model.pinRequis());
        QVERIFY(model.message().startsWith(QStringLiteral("Impossible de lire les serveurs : ")));
        QVERIFY(model.supprimable());
    }

    void clientSearch_data() {
        QTest::addColumn<QString>("recherche");
        QTest::addColumn<QStringList>("gardes");
        QTest::newRow("empty keeps all") << "  " << QStringList{"Awa Koné", "kouassi 07", "", "Jean"};
        QTest::newRow("digits in phone or name") << "07" << QStringList{"Awa Koné", "kouassi 07", ""};
        QTest::newRow("capitals and spaces") << "  KOUASSI " << QStringList{"kouassi 07"};
        QTest::newRow("inside the name") << "oné" << QStringList{"Awa Koné"};
        QTest::newRow("inside the phone") << "5007" << QStringList{""};
        QTest::newRow("nothing") << "zz" << QStringList{};
    }
    void clientSearch() {
        QFETCH(QString, recherche);
        QFETCH(QStringList, gardes);
        const QList<PosClient> clients{{"Awa Koné", "0707123456"}, {"kouassi 07", "0102030405"},
                                       {"", "0550070000"}, {"Jean", ""}};
        QStringList noms;
        for (const PosClient &client : ClientSelectorModel::filtrer(clients, recherche))
            noms.append(client.nom);
        QCOMPARE(noms, gardes);
    }

    // The remembered customers, most recent first, as rows and as results;
    // a typed customer comes back trimmed.
    void clientSheetOffersRememberedCustomers() {
        ClientSelectorModel model;
        model.charger();
        QTRY_VERIFY(!model.chargement());
        QCOMPARE(model.nbClients(), 0);

        await(upsertClient("Awa Koné", "0707"));
        await(upsertClient("", "0550"));
        model.setNom("  x ");
        model.charger();
        QVERIFY(model.nom().isEmpty()); // each opening starts empty
        QTRY_VERIFY(!model.chargement());
        const QVariantList rows = model.clients();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toMap(), (QVariantMap{{"initiale", "?"}, {"titre", "0550"}, {"sousTitre", "0550"}}));
        QCOMPARE(rows.at(1).toMap(), (QVariantMap{{"initiale", "A"}, {"titre", "Awa Koné"}, {"sousTitre", "0707"}}));
        QCOMPARE(model.client(0), (QVariantMap{{"nom", ""}, {"tel", "0550"}}));
        model.setRecherche("awa");
        QCOMPARE(model.client(0), (QVariantMap{{"nom", "Awa Koné"}, {"tel", "0707"}}));
        QVERIFY(model.client(1).isEmpty());

        model.setNom("   ");
        model.setTel(" ");
        QVERIFY(!model.utilisable());
        model.setTel(" 0102 ");
        QVERIFY(model.utilisable());
        QCOMPARE(model.saisi(), (QVariantMap{{"nom", ""}, {"tel", "0102"}}));
    }

    // An unreadable list ends the wait with its reason; typing still works.
    void clientSheetSaysWhenCustomersAreUnreadable() {
        prefs->seedRecord(Preferences::instance().storageKey("pos_clients"), "bad", "{pas un objet");
        ClientSelectorModel model;
        model.charger();
        QTRY_VERIFY(!model.chargement());
        QVERIFY(model.erreur().startsWith(QStringLiteral("Impossible de lire les clients : ")));
        model.setNom("Awa");
        QVERIFY(model.utilisable());
    }

    // The list as the back end sends it, through the reservations provider:
    // labels with their missing parts, the linked one marked, the entries
    // that cannot be linked left out.
    void reservationListReadsTheBackEnd() {
        const QJsonObject created = server.call("POST", kReservations,
                                                QJsonObject{{"clientNom", "Awa"}, {"nomEvenement", "Gala"}}, token)
                                        .body.toObject();
        const QString id = created.value("id").toString();
        QVERIFY(!id.isEmpty());
        ReservationPickerModel model;
        charger(model, id);
        QCOMPARE(labels(model),
                 QStringList{id + u'|' + created.value("reference").toString() + QStringLiteral(" — Awa|lie")});
        QCOMPARE(model.ligne(0), (QVariantMap{{"id", id}, {"label", created.value("reference").toString() + " — Awa"}}));

        server.script("GET", kReservations, 200,
                      QJsonArray{QJsonObject{{"id", "r1"}, {"reference", "R-1"}, {"client", QJsonObject{{"nom", "Ama"}}}},
                                 "bruit",
                                 QJsonObject{{"id", "r2"}, {"client", QJsonObject{{"nom", "Koffi"}}}},
                                 QJsonObject{{"id", "r3"}, {"reference", "R-3"}, {"statut", "ANNULEE"}},
                                 QJsonObject{{"id", "r4"}, {"reference", "R-4"}, {"client", QJsonValue()}},
                                 QJsonObject{{"id", 5}, {"reference", "R-5"}},
                                 QJsonObject{{"reference", "R-6"}}});
        charger(model, "r3");
        QCOMPARE(labels(model), (QStringList{"r1|R-1 — Ama", "r2| — Koffi", "r3|R-3 — |lie", "r4|R-4 — "}));
        QVERIFY(model.erreur().isEmpty());

        // A creation still in the offline queue has no id the back end knows.
        const QList<ReservationPickerModel::Ligne> lignes = ReservationPickerModel::lignesDe(
            {QVariantMap{{"id", "pending_w1"}, {"_pending", true}, {"reference", "à synchroniser"}},
             QVariantMap{{"id", "r1"}, {"reference", "R-1"}}});
        QCOMPARE(lignes.size(), 1);
        QCOMPARE(lignes.first().id, QStringLiteral("r1"));
    }

    // Read again at every opening, also while another screen holds the list.
    void reservationListIsFreshAtEachOpening() {
        ProviderWatch *watch = container->watch(reservationsProvider, {}, this);
        QTRY_VERIFY(watch->entry()->hasValue());
        const int before = int(server.requests(kReservations).size());
        ReservationPickerModel model;
        charger(model);
        charger(model);
        QCOMPARE(int(server.requests(kReservations).size()), before + 2);
        delete watch;
    }

    // A refusal or an answer of the wrong shape is said in the sheet; an
    // empty list is an empty list.
    void reservationListErrorsAndEmpty_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("erreur");
        QTest::newRow("refused") << 403 << QJsonValue(QJsonObject{{"message", "Interdit"}})
                                 << "Erreur : ApiException(403): Interdit";
        QTest::newRow("not a list") << 200 << QJsonValue(QJsonObject{{"id", "r1"}})
                                    << "Erreur : la liste des réservations n'est pas un tableau";
        QTest::newRow("no object in it") << 200 << QJsonValue(QJsonArray{1, "deux"}) << QString();
        QTest::newRow("empty") << 200 << QJsonValue(QJsonArray{}) << QString();
    }
    void reservationListErrorsAndEmpty() {
        QFETCH(int, status);
        QFETCH(QJsonValue, answer);
        QFETCH(QString, erreur);
        // No answer kept from before: a refusal would show the kept one.
        await(Preferences::instance().remove(QStringLiteral("apicache_") + ApiClient::cacheKeyFor(kReservations, {})));
        server.script("GET", kReservations, status, answer, 4);
        ReservationPickerModel model;
        charger(model, "r1");
        QCOMPARE(model.erreur(), erreur);
        QVERIFY(model.lignes().isEmpty());
        QCOMPARE(model.reservationId(), QStringLiteral("r1")); // "Dissocier" stays offered
    }
};

QTEST_MAIN(PosVenteSheetsTest)
#include "tst_pos_vente_sheets.moc"
