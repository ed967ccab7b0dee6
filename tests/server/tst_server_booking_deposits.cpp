// Deposits held for booking links: the list, release and refund as final
// moves made once (a retry with the same Idempotency-Key gets the first
// answer back), and who may see and move the money.
#include "bookingsupport.h"

#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Follows deposits from payment to settlement over HTTP. init() gives each test a new world and a
// link that asks for a deposit; paid() then records a payment on it through a route under /_test,
// and move() releases or refunds it. A deposit can be moved while it is HELD and just once, so
// each test creates the ones it needs, and many read the list afterwards to see what a refused
// move left.
class TestServerBookingDeposits : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void listHoldsTheDeposits();
    void settleOnce_data();
    void settleOnce();
    void onlyHeldMoneyMoves_data();
    void onlyHeldMoneyMoves();
    void retryWithTheSameKeyIsReplayed();
    void anotherOrganisationsDepositsAreMissing();
    void whoMaySeeAndMove();

  private:
    QString paid(const QJsonObject &extra = {});
    // The kind, "release" or "refund", is the last segment of the path. The headers are there for
    // the Idempotency-Key and stay empty for a plain request.
    ApiReply move(const QString &id, const QString &kind, const Headers &headers = {}) {
        return w.api->send("PATCH", "/vovad/booking-links/deposits/" + id + "/" + kind, {}, headers);
    }
    BookingWorld w;
    QString m_link;
};

// The link is made for w.space, so the world must have started first. Without the link's id,
// paid() would have nothing to attach its payments to.
void TestServerBookingDeposits::init() {
    const QString problem = w.start("acomptes");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    m_link =
        w.api
            ->post("/vovad/booking-links",
                   QJsonObject{{"espaceId", w.space}, {"requireDeposit", true}, {"depositAmount", 5000.0}})
            .object()
            .value("id")
            .toString();
    QVERIFY(!m_link.isEmpty());
}

// A customer's payment through the link, as the payment service reports it.
QString TestServerBookingDeposits::paid(const QJsonObject &extra) {
    // Valid defaults that extra overrides key by key. A null in extra is sent as null, for a
    // payment without a customer's name. If the creation is refused, the status is printed and the
    // returned id is empty.
    QJsonObject body{
        {"linkId", m_link}, {"amount", 5000.0}, {"clientNom", "Koné Awa"}, {"reference", "RES-7"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    const ApiReply reply = w.api->post("/_test/booking-links/deposits", body);
    if (reply.status != 201)
        qWarning() << reply.status << reply.body;
    return reply.object().value("id").toString();
}

void TestServerBookingDeposits::listHoldsTheDeposits() {
    QCOMPARE(w.api->get("/vovad/booking-links/deposits").array(), QJsonArray());
    const QString first = paid();
    const QString second = paid({{"amount", 7500.5}, {"clientNom", QJsonValue::Null}});
    const QJsonArray list = w.api->get("/vovad/booking-links/deposits").array();
    QCOMPARE(list.size(), 2);
    // The newest deposit comes first, so the second payment is at index 0. settleOnce() relies on
    // the same order.
    QCOMPARE(list[0].toObject().value("id").toString(), second);
    QVERIFY(list[0].toObject().value("clientNom").isNull());
    // 7500.5 comes back as 7501: the half is rounded up, not cut off.
    QCOMPARE(list[0].toObject().value("amount").toDouble(), 7501.0); // whole francs
    const QJsonObject deposit = list[1].toObject();
    QCOMPARE(deposit.value("id").toString(), first);
    QCOMPARE(deposit.value("status").toString(), QStringLiteral("HELD"));
    QCOMPARE(deposit.value("amount").toDouble(), 5000.0);
    QCOMPARE(deposit.value("clientNom").toString(), QStringLiteral("Koné Awa"));
    QCOMPARE(deposit.value("reference").toString(), QStringLiteral("RES-7"));
    QCOMPARE(deposit.value("linkId").toString(), m_link);
    QCOMPARE(deposit.value("espaceId").toString(), w.space);
    QCOMPARE(deposit.value("paidOut"), QJsonValue(false));
    // An invalid date results if the text is missing or not in ISO form.
    QVERIFY(QDateTime::fromString(deposit.value("createdAt").toString(), Qt::ISODateWithMs).isValid());
}

// The refusal names the move already made, not the one being asked for: after a release, asking
// for a refund also answers that the deposit has been released.
void TestServerBookingDeposits::settleOnce_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("release") << "release"
                             << "RELEASED"
                             << "Cet acompte a déjà été libéré";
    QTest::newRow("refund") << "refund"
                            << "REFUNDED"
                            << "Cet acompte a déjà été remboursé";
}

void TestServerBookingDeposits::settleOnce() {
    QFETCH(QString, kind);
    QFETCH(QString, status);
    QFETCH(QString, refusal);
    const QString id = paid();
    // A second deposit that no one moves, to show that settling one leaves the others held. Being
    // the newer, it is at index 0 of the list.
    const QString untouched = paid();
    const ApiReply done = move(id, kind);
    QCOMPARE(done.status, 200);
    QCOMPARE(done.object().value("status").toString(), status);
    QVERIFY(!done.object().value("settledAt").toString().isEmpty());

    // Neither move works a second time, whichever was made first.
    for (const QString &again : {QStringLiteral("release"), QStringLiteral("refund")}) {
        // Sent without an Idempotency-Key, so repeating the same move is a new request and gets
        // 409, not the first answer again.
        const ApiReply refused = move(id, again);
        QCOMPARE(refused.status, 409);
        QCOMPARE(refused.errorCode(), QStringLiteral("DEPOSIT_NOT_HELD"));
        QCOMPARE(refused.errorMessage(), refusal);
    }
    const QJsonArray list = w.api->get("/vovad/booking-links/deposits").array();
    QCOMPARE(list[1].toObject().value("status").toString(), status);
    QCOMPARE(list[0].toObject().value("id").toString(), untouched);
    QCOMPARE(list[0].toObject().value("status").toString(), QStringLiteral("HELD"));
}

void TestServerBookingDeposits::onlyHeldMoneyMoves_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("not paid yet") << "PENDING"
                                  << "Cet acompte n'a pas encore été payé";
    QTest::newRow("payment failed") << "FAILED"
                                    << "Le paiement de cet acompte a échoué";
}

void TestServerBookingDeposits::onlyHeldMoneyMoves() {
    QFETCH(QString, status);
    QFETCH(QString, refusal);
    // The status given here replaces the one a payment gets by default, HELD, which
    // listHoldsTheDeposits() checks.
    const QString id = paid({{"status", status}});
    // An empty id would build a path to no deposit, and the refusals below would then be about
    // something else.
    QVERIFY(!id.isEmpty());
    for (const QString &kind : {QStringLiteral("release"), QStringLiteral("refund")}) {
        const ApiReply refused = move(id, kind);
        QCOMPARE(refused.status, 409);
        QCOMPARE(refused.errorMessage(), refusal);
    }
    // Still PENDING or FAILED after both attempts: a refused move does not change the status.
    QCOMPARE(w.api->get("/vovad/booking-links/deposits").array()[0].toObject().value("status").toString(),
             status);
}

void TestServerBookingDeposits::retryWithTheSameKeyIsReplayed() {
    const QString id = paid();
    // Both requests carry the same key and the same path. Without the key the second would get
    // 409, as settleOnce() shows; with it the first answer comes back, marked by the replay
    // header.
    const ApiReply first = move(id, "release", idempotencyKey("liberer-1"));
    const ApiReply retry = move(id, "release", idempotencyKey("liberer-1"));
    QCOMPARE(first.status, 200);
    QCOMPARE(retry.status, 200);
    QCOMPARE(retry.header("Idempotent-Replayed"), QByteArray("true"));
    QCOMPARE(retry.object(), first.object());
    // A new key is a new request: the money has already moved.
    QCOMPARE(move(id, "refund", idempotencyKey("rembourser-1")).status, 409);
    // The same move on the same deposit, but under another key, is refused. It is therefore the
    // key that brings the answer back, not the fact that the release was already done.
    QCOMPARE(move(id, "release", idempotencyKey("liberer-2")).status, 409);
}

void TestServerBookingDeposits::anotherOrganisationsDepositsAreMissing() {
    // Recorded with the other organisation's token and without a link, since m_link belongs to
    // ours.
    const QString theirs =
        w.as(w.otherOrgToken, "POST", "/_test/booking-links/deposits", QJsonObject{{"amount", 3000.0}})
            .object()
            .value("id")
            .toString();
    QVERIFY(!theirs.isEmpty());
    QCOMPARE(w.api->get("/vovad/booking-links/deposits").array(), QJsonArray());
    for (const QString &kind : {QStringLiteral("release"), QStringLiteral("refund")}) {
        const ApiReply reply = move(theirs, kind);
        // A deposit of another organisation answers just like an unknown id, so the reply does not
        // reveal that it exists.
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.errorCode(), QStringLiteral("NOT_FOUND"));
    }
    QCOMPARE(move("inconnu", "release").status, 404);
    // Read with the other organisation's own token: the money is still held after both attempts.
    QCOMPARE(
        w.as(w.otherOrgToken, "GET", "/vovad/booking-links/deposits").array()[0].toObject().value("status"),
        QJsonValue("HELD"));
}

// The refused callers go first, while the deposit is still held, so that their 403 comes from
// their role. The accountant may read the list but not move the money, and the waiter may do
// neither. The manager's refund at the end can answer 200 only if none of the earlier attempts had
// released it.
void TestServerBookingDeposits::whoMaySeeAndMove() {
    const QString id = paid();
    const Session accountant = inviteAndJoin(*w.api, w.ownerToken, "comptable");
    const Session waiter = inviteAndJoin(*w.api, w.ownerToken, "serveur", "Yao");
    QVERIFY(accountant.ok() && waiter.ok());
    QCOMPARE(w.as(accountant.accessToken, "GET", "/vovad/booking-links/deposits").array().size(), 1);
    QCOMPARE(w.as(waiter.accessToken, "GET", "/vovad/booking-links/deposits").status, 403);
    for (const QString &token : {accountant.accessToken, waiter.accessToken})
        QCOMPARE(w.as(token, "PATCH", "/vovad/booking-links/deposits/" + id + "/release").status, 403);
    const Session manager = inviteAndJoin(*w.api, w.ownerToken, "manager", "Aya");
    QCOMPARE(w.as(manager.accessToken, "PATCH", "/vovad/booking-links/deposits/" + id + "/refund").status,
             200);
}

QTEST_GUILESS_MAIN(TestServerBookingDeposits)
#include "tst_server_booking_deposits.moc"
