/*
 * Drives a QrGate, and beside it the badge and table scan flows, against a local back end, fake
 * preferences and a clock moved by hand. init() rebuilds the session, the stored staff member and
 * provider, and the gate before each test row, and cleanup() takes them down again. A code enters
 * through onDetect() or submitTyped(), the event loop turns until the check has ended, and the
 * tests then compare the verdict map and the four counters. Delayed steps wait in the shared clock
 * until a test advances it, so whether a repeated code is checked again depends on the order of
 * scans and advances.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

#include "await.h"
#include "core/api/api_config.h"
#include "core/event_day/event_day_store.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/commande_table/data/menu_scan.h"
#include "features/qr_gate/data/qr_gate.h"
#include "features/reservations/data/event_day_tabs.h"
#include "features/terrain/data/badge_scan_flow.h"
#include "test_server.h"

namespace {
// The verdicts show hours and minutes alone, so with this time each expected text ends in 18:05
// and the seven seconds must not appear.
const QDateTime kNow(QDate(2026, 12, 19), QTime(18, 5, 7));

// The gate's 3-second clearings, played by hand.
struct ManualClock {
    struct Step {
        // An absolute time on the scale of now, not a delay: a step asked for with 3000 ms when
        // now is 2000 is due at 5000.
        qint64 due;
        std::function<void()> run;
    };
    qint64 now = 0;
    // Kept in the order of scheduling and not sorted. advance() looks at the head alone, so a step
    // runs after those queued before it even when its own delay is shorter.
    QList<Step> pending;
    // The returned function holds the address of this clock, so the clock must outlive whatever
    // schedules through it. There is no way to withdraw a step once it is queued.
    QrGate::Scheduler scheduler() {
        return [this](int ms, std::function<void()> step) { pending.append({now + ms, std::move(step)}); };
    }
    // Runs the steps that fall due on the way, each at its own time. From 0 with a step due at
    // 3000, advance(5000) runs it with now at 3000; if it queues another with 1000 ms, that one is
    // due at 4000 and runs in the same call, and now ends at 5000.
    void advance(qint64 ms) {
        const qint64 until = now + ms;
        while (!pending.isEmpty() && pending.first().due <= until) {
            // Taken off the list before it runs, because run() may append to pending, and a
            // reference to the head might not survive that.
            const Step step = pending.takeFirst();
            now = step.due;
            step.run();
        }
        // Set even when no step was due, so that calls add up: 1000 and then 2000 reach a step due
        // at 3000.
        now = until;
    }
};

QVariantList codes(const QString &code) {
    return {QVariant(code)};
}
} // namespace

// The access gate: one check at a time, the same code not checked twice
// until its verdict clears, the verdicts and counters of staff, provider and
// back-end codes, pause and stop, and a check-in that outlives its screen;
// and typed codes on the gate and its sibling scanners (badges, tables).
class QrGateTest : public QObject {
    Q_OBJECT
    TestServer server;
    // Not owned here; renewed by install() in each init(). Tests use it to make storage slow or
    // failing.
    FakePreferences *prefs = nullptr;
    std::unique_ptr<ProviderContainer> container;
    TestServer::Account account;
    // Declared before gate, hence destroyed after it: the gate's scheduler points into this clock.
    ManualClock clock;
    std::unique_ptr<QrGate> gate;
    // The back end's id, used to issue badges. The codes the device reads itself name the
    // reservation "r_1", which exists in the local store alone.
    QString reservationId;

    // A detection, and the wait until its check has ended.
    QVariantMap scan(const QString &code) {
        // When the gate drops the code, no check starts, the loop below is skipped and the verdict
        // already on show comes back. That lets a test repeat a scan and see that nothing moved.
        gate->onDetect(codes(code));
        QElapsedTimer waited;
        waited.start();
        // qWait() keeps the event loop turning, which the check needs to go on; a plain sleep
        // would block it. Running out of time is not reported here, so a caller sees it as a wrong
        // or missing verdict.
        while (gate->processing() && waited.elapsed() < deadline(20000))
            QTest::qWait(2);
        return gate->result();
    }
    // Has the back end issue a badge and returns its code. A missing object or key on the way
    // gives an empty string instead of an error, so a failed call shows up later, in the scan.
    QString badge(const QString &nom, const QString &type) {
        return server
            .call("POST", "/vovad/qr/badge",
                  QJsonObject{{"reservationId", reservationId}, {"nomInvite", nom}, {"typeBadge", type}},
                  account.access)
            .body.toObject()
            .value("badge")
            .toObject()
            .value("codeQr")
            .toString();
    }
    // In order: granted, refused, staff, providers. An admitted staff member therefore gives {1,
    // 0, 1, 0}, an admitted provider {1, 0, 0, 1}.
    QList<int> counters() const {
        return {gate->nbAutorises(), gate->nbRefuses(), gate->nbPersonnel(), gate->nbPrestataires()};
    }

  private slots:
    // The server is started once for the whole run and merely reset between rows. When this check
    // fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY2(server.start(), "the local back end did not start"); }

    void init() {
        ApiConfig::setBaseUrl(server.apiBase());
        server.reset();
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install({QStringLiteral("wifi")});
        ProviderContainer::setCurrent(nullptr);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        account = server.registerAccount(
            QStringLiteral("gate%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(Session::begin(account.access, account.refresh, account.id));
        // Needs the access token of the account registered above.
        reservationId =
            server.call("POST", "/vovad/reservations", QJsonObject{{"nomEvenement", "Gala"}}, account.access)
                .body.toObject()
                .value("id")
                .toString();
        // Read after the session has begun, since staff and providers are stored under this
        // account and a check has to find them there.
        const QString me = Preferences::instance().account();
        // The first and last arguments make up the code: reservation "r_1" and member "111" are
        // read back from PERS_r_1_111.
        await(EventDayStore::addPersonnel(
            me, EventDayTabModel::newMembre("r_1", "Koné", "Awa", "", "agentTerrain", "", "", "111")));
        await(EventDayStore::addPrestataire(
            me, EventDayTabModel::newPrestataire("r_1", "Son Plus", "dj", "", "", "", "", "", "", "333")));
        // Assigned in place, so the address stays the same while now returns to 0 and steps left
        // by the previous row are dropped without running.
        clock = ManualClock();
        // A static hook shared by all gates, which is why cleanup() has to take it back.
        QrGate::setClock([] { return kNow; });
        gate = std::make_unique<QrGate>();
        // Set before scanning starts, so that the gate's delayed steps go to the manual clock from
        // the first check on.
        gate->setScheduler(clock.scheduler());
        gate->startScanning();
    }

    // The gate goes first, while the container it may use is still there. The container stops
    // being the current one before it is destroyed, so nothing can reach a dead one through it.
    void cleanup() {
        gate.reset();
        QrGate::setClock({});
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // Arrival, departure, then nothing more to record; the same badge held
    // in front of the camera counts once until its verdict clears.
    void staffBadgeHeldInFront() {
        QVariantMap result = scan("PERS_r_1_111");
        QCOMPARE(result.value("title").toString(), QStringLiteral("Pointage personnel"));
        QCOMPARE(result.value("nom").toString(), QStringLiteral("Awa Koné"));
        QCOMPARE(result.value("details").toString(), QStringLiteral("Arrivée à 18:05"));
        QCOMPARE(result.value("typeLabel").toString(), QStringLiteral("Agent terrain"));
        QCOMPARE(result.value("chipColor").toString(), QStringLiteral("#06b6d4"));
        // If these frames were checked, the first would record the departure and the rest would
        // raise the granted counter.
        for (int frame = 0; frame < 5; ++frame)
            scan("PERS_r_1_111");
        QCOMPARE(counters(), (QList<int>{1, 0, 1, 0}));
        // The verdict's clearing step runs here, and the gate then accepts the same code again.
        clock.advance(QrGate::kClearMs);
        QVERIFY(!gate->hasResult());
        QCOMPARE(scan("PERS_r_1_111").value("details").toString(), QStringLiteral("Départ à 18:05"));
        clock.advance(QrGate::kClearMs);
        QCOMPARE(scan("PERS_r_1_111").value("details").toString(),
                 QStringLiteral("Déjà pointé (arrivée + départ)"));
        // Three granted verdicts but one staff member: the staff counter moved on arrival, not on
        // departure nor on the repeat.
        QCOMPARE(counters(), (QList<int>{3, 0, 1, 0}));
    }

    // The chip column is compared with typeLabel. Refusals expect it empty, while the provider
    // stored as "dj" shows as "DJ".
    void providerTwiceAndRefusals_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("chip");
        QTest::newRow("provider arrival") << "PREST_r_1_333" << true << "PRESTATAIRE — Son Plus"
                                          << "Arrivée enregistrée à 18:05"
                                          << "DJ";
        // The reservation id has an underscore of its own, so a full code such as PERS_r_1_111 has
        // four parts; this one has two and is refused for its format.
        QTest::newRow("staff code of two parts") << "PERS_111" << false << "QR Personnel invalide"
                                                 << "Format incorrect"
                                                 << "";
        QTest::newRow("provider code of two parts") << "PREST_333" << false << "QR Prestataire invalide"
                                                    << "Format incorrect"
                                                    << "";
        // Nothing is stored for r_2, so the refusal names the reservation; in the next row r_1 is
        // found and the refusal is about the member.
        QTest::newRow("unknown reservation") << "PERS_r_2_111" << false << "Personnel inconnu"
                                             << "Réservation non trouvée"
                                             << "";
        QTest::newRow("unknown member") << "PERS_r_1_999" << false << "Membre inconnu"
                                        << "QR non reconnu"
                                        << "";
        // 111 exists, but as staff. The prefix decides which list is searched, so the number alone
        // admits nobody.
        QTest::newRow("provider code among staff") << "PREST_r_1_111" << false << "Prestataire inconnu"
                                                   << "QR non reconnu"
                                                   << "";
    }
    void providerTwiceAndRefusals() {
        QFETCH(QString, code);
        QFETCH(bool, granted);
        QFETCH(QString, nom);
        QFETCH(QString, details);
        QFETCH(QString, chip);
        const QVariantMap result = scan(code);
        QCOMPARE(result.value("autorise").toBool(), granted);
        QCOMPARE(result.value("title").toString(),
                 granted ? QStringLiteral("Accès autorisé") : QStringLiteral("Accès refusé"));
        QCOMPARE(result.value("nom").toString(), nom);
        QCOMPARE(result.value("details").toString(), details);
        QCOMPARE(result.value("typeLabel").toString(), chip);
        // A refusal moves the refused counter alone, whichever prefix the code had.
        QCOMPARE(counters(), granted ? (QList<int>{1, 0, 0, 1}) : (QList<int>{0, 1, 0, 0}));
        if (!granted)
            return;
        // Unlike staff, a provider has no departure to record: the second scan already answers
        // "Déjà pointé". It is still granted, so the first counter reaches 2 while the provider
        // counter stays at 1.
        clock.advance(QrGate::kClearMs);
        QCOMPARE(scan(code).value("details").toString(), QStringLiteral("Déjà pointé à 18:05"));
        QCOMPARE(counters(), (QList<int>{2, 0, 0, 1}));
    }

    // Codes the device does not read are the back end's: a badge admitted
    // once, the back end's refusals and failures shown as refusals.
    void backEndCodes() {
        const QString vip = badge("Awa Koné", "VIP");
        QVariantMap result = scan(vip);
        QCOMPARE(result.value("title").toString(), QStringLiteral("Accès autorisé"));
        QCOMPARE(result.value("nom").toString(), QStringLiteral("Awa Koné"));
        QCOMPARE(result.value("chipTone").toString(), QStringLiteral("gold"));
        // Compared as a whole object, so an extra field in the request would fail too. "Agent" is
        // what is sent when no name has been set.
        QCOMPARE(server.lastBody("POST", "/vovad/qr/scanner"),
                 (QJsonObject{{"codeQr", vip}, {"agentNom", "Agent"}}));
        clock.advance(QrGate::kClearMs);
        // A name made of spaces counts as no name, and "Agent" does not come back in its place.
        // The comparison below accepts an empty string and an absent key alike.
        gate->setAgent(QStringLiteral("   "));
        result = scan(vip);
        QCOMPARE(result.value("autorise").toBool(), false);
        QCOMPARE(result.value("details").toString(), QStringLiteral("Déjà entré"));
        QCOMPARE(server.lastBody("POST", "/vovad/qr/scanner").value("agentNom").toString(), QString());

        // Lower case and tickets are not the device's: they go to the back end.
        QCOMPARE(scan("pers_r_1_111").value("nom").toString(), QStringLiteral("—"));
        QCOMPARE(scan("TKT_r_1_VIP_17660000000001234").value("details").toString(),
                 QStringLiteral("Code inconnu"));

        server.script("POST", "/vovad/qr/scanner", 500, QJsonObject{{"message", "Panne"}});
        result = scan("ZELKA_BADGE_PANNE");
        QCOMPARE(result.value("nom").toString(), QStringLiteral("Erreur réseau"));
        QCOMPARE(result.value("details").toString(), QStringLiteral("ApiException(500): Panne"));
        // The reply announces success, but the name is a number. A reply of the wrong shape must
        // end as a refusal, not as an admission.
        server.script("POST", "/vovad/qr/scanner", 200, QJsonObject{{"succes", true}, {"nom", 12}});
        QCOMPARE(scan("ZELKA_BADGE_NOM").value("nom").toString(), QStringLiteral("Erreur réseau"));
        server.script("POST", "/vovad/qr/scanner", 200, QJsonArray{1});
        QCOMPARE(scan("ZELKA_BADGE_TABLEAU").value("autorise").toBool(), false);
        // One admission, then six refusals: the badge's second entry, the lower-case code, the
        // ticket, the error 500, the numeric name and the array. The clock stood still between the
        // last five, as a different code need not wait for the clearing.
        QCOMPARE(counters(), (QList<int>{1, 6, 0, 0}));
    }

    void oneCheckAtATimeAndPause() {
        prefs->hold(true); // a slow disk: the check stays under way
        gate->onDetect(codes("PERS_r_1_111"));
        QVERIFY(gate->processing());
        gate->onDetect(codes("PREST_r_1_333")); // dropped: a check is running
        // The hold is lifted before the release, so that whatever the resumed check still asks of
        // storage is not held in its turn.
        prefs->hold(false);
        prefs->releaseHeld();
        QTRY_VERIFY(!gate->processing());
        QCOMPARE(scan("PREST_r_1_333").value("nom").toString(), QStringLiteral("PRESTATAIRE — Son Plus"));
        // One staff member and one provider: the dropped detection left no count, and the provider
        // could be scanned afresh.
        QCOMPARE(counters(), (QList<int>{2, 0, 1, 1}));

        gate->togglePause();
        gate->onDetect(codes("PERS_r_1_111"));
        QVERIFY(!gate->processing());
        // Resuming forgets the last code: the badge still in front is checked again.
        gate->togglePause();
        // The clock has not moved since this provider's last verdict, so it is the pause, not the
        // clearing, that lets the code through.
        QCOMPARE(scan("PREST_r_1_333").value("details").toString(), QStringLiteral("Déjà pointé à 18:05"));
        // Stopping takes the verdict away at once and keeps the counters.
        gate->stopScanning();
        QVERIFY(!gate->hasResult() && !gate->scanning());
        QCOMPARE(counters(), (QList<int>{3, 0, 1, 1}));
        // A frame without text, or without codes, is nothing.
        gate->startScanning();
        gate->onDetect({QVariant()});
        gate->onDetect({});
        QVERIFY(!gate->processing());
    }

    // A code typed into a scanner is a deliberate entry, not the camera's
    // next frame: on every scan flow it gets its verdict again right after
    // its own verdict or after a network error; while the flow is paused or
    // busy it is not taken (it stays in its field) and the flow says why,
    // then taken once the wait is over. The verdict is shown anew after the
    // entry, not left over from before it.
    void aTypedCodeGetsAVerdictOrWaitsSayingWhy_data() {
        // "before" is the state the flow is put in first. "waits" is how the reason for not taking
        // the code begins, empty when it is taken at once. "shows" is the text expected at the
        // end.
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("waits");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<QList<int>>("counted"); // the gate's counters
        const QString inconnue = QStringLiteral("https://zelka.ci/menu/inconnue");
        const QString introuvable = QStringLiteral("Table introuvable : ApiException(404): Élément introuvable");
        QTest::newRow("gate, paused") << "gate" << "paused" << "PERS_r_1_111" << "Scan en pause"
                                      << "Awa Koné · Arrivée à 18:05" << QList<int>{1, 0, 1, 0};
        // The camera's check of the staff badge ends first and counts, then the typed provider
        // code: 2 granted, 1 staff, 1 provider.
        QTest::newRow("gate, check running") << "gate" << "busy" << "PREST_r_1_333" << "Vérification en cours"
                                             << "PRESTATAIRE — Son Plus · Arrivée enregistrée à 18:05"
                                             << QList<int>{2, 0, 1, 1};
        // The first entry records the arrival and the second the departure, hence two granted
        // verdicts for one staff member.
        QTest::newRow("gate, same code, its verdict on show")
            << "gate" << "verdict" << "PERS_r_1_111" << "" << "Awa Koné · Départ à 18:05" << QList<int>{2, 0, 1, 0};
        // Both refusals count: the network error, then the back end's answer about the unknown
        // code.
        QTest::newRow("gate, same code after a network error")
            << "gate" << "networkError" << "ZELKA_BADGE_INCONNU" << "" << "— · Code inconnu"
            << QList<int>{0, 2, 0, 0};
        QTest::newRow("badge, another code being read")
            << "badge" << "busy" << "INV-2026-0042" << "Lecture en cours" << "Code scanné : INV-2026-0042"
            << QList<int>{};
        QTest::newRow("badge, same code, on show")
            << "badge" << "verdict" << "INV-2026-0042" << "" << "Code scanné : INV-2026-0042" << QList<int>{};
        QTest::newRow("table, another table asked for")
            << "table" << "busy" << inconnue << "Recherche de la table en cours" << introuvable << QList<int>{};
        QTest::newRow("table, same code, its refusal on show")
            << "table" << "verdict" << "https://zelka.ci/carte/1" << ""
            << "QR non reconnu. Utilisez un QR de table Zelka Ridad." << QList<int>{};
        QTest::newRow("table, same code after a network error")
            << "table" << "networkError" << inconnue << "" << introuvable << QList<int>{};
    }
    void aTypedCodeGetsAVerdictOrWaitsSayingWhy() {
        QFETCH(QString, flow);
        QFETCH(QString, before);
        QFETCH(QString, code);
        QFETCH(QString, waits);
        QFETCH(QString, shows);
        QFETCH(QList<int>, counted);
        // What a scanner view sees of each flow: a typed code taken or not,
        // why it waits, a read under way, what shows; and whether, once the
        // code is entered, a change shows its verdict.
        BadgeScanFlow badge;
        // All flows share the gate's clock, so moving it for one moves it for the others.
        badge.setScheduler(clock.scheduler());
        MenuScanFlow table;
        table.setScheduler(clock.scheduler());
        // These four hide which flow is under test, so the steps after the setup are the same for
        // the three.
        std::function<bool(const QString &)> submit;
        std::function<QString()> wait;
        std::function<bool()> reading;
        std::function<QString()> shown;
        bool entered = false;
        bool answered = false;
        // Declared after the variables that watch uses, hence destroyed before them. This cuts the
        // connections on every way out of the test; the gate lives on and would otherwise call
        // into variables that are gone.
        QObject watcher;
        // Looks at the text at the moment of a change. Comparing it at the end alone could not
        // tell a new verdict from an identical one left on show.
        const auto watch = [&] {
            if (entered && shown() == shows)
                answered = true;
        };
        if (flow == u"gate") {
            submit = [&](const QString &c) { return gate->submitTyped(c); };
            wait = [&] { return gate->typedWait(); };
            reading = [&] { return gate->processing(); };
            shown = [&] {
                const QVariantMap r = gate->result();
                return r.isEmpty() ? QString()
                                   : r.value("nom").toString() + QStringLiteral(" · ") + r.value("details").toString();
            };
            connect(gate.get(), &QrGate::changed, &watcher, watch);
        } else if (flow == u"badge") {
            submit = [&](const QString &c) { return badge.submitTyped(c); };
            wait = [&] { return badge.typedWait(); };
            // Its read is the wait before a code shows.
            reading = [&] {
                // Asking has an effect: each call moves the clock by the show delay, so the first
                // one ends the badge's wait. The reason for waiting must therefore be read before
                // reading() is called.
                clock.advance(BadgeScanFlow::kShowDelayMs);
                return badge.busy();
            };
            shown = [&] { return badge.message(); };
            connect(&badge, &BadgeScanFlow::messageChanged, &watcher, watch);
        } else {
            submit = [&](const QString &c) { return table.submitTyped(c); };
            wait = [&] { return table.typedWait(); };
            reading = [&] { return table.busy(); };
            shown = [&] { return table.message(); };
            connect(&table, &MenuScanFlow::changed, &watcher, watch);
        }
        const auto settle = [&] {
            QElapsedTimer waited;
            waited.start();
            while (reading() && waited.elapsed() < deadline(20000))
                QTest::qWait(2);
        };

        if (before == u"paused") {
            gate->togglePause();
        } else if (before == u"busy") {
            if (flow == u"gate") {
                prefs->hold(true); // a slow disk: the camera's check stays under way
                gate->onDetect(codes("PERS_r_1_111"));
                QVERIFY(gate->processing());
            } else if (flow == u"badge") {
                // The clock is not moved here, so the read of this other code stays under way
                // until settle() asks for it.
                badge.onDetect(codes("INV-2026-0001"));
            } else {
                // The reply about the other table is kept back, which leaves the flow busy until
                // the release further down.
                server.hold("GET", "/vovad/menu/scan/autre");
                table.onDetect(codes("https://zelka.ci/menu/autre"));
            }
        } else if (before == u"verdict") {
            // The first entry of the same code, whose verdict the second one must replace.
            QVERIFY(submit(code));
            settle();
            QVERIFY(!shown().isEmpty());
            clock.advance(1000); // still on show
            QVERIFY(!shown().isEmpty());
        } else {
            if (flow == u"gate")
                server.script("POST", "/vovad/qr/scanner", 500, QJsonObject{{"message", "Panne"}});
            else
                server.script("GET", "/vovad/menu/scan/inconnue", 500, QJsonObject{{"message", "Panne"}});
            QVERIFY(submit(code));
            settle();
            QVERIFY2(shown().contains(u"Erreur réseau") || shown().contains(u"Panne"), qPrintable(shown()));
        }
        // A code that is not taken must leave these as they are.
        const QList<int> countedBefore = counters();

        // Set before the call, because the verdict may be signalled from within submit(). When the
        // code has to wait it stays false, so changes made by the other code do not count as its
        // answer.
        entered = waits.isEmpty();
        // The added spaces must not reach the check: the expected texts hold the bare code.
        const bool taken = submit(QStringLiteral(" ") + code + QStringLiteral(" "));
        QCOMPARE(taken, waits.isEmpty());
        if (!taken) {
            QVERIFY2(wait().startsWith(waits), qPrintable(wait()));
            QCOMPARE(counters(), countedBefore);
            // The wait ends.
            if (before == u"paused")
                gate->togglePause();
            // Done without asking which flow is tested: the gate is freed by the preferences, the
            // table by the server, and the badge by the clock that settle() moves.
            prefs->hold(false);
            prefs->releaseHeld();
            server.release("GET", "/vovad/menu/scan/autre");
            settle();
            QTRY_VERIFY(!reading());
            QCOMPARE(wait(), QString());
            entered = true;
            // Entered a second time because the refused entry was not queued; without this,
            // nothing would check the code.
            QVERIFY(submit(code));
        }
        settle();
        QVERIFY(!reading());
        QCOMPARE(shown(), shows);
        // Fails if the right text was there without a change after the entry.
        QVERIFY(answered);
        // The badge and table rows carry an empty list, as these counters belong to the gate.
        if (!counted.isEmpty())
            QCOMPARE(counters(), counted);
        // Blank is nothing to check.
        QVERIFY(!submit(QStringLiteral("  ")));
        QVERIFY(!reading());
    }

    // The device's store failing during a check: the check ends with a
    // refusal that says so, and the gate goes on scanning.
    void aStoreFailureEndsTheCheck_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("staff") << "PERS_r_1_111";
        QTest::newRow("provider") << "PREST_r_1_333";
        // With a working store this ticket is answered by the back end. Here it ends with the
        // device's error, so its check goes through the store as well.
        QTest::newRow("ticket of a reservation") << "TKT_r_1_VIP_17660000000001234";
    }
    void aStoreFailureEndsTheCheck() {
        QFETCH(QString, code);
        prefs->failWith(QStringLiteral("io"));
        const QVariantMap result = scan(code);
        QVERIFY(!gate->processing());
        QCOMPARE(result.value("title").toString(), QStringLiteral("Accès refusé"));
        QCOMPARE(result.value("nom").toString(), QStringLiteral("Erreur de l'appareil"));
        QCOMPARE(result.value("details").toString(),
                 QStringLiteral("Le code n'a pas pu être vérifié : Préférences indisponibles"));
        QCOMPARE(counters(), (QList<int>{0, 1, 0, 0}));

        prefs->failWith(QString());
        // In the staff row the next scan has the same code; before the clearing it would pass for
        // another frame of the refused badge.
        clock.advance(QrGate::kClearMs);
        // An arrival and not a departure: the failed check had recorded nothing.
        QCOMPARE(scan("PERS_r_1_111").value("details").toString(), QStringLiteral("Arrivée à 18:05"));
        QCOMPARE(counters(), (QList<int>{1, 1, 1, 0}));
    }

    // The screen closes while a check-in is being written: the arrival is
    // stored all the same, and its verdict goes nowhere.
    void checkInOutlivesTheScreen() {
        prefs->hold(true);
        gate->onDetect(codes("PERS_r_1_111"));
        // Destroys the gate while its check is suspended on the held store. cleanup() resets it
        // again, which does nothing on an empty pointer.
        gate.reset();
        prefs->hold(false);
        prefs->releaseHeld();
        const QString me = Preferences::instance().account();
        // Loaded anew on each try, as the write ends some time after the release. value(0) gives a
        // default member when the list is empty, so that case also leads to another try.
        QTRY_VERIFY(await(EventDayStore::loadPersonnel(me, "r_1")).value(0).arriveeReelle.has_value());
    }
};

// No window is needed, but the checks do rely on the application's event loop.
QTEST_GUILESS_MAIN(QrGateTest)
#include "tst_qr_gate.moc"
