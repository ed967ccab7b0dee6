// A creation whose answer was lost, sent again through SaisieUnique against
// the local back end: from the same opening, from a form opened again, after
// a restart (a new container and a new opening reading the key kept on the
// device), and with a body changed since. Whatever the user does next, the
// back end holds one record; where it has an edit route, that record holds
// what the form sent last.
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/edition/creations_en_suspens.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "core/ui/saisie_unique.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "test_server.h"

namespace {
const QString kEspaces = QStringLiteral("/vovad/espaces");
const QString kBadge = QStringLiteral("/vovad/qr/badge");

// What came of one creation sent through an opening.
struct Issue {
    QJsonValue reponse;
    std::exception_ptr echec;
};

Issue creer(SaisieUnique &saisie, const QString &portee, const QJsonObject &corps, const QString &chemin,
            bool edite) {
    std::optional<SaisieUnique::Envoi> envoi = saisie.prendre(portee, corps);
    if (!envoi)
        return {QJsonValue(), std::make_exception_ptr(std::runtime_error("opening not free"))};
    const CreationsEnSuspens::SiAutreCorps siAutre =
        edite ? CreationsEnSuspens::SiAutreCorps::editerA(chemin) : CreationsEnSuspens::SiAutreCorps();
    Issue issue;
    try {
        issue.reponse = await(envoi->poster(chemin, siAutre));
    } catch (...) {
        issue.echec = std::current_exception();
    }
    envoi->rendre(issue.echec);
    return issue;
}
} // namespace

class CreationsEnSuspensTest : public QObject {
    Q_OBJECT
    TestServer server;
    FakePreferences *prefs = nullptr;
    std::unique_ptr<ProviderContainer> container;
    TestServer::Account owner;
    QString reservationId;

    QString account() const { return Preferences::instance().account(); }

    // The program stopped and started again: a new container and client,
    // the device's store as it was.
    void restart() {
        ProviderContainer::setCurrent(nullptr);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
    }

    QJsonArray list(const QString &path) {
        const QJsonValue body = server.call("GET", path, {}, owner.access).body;
        return body.isArray() ? body.toArray() : body.toObject().value("items").toArray();
    }
    QJsonArray espaces() { return list(kEspaces); }
    QJsonArray badges() { return list(QStringLiteral("/vovad/qr/badges/") + reservationId); }

    // The keys the creations went under, in order.
    QStringList keysOf(const QString &path) {
        QStringList keys;
        for (const QJsonObject &request : server.requests())
            if (request.value("method").toString() == u"POST" &&
                request.value("path").toString() == QStringLiteral("/api/v1") + path)
                keys.append(request.value("idempotencyKey").toString());
        return keys;
    }

    QJsonObject espace(const QString &nom) {
        return QJsonObject{{"canal", "app"},    {"nom", nom},         {"type", "salle_mariage"},
                           {"commune", "Cocody"}, {"adresse", "Riviera 3"}, {"capaciteMax", 200}};
    }
    QJsonObject badge(const QString &nom) {
        return QJsonObject{{"reservationId", reservationId}, {"nomInvite", nom}, {"typeBadge", "VIP"}};
    }

  private slots:
    void initTestCase() { QVERIFY2(server.start(), "the local back end did not start"); }

    void init() {
        ApiConfig::setBaseUrl(server.apiBase());
        server.reset();
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install({QStringLiteral("wifi")});
        Preferences::instance().setAccount(QString());
        restart();
        owner = server.registerAccount(
            QStringLiteral("suspens%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(Session::begin(owner.access, owner.refresh, owner.id));
        const QString espaceId =
            server.call("POST", kEspaces, espace(QStringLiteral("Salle Ivoire")), owner.access)
                .body.toObject()
                .value("id")
                .toString();
        reservationId = server
                            .call("POST", "/vovad/reservations",
                                  QJsonObject{{"espaceId", espaceId},
                                              {"clientNom", "Awa Koné"},
                                              {"dateDebut", "2027-12-19T18:30:00.000Z"},
                                              {"dateFin", "2027-12-20T02:00:00.000Z"},
                                              {"montantTotal", 350000}},
                                  owner.access)
                            .body.toObject()
                            .value("id")
                            .toString();
        QVERIFY(!reservationId.isEmpty());
        server.reset();
    }

    void cleanup() {
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // The same body after a lost answer, pressed again, from the form
    // opened again, or after a restart: one record, every try under the
    // first one's key; and the key goes once the outcome is known.
    void theSameBodyGoesUnderItsKey_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("pressed again") << "same opening";
        QTest::newRow("the form opened again") << "opened again";
        QTest::newRow("after a restart") << "restart";
    }

    void theSameBodyGoesUnderItsKey() {
        QFETCH(QString, then);
        const int before = int(espaces().size());
        auto saisie = std::make_unique<SaisieUnique>();
        const QJsonObject corps = espace(QStringLiteral("Maquis Chez Tantie"));
        server.loseAnswer("POST", kEspaces, 10);
        const Issue lost = creer(*saisie, QStringLiteral("espace_gestion"), corps, kEspaces, true);
        QVERIFY(lost.echec && outcomeUnknown(lost.echec));
        QCOMPARE(await(CreationsEnSuspens::toutes(account())).size(), 1);
        server.reset();
        if (then == u"opened again") {
            saisie = std::make_unique<SaisieUnique>();
        } else if (then == u"restart") {
            saisie.reset();
            restart();
            saisie = std::make_unique<SaisieUnique>();
        }
        const Issue made = creer(*saisie, QStringLiteral("espace_gestion"), corps, kEspaces, true);
        QVERIFY(!made.echec);
        QVERIFY(saisie->faite());
        QCOMPARE(espaces().size(), before + 1);
        QCOMPARE(made.reponse.toObject().value("nom").toString(), QStringLiteral("Maquis Chez Tantie"));
        QVERIFY(await(CreationsEnSuspens::toutes(account())).isEmpty());

        // Made: the same body once more is another record, under a new key.
        saisie->ouvrir();
        const QStringList firstKeys = keysOf(kEspaces);
        QVERIFY(!creer(*saisie, QStringLiteral("espace_gestion"), corps, kEspaces, true).echec);
        QCOMPARE(espaces().size(), before + 2);
        QVERIFY(!firstKeys.contains(keysOf(kEspaces).constLast()));
    }

    // A body changed since a creation whose outcome is unknown, the first
    // made (its answer lost) or never arrived (the back end failed before
    // doing it). With an edit route, one record holding the change; without
    // one, one record, the first as it was made and the user told, or the
    // new one when the first was never made.
    void aChangedBodySettlesTheFirst_data() {
        QTest::addColumn<bool>("editRoute");
        QTest::addColumn<bool>("firstMade");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("told");
        QTest::newRow("edit route, first made") << true << true << "Awa Koné Traoré" << false;
        QTest::newRow("edit route, first never made") << true << false << "Awa Koné Traoré" << false;
        QTest::newRow("no edit route, first made") << false << true << "Awa Koné" << true;
        QTest::newRow("no edit route, first never made") << false << false << "Awa Koné Traoré" << false;
    }

    void aChangedBodySettlesTheFirst() {
        QFETCH(bool, editRoute);
        QFETCH(bool, firstMade);
        QFETCH(QString, stored);
        QFETCH(bool, told);
        const QString path = editRoute ? kEspaces : kBadge;
        const QString portee = editRoute ? QStringLiteral("espace_gestion") : QStringLiteral("badge/x");
        const auto corps = [&](const QString &nom) { return editRoute ? espace(nom) : badge(nom); };
        const auto records = [&] { return editRoute ? espaces() : badges(); };
        const auto nameOf = [&](const QJsonValue &record) {
            const QJsonObject o = record.toObject();
            return editRoute ? o.value("nom").toString()
                             : o.value("badge").toObject().value("nomInvite").toString(o.value("nomInvite").toString());
        };
        const int before = int(records().size());
        SaisieUnique saisie;
        if (firstMade)
            server.loseAnswer("POST", path, 10);
        else
            server.script("POST", path, 503, QJsonObject{{"message", "Indisponible"}}, 10);
        QVERIFY(creer(saisie, portee, corps(QStringLiteral("Awa Koné")), path, editRoute).echec);
        QCOMPARE(records().size(), before + (firstMade ? 1 : 0));
        server.reset();

        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        const Issue issue = creer(saisie, portee, corps(QStringLiteral("Awa Koné Traoré")), path, editRoute);
        QVERIFY2(!issue.echec, qPrintable(issue.echec ? failureText(issue.echec) : QString()));
        const QJsonArray after = records();
        QCOMPARE(after.size(), before + 1);
        QCOMPARE(nameOf(after.last()), stored);
        QStringList texts;
        for (const QList<QVariant> &snack : std::as_const(snacks))
            texts.append(snack.first().toString());
        QCOMPARE(texts.contains(CreationsEnSuspens::avisCreeAvant()), told);
        // Every creation of this record went under one key.
        const QStringList keys = keysOf(path);
        QVERIFY(!keys.isEmpty());
        QCOMPARE(keys.count(keys.first()), keys.size());
        QVERIFY(await(CreationsEnSuspens::toutes(account())).isEmpty());
    }

    // Two bodies went under one key, the second made with its answer lost;
    // the first sent again is refused for that key: the record made comes
    // back, said, and the key goes, rather than stay stuck on the refusal.
    void aBodySentAgainAfterAnotherWasMadeBringsItBack() {
        const int before = int(badges().size());
        SaisieUnique saisie;
        const QString portee = QStringLiteral("badge/x");
        server.script("POST", kBadge, 503, QJsonObject{{"message", "Indisponible"}}, 10);
        QVERIFY(creer(saisie, portee, badge(QStringLiteral("Awa")), kBadge, false).echec);
        server.reset();
        server.loseAnswer("POST", kBadge, 10);
        QVERIFY(creer(saisie, portee, badge(QStringLiteral("Awa Koné")), kBadge, false).echec);
        QCOMPARE(badges().size(), before + 1);
        server.reset();

        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        const Issue issue = creer(saisie, portee, badge(QStringLiteral("Awa")), kBadge, false);
        QVERIFY2(!issue.echec, qPrintable(issue.echec ? failureText(issue.echec) : QString()));
        QCOMPARE(badges().size(), before + 1);
        QVERIFY(await(CreationsEnSuspens::toutes(account())).isEmpty());
        QStringList texts;
        for (const QList<QVariant> &snack : std::as_const(snacks))
            texts.append(snack.first().toString());
        QVERIFY(texts.contains(CreationsEnSuspens::avisCreeAvant()));
    }

    // A refusal made nothing: the key goes with it, and the next try is a
    // request of its own.
    void aRefusalForgetsTheKey() {
        SaisieUnique saisie;
        server.script("POST", kBadge, 400, QJsonObject{{"message", "Nom requis"}});
        QVERIFY(creer(saisie, QStringLiteral("badge/x"), badge(QStringLiteral("Awa")), kBadge, false).echec);
        QVERIFY(await(CreationsEnSuspens::toutes(account())).isEmpty());
        QVERIFY(!creer(saisie, QStringLiteral("badge/x"), badge(QStringLiteral("Awa")), kBadge, false).echec);
        const QStringList keys = keysOf(kBadge);
        QCOMPARE(keys.size(), 2);
        QVERIFY(keys.at(0) != keys.at(1));
    }

    // The key is the account's: another account signed in on the device
    // never sends under it, and finds it kept when it comes back.
    void theKeyIsTheAccounts() {
        SaisieUnique saisie;
        server.loseAnswer("POST", kBadge, 10);
        QVERIFY(creer(saisie, QStringLiteral("badge/x"), badge(QStringLiteral("Awa")), kBadge, false).echec);
        const QString first = account();
        server.reset();
        const TestServer::Account other = server.registerAccount(
            QStringLiteral("autre%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(Session::begin(other.access, other.refresh, other.id));
        QVERIFY(await(CreationsEnSuspens::toutes(account())).isEmpty());
        QCOMPARE(await(CreationsEnSuspens::toutes(first)).size(), 1);
    }

    // A key older than the back end keeps its answer proves nothing: the
    // creation goes under a new one.
    void aDayOldKeyIsForgotten() {
        SaisieUnique saisie;
        server.loseAnswer("POST", kBadge, 10);
        QVERIFY(creer(saisie, QStringLiteral("badge/x"), badge(QStringLiteral("Awa")), kBadge, false).echec);
        server.reset();
        CreationEnSuspens kept = await(CreationsEnSuspens::toutes(account())).constFirst();
        kept.depuis = kept.depuis.addSecs(-(CreationsEnSuspens::kHeuresDeGarde * 3600 + 60));
        const DeviceRecordList store(CreationsEnSuspens::kListe, QStringLiteral("illisible"));
        await(store.put(account(), kept.portee, kept.toJson()));
        QVERIFY(!creer(saisie, QStringLiteral("badge/x"), badge(QStringLiteral("Awa")), kBadge, false).echec);
        QVERIFY(keysOf(kBadge).constLast() != kept.cle);
    }

    // A creation pending for one account, tried again while another one is
    // signed in on the device: no try, no settlement and no edit goes with
    // that account's token into its organisation, and the key stays in the
    // first account's list, found by it once back.
    void aCreationGoesOnlyWithItsAccount_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("the same body again") << "same";
        QTest::newRow("a changed body, its settlement") << "settle";
        QTest::newRow("a changed body, the edit after the settlement") << "edit";
    }

    void aCreationGoesOnlyWithItsAccount() {
        QFETCH(QString, step);
        const QString first = account();
        const int before = int(espaces().size());
        SaisieUnique saisie;
        server.loseAnswer("POST", kEspaces, 10);
        QVERIFY(creer(saisie, QStringLiteral("espace_gestion"), espace(QStringLiteral("Salle Awa")), kEspaces, true)
                    .echec);
        server.reset();
        const TestServer::Account other = server.registerAccount(
            QStringLiteral("autre%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        const auto theirs = [&] { return server.call("GET", kEspaces, {}, other.access).body.toArray().size(); };
        const qsizetype theirsBefore = theirs();
        const QJsonObject corps = espace(step == u"same" ? QStringLiteral("Salle Awa") : QStringLiteral("Salle Awa 2"));
        const CreationsEnSuspens::SiAutreCorps siAutre = CreationsEnSuspens::SiAutreCorps::editerA(kEspaces);
        QCoro::Task<QJsonValue> envoi;
        if (step == u"edit") {
            // The other account signs in while the settlement's answer is
            // on its way: the edit after it is the request that would go.
            server.hold("POST", kEspaces);
            envoi = CreationsEnSuspens::envoyer(first, QStringLiteral("espace_gestion"), corps,
                                                CreationsEnSuspens::posterA(kEspaces), siAutre);
            QTRY_COMPARE_WITH_TIMEOUT(keysOf(kEspaces).size(), 1, deadline(5000));
            await(Session::begin(other.access, other.refresh, other.id));
            int released = 0;
            QTRY_VERIFY((released += server.release("POST", kEspaces)) == 1);
        } else {
            await(Session::begin(other.access, other.refresh, other.id));
            envoi = CreationsEnSuspens::envoyer(first, QStringLiteral("espace_gestion"), corps,
                                                CreationsEnSuspens::posterA(kEspaces), siAutre);
        }
        std::exception_ptr echec;
        try {
            await(std::move(envoi));
        } catch (...) {
            echec = std::current_exception();
        }
        QVERIFY(echec);
        QCOMPARE(theirs(), theirsBefore);
        for (const QJsonObject &request : server.requests())
            QVERIFY2(request.value("method").toString() == u"GET" || request.value("method").toString() == u"POST",
                     qPrintable(request.value("method").toString() + u' ' + request.value("path").toString()));
        const QList<CreationEnSuspens> kept = await(CreationsEnSuspens::toutes(first));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().id.isEmpty(), step != u"edit");

        // The first account back: its creation ends as one record.
        await(Session::begin(owner.access, owner.refresh, owner.id));
        const QJsonValue made = await(CreationsEnSuspens::envoyer(first, QStringLiteral("espace_gestion"), corps,
                                                                  CreationsEnSuspens::posterA(kEspaces), siAutre));
        QCOMPARE(made.toObject().value("nom").toString(), corps.value("nom").toString());
        QCOMPARE(espaces().size(), before + 1);
        QVERIFY(await(CreationsEnSuspens::toutes(first)).isEmpty());
    }

    // A creation made by the back end whose answer was lost, tried again
    // and answered with something that says nothing of it: its key stays,
    // and the next try brings back the record made rather than a second.
    void anAnswerThatSaysNothingKeepsTheKey_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("changed");
        for (const bool changed : {false, true}) {
            const char *how = changed ? "changed body" : "same body";
            QTest::addRow("a wait asked, %s", how) << "429" << changed;
            QTest::addRow("time-out told by the back end, %s", how) << "408" << changed;
            QTest::addRow("the key still being worked on, %s", how) << "409" << changed;
            QTest::addRow("the back end failing, %s", how) << "503" << changed;
            QTest::addRow("no answer, %s", how) << "lost" << changed;
            QTest::addRow("another account signed in, %s", how) << "account" << changed;
        }
    }

    void anAnswerThatSaysNothingKeepsTheKey() {
        QFETCH(QString, outcome);
        QFETCH(bool, changed);
        const QString first = account();
        const int before = int(espaces().size());
        const QString portee = QStringLiteral("espace_gestion");
        const CreationsEnSuspens::SiAutreCorps siAutre = CreationsEnSuspens::SiAutreCorps::editerA(kEspaces);
        const auto envoyer = [&](const QString &nom) {
            std::exception_ptr echec;
            try {
                await(CreationsEnSuspens::envoyer(first, portee, espace(nom), CreationsEnSuspens::posterA(kEspaces),
                                                  siAutre));
            } catch (...) {
                echec = std::current_exception();
            }
            return echec;
        };
        server.loseAnswer("POST", kEspaces, 10);
        QVERIFY(envoyer(QStringLiteral("Salle Awa")));
        server.reset();
        const QString cle = await(CreationsEnSuspens::toutes(first)).constFirst().cle;

        if (outcome == u"429")
            server.scriptWithHeaders("POST", kEspaces, 429, QJsonObject{{"message", "Trop de requêtes"}},
                                     QJsonObject{{"Retry-After", "1"}}, 3);
        else if (outcome == u"408")
            server.script("POST", kEspaces, 408, QJsonObject{{"message", "Délai dépassé"}});
        else if (outcome == u"409")
            server.script("POST", kEspaces, 409,
                          QJsonObject{{"code", "IDEMPOTENCY_IN_PROGRESS"}, {"message", "Requête en cours"}});
        else if (outcome == u"503")
            server.script("POST", kEspaces, 503, QJsonObject{{"message", "Indisponible"}});
        else if (outcome == u"lost")
            server.loseAnswer("POST", kEspaces, 10);
        if (outcome == u"account") {
            const TestServer::Account other = server.registerAccount(
                QStringLiteral("autre%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
            await(Session::begin(other.access, other.refresh, other.id));
        }
        const QString nom = changed ? QStringLiteral("Salle Awa Traoré") : QStringLiteral("Salle Awa");
        QVERIFY(envoyer(nom));
        const QList<CreationEnSuspens> kept = await(CreationsEnSuspens::toutes(first));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().cle, cle);

        server.reset();
        if (outcome == u"account")
            await(Session::begin(owner.access, owner.refresh, owner.id));
        QVERIFY(!envoyer(nom));
        const QJsonArray after = espaces();
        QCOMPARE(after.size(), before + 1);
        QCOMPARE(after.last().toObject().value("nom").toString(), nom);
        const QStringList keys = keysOf(kEspaces);
        QCOMPARE(keys.count(cle), keys.size());
    }

    // Two creations of one record at once (two openings): the second waits
    // for the first's outcome before it reads what is kept, so it never
    // goes beside it, under its key or another.
    void oneCreationOfARecordAtATime() {
        server.hold("POST", kBadge);
        SaisieUnique premiere;
        SaisieUnique seconde;
        std::optional<SaisieUnique::Envoi> a = premiere.prendre(QStringLiteral("badge/x"), badge("Awa"));
        std::optional<SaisieUnique::Envoi> b = seconde.prendre(QStringLiteral("badge/x"), badge("Awa"));
        QVERIFY(a && b);
        const CreationsEnSuspens::SiAutreCorps siAutre;
        QCoro::Task<QJsonValue> first = a->poster(kBadge, siAutre);
        QCoro::Task<QJsonValue> second = b->poster(kBadge, siAutre);
        QTRY_COMPARE(keysOf(kBadge).size(), 1);
        QTest::qWait(300);
        QCOMPARE(keysOf(kBadge).size(), 1);
        int released = 0;
        QTRY_VERIFY((released += server.release("POST", kBadge)) == 1);
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(keysOf(kBadge).size(), 2);
    }
};

QTEST_MAIN(CreationsEnSuspensTest)
#include "tst_creations_en_suspens.moc"
