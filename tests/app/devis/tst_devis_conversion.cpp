/*
 * Converts stored quotes through DevisConversion against a local back end and checks the outcome
 * from three sides: the returned issue, the quote read back from the store, and what the server
 * received and holds. init gives each test a reset server, new fake preferences, a provider
 * container, a registered owner with a session, and one space. storedQuote then saves a quote for
 * that space, and the tests convert it by id. The server's own counts are what tell one
 * reservation from two, since the app's record holds a single reservationId.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/devis/data/devis_conversion.h"
#include "features/devis/data/devis_store.h"
#include "test_server.h"

namespace {
const QString kPath = QStringLiteral("/vovad/reservations");
} // namespace

// A quote becomes one reservation on the local back end, whatever happens
// on the way: a second tap while the first runs, an answer lost after the
// back end made the reservation, a converted quote converted again, a
// refusal that made nothing.
class DevisConversionTest : public QObject {
    Q_OBJECT
    TestServer server;
    FakePreferences *prefs = nullptr;
    // Owned here, while ProviderContainer::setCurrent only gets the raw pointer; the pointer has
    // to be cleared before the container goes.
    std::unique_ptr<ProviderContainer> container;
    TestServer::Account owner;
    QString espaceId;

    QString account() const { return Preferences::instance().account(); }

    // Needs the espaceId that init fetched. The dates lie 40 days after today, so the booking is
    // in the future whenever the tests run. The save is awaited before returning because the tests
    // convert by id, from the stored record.
    Devis storedQuote() {
        Devis d = Devis::nouveau();
        d.clientNom = QStringLiteral("Awa Koné");
        d.clientTel = QStringLiteral("0707070707");
        d.nomEvenement = QStringLiteral("Mariage Koné");
        d.espaceId = espaceId;
        d.espaceNom = QStringLiteral("Salle Ivoire");
        d.dateDebut = QDateTime(QDate::currentDate().addDays(40), QTime(14, 0));
        d.dateFin = QDateTime(QDate::currentDate().addDays(40), QTime(23, 0));
        d.lignes = {{QStringLiteral("Location salle"), 1, 350000}};
        await(DevisStore::enregistrerFormulaire(account(), d));
        return d;
    }

    // Asks the back end directly with the owner's token, so the count does not depend on what the
    // app recorded.
    int reservationsOnServer() {
        return int(server.call("GET", kPath, {}, owner.access).body.toArray().size());
    }

    // The id must be that of a stored quote: the result is dereferenced without a check.
    Devis reloaded(const QString &id) { return *await(DevisStore::devis(account(), id)); }

  private slots:
    void initTestCase() { QVERIFY2(server.start(), "the local back end did not start"); }

    void init() {
        ApiConfig::setBaseUrl(server.apiBase());
        server.reset();
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install({QStringLiteral("wifi")});
        Preferences::instance().setAccount(QString());
        // Cleared first, so that the current container is never one that the next assignment
        // destroys.
        ProviderContainer::setCurrent(nullptr);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        // The clock in the address gives accounts registered at different milliseconds different
        // addresses.
        owner = server.registerAccount(
            QStringLiteral("devis%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(Session::begin(owner.access, owner.refresh, owner.id));
        const auto space = server.call("POST", "/vovad/espaces",
                                       QJsonObject{{"canal", "app"},
                                                   {"nom", "Salle Ivoire"},
                                                   {"type", "salle_mariage"},
                                                   {"commune", "Cocody"},
                                                   {"adresse", "Rue 12"},
                                                   {"capaciteMax", 300}},
                                       owner.access);
        // When this fails, Qt Test skips the test function, so no quote is converted with an empty
        // space id.
        QCOMPARE(space.status, 201);
        espaceId = space.body.toObject().value("id").toString();
    }

    void cleanup() {
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    void doubleTapMakesOneReservation() {
        const Devis d = storedQuote();
        // Both taps start before either has an answer.
        QCoro::Task<DevisConversion::Resultat> first = DevisConversion::convertir(account(), d.id);
        // A QCoro task starts running when the function is called, not when it is awaited, so the
        // first conversion is already under way here.
        QCoro::Task<DevisConversion::Resultat> second = DevisConversion::convertir(account(), d.id);
        QCOMPARE(await(std::move(second)).issue, DevisConversion::Issue::EnCours);
        const DevisConversion::Resultat done = await(std::move(first));
        QCOMPARE(done.issue, DevisConversion::Issue::Converti);
        // Both counts are needed: two requests answered with the same reservation would still
        // leave one reservation on the server.
        QCOMPARE(server.requestBodies("POST", kPath).size(), 1);
        QCOMPARE(reservationsOnServer(), 1);

        const Devis saved = reloaded(d.id);
        QCOMPARE(saved.statut, DevisStatut::converti);
        QVERIFY(saved.reservationId && !saved.reservationId->isEmpty());

        // Set back to "Envoyé" and converted again: nothing more is sent.
        await(DevisStore::changer(account(), d.id, QJsonObject{{"statut", "envoye"}}));
        QCOMPARE(await(DevisConversion::convertir(account(), d.id)).issue,
                 DevisConversion::Issue::DejaConverti);
        QCOMPARE(server.requestBodies("POST", kPath).size(), 1);
        QCOMPARE(reservationsOnServer(), 1);
        // The status went back to converti without a request, from what the quote already
        // recorded.
        QCOMPARE(reloaded(d.id).statut, DevisStatut::converti);
    }

    // The back end makes the reservation and the answer never comes back
    // (the network stack may send it again by itself on a fresh
    // connection): every attempt goes under the quote's one key, and one
    // reservation stands at the end.
    void lostAnswerIsSentAgainUnderItsKey() {
        const Devis d = storedQuote();
        server.loseAnswer("POST", kPath);
        std::optional<DevisConversion::Resultat> result;
        // Stops at the first attempt that returns a result. If all three throw, result stays empty
        // and the check after the loop fails.
        for (int attempt = 0; attempt < 3 && !result; ++attempt) {
            try {
                result = await(DevisConversion::convertir(account(), d.id));
            } catch (...) {
                // The quote keeps its key for the next attempt.
                QVERIFY(reloaded(d.id).cleConversion.has_value());
                QVERIFY(reloaded(d.id).statut != DevisStatut::converti);
                // The call threw, yet the reservation exists: an exception here does not mean that
                // nothing was made, which is why the key must outlive it.
                QCOMPARE(reservationsOnServer(), 1);
            }
        }
        QVERIFY(result);
        QCOMPARE(result->issue, DevisConversion::Issue::Converti);
        QCOMPARE(reservationsOnServer(), 1);
        const Devis saved = reloaded(d.id);
        QCOMPARE(saved.statut, DevisStatut::converti);
        QVERIFY(saved.reservationId && !saved.reservationId->isEmpty());
        QStringList keys;
        // The same path also serves the GET of reservationsOnServer, so only the POSTs are kept.
        for (const QJsonObject &r : server.requests(kPath))
            if (r.value("method").toString() == "POST")
                keys.append(r.value("idempotencyKey").toString());
        // With a single POST the comparison of keys below would prove nothing about sending again.
        QVERIFY2(keys.size() >= 2, "the answer was not lost");
        for (const QString &key : keys)
            QCOMPARE(key, *saved.cleConversion);
    }

    // A 400 is a definite answer, unlike a lost one: nothing was made, so the key is dropped and
    // the quote stays a draft. The scripted answer serves one request; the second conversion
    // reaches the real handler and succeeds.
    void refusalTakesANewKeyNextTime() {
        const Devis d = storedQuote();
        server.script("POST", kPath, 400, QJsonObject{{"message", "Espace indisponible"}});
        QVERIFY_THROWS_EXCEPTION(ApiException, await(DevisConversion::convertir(account(), d.id)));
        QVERIFY(!reloaded(d.id).cleConversion.has_value());
        QCOMPARE(reloaded(d.id).statut, DevisStatut::brouillon);
        QCOMPARE(await(DevisConversion::convertir(account(), d.id)).issue, DevisConversion::Issue::Converti);
        QCOMPARE(reservationsOnServer(), 1);
    }

    void offlineFailsAndSendsNothingLater() {
        const Devis d = storedQuote();
        // Changed only after the quote is stored and the session is open, so the conversion is the
        // step that meets the dead address.
        ApiConfig::setBaseUrl(deadApiBase());
        QVERIFY_THROWS_EXCEPTION(NetworkError, await(DevisConversion::convertir(account(), d.id)));
        ApiConfig::setBaseUrl(server.apiBase());
        // Counted with the working address back in place.
        QCOMPARE(reservationsOnServer(), 0);
        QVERIFY(reloaded(d.id).statut != DevisStatut::converti);
    }

    void missingSpaceOrDatesSendsNothing() {
        Devis d = storedQuote();
        // A JSON null takes the end date out of the stored quote. The space and the start remain,
        // so one missing field is enough to stop the conversion before any request.
        await(DevisStore::changer(account(), d.id, QJsonObject{{"dateFin", QJsonValue::Null}}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(DevisConversion::convertir(account(), d.id)));
        QVERIFY(server.requestBodies("POST", kPath).isEmpty());
    }
};

QTEST_MAIN(DevisConversionTest)
#include "tst_devis_conversion.moc"
