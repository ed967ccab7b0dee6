// Money: who records which finance transaction, what a reference shared by
// two transactions means, how much a till's reversal takes back, and the
// bounds every amount and percentage must keep, on each route that takes one.
#include "espacesupport.h"
#include "http/permissions.h"
#include "testsupport.h"

#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {

// What each writer of the ledger sends.
QJsonObject posSale() {
    return {{"libelle", "Vente POS"},
            {"type", "ENTREE"},
            {"categorie", "vente_pos"},
            {"montant", 3500},
            {"modePaiement", "especes"}};
}

// Carries no reference, so it names no sale that could be taken back. The role table relies on
// this to expect an answer of 200 with nothing stored.
QJsonObject posReversal() {
    QJsonObject body = posSale();
    body.insert("libelle", "Annulation vente POS");
    body.insert("type", "SORTIE");
    return body;
}

// The text RESERVATION is a marker. Data rows are built before init() has created a reservation,
// so eachRoleRecordsItsOwnMoney() puts the real id in its place.
QJsonObject reservationPayment() {
    return {{"libelle", "Acompte"}, {"type", "ENTREE"},          {"categorie", "reservation"},
            {"montant", 50000.0},   {"modePaiement", "especes"}, {"reservationId", "RESERVATION"}};
}

QJsonObject salary() {
    return {{"libelle", "Salaire mars"}, {"type", "SORTIE"}, {"categorie", "salaire"}, {"montant", 80000.0}};
}

// Works on its own copy of the body, so the calls can be nested and the shared builders stay
// unchanged. A key that exists is replaced; a null value is stored as null and does not remove the
// key.
QJsonObject with(QJsonObject body, const QString &key, const QJsonValue &value) {
    body.insert(key, value);
    return body;
}

// A register's sale as the till sends it: its reference is the sale's number
// on the device (a millisecond count), and two registers can share it.
const QString kSaleNumber = QStringLiteral("1765000000000");
// Falls in December 2025, the month that aReversalTakesBackAtMostItsSale() asks the summary for.
// Change the two together.
const QString kSoldAt = QStringLiteral("2025-12-06T08:26:40.000+00:00");

// With its default amount this returns the same body on each call, which is what the tests need to
// send one sale twice.
QJsonObject tillSale(double montant = 3500) {
    return with(with(with(posSale(), "reference", kSaleNumber), "datePaiement", kSoldAt), "montant", montant);
}

// Built from the sale, so it keeps the category, payment mode and date. The reference names the
// sale being reversed: its number followed by -annulation.
QJsonObject tillReversal(double montant, const QString &reference) {
    return with(with(with(tillSale(montant), "type", "SORTIE"), "reference", reference), "libelle",
                "Annulation vente POS");
}

} // namespace

// The tests send transactions as various members of one organisation, then check the answer, the
// ledger and sometimes the summary, since a refused or repeated entry must leave no trace in the
// totals. The bodies come from the builders above, mostly with one field changed through with(). A
// fresh server per data row keeps the exact ledger sizes and sums meaningful.
class TestServerFinance : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void eachRoleRecordsItsOwnMoney_data();
    void eachRoleRecordsItsOwnMoney();
    void amountsAreWholeFrancsWithinBounds_data();
    void amountsAreWholeFrancsWithinBounds();
    void hugeAmountsLeaveTheSummaryANumber();
    void aTransactionsDatesAreDates_data();
    void aTransactionsDatesAreDates();
    void everyAmountAndPercentageIsBounded_data();
    void everyAmountAndPercentageIsBounded();
    void aReferenceAnswersOnlyTheSameTransaction_data();
    void aReferenceAnswersOnlyTheSameTransaction();
    void aReversalTakesBackAtMostItsSale_data();
    void aReversalTakesBackAtMostItsSale();

  private:
    // Gives the owner's token for an empty role and otherwise invites a new member. Two calls with
    // the same role therefore give two different people; keep the token to act as the same person
    // again.
    QString tokenOf(const QString &role);
    // Reads through the owner's client, because several of the roles tested may write to the
    // ledger but not read it.
    QJsonArray ledger();

    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<ApiClient> m_api; // the owner's
    QString m_ownerToken;
    // The reservation of 200000 made by init(). It gives payments something to refer to.
    QString m_reservation;
};

// Runs before each data row. It records no transaction, so the ledger starts empty, but the
// reservation already counts as 200000 awaited in the summary.
void TestServerFinance::init() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    const Session owner = registerAccount(*m_api, QStringLiteral("caisse@x.ci"));
    QVERIFY(owner.ok());
    m_ownerToken = owner.accessToken;
    m_api->bearer = m_ownerToken;
    m_reservation = m_api->post("/vovad/reservations", QJsonObject{{"montantTotal", 200000}})
                        .object()
                        .value("id")
                        .toString();
    QVERIFY(!m_reservation.isEmpty());
}

QString TestServerFinance::tokenOf(const QString &role) {
    if (role.isEmpty())
        return m_ownerToken;
    // Needs the owner's session to send the invitation, so init() has to have run first.
    return inviteAndJoin(*m_api, m_ownerToken, role).accessToken;
}

QJsonArray TestServerFinance::ledger() {
    return m_api->get("/vovad/finance/transactions").array();
}

// The expected status tells three outcomes apart. 201 means stored, 200 means accepted with
// nothing to store, and 403 or 400 means refused. What a role may record depends on the category,
// the direction of the money and, at the front desk, on the reservation being named.
void TestServerFinance::eachRoleRecordsItsOwnMoney_data() {
    QTest::addColumn<QString>("role"); // empty: the owner
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("owner, a salary") << QString() << salary() << 201;
    QTest::newRow("manager, a salary") << roles::manager << salary() << 201;
    QTest::newRow("accountant, a salary") << roles::comptable << salary() << 201;
    QTest::newRow("accountant, a payment") << roles::comptable << reservationPayment() << 201;
    QTest::newRow("cashier, a sale") << roles::caissier << posSale() << 201;
    // A reversal without a reference takes nothing back, so the cashier gets a plain 200 and the
    // ledger stays empty.
    QTest::newRow("cashier, a reversal of no sale") << roles::caissier << posReversal() << 200;
    QTest::newRow("cashier, a salary") << roles::caissier << salary() << 403;
    // A cashier's right hangs on the category: the same sale with a null category is refused.
    QTest::newRow("cashier, no category")
        << roles::caissier << with(posSale(), "categorie", QJsonValue()) << 403;
    QTest::newRow("waiter, a sale") << roles::serveur << posSale() << 201;
    // Derived from a reversal, so the money goes out as it would there; with the category depense
    // it is no longer a till's business and is refused.
    QTest::newRow("waiter, an expense")
        << roles::serveur << with(posReversal(), "categorie", "depense") << 403;
    QTest::newRow("front desk, a payment") << roles::receptionniste << reservationPayment() << 201;
    QTest::newRow("front desk, a payment out")
        << roles::receptionniste << with(reservationPayment(), "type", "SORTIE") << 403;
    // The reservation id is empty here and so does not match the marker, which leaves it empty
    // when the test substitutes the real one.
    QTest::newRow("front desk, a payment of nothing")
        << roles::receptionniste << with(reservationPayment(), "reservationId", "") << 403;
    QTest::newRow("front desk, a sale") << roles::receptionniste << posSale() << 403;
    QTest::newRow("security, a sale") << roles::securite << posSale() << 403;
    QTest::newRow("technician, a payment") << roles::technicien << reservationPayment() << 403;
    // The role may record this sale, so the refusal comes from the missing amount: 400 and not
    // 403.
    QTest::newRow("cashier, a sale without amount")
        << roles::caissier << with(posSale(), "montant", QJsonValue()) << 400;
}

void TestServerFinance::eachRoleRecordsItsOwnMoney() {
    QFETCH(QString, role);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    // Only now is the real id known. Bodies with another id, or none, go out unchanged.
    if (body.value("reservationId") == QJsonValue("RESERVATION"))
        body.insert("reservationId", m_reservation);
    auto client = m_server->newClient();
    client->bearer = tokenOf(role);
    // Without a token the request would fail for lack of a session, and a row expecting a refusal
    // would be judged on the wrong cause.
    QVERIFY(!client->bearer.isEmpty());

    const ApiReply reply = client->post("/vovad/finance/transactions", body);
    QCOMPARE(reply.status, status);
    QVERIFY(status < 400 || !reply.errorMessage().isEmpty());
    // Only a 201 adds an entry. The 200 of a reversal without a sale counts as zero here, just
    // like a refusal.
    QCOMPARE(ledger().size(), status == 201 ? 1 : 0);
    // Only those who keep the books read them back.
    const bool readsTheLedger = role.isEmpty() || role == roles::manager || role == roles::comptable;
    for (const char *path : {"/vovad/finance/transactions", "/vovad/finance/summary"}) {
        const ApiReply read = client->get(QLatin1String(path));
        QCOMPARE(read.status, readsTheLedger ? 200 : 403);
        if (!readsTheLedger)
            QCOMPARE(read.errorMessage(), QStringLiteral("Action non autorisée pour votre rôle"));
    }
}

// The bodies are raw text because a QJsonObject could not carry them all: it would hold 1e400 as
// infinity, which Qt writes as null, and it would not keep the difference between 250 and 250.0.
// The accepted rows send nothing but an amount, so the other fields are optional for the owner.
void TestServerFinance::amountsAreWholeFrancsWithinBounds_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("stored");
    QTest::newRow("whole") << QByteArray(R"({"montant": 250000})") << 201 << 250000.0;
    QTest::newRow("whole with a zero fraction") << QByteArray(R"({"montant": 250.0})") << 201 << 250.0;
    QTest::newRow("nothing") << QByteArray(R"({"montant": 0})") << 201 << 0.0;
    // Amounts are rounded to the nearest franc, not cut off or refused: 1500.4 becomes 1500, and
    // the half in the next row goes up to 1501.
    QTest::newRow("fraction below a half") << QByteArray(R"({"montant": 1500.4})") << 201 << 1500.0;
    QTest::newRow("half a franc") << QByteArray(R"({"montant": 1500.5})") << 201 << 1501.0;
    // The bound itself is allowed, and one franc more is refused.
    QTest::newRow("the bound") << QByteArray(R"({"montant": 100000000000})") << 201 << 1e11;
    QTest::newRow("above the bound") << QByteArray(R"({"montant": 100000000001})") << 400 << 0.0;
    QTest::newRow("huge") << QByteArray(R"({"montant": 1e308})") << 400 << 0.0;
    QTest::newRow("beyond a double") << QByteArray(R"({"montant": 1e400})") << 400 << 0.0;
    QTest::newRow("negative") << QByteArray(R"({"montant": -1})") << 400 << 0.0;
    // Digits sent as text are not converted to a number.
    QTest::newRow("text") << QByteArray(R"({"montant": "5000"})") << 400 << 0.0;
    QTest::newRow("null") << QByteArray(R"({"montant": null})") << 400 << 0.0;
    QTest::newRow("missing") << QByteArray(R"({"libelle": "Vente"})") << 400 << 0.0;
    QTest::newRow("unknown type") << QByteArray(R"({"montant": 10, "type": "VIREMENT"})") << 400 << 0.0;
}

void TestServerFinance::amountsAreWholeFrancsWithinBounds() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(double, stored);
    const ApiReply reply = m_api->send("POST", "/vovad/finance/transactions", body);
    QCOMPARE(reply.status, status);
    if (status != 201) {
        // Two codes are allowed because a number too large for a double may be refused while the
        // JSON is read or later as an amount.
        QVERIFY(reply.body.isEmpty() || reply.errorCode() == u"VALIDATION_ERROR" ||
                reply.errorCode() == u"INVALID_JSON");
        QVERIFY(!reply.errorMessage().isEmpty());
        QCOMPARE(ledger().size(), 0);
        return;
    }
    // The fallback of -1 keeps a missing amount from passing for the 0 that one row expects. The
    // next line reads the ledger as well, so a rounding applied to the answer alone would be
    // noticed.
    QCOMPARE(reply.object().value("montant").toDouble(-1), stored);
    QCOMPARE(ledger().first().toObject().value("montant").toDouble(-1), stored);
}

// Two amounts of 1e308 add up to more than a double can hold. The sum would be infinite, which
// JSON cannot write as a number, and the summary would lose the field. Keeping each amount within
// the bound prevents this at the entry.
void TestServerFinance::hugeAmountsLeaveTheSummaryANumber() {
    const QDateTime now = QDateTime::currentDateTime();
    // The summary below is asked for without a month, so the entry is dated today to be counted in
    // it.
    const QString today = now.toString(Qt::ISODate);
    // Twice, because a single 1e308 still fits in a double and it takes the second to overflow the
    // sum.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(m_api
                     ->post("/vovad/finance/transactions",
                            QJsonObject{{"type", "ENTREE"}, {"montant", 1e308}, {"datePaiement", today}})
                     .status,
                 400);
        // Reservations feed the awaited amount, so the bound has to hold on this route too.
        QCOMPARE(m_api->post("/vovad/reservations", QJsonObject{{"montantTotal", 1e308}}).status, 400);
    }
    QCOMPARE(m_api
                 ->post("/vovad/finance/transactions",
                        QJsonObject{{"type", "ENTREE"}, {"montant", 1e11}, {"datePaiement", today}})
                 .status,
             201);
    const QJsonObject summary = m_api->get("/vovad/finance/summary").object();
    for (const char *key : {"entrees", "sorties", "net", "enAttente"})
        QVERIFY2(summary.value(QLatin1String(key)).isDouble(), key);
    QCOMPARE(summary.value("entrees").toDouble(), 1e11);
    // This is the reservation made by init(). The two huge ones were refused and add nothing.
    QCOMPARE(summary.value("enAttente").toDouble(), 200000.0);
}

// A transaction falls in the month of its first date key that is set: one
// set to anything but a date would fall in no month, read by every summary
// and shown by none. What each writer sends passes.
void TestServerFinance::aTransactionsDatesAreDates_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("status");
    QTest::newRow("the manual sheet: UTC, microseconds")
        << "datePaiement" << QJsonValue("2026-03-05T09:15:00.123456Z") << 201;
    QTest::newRow("the till: its own offset") << "datePaiement" << QJsonValue(kSoldAt) << 201;
    QTest::newRow("local, no zone") << "datePaiement" << QJsonValue("2026-03-05T21:40:12") << 201;
    // A leap day: 2024 has a 29 February. Together with the row for 30 February it shows that the
    // calendar is checked, not just the pattern.
    QTest::newRow("a day alone") << "date" << QJsonValue("2024-02-29") << 201;
    QTest::newRow("the last day a date writes")
        << "datePaiement" << QJsonValue("9999-12-31T23:59:59Z") << 201;
    // Null counts as a key that was not set and is accepted, while the empty text two rows further
    // down is a value that is no date and is refused.
    QTest::newRow("null: not set") << "datePaiement" << QJsonValue(QJsonValue::Null) << 201;
    QTest::newRow("a word") << "datePaiement" << QJsonValue("x") << 400;
    QTest::newRow("empty") << "datePaiement" << QJsonValue("") << 400;
    QTest::newRow("a word under the other key") << "date" << QJsonValue("le 10") << 400;
    QTest::newRow("slashes") << "datePaiement" << QJsonValue("2024/02/10") << 400;
    QTest::newRow("a blank ahead") << "datePaiement" << QJsonValue(" 2024-02-10T12:00:00") << 400;
    QTest::newRow("words after the day") << "datePaiement" << QJsonValue("2024-02-10 midi") << 400;
    QTest::newRow("a day that does not exist") << "datePaiement" << QJsonValue("2024-02-30") << 400;
    // The shape is right and the month and day exist; the year alone makes it invalid.
    QTest::newRow("year zero") << "date" << QJsonValue("0000-06-01") << 400;
    // The digits would read as a day, but a number is not taken for a date.
    QTest::newRow("a number") << "datePaiement" << QJsonValue(20240210) << 400;
}

void TestServerFinance::aTransactionsDatesAreDates() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(int, status);
    // The salary sent by the owner is valid by itself, so the date is the one thing that can be
    // refused.
    const ApiReply reply = m_api->post("/vovad/finance/transactions", with(salary(), key, value));
    QCOMPARE(reply.status, status);
    if (status == 201)
        return;
    QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
    // The message has to name the key at fault, because a transaction can carry a date under
    // either of two keys.
    QVERIFY2(reply.errorMessage().contains(key), qPrintable(reply.errorMessage()));
    QCOMPARE(ledger().size(), 0);
}

// Each route that takes money or a percentage, with a value out of bounds and
// one at its edge.
void TestServerFinance::everyAmountAndPercentageIsBounded_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path"); // SPACE: a space of the owner
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    const QJsonObject space = managementSpaceBody();
    const QJsonObject tariff{{"libelle", "Soirée"}, {"type", "soiree"}, {"prixBase", 150000}};
    QTest::newRow("reservation total, huge")
        << QByteArray("POST") << "/vovad/reservations" << QJsonObject{{"montantTotal", 1e308}} << 400;
    QTest::newRow("reservation deposit, negative")
        << QByteArray("POST") << "/vovad/reservations" << QJsonObject{{"acompteVerse", -5}} << 400;
    QTest::newRow("reservation caution, text")
        << QByteArray("POST") << "/vovad/reservations" << QJsonObject{{"cautionVersee", "1000"}} << 400;
    // The deposit of 90000.2 is accepted and comes back as 90000, following the same rounding as
    // the ledger.
    QTest::newRow("reservation, fair amounts")
        << QByteArray("POST") << "/vovad/reservations"
        << QJsonObject{{"montantTotal", 300000}, {"acompteVerse", 90000.2}} << 201;
    QTest::newRow("space deposit percentage 500")
        << QByteArray("POST") << "/vovad/espaces" << with(space, "acomptePourcentage", 500) << 400;
    QTest::newRow("space deposit percentage 101")
        << QByteArray("POST") << "/vovad/espaces" << with(space, "acomptePourcentage", 101) << 400;
    // Percentages must be whole: 12.5 lies between 0 and 100 and is refused, whereas an amount
    // with a fraction is rounded.
    QTest::newRow("space deposit percentage 12.5")
        << QByteArray("POST") << "/vovad/espaces" << with(space, "acomptePourcentage", 12.5) << 400;
    QTest::newRow("space deposit percentage 100")
        << QByteArray("POST") << "/vovad/espaces" << with(space, "acomptePourcentage", 100) << 201;
    QTest::newRow("space caution, huge")
        << QByteArray("POST") << "/vovad/espaces" << with(space, "cautionMontant", 1e12) << 400;
    QTest::newRow("space update, percentage 500")
        << QByteArray("PATCH") << "SPACE" << QJsonObject{{"acomptePourcentage", 500}} << 400;
    // The lower edge is allowed, also when an existing space is changed.
    QTest::newRow("space update, percentage 0")
        << QByteArray("PATCH") << "SPACE" << QJsonObject{{"acomptePourcentage", 0}} << 200;
    QTest::newRow("tariff, huge price")
        << QByteArray("POST") << "SPACE/tarifs" << with(tariff, "prixBase", 1e308) << 400;
    QTest::newRow("tariff, huge extra hour")
        << QByteArray("POST") << "SPACE/tarifs" << with(tariff, "prixHeureSup", 1e300) << 400;
    QTest::newRow("booking link, huge deposit")
        << QByteArray("POST") << "/vovad/booking-links"
        << QJsonObject{{"espaceId", "SPACE"}, {"requireDeposit", true}, {"depositAmount", 1e308}} << 400;
    // A deposit of 0.3 would round to 0, so the link would require a deposit of nothing; it is
    // refused.
    QTest::newRow("booking link, deposit under a franc")
        << QByteArray("POST") << "/vovad/booking-links"
        << QJsonObject{{"espaceId", "SPACE"}, {"requireDeposit", true}, {"depositAmount", 0.3}} << 400;
}

// Creates a space for each row, even where the route does not use it, so that a refusal can be
// checked against a space that must not have changed.
void TestServerFinance::everyAmountAndPercentageIsBounded() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    const QString space =
        m_api->post("/vovad/espaces", managementSpaceBody()).object().value("id").toString();
    QVERIFY(!space.isEmpty());
    // Paths without the marker pass through unchanged.
    path.replace(QStringLiteral("SPACE"), "/vovad/espaces/" + space);
    if (body.value("espaceId") == QJsonValue("SPACE"))
        body.insert("espaceId", space);
    // Taken before the request: after a refusal the whole space must read the same, which covers a
    // partial update as well as a tariff stored despite the error.
    const ApiReply before = m_api->get("/vovad/espaces/" + space);

    const ApiReply reply = m_api->sendJson(method, path, body);
    QCOMPARE(reply.status, status);
    if (status >= 400) {
        QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
        QVERIFY(!reply.errorMessage().isEmpty());
        QCOMPARE(m_api->get("/vovad/espaces/" + space).object(), before.object());
        return;
    }
    // What was stored is what the bounds allow, in whole francs.
    for (auto it = body.begin(); it != body.end(); ++it) {
        // Texts and booleans are skipped. Numbers are looked up in the answer under the name they
        // were sent with, and whole ones round to themselves, so one rule covers both.
        if (it->isDouble())
            QCOMPARE(reply.object().value(it.key()).toDouble(), std::round(it->toDouble()));
    }
}

// Most rows change one thing between the two requests, such as the sender, the amount or the day,
// to show that a shared reference is not enough to call them the same transaction.
void TestServerFinance::aReferenceAnswersOnlyTheSameTransaction_data() {
    QTest::addColumn<QString>("firstRole"); // empty: the owner
    QTest::addColumn<QJsonObject>("first");
    QTest::addColumn<QString>("secondRole"); // "same": the first sender's session
    QTest::addColumn<QJsonObject>("second");
    QTest::addColumn<int>("status"); // 200: answered with the first; 201: stored as well
    QTest::newRow("a till's sale bearing the accountant's reference")
        << QString(roles::comptable) << with(salary(), "reference", kSaleNumber) << QString(roles::caissier)
        << tillSale() << 201;
    // The bodies are identical. The role named twice makes tokenOf() invite two cashiers, so the
    // sender alone tells the two sales apart.
    QTest::newRow("two registers' sales in the same millisecond")
        << QString(roles::caissier) << tillSale() << QString(roles::caissier) << tillSale() << 201;
    QTest::newRow("two registers of one till, other amounts")
        << QString(roles::caissier) << tillSale() << QStringLiteral("same") << tillSale(1200) << 201;
    QTest::newRow("the same number another day")
        << QString(roles::caissier) << tillSale() << QStringLiteral("same")
        << with(tillSale(), "datePaiement", "2025-12-07T08:26:40.000+00:00") << 201;
    QTest::newRow("the same sale sent again")
        << QString(roles::caissier) << tillSale() << QStringLiteral("same") << tillSale() << 200;
    // The owner did not send the sale the first time but may read the ledger, so the repeat is
    // recognised. Another cashier with the same body gets a second entry instead, as in the row
    // about two registers.
    QTest::newRow("the same sale sent again by the owner")
        << QString(roles::caissier) << tillSale() << QString() << tillSale() << 200;
}

// The ledger keeps every sale that reached it: a reference repeats the first
// answer only for the very same transaction, sent again by someone who may
// read it.
void TestServerFinance::aReferenceAnswersOnlyTheSameTransaction() {
    QFETCH(QString, firstRole);
    QFETCH(QJsonObject, first);
    QFETCH(QString, secondRole);
    QFETCH(QJsonObject, second);
    QFETCH(int, status);
    auto firstSender = m_server->newClient();
    firstSender->bearer = tokenOf(firstRole);
    const ApiReply stored = firstSender->post("/vovad/finance/transactions", first);
    QCOMPARE(stored.status, 201);
    auto secondSender = m_server->newClient();
    // Reusing the token is what makes it the same person; a second call to tokenOf() would bring
    // in someone new.
    secondSender->bearer = secondRole == u"same" ? firstSender->bearer : tokenOf(secondRole);

    const ApiReply reply = secondSender->post("/vovad/finance/transactions", second);
    QCOMPARE(reply.status, status);
    // The answer must show the amount just sent. Answering a till's sale of 3500 with the
    // accountant's salary of 80000 would fail here.
    QCOMPARE(reply.object().value("montant"), second.value("montant"));
    // The ids are equal exactly when the second request is a repeat.
    QCOMPARE(reply.object().value("id") == stored.object().value("id"), status == 200);
    const QJsonArray all = ledger();
    QCOMPARE(all.size(), status == 200 ? 1 : 2);
    double total = 0;
    for (const QJsonValue &transaction : all)
        total += transaction.toObject().value("montant").toDouble();
    // Sums the bare amounts whatever their direction: a salary of 80000 and a sale of 3500 must
    // give 83500, though one goes out and the other comes in. After a repeat the first amount
    // stands alone.
    QCOMPARE(total,
             first.value("montant").toDouble() + (status == 200 ? 0 : second.value("montant").toDouble()));
}

// The sale is 3500 in every row. What may still be taken back is 3500 less the earlier reversal:
// after 1000 the limit is 2500, so 2500 passes and 2501 is refused.
void TestServerFinance::aReversalTakesBackAtMostItsSale_data() {
    QTest::addColumn<QString>("role");   // "same": the till that sold
    QTest::addColumn<double>("earlier"); // a reversal already recorded, 0: none
    QTest::addColumn<QJsonObject>("reversal");
    QTest::addColumn<int>("status"); // 200: nothing to take back, nothing stored
    // This suffix on the sale's number is what ties a reversal to its sale.
    const QString ofTheSale = kSaleNumber + QStringLiteral("-annulation");
    const QString same = QStringLiteral("same");
    QTest::newRow("the whole sale") << same << 0.0 << tillReversal(3500, ofTheSale) << 201;
    QTest::newRow("part of it") << same << 0.0 << tillReversal(1000, ofTheSale) << 201;
    QTest::newRow("more than the sale") << same << 0.0 << tillReversal(3501, ofTheSale) << 400;
    QTest::newRow("ten million from a small sale")
        << same << 0.0 << tillReversal(10'000'000, ofTheSale) << 400;
    QTest::newRow("the rest after a part") << same << 1000.0 << tillReversal(2500, ofTheSale) << 201;
    QTest::newRow("more than the rest") << same << 1000.0 << tillReversal(2501, ofTheSale) << 400;
    QTest::newRow("the whole sale twice") << same << 3500.0 << tillReversal(3500, ofTheSale) << 400;
    // Without a sale to compare with there is no limit to exceed, so the answer is 200 rather than
    // an error, and the ledger does not change.
    QTest::newRow("no sale named") << same << 0.0 << tillReversal(3500, QString()) << 200;
    QTest::newRow("a sale the ledger never had")
        << same << 0.0 << tillReversal(3500, QStringLiteral("42-annulation")) << 200;
    // The right to reverse belongs to the role and not to the person who sold: a cashier newly
    // invited for this row can take the sale back.
    QTest::newRow("another till of the staff")
        << QString(roles::caissier) << 0.0 << tillReversal(3500, ofTheSale) << 201;
    QTest::newRow("the manager takes it back")
        << QString(roles::manager) << 0.0 << tillReversal(3500, ofTheSale) << 201;
}

// A till's reversal takes back its sale, never more than what the sale
// brought in, however it is split; one of a sale the ledger never had (sold
// before the tills sent their sales) takes nothing back and is not stored.
void TestServerFinance::aReversalTakesBackAtMostItsSale() {
    QFETCH(QString, role);
    QFETCH(double, earlier);
    QFETCH(QJsonObject, reversal);
    QFETCH(int, status);
    auto till = m_server->newClient();
    till->bearer = tokenOf(roles::caissier);
    QCOMPARE(till->post("/vovad/finance/transactions", tillSale()).status, 201);
    if (earlier > 0) {
        // It has the same reference as the reversal under test but a later time. Without that
        // difference, the row that reverses the whole sale twice would send the very same
        // transaction again and be answered as a repeat, not refused as too much.
        const QJsonObject first = with(tillReversal(earlier, reversal.value("reference").toString()),
                                       "datePaiement", "2025-12-06T09:00:00.000+00:00");
        QCOMPARE(till->post("/vovad/finance/transactions", first).status, 201);
    }
    auto sender = m_server->newClient();
    sender->bearer = role == u"same" ? till->bearer : tokenOf(role);

    const ApiReply reply = sender->post("/vovad/finance/transactions", reversal);
    QCOMPARE(reply.status, status);
    if (status == 400)
        QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
    // The sale, plus the earlier reversal if there is one.
    const int before = earlier > 0 ? 2 : 1;
    QCOMPARE(ledger().size(), status == 201 ? before + 1 : before);
    const QJsonObject summary = m_api->get("/vovad/finance/summary?mois=12&annee=2025").object();
    // After 1000 and then 2500 the money out is 3500, the full sale. When 2501 is refused it stays
    // at 1000, so neither a refusal nor a 200 may move the total.
    QCOMPARE(summary.value("sorties").toDouble(),
             earlier + (status == 201 ? reversal.value("montant").toDouble() : 0.0));
}

QTEST_GUILESS_MAIN(TestServerFinance)
#include "tst_server_finance.moc"
