// A write the device sends later and the back end refuses for good: kept,
// shown with the back end's reason (the refused writes, the sign-out
// check), passed by (the writes behind it go through, and it is not sent
// again), then corrected and sent again, tried again, or discarded. Every
// path that sends later, against the local back end: the offline queue's
// kinds, the stock changes, the register's push to finance, and photos.
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "await.h"
#include "core/api/api_config.h"
#include "core/offline/offline_queue.h"
#include "core/offline/refused_writes.h"
#include "core/offline/refused_writes_model.h"
#include "core/providers/provider_container.h"
#include "core/services/image_upload/retry_after.h"
#include "core/session/session.h"
#include "core/session/view_only.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/disputes/data/disputes.h"
#include "features/espaces/data/espace_writer.h"
#include "features/pos/data/pos_checkout.h"
#include "features/pos/data/pos_storage.h"
#include "features/pos/data/pos_sync_service.h"
#include "features/profile/data/sign_out_check.h"
#include "test_server.h"

namespace {
using namespace std::chrono_literals;

const QString kReservations = QStringLiteral("/vovad/reservations");
const QString kTransactions = QStringLiteral("/vovad/finance/transactions");

// The paths that send later.
const QString kReservation = QStringLiteral("reservation");
const QString kFinance = QStringLiteral("finance");
const QString kStock = QStringLiteral("stock");
const QString kVente = QStringLiteral("vente");

// What the user does with the refused write.
const QString kCorrect = QStringLiteral("corriger");
const QString kRetry = QStringLiteral("réessayer");
const QString kDiscard = QStringLiteral("supprimer");

QJsonObject refusal(const QString &key) {
    return QJsonObject{{"error", QJsonObject{{"code", "REFUS"},
                                             {"message", QStringLiteral("« %1 » n'est pas accepté ici").arg(key)}}}};
}

QString photoFile(const QTemporaryDir &dir, const QString &name) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}
} // namespace

class RefusedWritesTest : public QObject {
    Q_OBJECT
    TestServer server;
    std::unique_ptr<ProviderContainer> container;
    FakeConnectivity *network = nullptr;
    TestServer::Account owner;
    QString produitId;

    OfflineQueue *queue() { return container->notifier<OfflineQueue>(); }
    RefusedWrites *refusals() { return container->notifier<RefusedWrites>(); }

    // The request a path sends, and the key of its body that a refusal names.
    QString requestPath(const QString &path) const {
        if (path == kReservation)
            return kReservations;
        if (path == kStock)
            return PosEncaissement::cheminBaisseStock(produitId);
        return kTransactions;
    }
    static QString namedKey(const QString &path) {
        return path == kReservation ? QStringLiteral("clientNom")
               : path == kStock     ? QStringLiteral("quantite")
                                    : QStringLiteral("libelle");
    }

    // How many of the path's writes the back end holds.
    int made(const QString &path) {
        if (path == kReservation)
            return int(server.call("GET", kReservations, {}, owner.access).body.toArray().size());
        if (path == kStock) {
            const QJsonArray produits =
                server.call("GET", "/vovad/pos/produits?caisseId=default", {}, owner.access).body.toArray();
            for (const QJsonValue &p : produits)
                if (p.toObject().value("id").toString() == produitId)
                    return 100 - p.toObject().value("stock").toInt();
            return -1;
        }
        return int(server.call("GET", kTransactions, {}, owner.access).body.toArray().size());
    }
    // The values the back end holds under the path's named key.
    QStringList madeValues(const QString &path) {
        QStringList values;
        const QString list = path == kReservation ? kReservations : kTransactions;
        for (const QJsonValue &record : server.call("GET", list, {}, owner.access).body.toArray()) {
            values.append(record.toObject().value(namedKey(path)).toString());
            // The back end keeps a reservation's client as its own object.
            values.append(record.toObject().value("client").toObject().value("nom").toString());
        }
        return values;
    }

    // Three writes of the path, made while offline for the queue's kinds.
    void makeThree(const QString &path) {
        if (path == kVente) {
            for (const char *name : {"Awa", "Binta", "Chloé"}) {
                Vente v;
                v.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                v.caisseId = QStringLiteral("default");
                v.serveurNom = QString::fromUtf8(name);
                v.lignes = {LigneVente{QStringLiteral("Jus"), CategorieProduit::boisson, 500, 2, {}}};
                v.total = 1000;
                v.totalBrut = 1000;
                v.createdAt = QDateTime::currentDateTime();
                await(ajouterVente(QStringLiteral("default"), v));
            }
            return;
        }
        network->setTypes({QStringLiteral("none")});
        for (const char *name : {"Awa", "Binta", "Chloé"}) {
            const QString label = QString::fromUtf8(name);
            QJsonObject body;
            QString kind = path;
            if (path == kReservation) {
                body = {{"clientNom", label}};
            } else if (path == kFinance) {
                body = {{"libelle", label},
                        {"montant", 1000},
                        {"type", "ENTREE"},
                        {"categorie", "autre"},
                        {"datePaiement", QDateTime::currentDateTime().toString(Qt::ISODate)}};
            } else {
                body = {{"quantite", 1}};
            }
            PendingWrite write =
                PendingWrite::create(requestPath(path), body, kind, label, QUuid::createUuid().toString());
            await(queue()->enqueue(write));
        }
        network->setTypes({QStringLiteral("wifi")});
    }

    // Sends what waits, as the app does later: a replay, or the push.
    void sendLater(const QString &path) {
        if (path == kVente)
            await(container->notifier<VentesNonSyncNotifier>()->synchroniser());
        else
            await(queue()->synchroniser());
    }

    int waiting(const QString &path) {
        if (path == kVente)
            return await(container->notifier<PosSyncService>()->nombreNonSynchronisees());
        return queue()->count();
    }

    // The writes the app posted to `path` since the last reset (the test's
    // own reads are logged too).
    QList<QJsonObject> posts(const QString &path) {
        QList<QJsonObject> out;
        for (const QJsonObject &request : server.requests(path))
            if (request.value("method").toString() == QLatin1String("POST"))
                out.append(request);
        return out;
    }

    SignOutWork signOutWork() {
        SignOutCheck check;
        await(check.count());
        return check.work();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
    }

    // A fresh owner on a fresh device for each case, online, with one
    // product whose stock (100) is counted.
    void init() {
        FakePreferences::install();
        FakeSecureStorage::install();
        network = FakeConnectivity::install({QStringLiteral("wifi")});
        Preferences::instance().setAccount(QString());
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        owner = server.registerAccount(
            QStringLiteral("refus%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(Session::begin(owner.access, owner.refresh, owner.id));
        await(Preferences::instance().setBool(QStringLiteral("pos_sync_historique_migre"), true));
        const TestServer::Answer produit =
            server.call("POST", "/vovad/pos/produits",
                        QJsonObject{{"caisseId", "default"}, {"nom", "Jus"}, {"prix", 500}, {"stock", 100}},
                        owner.access);
        produitId = produit.body.toObject().value("id").toString();
        QVERIFY(!produitId.isEmpty());
        server.reset();
    }

    void cleanup() {
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // Of three writes, the second is refused with `status`: the first and
    // the third reach the back end, the second is kept and shown with the
    // back end's reason and is not sent again, until the user acts on it.
    // 429 is no refusal: the back end asks to wait, and the writes wait.
    void eachRefusalOnEachPathThatSendsLater_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("action");
        for (const QString &path : {kReservation, kFinance, kStock, kVente}) {
            // A stock change follows its sale as made: nothing in it to correct.
            const QString correct = path == kStock ? kRetry : kCorrect;
            QTest::addRow("%s, 400, %s", qPrintable(path), qPrintable(correct)) << path << 400 << correct;
            QTest::addRow("%s, 409, réessayé", qPrintable(path)) << path << 409 << kRetry;
            QTest::addRow("%s, 413, %s", qPrintable(path), qPrintable(correct)) << path << 413 << correct;
            QTest::addRow("%s, 422, supprimé", qPrintable(path)) << path << 422 << kDiscard;
            QTest::addRow("%s, 429 with Retry-After", qPrintable(path)) << path << 429 << QString();
        }
    }

    void eachRefusalOnEachPathThatSendsLater() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, action);
        makeThree(path);
        QCOMPARE(made(path), 0);
        if (status == 429)
            server.call("POST", QStringLiteral("/_test/script"),
                        QJsonObject{{"method", "POST"},
                                    {"path", QStringLiteral("/api/v1") + requestPath(path)},
                                    {"status", 429},
                                    {"after", 1},
                                    {"headers", QJsonObject{{"Retry-After", "30"}}},
                                    {"body", refusal(namedKey(path))}});
        else
            server.failAfter("POST", requestPath(path), 1, status, 1, refusal(namedKey(path)));

        sendLater(path);

        if (status == 429) {
            // Asked to wait: nothing refused, the second and the third wait,
            // and the queue's next try waits at least as long as asked.
            QCOMPARE(made(path), 1);
            QCOMPARE(waiting(path), 2);
            if (path != kVente)
                QVERIFY(queue()->nextRetryIn() > 20s);
            sendLater(path);
            QCOMPARE(made(path), 3);
            QCOMPARE(waiting(path), 0);
            QCOMPARE(await(refusals()->all()).size(), 0);
            return;
        }
        QCOMPARE(made(path), 2);
        QCOMPARE(waiting(path), path == kVente ? 1 : 0); // a refused sale still lacks from the ledger
        QTRY_COMPARE(refusals()->count(), 1);
        const QList<RefusedWrite> kept = await(refusals()->all());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().status, status);
        QCOMPARE(kept.first().reason, QStringLiteral("« %1 » n'est pas accepté ici").arg(namedKey(path)));
        // The sign-out says so, with why, and has nothing else to send.
        const SignOutWork work = signOutWork();
        QCOMPARE(work.refusees, 1);
        QVERIFY(!work.aEnvoyer());
        QCOMPARE(work.refus.size(), 1);
        QVERIFY(work.refus.first().endsWith(kept.first().reason));
        const QString firstKey = posts(requestPath(path)).value(1).value("idempotencyKey").toString();

        // Not sent again by the next run.
        server.reset();
        sendLater(path);
        QCOMPARE(posts(requestPath(path)).size(), 0);

        RefusedWritesModel model;
        await(model.load());
        QCOMPARE(model.items().size(), 1);
        if (action == kDiscard) {
            QVERIFY(await(model.discardAt(0)));
            sendLater(path);
            QCOMPARE(posts(requestPath(path)).size(), 0);
            QCOMPARE(made(path), 2);
        } else {
            std::optional<QJsonObject> body;
            if (action == kCorrect) {
                // The field the back end named comes first, marked.
                const QVariantMap field = model.fieldsOf(0).value(0).toMap();
                QCOMPARE(field.value("key").toString(), namedKey(path));
                QVERIFY(field.value("named").toBool());
                QVariantMap problems;
                body = RefusedWritesModel::corrected(kept.first().kind, *kept.first().body,
                                                     {{namedKey(path), QStringLiteral("  Corrigé ")}}, &problems);
                QVERIFY(problems.isEmpty());
            }
            QCOMPARE(await(model.resendAt(0, body)), ResendOutcome::Sent);
            QCOMPARE(made(path), 3);
            if (action == kCorrect)
                QVERIFY(madeValues(path).contains(QStringLiteral("Corrigé")));
            // Under a key of its own: the back end keeps its refusal under the first.
            const QString resentKey = posts(requestPath(path)).value(0).value("idempotencyKey").toString();
            QVERIFY(!resentKey.isEmpty());
            QVERIFY(resentKey != firstKey);
        }
        QCOMPARE(waiting(path), 0);
        QTRY_COMPARE(refusals()->count(), 0);
        QCOMPARE(model.items().size(), 0);
        QCOMPARE(signOutWork().refusees, 0);
    }

    // Refused by the back end's own rules: the field it names is corrected
    // and the write goes, though the back end keeps its first refusal under
    // the first key and refuses another body under it.
    void theBackEndsOwnRefusalIsCorrected_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("correction");
        QTest::newRow("a transaction's label too long") << kFinance << "libelle" << "Loyer";
        QTest::newRow("a reservation's client name too long") << kReservation << "clientNom" << "Koffi";
        QTest::newRow("a sale linked to a reservation that is gone") << kVente << "reservationId" << "";
    }

    void theBackEndsOwnRefusalIsCorrected() {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QString, correction);
        if (path == kVente) {
            Vente v;
            v.id = QStringLiteral("v-lien");
            v.caisseId = QStringLiteral("default");
            v.reservationId = QStringLiteral("supprimee");
            v.lignes = {LigneVente{QStringLiteral("Jus"), CategorieProduit::boisson, 500, 2, {}}};
            v.total = 1000;
            v.totalBrut = 1000;
            v.createdAt = QDateTime::currentDateTime();
            await(ajouterVente(QStringLiteral("default"), v));
        } else {
            network->setTypes({QStringLiteral("none")});
            const QJsonObject body =
                path == kFinance
                    ? QJsonObject{{"libelle", QString(201, QLatin1Char('x'))},
                                  {"montant", 1000},
                                  {"type", "SORTIE"},
                                  {"categorie", "depense"},
                                  {"datePaiement", QDateTime::currentDateTime().toString(Qt::ISODate)}}
                    : QJsonObject{{"clientNom", QString(201, QLatin1Char('x'))}};
            await(queue()->sendOrQueue(requestPath(path), body, path, QStringLiteral("Trop long")));
            network->setTypes({QStringLiteral("wifi")});
        }
        sendLater(path);
        QCOMPARE(made(path), 0);
        RefusedWritesModel model;
        await(model.load());
        QCOMPARE(model.items().size(), 1);
        const QVariantMap named = model.fieldsOf(0).value(0).toMap();
        QCOMPARE(named.value("key").toString(), key);
        QVERIFY2(named.value("named").toBool(), qPrintable(model.items().value(0).toMap().value("reason").toString()));

        QVERIFY(model.correct(0, {{key, correction}}).isEmpty());
        QTRY_COMPARE(made(path), 1);
        QTRY_COMPARE(model.items().size(), 0);
        QCOMPARE(waiting(path), 0);
    }

    // What the app composes from a waiter's name always fits the back end's
    // label: cut between two characters with "…", line breaks and control
    // characters made spaces. Each sale reaches the ledger at once.
    void saleLabelsAlwaysFit_data() {
        QTest::addColumn<QString>("serveur");
        QTest::addColumn<QString>("libelle");
        const QString prefix = QStringLiteral("Vente POS \u00B7 ");
        QTest::newRow("188 characters fit") << QString(188, u'a') << prefix + QString(188, u'a');
        QTest::newRow("189 characters are cut")
            << QString(189, u'a') << prefix + QString(187, u'a') + QStringLiteral("\u2026");
        QTest::newRow("a pasted line separator") << QStringLiteral("Awa\u2028Koné") << prefix + "Awa Koné";
        QTest::newRow("189+ characters with a pasted line separator")
            << QStringLiteral("Awa\u2028") + QString(190, u'a')
            << prefix + QStringLiteral("Awa ") + QString(183, u'a') + QStringLiteral("\u2026");
        QTest::newRow("a tab and a line break") << QStringLiteral("Awa\tKoné\n") << prefix + "Awa Koné ";
        // Never half of a character written as two code units.
        QTest::newRow("a cut beside an emoji")
            << QString(186, u'a') + QStringLiteral("\U0001F600\U0001F600")
            << prefix + QString(186, u'a') + QStringLiteral("\u2026");
    }

    void saleLabelsAlwaysFit() {
        QFETCH(QString, serveur);
        QFETCH(QString, libelle);
        Vente v;
        v.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        v.caisseId = QStringLiteral("default");
        v.serveurNom = serveur;
        v.lignes = {LigneVente{QStringLiteral("Jus"), CategorieProduit::boisson, 500, 1, {}}};
        v.total = 500;
        v.totalBrut = 500;
        v.createdAt = QDateTime::currentDateTime();
        await(ajouterVente(QStringLiteral("default"), v));
        QCOMPARE(await(container->notifier<PosSyncService>()->synchroniser()), 1);
        const QJsonArray ledger = server.call("GET", kTransactions, {}, owner.access).body.toArray();
        QCOMPARE(ledger.size(), 1);
        QCOMPARE(ledger.first().toObject().value("libelle").toString(), libelle);
        QVERIFY(libelle.size() <= 200);
    }

    // A space's photos, three sent one after the other, the second refused
    // as `answers` say: a wait the back end asks for (Retry-After) is
    // waited, shown, and tried again, three tries at most; the others go
    // whatever it did; the end says truthfully how many went.
    void photosSayHowManyWent_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("snack");
        QTest::newRow("429 once, then taken") << 429 << 1 << 3 << "3 photo(s) ajoutée(s)";
        QTest::newRow("429 at each try")
            << 429 << 3 << 2 << "2 photos sur 3 ajoutées — Trop d'envois à la fois. Réessayez dans 1 s.";
        QTest::newRow("413, not tried again") << 413 << 1 << 2 << "2 photos sur 3 ajoutées — Trop d'envois à la fois";
    }

    // A view as another user neither corrects nor discards what that
    // user's back end refused: the refusal stays for the user's own
    // session, which can act on it once the view is over.
    void aViewActsOnNoRefusal_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("action");
        for (const QString &path : {kFinance, kVente})
            for (const QString &action : {kRetry, kDiscard})
                QTest::addRow("%s, %s", qPrintable(path), qPrintable(action)) << path << action;
    }

    void aViewActsOnNoRefusal() {
        QFETCH(QString, path);
        QFETCH(QString, action);
        makeThree(path);
        server.failAfter("POST", requestPath(path), 1, 400, 1, refusal(namedKey(path)));
        sendLater(path);
        QTRY_COMPARE(refusals()->count(), 1);
        server.reset();

        await(ViewOnly::begin());
        auto viewEnds = qScopeGuard([] {
            if (ViewOnly::active())
                await(ViewOnly::end());
        });
        RefusedWritesModel model;
        await(model.load());
        QCOMPARE(model.items().size(), 1);
        QSignalSpy told(&model, &RefusedWritesModel::done);
        if (action == kDiscard)
            QVERIFY(!await(model.discardAt(0)));
        else
            QCOMPARE(await(model.resendAt(0, std::nullopt)), ResendOutcome::Gone);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().first().toString().contains(ViewOnly::message()),
                 qPrintable(told.first().first().toString()));
        QCOMPARE(posts(requestPath(path)).size(), 0);
        QCOMPARE(await(refusals()->all()).size(), 1);

        await(ViewOnly::end());
        await(model.load());
        if (action == kDiscard) {
            QVERIFY(await(model.discardAt(0)));
            QCOMPARE(made(path), 2);
        } else {
            QCOMPARE(await(model.resendAt(0, std::nullopt)), ResendOutcome::Sent);
            QCOMPARE(made(path), 3);
        }
        QTRY_COMPARE(refusals()->count(), 0);
    }

    // A refused write corrected while a replay is under way, blocked on an
    // earlier write: the replay sends it as corrected, under its new key,
    // never the refused version it read before.
    void aCorrectionMadeDuringAReplayIsWhatGoes() {
        makeThree(kFinance);
        server.failAfter("POST", kTransactions, 0, 400, 2, refusal("libelle"));
        sendLater(kFinance);
        QCOMPARE(made(kFinance), 1);
        QTRY_COMPARE(refusals()->count(), 2);
        RefusedWritesModel model;
        await(model.load());
        QCOMPARE(model.items().size(), 2);
        // The first one tried again while the back end fails for now: it
        // waits ahead of the second, refused.
        server.reset();
        server.script("POST", kTransactions, 503, QJsonObject{{"message", "Indisponible"}});
        QCOMPARE(await(model.resendAt(0, std::nullopt)), ResendOutcome::Waiting);
        QTRY_COMPARE(refusals()->count(), 1);

        server.reset();
        server.hold("POST", kTransactions);
        queue()->startReplay();
        QTRY_COMPARE(posts(kTransactions).size(), 1);
        QTRY_VERIFY(queue()->replaying());
        // Meanwhile the second is corrected; its own sending fails for now.
        server.script("POST", kTransactions, 503, QJsonObject{{"message", "Indisponible"}});
        await(model.load());
        QCOMPARE(model.items().size(), 1);
        QVariantMap problems;
        const RefusedWrite kept = await(refusals()->all()).first();
        const std::optional<QJsonObject> body = RefusedWritesModel::corrected(
            kept.kind, *kept.body, {{QStringLiteral("libelle"), QStringLiteral("Corrigé")}}, &problems);
        QVERIFY(problems.isEmpty());
        QCOMPARE(await(model.resendAt(0, body)), ResendOutcome::Waiting);
        int released = 0;
        QTRY_VERIFY((released += server.release("POST", kTransactions)) == 1);
        QTRY_VERIFY(!queue()->replaying());

        sendLater(kFinance);
        QCOMPARE(made(kFinance), 3);
        const QStringList values = madeValues(kFinance);
        QVERIFY2(values.contains(QStringLiteral("Corrigé")), qPrintable(values.join(", ")));
        QVERIFY2(!values.contains(QStringLiteral("Binta")), qPrintable(values.join(", ")));
        QCOMPARE(queue()->count(), 0);
        QCOMPARE(refusals()->count(), 0);
    }

    void photosSayHowManyWent() {
        QFETCH(int, status);
        QFETCH(int, times);
        QFETCH(int, added);
        QFETCH(QString, snack);
        RetryAfter::setSecondForTests(20ms);
        const auto restore = qScopeGuard([] { RetryAfter::setSecondForTests(1000ms); });
        const QString id = server.call("POST", "/vovad/espaces", QJsonObject{{"nom", "Salle"}, {"type", "corporate"}},
                                       owner.access)
                               .body.toObject()
                               .value("id")
                               .toString();
        QVERIFY(!id.isEmpty());
        QTemporaryDir dir;
        const QStringList paths{photoFile(dir, "1.jpg"), photoFile(dir, "2.jpg"), photoFile(dir, "3.jpg")};
        const QString photosPath = QStringLiteral("/vovad/espaces/%1/photos").arg(id);
        server.call("POST", QStringLiteral("/_test/script"),
                    QJsonObject{{"method", "POST"},
                                {"path", QStringLiteral("/api/v1") + photosPath},
                                {"status", status},
                                {"after", 1},
                                {"times", times},
                                {"headers", QJsonObject{{"Retry-After", "1"}}},
                                {"body", QJsonObject{{"error", QJsonObject{{"code", "TOO_MANY_UPLOADS"},
                                                                           {"message", "Trop d'envois à la fois"}}}}}});
        EspaceWriter writer;
        QStringList progress;
        connect(&writer, &EspaceWriter::changed, this, [&] {
            if (!writer.progress().isEmpty() && progress.value(progress.size() - 1) != writer.progress())
                progress.append(writer.progress());
        });
        QSignalSpy uploaded(&writer, &EspaceWriter::photosUploaded);
        writer.uploadPhotos(id, paths);
        QTRY_COMPARE(uploaded.size(), 1);
        QCOMPARE(uploaded.first().at(0).toInt(), added);
        QCOMPARE(uploaded.first().at(1).toString(), snack);
        QCOMPARE(uploaded.first().at(2).toBool(), added < 3);
        const QJsonArray stored =
            server.call("GET", QStringLiteral("/vovad/espaces/%1").arg(id), {}, owner.access).body.toObject().value(
                "photos").toArray();
        QCOMPARE(stored.size(), added);
        QCOMPARE(progress.contains(QStringLiteral(
                     "Envoi des photos… 2/3 — Serveur occupé : nouvel essai dans 1 s (essai 2/3)…")),
                 status == 429);
    }
    // A reply to a customer's dispute carries its photos in one large body:
    // a wait the back end asks for is waited, shown, and the reply sent
    // again; past the last try, or refused otherwise, the failure is told
    // once, with when to try again when the back end said.
    void aDisputeReplyWaitsWhatItIsAsked_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("tries");
        QTest::addColumn<QString>("snack");
        QTest::newRow("429 once, then taken")
            << 429 << 1 << 2 << QStringLiteral("Réponse envoyée à l’équipe Zelka et au client.");
        QTest::newRow("429 at each try")
            << 429 << 3 << 3 << QStringLiteral("Erreur : Trop d'envois à la fois. Réessayez dans 1 s.");
        QTest::newRow("413, not tried again") << 413 << 1 << 1 << QStringLiteral("Erreur : Trop d'envois à la fois");
    }

    void aDisputeReplyWaitsWhatItIsAsked() {
        QFETCH(int, status);
        QFETCH(int, times);
        QFETCH(int, tries);
        QFETCH(QString, snack);
        RetryAfter::setSecondForTests(20ms);
        const auto restore = qScopeGuard([] { RetryAfter::setSecondForTests(1000ms); });
        const QString id = server.call("POST", "/_test/host/disputes",
                                       QJsonObject{{"title", "Salle non conforme"}, {"guestName", "Awa Koné"}},
                                       owner.access)
                               .body.toObject()
                               .value("id")
                               .toString();
        QVERIFY(!id.isEmpty());
        const QString messages = QStringLiteral("/host/disputes/%1/messages").arg(id);
        server.call("POST", QStringLiteral("/_test/script"),
                    QJsonObject{{"method", "POST"},
                                {"path", QStringLiteral("/api/v1") + messages},
                                {"status", status},
                                {"times", times},
                                {"headers", QJsonObject{{"Retry-After", "1"}}},
                                {"body", QJsonObject{{"error", QJsonObject{{"code", "TOO_MANY_UPLOADS"},
                                                                           {"message", "Trop d'envois à la fois"}}}}}});
        QTemporaryDir dir;
        DisputeDetailModel reply;
        reply.setDisputeId(id);
        reply.addPhotos({photoFile(dir, "1.jpg"), photoFile(dir, "2.jpg")});
        QStringList progress;
        connect(&reply, &DisputeDetailModel::changed, this, [&] {
            if (!reply.progress().isEmpty() && progress.value(progress.size() - 1) != reply.progress())
                progress.append(reply.progress());
        });
        QStringList snacks;
        QObject listening; // this row's only
        connect(Shell::instance(), &Shell::snackRequested, &listening,
                [&](const QString &text) { snacks.append(text); });

        await(reply.sendNow(QStringLiteral("Nous avons réparé la climatisation.")));

        QCOMPARE(snacks, QStringList{snack});
        QCOMPARE(posts(messages).size(), tries);
        // Every try is the same reply under the same key: the back end makes it once.
        for (const QJsonObject &post : posts(messages))
            QCOMPARE(post.value("idempotencyKey"), posts(messages).first().value("idempotencyKey"));
        int mine = 0;
        for (const QJsonValue &m : server.call("GET", QStringLiteral("/host/disputes/") + id, {}, owner.access)
                                       .body.toObject()
                                       .value("messages")
                                       .toArray())
            mine += m.toObject().value("mine").toBool() ? 1 : 0;
        QCOMPARE(mine, status == 429 && times < 3 ? 1 : 0);
        QCOMPARE(progress.contains(QStringLiteral("Serveur occupé : nouvel essai dans 1 s (essai 2/3)…")),
                 status == 429);
        QVERIFY(reply.progress().isEmpty());
    }
};

QTEST_MAIN(RefusedWritesTest)
#include "tst_refused_writes.moc"
