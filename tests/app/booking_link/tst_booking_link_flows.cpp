/*
 * Drives the link form, the occupation editor and the deposit and link actions against a local
 * back end, then checks the signals they emit and the requests that reached the server. One
 * account and two spaces are made once and shared, while the server is reset before each test.
 * Direct calls with the same account set up or read back state. Answers arrive through the event
 * loop, so results are waited for, whereas busy() is checked right after a call, before an answer
 * can come in.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <ctime>

#include "await.h"
#include "core/api/api_config.h"
#include "core/api/token_storage.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/booking_link/data/booking_link_actions.h"
#include "features/booking_link/data/booking_link_form.h"
#include "test_server.h"

// The link form, occupation control and deposits against the local back end,
// for a fresh organisation with two spaces.
class BookingLinkFlowsTest : public QObject {
    Q_OBJECT
    TestServer server;
    std::unique_ptr<ProviderContainer> container;
    QString token;
    QString salle;
    QString jardin;

    // An answer without an id gives an empty string, so initTestCase checks both ids before a test
    // uses them.
    QString createSpace(const QString &nom) {
        const auto answer = server.call("POST", QStringLiteral("/vovad/espaces"), {{"nom", nom}}, token);
        return answer.body.toObject().value("id").toString();
    }

    QString heldDeposit(double amount) {
        const auto answer = server.call("POST", QStringLiteral("/_test/booking-links/deposits"),
                                        {{"amount", amount}, {"clientNom", "Awa Koné"}}, token);
        return answer.body.toObject().value("id").toString();
    }

  private slots:
    void initTestCase() {
        // Set before any date is converted. Lagos is one hour ahead of UTC all year, and the
        // expected instants below depend on it.
        qputenv("TZ", "Africa/Lagos");
        tzset();
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        container = installTestShell();
        // The current time in the address makes a new account for each run. The occupation test
        // counts on that when it expects exactly two spaces.
        const auto account = server.registerAccount(
            QStringLiteral("liens%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        token = account.access;
        await(TokenStorage::save(account.access, account.refresh));
        salle = createSpace(QStringLiteral("Salle Ivoire"));
        jardin = createSpace(QStringLiteral("Jardin Lagune"));
        QVERIFY(!salle.isEmpty() && !jardin.isEmpty());
    }

    // Qt Test runs this before each test function and each data row. Tests count requests and read
    // the first recorded body, so earlier requests must be gone, but the spaces from initTestCase
    // have to survive.
    void init() { server.reset(); }

    void cleanupTestCase() {
        // Cleared first, so that the current pointer does not outlive the container.
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    void formChecksBeforeSending_data() {
        QTest::addColumn<bool>("chooseSpace");
        QTest::addColumn<QString>("montant");
        QTest::addColumn<QString>("message");
        QTest::newRow("no space") << false << "5000"
                                  << "Choisissez un espace.";
        QTest::newRow("deposit without amount") << true << ""
                                                << "Indiquez le montant de l'acompte.";
        QTest::newRow("deposit of zero") << true << "0"
                                         << "Indiquez le montant de l'acompte.";
        QTest::newRow("deposit in centimes") << true << "12 500,50"
                                             << "Nombre entier sans point ni virgule (ex. 12 500)";
    }
    // One thing is wrong in each row: the first has a good amount but no space, the others a space
    // and a bad amount. Nothing is waited for, so the refusal must be complete when submit()
    // returns.
    void formChecksBeforeSending() {
        QFETCH(bool, chooseSpace);
        QFETCH(QString, montant);
        BookingLinkForm form;
        if (chooseSpace)
            form.chooseEspace(salle);
        form.setDepositAsked(true);
        form.submit({{"montant", montant}});
        // The amount's own problems show under its field.
        QTEST(chooseSpace ? form.montantErreur() : form.error(), "message");
        QVERIFY(!form.busy());
        QVERIFY(server.requestBodies("POST", "/vovad/booking-links").isEmpty());
    }

    void formCreatesTheLinkWithAGroupedAmount() {
        BookingLinkForm form;
        QSignalSpy created(&form, &BookingLinkForm::created);
        form.chooseEspace(salle);
        form.setMode(QStringLiteral("SINGLE_USE"));
        form.setDepositAsked(true);
        // The noon given here is not what is sent: the body carries the end of that local day,
        // 23:59:59.999, which is 22:59:59.999 in UTC.
        form.setExpiry(QDateTime(QDate(2027, 1, 10), QTime(12, 0)));
        // The blank name is left out of the body, the phone number loses its outer spaces, and the
        // grouped text becomes the number 12500.
        form.submit({{"nom", "  "}, {"tel", " 0707000000 "}, {"montant", "12 500"}});
        QVERIFY(form.busy());
        QTRY_COMPARE(created.count(), 1);
        QVERIFY(!form.busy());
        const QVariantMap link = created.first().first().toMap();
        QCOMPARE(link.value("status").toString(), QStringLiteral("ACTIVE"));
        QCOMPARE(link.value("espaceNom").toString(), QStringLiteral("Salle Ivoire"));
        QCOMPARE(link.value("depositAmount").toDouble(), 12500.0);
        const QJsonObject body = server.requestBodies("POST", "/vovad/booking-links").first();
        // Comparing JSON values also fixes the type: the text "12500" would fail.
        QCOMPARE(body.value("depositAmount"), QJsonValue(12500));
        QVERIFY(!body.contains("prefillClientNom"));
        QCOMPARE(body.value("prefillClientTel").toString(), QStringLiteral("0707000000"));
        // The link still works all through its last day.
        QCOMPARE(body.value("expiresAt").toString(), QStringLiteral("2027-01-10T22:59:59.999Z"));
        QCOMPARE(body.value("mode").toString(), QStringLiteral("SINGLE_USE"));
    }

    // The form shows the server's message without the code, and without the ApiException prefix
    // that the action classes report.
    void refusedCreationShowsTheMessageAlone() {
        server.script(
            "POST", "/vovad/booking-links", 400,
            QJsonObject{{"error", QJsonObject{{"code", "VALIDATION_ERROR"}, {"message", "Espace fermé"}}}});
        BookingLinkForm form;
        QSignalSpy created(&form, &BookingLinkForm::created);
        form.chooseEspace(salle);
        form.submit({});
        QTRY_VERIFY(!form.busy());
        QCOMPARE(form.error(), QStringLiteral("Espace fermé"));
        QCOMPARE(created.count(), 0);
    }

    void mandatoryDepositFollowsTheChosenSpace() {
        server.call("PATCH", QStringLiteral("/vovad/booking-links/espace-config"),
                    {{"espaceId", salle}, {"acompteObligatoire", true}}, token);
        // Drops the PATCH above from the record, so the count of one further down covers the
        // form's own write.
        server.reset();
        BookingLinkForm form;
        form.chooseEspace(salle);
        // The rule arrives some time after the space is chosen, and turns the deposit on by
        // itself.
        QTRY_VERIFY(form.mandatory());
        QVERIFY(form.depositAsked());
        form.setDepositAsked(false);
        QVERIFY2(form.depositAsked(), "the switch is locked while the space demands a deposit");
        form.chooseEspace(jardin);
        QVERIFY(!form.mandatory());
        // mandatory() is false as soon as the space changes. The pause lets answers still under
        // way arrive, and none may bring the lock back.
        QTest::qWait(300);
        QVERIFY(!form.mandatory());
        // The switch keeps its position: a deposit turned on by one space stays asked for in the
        // next.
        QVERIFY(form.depositAsked());
        // The owner lifts the rule from the form: written at once, for good.
        form.chooseEspace(salle);
        QTRY_VERIFY(form.mandatory());
        form.setMandatoryForEspace(false);
        QTRY_COMPARE(server.requestBodies("PATCH", "/vovad/booking-links/espace-config").size(), 1);
        const auto config =
            server.call("GET", "/vovad/booking-links/espace-config?espaceId=" + salle, {}, token);
        QCOMPARE(config.body.toObject().value("acompteObligatoire").toBool(), false);
    }

    void heldDepositMovesOnceWhateverTheTaps_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("status");
        QTest::newRow("release") << "release"
                                 << "Acompte libéré ✓"
                                 << "RELEASED";
        QTest::newRow("refund") << "refund"
                                << "Acompte remboursé ✓"
                                << "REFUNDED";
    }
    void heldDepositMovesOnceWhateverTheTaps() {
        QFETCH(QString, kind);
        const QString id = heldDeposit(15000);
        QVERIFY(!id.isEmpty());
        server.reset();
        DepositActions actions;
        QSignalSpy done(&actions, &DepositActions::done);
        QSignalSpy failed(&actions, &DepositActions::failed);
        // All three calls come before the event loop runs, so the first is still under way. The
        // guard goes by deposit and not by kind: the repeat and the opposite move are both
        // dropped, without a failed signal.
        actions.run(id, kind);
        actions.run(id, kind);
        actions.run(id, kind == "release" ? QStringLiteral("refund") : QStringLiteral("release"));
        QVERIFY(actions.isRunning(id));
        QTRY_COMPARE(done.count(), 1);
        QTEST(done.first().first().toString(), "snack");
        QCOMPARE(failed.count(), 0);
        QVERIFY(!actions.isRunning(id));
        QCOMPARE(server.requests("/vovad/booking-links/deposits/" + id + "/" + kind).size(), 1);
        const auto list = server.call("GET", "/vovad/booking-links/deposits", {}, token).body.toArray();
        for (const QJsonValue &deposit : list)
            if (deposit.toObject().value("id").toString() == id)
                QTEST(deposit.toObject().value("status").toString(), "status");

        // A second move is the back end's refusal, in its text form.
        actions.run(id, kind);
        // The guard ended with the first move, so this call does go out and the server answers
        // 409.
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(failed.first().first().toString().startsWith("ApiException(409)"));
    }

    // prepare() reports through ready, while add() and remove() share the saved signal, so its
    // count goes from 1 to 2.
    void occupationIsNotedAtLocalNoonAndRemoved() {
        OccupationEditor editor;
        QSignalSpy ready(&editor, &OccupationEditor::ready);
        QSignalSpy saved(&editor, &OccupationEditor::saved);
        editor.prepare();
        QTRY_COMPARE(ready.count(), 1);
        const QVariantList espaces = ready.first().first().toList();
        QCOMPARE(espaces.size(), 2);
        editor.add(salle, QDateTime(QDate(2026, 12, 31), QTime(12, 0)), QStringLiteral("   "));
        QVERIFY(editor.busy());
        QTRY_COMPARE(saved.count(), 1);
        const QJsonObject body = server.requestBodies("POST", "/vovad/booking-links/occupations").first();
        // The whole object is compared, so a note made of spaces would show up as an extra key.
        // The added parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE(body, (QJsonObject{{"espaceId", salle}, {"date", "2026-12-31T11:00:00.000Z"}}));

        const auto answer = server.call("GET", "/vovad/booking-links/occupations", {}, token).body.toObject();
        const QJsonArray occupations = answer.value("occupations").toArray();
        // One entry is expected for the whole organisation, so a test placed before this one must
        // not leave an occupation behind. It is an anomaly because no booking was made for that
        // day.
        QCOMPARE(occupations.size(), 1);
        QCOMPARE(answer.value("anomalies").toInt(), 1);
        editor.remove(occupations.first().toObject().value("id").toString());
        QTRY_COMPARE(saved.count(), 2);
        const auto after = server.call("GET", "/vovad/booking-links/occupations", {}, token).body.toObject();
        QVERIFY(after.value("occupations").toArray().isEmpty());
    }

    // A removal that ends while an addition is being saved leaves the sheet's
    // button held until the addition's own answer: no second addition.
    void removalEndingDuringAnAdditionKeepsItBusy() {
        OccupationEditor editor;
        QSignalSpy saved(&editor, &OccupationEditor::saved);
        server.script("PATCH", "/vovad/booking-links/occupations/o1/delete", 200, QJsonObject{}, 1, 300);
        server.script("POST", "/vovad/booking-links/occupations", 201, QJsonObject{{"id", "o2"}}, 1, 1500);
        editor.remove(QStringLiteral("o1"));
        editor.add(salle, QDateTime(QDate(2026, 12, 30), QTime(12, 0)), QString());
        QTRY_COMPARE(saved.count(), 1);
        // The removal, scripted with 300 against 1500, has ended first. A flag cleared by
        // whichever request ends first would already be false here.
        QVERIFY(editor.busy());
        QTRY_COMPARE(saved.count(), 2);
        QVERIFY(!editor.busy());
    }

    // A server error while the spaces are fetched ends in noSpaces, not in ready with an empty
    // list.
    void noSpacesOpensNoSheet() {
        server.script("GET", "/vovad/espaces", 500, QJsonObject{});
        OccupationEditor editor;
        QSignalSpy ready(&editor, &OccupationEditor::ready);
        QSignalSpy none(&editor, &OccupationEditor::noSpaces);
        editor.prepare();
        QTRY_COMPARE(none.count(), 1);
        QCOMPARE(ready.count(), 0);
    }

    // No link has this id, hence the 404. Just the start of the text is compared, which leaves the
    // rest of the wording free.
    void disablingAFailedLinkReportsTheError() {
        BookingLinkActions actions;
        QSignalSpy failed(&actions, &BookingLinkActions::failed);
        actions.disable(QStringLiteral("inconnu"));
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(failed.first().first().toString().startsWith("ApiException(404)"));
    }
};

QTEST_MAIN(BookingLinkFlowsTest)
#include "tst_booking_link_flows.moc"
