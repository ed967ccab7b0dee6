// Reservations and finance transactions: creation from the app's flat body,
// listing, the "statut" filter and the status change, the payments read
// back inside a reservation, data kept inside the caller's organisation, and
// references ("espaceId", "reservationId") only to the organisation's own
// records.
#include "espacesupport.h"
#include "testsupport.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Runs each scenario over HTTP against a server built for that run, signed in as a newly
// registered account. Qt Test calls init() before each test function and, where a slot ending in
// "_data" supplies rows, again before each row, so no row sees records left by another and exact
// counts such as 0 or 1 hold. The tests post a record, check the reply, then read it back through
// the list, the single record or the filter, so that both the answer and what was stored are
// covered. Where rights matter, a second client joins in with its own token, either as a stranger
// or as an invited member. The helpers near the end build raw JSON bodies of an exact depth or
// size for the last test.
class TestServerReservations : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void createAndList();
    void creationRefusesWrongTypes_data();
    void creationRefusesWrongTypes();
    void statutChange_data();
    void statutChange();
    void paymentsComeBackWithTheReservation();
    void paymentsShowOnlyToThoseWhoHandleMoney_data();
    void paymentsShowOnlyToThoseWhoHandleMoney();
    void statutFilter_data();
    void statutFilter();
    void readOne();
    void organisationsDoNotSeeEachOther_data();
    void organisationsDoNotSeeEachOther();
    void financeTransactions();
    void badBodies_data();
    void badBodies();
    void referencesStayInTheOrganisation_data();
    void referencesStayInTheOrganisation();
    void freeFormRecordsStayReadable_data();
    void freeFormRecordsStayReadable();

  private:
    // Gives an empty string when the creation is refused, because a missing "id" reads back as
    // empty text. Callers therefore check the id with isEmpty() before relying on it.
    QString newSpace(ApiClient &api) {
        return api.post("/vovad/espaces", managementSpaceBody()).object().value("id").toString();
    }

    // Declared before the client, so that on destruction the client goes first and the server it
    // talks to after it.
    std::unique_ptr<ServerFixture> m_server;
    // Carries the token of the account registered in init(). Tests that need another organisation
    // or another role make their own client and leave this one as it is.
    std::unique_ptr<ApiClient> m_api;
};

// A failed check here makes Qt Test skip the test function for that row, so the tests can use both
// members without checking them again.
void TestServerReservations::init() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    // The registration goes out without a token. Only its answer supplies the one that the later
    // requests carry.
    const Session s = registerAccount(*m_api, "salle@x.ci");
    QVERIFY(s.ok());
    m_api->bearer = s.accessToken;
}

// Covers what the server changes between the posted body and the stored record: generated fields,
// regrouped keys, dropped keys, and the space copied in.
void TestServerReservations::createAndList() {
    const QString espaceId = newSpace(*m_api);
    QVERIFY(!espaceId.isEmpty());
    // What the app's form sends, plus keys only the back end may write.
    const QJsonObject body{{"espaceId", espaceId},
                           {"clientNom", "Kouadio"},
                           {"clientTelephone", "0707070707"},
                           {"clientEmail", "k@x.ci"},
                           {"typeEvenement", "mariage"},
                           {"nomEvenement", "Mariage Kouadio"},
                           {"dateDebut", "2025-03-01T10:00:00.000Z"},
                           {"dateFin", "2025-03-01T18:00:00.000Z"},
                           {"nbInvites", 150},
                           {"montantTotal", 250000.0},
                           {"id", "choisi-par-le-client"},
                           {"transactions", QJsonArray{QJsonObject{{"montant", 1}}}}};
    const ApiReply created = m_api->post("/vovad/reservations", body);
    QCOMPARE(created.status, 201);
    QCOMPARE(created.header("content-type"), QByteArray("application/json; charset=utf-8"));
    const QJsonObject r = created.object();
    const QString id = r.value("id").toString();
    QVERIFY(!id.isEmpty());
    // The body brought its own "id". The server's id must win, or a caller could pick the key of a
    // record.
    QVERIFY(id != u"choisi-par-le-client");
    // The number is padded to five digits and follows the current year, so the first reservation
    // of a new organisation ends in 00001.
    QCOMPARE(r.value("reference").toString(),
             QStringLiteral("VUZ-%1-00001").arg(QDate::currentDate().year()));
    // Payments belong to the ledger. If the posted array were kept, a caller could show a payment
    // of 1 that no transaction backs.
    QVERIFY(!r.contains("transactions"));
    // The body names no status, so this is the default given at creation.
    QCOMPARE(r.value("statut").toString(), QStringLiteral("OPTION"));
    QVERIFY(QDateTime::fromString(r.value("createdAt").toString(), Qt::ISODateWithMs).isValid());
    // The three flat "client…" keys come back grouped under "client" with the prefix gone, and the
    // flat form is not kept beside it. Comparing whole objects also fails on an extra key.
    QCOMPARE(r.value("client").toObject(),
             (QJsonObject{{"nom", "Kouadio"}, {"telephone", "0707070707"}, {"email", "k@x.ci"}}));
    QVERIFY(!r.contains("clientNom"));
    // The posted body held only the space's id. The name, commune and capacity are looked up from
    // the space's own record, while "espaceId" stays in place next to the object.
    const QJsonObject espace = r.value("espace").toObject();
    QCOMPARE(espace.value("id").toString(), espaceId);
    QCOMPARE(espace.value("nom").toString(), QStringLiteral("Salle Akwaba"));
    QCOMPARE(espace.value("commune").toString(), QStringLiteral("Cocody"));
    QCOMPARE(espace.value("capaciteMax").toInt(), 300);
    QCOMPARE(r.value("espaceId").toString(), espaceId);
    QCOMPARE(r.value("montantTotal").toInt(), 250000);
    QCOMPARE(r.value("nbInvites").toInt(), 150);

    const ApiReply list = m_api->get("/vovad/reservations");
    QCOMPARE(list.status, 200);
    QVERIFY(list.json.isArray());
    QCOMPARE(list.array().size(), 1);
    // The list must give the record exactly as the creation reply did, key for key. The order of
    // keys does not count when QJsonObject values are compared.
    QCOMPARE(list.array().first().toObject(), r);
    // References are numbered within the organisation; one brought along is kept.
    QCOMPARE(m_api->post("/vovad/reservations", QJsonObject{}).object().value("reference").toString(),
             QStringLiteral("VUZ-%1-00002").arg(QDate::currentDate().year()));
    QCOMPARE(
        m_api->post("/vovad/reservations", QJsonObject{{"reference", "DEV-12"}}).object().value("reference"),
        QJsonValue("DEV-12"));
}

// Each row is a body that must be refused, with the exact message. An empty message means that
// only the status and the error code are checked.
void TestServerReservations::creationRefusesWrongTypes_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("name as a number") << QJsonObject{{"clientNom", 12}} << "« clientNom » doit être un texte";
    QTest::newRow("start as a number")
        << QJsonObject{{"dateDebut", 1700000000}} << "« dateDebut » doit être un texte";
    QTest::newRow("reference as a number")
        << QJsonObject{{"reference", 7}} << "« reference » doit être un texte";
    // Shared by three rows: below the range, not whole, and a number sent as text. "30" is refused
    // rather than converted.
    const QString guests = QStringLiteral("« nbInvites » doit être un nombre entier de 0 à 1 000 000");
    QTest::newRow("negative guests") << QJsonObject{{"nbInvites", -1}} << guests;
    QTest::newRow("half a guest") << QJsonObject{{"nbInvites", 2.5}} << guests;
    QTest::newRow("guests as text") << QJsonObject{{"nbInvites", "30"}} << guests;
    QTest::newRow("negative total") << QJsonObject{{"montantTotal", -5}} << QString();
    QTest::newRow("deposit as text") << QJsonObject{{"acompteVerse", "abc"}} << QString();
    // Each amount is valid alone. Only the pair breaks the rule, since 150000 is more than 100000.
    QTest::newRow("deposit above the total")
        << QJsonObject{{"montantTotal", 100000}, {"acompteVerse", 150000}}
        << "« acompteVerse » ne peut pas dépasser « montantTotal »";
    // The values are matched exactly. An empty string is refused too, and does not fall back to
    // the default that a missing key gets.
    const QString statuts = QStringLiteral("« statut » doit valoir OPTION, CONFIRME, TERMINE ou ANNULE");
    QTest::newRow("unknown status") << QJsonObject{{"statut", "PAYE"}} << statuts;
    QTest::newRow("blank status") << QJsonObject{{"statut", ""}} << statuts;
    QTest::newRow("status in lower case") << QJsonObject{{"statut", "confirme"}} << statuts;
    // One character past the limit, 201 for 200, so a bound that is off by one shows up. The phone
    // (41 for 40) and the notes (10001 for 10000) do the same.
    QTest::newRow("name past its bound")
        << QJsonObject{{"clientNom", QString(201, u'a')}} << "« clientNom » : 200 caractères au plus";
    QTest::newRow("phone past its bound") << QJsonObject{{"clientTelephone", QString(41, u'7')}}
                                          << "« clientTelephone » : 40 caractères au plus";
    QTest::newRow("notes past their bound")
        << QJsonObject{{"notes", QString(10'001, u'n')}} << "« notes » : 10000 caractères au plus";
    const QString control =
        QStringLiteral(" contient des caractères de contrôle (octet nul, saut de ligne…) refusés ici");
    // QStringLiteral takes its length from the array, so the NUL stays in the string. Building the
    // QString from a plain char pointer would stop at the NUL and send harmless text.
    QTest::newRow("NUL in the notes")
        << QJsonObject{{"notes", QStringLiteral("Traiteur\u0000")}} << "« notes »" + control;
    // A line break is refused in a one-line field such as the name, although a free text under an
    // unknown key may hold one, as freeFormRecordsStayReadable() shows.
    QTest::newRow("name on two lines")
        << QJsonObject{{"clientNom", QStringLiteral("Awa\nKoné")}} << "« clientNom »" + control;
    QTest::newRow("terminal escape in the event's name")
        << QJsonObject{{"nomEvenement", QStringLiteral("\u001b[2JMariage")}} << "« nomEvenement »" + control;
    // U+0085 lies above the ASCII range, so this row fails if only the codes below 0x20 are looked
    // for.
    QTest::newRow("C1 control in the phone")
        << QJsonObject{{"clientTelephone", QStringLiteral("07\u008507")}} << "« clientTelephone »" + control;
}

void TestServerReservations::creationRefusesWrongTypes() {
    QFETCH(QJsonObject, body);
    QFETCH(QString, message);
    const ApiReply reply = m_api->post("/vovad/reservations", body);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
    if (!message.isEmpty())
        QCOMPARE(reply.errorMessage(), message);
    // A refusal must leave nothing behind. The server is new for this row, so the list has to be
    // empty.
    QCOMPARE(m_api->get("/vovad/reservations").array().size(), 0);
}

void TestServerReservations::statutChange_data() {
    QTest::addColumn<QJsonValue>("statut");
    QTest::addColumn<int>("status");
    for (const char *value : {"OPTION", "CONFIRME", "TERMINE", "ANNULE"})
        QTest::newRow(value) << QJsonValue(value) << 200;
    QTest::newRow("another spelling") << QJsonValue("CONFIRMEE") << 400;
    QTest::newRow("lower case") << QJsonValue("confirme") << 400;
    QTest::newRow("a number") << QJsonValue(2) << 400;
    // Undefined stands for a body without the key. statutChange() then sends an empty object.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 400;
}

void TestServerReservations::statutChange() {
    QFETCH(QJsonValue, statut);
    QFETCH(int, status);
    // An empty body is enough to create a reservation, which starts as OPTION.
    const QString id = m_api->post("/vovad/reservations", QJsonObject{}).object().value("id").toString();
    QJsonObject body;
    if (!statut.isUndefined())
        body.insert("statut", statut);
    const ApiReply reply = m_api->sendJson("PATCH", "/vovad/reservations/" + id + "/statut", body);
    QCOMPARE(reply.status, status);
    // Read again with a separate request, so the check rests on what was stored and not on the
    // reply to the PATCH.
    const QString stored = m_api->get("/vovad/reservations/" + id).object().value("statut").toString();
    // After a refusal the status must still be the initial OPTION.
    QCOMPARE(stored, status == 200 ? statut.toString() : QStringLiteral("OPTION"));
    if (status == 200) {
        QCOMPARE(reply.object().value("statut").toString(), statut.toString());
        // The filter follows the new status.
        const QJsonArray filtered = m_api->get("/vovad/reservations?statut=" + statut.toString()).array();
        QCOMPARE(filtered.size(), 1);
        QCOMPARE(filtered.first().toObject().value("id").toString(), id);
    }

    // Nobody changes what is not theirs, nor what does not exist.
    auto other = m_server->newClient();
    const Session s = registerAccount(*other, "voisin@x.ci");
    QVERIFY(s.ok());
    other->bearer = s.accessToken;
    const QJsonObject confirm{{"statut", "CONFIRME"}};
    // The neighbour gets 404 and not 403, the same answer as for an id that does not exist, so the
    // reply does not reveal that the reservation is there.
    QCOMPARE(other->sendJson("PATCH", "/vovad/reservations/" + id + "/statut", confirm).status, 404);
    QCOMPARE(m_api->sendJson("PATCH", "/vovad/reservations/inconnue/statut", confirm).status, 404);
}

// Posts four transactions: two payments in and one refund for the first reservation, and one
// payment for the second. Each count below leaves out a different part of them.
void TestServerReservations::paymentsComeBackWithTheReservation() {
    const auto reservationId = [this] {
        return m_api->post("/vovad/reservations", QJsonObject{}).object().value("id").toString();
    };
    const QString mine = reservationId();
    const QString other = reservationId();
    const QJsonObject payment{{"libelle", "Acompte"},
                              {"type", "ENTREE"},
                              {"categorie", "reservation"},
                              {"montant", 50000.0},
                              {"modePaiement", "mobile_money"},
                              {"reservationId", mine},
                              {"datePaiement", "2026-12-14T10:00:00.000Z"}};
    QCOMPARE(m_api->post("/vovad/finance/transactions", payment).status, 201);
    // The variants are copies of the first payment with one or two keys changed, so a difference
    // in the result can only come from those keys.
    QJsonObject second = payment;
    second.insert("libelle", "Solde");
    second.remove("type"); // money in when the type is missing
    QCOMPARE(m_api->post("/vovad/finance/transactions", second).status, 201);
    // Keeps the label "Acompte". Were it to slip into the payments, the count of 2 below would
    // become 3.
    QJsonObject refund = payment;
    refund.insert("type", "SORTIE");
    QCOMPARE(m_api->post("/vovad/finance/transactions", refund).status, 201);
    QJsonObject elsewhere = payment;
    elsewhere.insert("reservationId", other);
    QCOMPARE(m_api->post("/vovad/finance/transactions", elsewhere).status, 201);

    const QJsonArray payments =
        m_api->get("/vovad/reservations/" + mine).object().value("transactions").toArray();
    // Of the three transactions tied to this reservation, the refund is left out because it is
    // money going out: 3 - 1 = 2.
    QCOMPARE(payments.size(), 2);
    const QJsonObject first = payments.first().toObject();
    QCOMPARE(first.value("libelle").toString(), QStringLiteral("Acompte"));
    QCOMPARE(first.value("montant").toInt(), 50000);
    QCOMPARE(first.value("modePaiement").toString(), QStringLiteral("mobile_money"));
    QCOMPARE(first.value("datePaiement").toString(), QStringLiteral("2026-12-14T10:00:00.000Z"));
    // Both payments carry the same "datePaiement", so the order checked here is the order in which
    // they were posted.
    QCOMPARE(payments.at(1).toObject().value("libelle").toString(), QStringLiteral("Solde"));
    // The list does not carry them; the ledger gives one reservation's on asking.
    QVERIFY(!m_api->get("/vovad/reservations").array().first().toObject().contains("transactions"));
    // The ledger, unlike the reservation, counts the refund: 3 for this reservation and 1 for the
    // other, which makes 4 without the filter.
    QCOMPARE(m_api->get("/vovad/finance/transactions?reservationId=" + mine).array().size(), 3);
    QCOMPARE(m_api->get("/vovad/finance/transactions?reservationId=" + other).array().size(), 1);
    QCOMPARE(m_api->get("/vovad/finance/transactions").array().size(), 4);
}

// Two separate rights per role. "comptable" is the row that tells them apart: it sees the payments
// but may not change the status.
void TestServerReservations::paymentsShowOnlyToThoseWhoHandleMoney_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("sees");
    QTest::addColumn<bool>("mayChangeStatut");
    QTest::newRow("gerant") << "gerant" << true << true;
    QTest::newRow("receptionniste") << "receptionniste" << true << true;
    QTest::newRow("comptable") << "comptable" << true << false;
    QTest::newRow("caissier") << "caissier" << false << false;
    QTest::newRow("securite") << "securite" << false << false;
}

void TestServerReservations::paymentsShowOnlyToThoseWhoHandleMoney() {
    QFETCH(QString, role);
    QFETCH(bool, sees);
    QFETCH(bool, mayChangeStatut);
    // The account that owns the organisation creates the reservation and its payment, so a member
    // who sees none lacks the right, not the data.
    const QString id = m_api->post("/vovad/reservations", QJsonObject{}).object().value("id").toString();
    QCOMPARE(m_api
                 ->post("/vovad/finance/transactions",
                        QJsonObject{{"montant", 1000}, {"type", "ENTREE"}, {"reservationId", id}})
                 .status,
             201);
    auto member = m_server->newClient();
    // The owner's token is passed in for the invitation. The session that comes back belongs to
    // the member, who then acts under the given role.
    const Session s = inviteAndJoin(*member, m_api->bearer, role);
    QVERIFY(s.ok());
    member->bearer = s.accessToken;
    const ApiReply one = member->get("/vovad/reservations/" + id);
    QCOMPARE(one.status, 200);
    // The key must be absent for a role without the right, not present with an empty array. The
    // reservation itself can be read by all five roles.
    QCOMPARE(one.object().contains("transactions"), sees);
    const ApiReply patch = member->sendJson("PATCH", "/vovad/reservations/" + id + "/statut",
                                            QJsonObject{{"statut", "CONFIRME"}});
    QCOMPARE(patch.status, mayChangeStatut ? 200 : 403);
    // Creating a reservation follows the same right as changing its status, hence the shared
    // column.
    QCOMPARE(member->post("/vovad/reservations", QJsonObject{}).status, mayChangeStatut ? 201 : 403);
}

// The counts follow from the four reservations made in statutFilter(): two left as created, one
// confirmed, one cancelled.
void TestServerReservations::statutFilter_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("count");
    QTest::newRow("no filter") << "" << 4;
    QTest::newRow("OPTION (new ones)") << "?statut=OPTION" << 2;
    QTest::newRow("CONFIRME") << "?statut=CONFIRME" << 1;
    QTest::newRow("ANNULE") << "?statut=ANNULE" << 1;
    // An unknown status is no error for the filter: it gives an empty list with status 200,
    // whereas the PATCH refuses such a value with 400.
    QTest::newRow("unknown") << "?statut=INCONNU" << 0;
    QTest::newRow("empty means all") << "?statut=" << 4;
    QTest::newRow("case matters") << "?statut=option" << 0;
}

void TestServerReservations::statutFilter() {
    QFETCH(QString, query);
    QFETCH(int, count);
    // An empty entry means the reservation keeps the status it was created with. The others are
    // moved by a PATCH after creation.
    for (const char *statut : {"", "", "CONFIRME", "ANNULE"}) {
        const ApiReply created = m_api->post("/vovad/reservations", QJsonObject{});
        QCOMPARE(created.status, 201);
        if (*statut)
            QCOMPARE(
                m_api
                    ->sendJson("PATCH",
                               "/vovad/reservations/" + created.object().value("id").toString() + "/statut",
                               QJsonObject{{"statut", statut}})
                    .status,
                200);
    }
    const ApiReply list = m_api->get("/vovad/reservations" + query);
    QCOMPARE(list.status, 200);
    QCOMPARE(list.array().size(), count);
    // "?statut=" is 8 characters long, so a longer query has a value and mid(8) is that value:
    // "?statut=OPTION" gives "OPTION". The two unfiltered rows are skipped, as their lists mix
    // statuses.
    if (query.startsWith(u"?statut=") && query.size() > 8) {
        for (const QJsonValue &v : list.array())
            QCOMPARE(v.toObject().value("statut").toString(), query.mid(8));
    }
}

// A reservation read by id differs from its creation reply by one key only: "transactions",
// present as an empty array even when nothing was paid.
void TestServerReservations::readOne() {
    const ApiReply created = m_api->post("/vovad/reservations", QJsonObject{{"nomEvenement", "Gala"}});
    QCOMPARE(created.status, 201);
    const ApiReply one = m_api->get("/vovad/reservations/" + created.object().value("id").toString());
    QCOMPARE(one.status, 200);
    // The record as created, with its payments (none yet).
    QJsonObject expected = created.object();
    expected.insert("transactions", QJsonArray{});
    QCOMPARE(one.object(), expected);
    const ApiReply missing = m_api->get("/vovad/reservations/inexistante");
    QCOMPARE(missing.status, 404);
    QCOMPARE(missing.errorCode(), QStringLiteral("NOT_FOUND"));
}

void TestServerReservations::organisationsDoNotSeeEachOther_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("reservations") << "/vovad/reservations";
    QTest::newRow("finance transactions") << "/vovad/finance/transactions";
}

// The same body goes to both paths. A reservation has no use for "libelle" but keeps it as a free
// key, which lets one check tell whose record came back.
void TestServerReservations::organisationsDoNotSeeEachOther() {
    QFETCH(QString, path);
    auto other = m_server->newClient();
    const Session s = registerAccount(*other, "autre-salle@x.ci");
    QVERIFY(s.ok());
    other->bearer = s.accessToken;

    // One record here and two for the other organisation. The uneven counts make swapped or merged
    // lists fail: they would give 2 or 3 instead of 1.
    const ApiReply mine = m_api->post(path, QJsonObject{{"libelle", "a moi"}, {"montant", 1000}});
    QCOMPARE(mine.status, 201);
    QCOMPARE(other->post(path, QJsonObject{{"libelle", "a l'autre"}, {"montant", 1000}}).status, 201);
    QCOMPARE(other->post(path, QJsonObject{{"libelle", "a l'autre 2"}, {"montant", 1000}}).status, 201);

    const QJsonArray myList = m_api->get(path).array();
    QCOMPARE(myList.size(), 1);
    QCOMPARE(myList.first().toObject().value("libelle").toString(), QStringLiteral("a moi"));
    const QJsonArray theirList = other->get(path).array();
    QCOMPARE(theirList.size(), 2);
    for (const QJsonValue &v : theirList)
        QVERIFY(v.toObject().value("libelle").toString().startsWith(u"a l'autre"));

    if (path == u"/vovad/reservations") {
        // Reading another organisation's record by id says it does not exist.
        QCOMPARE(other->get(path + u'/' + mine.object().value("id").toString()).status, 404);
    }
}

void TestServerReservations::financeTransactions() {
    // The reservation has to exist first, because a transaction that names an unknown one is
    // refused with 404.
    const QString reservationId = m_api->post("/vovad/reservations", QJsonObject{{"nomEvenement", "Mariage"}})
                                      .object()
                                      .value("id")
                                      .toString();
    QVERIFY(!reservationId.isEmpty());
    const QJsonObject body{
        {"type", "ENTREE"}, {"montant", 50000}, {"libelle", "Acompte"}, {"reservationId", reservationId}};
    const ApiReply created = m_api->post("/vovad/finance/transactions", body);
    QCOMPARE(created.status, 201);
    QVERIFY(!created.object().value("id").toString().isEmpty());
    QCOMPARE(created.object().value("montant").toInt(), 50000);
    // The default status is for reservations only. A transaction must not receive one.
    QVERIFY(!created.object().contains("statut"));
    const QJsonArray list = m_api->get("/vovad/finance/transactions").array();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().toObject(), created.object());
}

void TestServerReservations::badBodies_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("reservation, broken JSON")
        << "/vovad/reservations" << QByteArray("{\"a\":") << "Corps JSON invalide";
    // An array is sound JSON, so it gets a message of its own, while the bare text two rows on is
    // answered as invalid JSON.
    QTest::newRow("reservation, array")
        << "/vovad/reservations" << QByteArray("[]") << "Le corps doit être un objet JSON";
    QTest::newRow("transaction, text")
        << "/vovad/finance/transactions" << QByteArray("\"texte\"") << "Corps JSON invalide";
    // 0xE9 alone is "é" in Latin-1. In UTF-8 it opens a three-byte sequence, and the quote that
    // follows cannot continue it, so the bytes are not valid JSON text.
    QTest::newRow("transaction, latin-1 bytes")
        << "/vovad/finance/transactions" << QByteArray("{\"a\":\"\xe9\"}") << "Corps JSON invalide";
}

void TestServerReservations::badBodies() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // The bytes go out as they stand. Bodies like these could not be made from a QJsonObject,
    // which always serialises to a valid object.
    const ApiReply reply = m_api->send("POST", path, body);
    QCOMPARE(reply.status, 400);
    // A body that cannot be taken as an object has its own code, distinct from the
    // VALIDATION_ERROR given for a wrong field inside one.
    QCOMPARE(reply.errorCode(), QStringLiteral("INVALID_JSON"));
    QCOMPARE(reply.errorMessage(), message);
    QCOMPARE(m_api->get(path).array().size(), 0);
}

// The bodies are complete except for the reference. The test adds that key itself, first with ids
// that must be refused and then with one that must pass.
void TestServerReservations::referencesStayInTheOrganisation_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("reference"); // the key that names the record
    QTest::addColumn<QString>("message");
    const QJsonObject reservation{{"nomEvenement", "Mariage"}};
    const QJsonObject transaction{{"type", "ENTREE"}, {"montant", 50000}};
    const QJsonObject invitation{{"nom", "Yao"}, {"role", "serveur"}};
    QTest::newRow("reservation in a space") << "/vovad/reservations" << reservation << "espaceId"
                                            << "Espace introuvable";
    QTest::newRow("transaction for a reservation")
        << "/vovad/finance/transactions" << transaction << "reservationId"
        << "Réservation introuvable";
    QTest::newRow("transaction in a space") << "/vovad/finance/transactions" << transaction << "espaceId"
                                            << "Espace introuvable";
    QTest::newRow("member placed in a space") << "/vovad/equipe/invitations" << invitation << "espaceId"
                                              << "Espace introuvable";
}

void TestServerReservations::referencesStayInTheOrganisation() {
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(QString, reference);
    QFETCH(QString, message);

    // Each organisation has a space and a reservation.
    auto other = m_server->newClient();
    const Session s = registerAccount(*other, "voisine@x.ci");
    QVERIFY(s.ok());
    other->bearer = s.accessToken;
    // Makes the kind of record that the key names, a space or else a reservation, for whichever
    // client is passed. It returns an id, so the checks that it worked stand after the calls.
    const auto recordOf = [this](ApiClient &api, const QString &key) {
        if (key == u"espaceId")
            return newSpace(api);
        return api.post("/vovad/reservations", QJsonObject{{"nomEvenement", "Baptême"}})
            .object()
            .value("id")
            .toString();
    };
    const QString theirs = recordOf(*other, reference);
    const QString mine = recordOf(*m_api, reference);
    QVERIFY(!theirs.isEmpty() && !mine.isEmpty());
    // An invitation shows up in the team list, so that path is counted through "/vovad/equipe".
    // The other paths are counted on their own list.
    const auto count = [&] {
        return m_api->get(path.endsWith(u"invitations") ? "/vovad/equipe" : path).array().size();
    };
    // Taken as a starting point instead of assuming zero, so the checks below measure only what
    // this test's requests add.
    const qsizetype before = count();

    // Another organisation's record, or one that does not exist: refused alike.
    for (const QString &foreign : {theirs, QStringLiteral("inconnu")}) {
        QJsonObject refused = body;
        refused.insert(reference, foreign);
        const ApiReply reply = m_api->post(path, refused);
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.errorMessage(), message);
    }
    QCOMPARE(count(), before);

    // The same body with the caller's own id must pass. This proves that the refusals above came
    // from the reference and not from the rest of the body.
    QJsonObject accepted = body;
    accepted.insert(reference, mine);
    QCOMPARE(m_api->post(path, accepted).status, 201);
    QCOMPARE(count(), before + 1);
}

namespace {
// {"nomEvenement": "Fête", "x": {"x": ... 1 ...}} with `levels` objects in all.
QByteArray nested(int levels) {
    QByteArray inner = "1";
    for (int i = 1; i < levels; ++i)
        inner = "{\"x\":" + inner + "}";
    return "{\"nomEvenement\":\"Fête\",\"x\":" + inner + "}";
}

// Adds the keys "cle0", "cle1" and so on, each holding a text of `length` letters, to reach either
// the limit on one text or the limit on the whole record.
QByteArray withKeys(int count, int length) {
    QByteArray body = "{\"nomEvenement\":\"Fête\"";
    for (int i = 0; i < count; ++i)
        body += ",\"cle" + QByteArray::number(i) + "\":\"" + QByteArray(length, 'y') + '"';
    return body + '}';
}
} // namespace

void TestServerReservations::freeFormRecordsStayReadable_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message"); // empty: stored
    const QString tooDeep = QStringLiteral("Données trop imbriquées : 16 niveaux au plus");
    for (const QString &path :
         {QStringLiteral("/vovad/reservations"), QStringLiteral("/vovad/finance/transactions"),
          QStringLiteral("/vovad/espaces")}) {
        // Still readable as JSON, so the answer expected is the depth message and not "Corps JSON
        // invalide".
        QTest::addRow("%s, 1 023 levels", qPrintable(path)) << path << nested(1023) << tooDeep;
        QTest::addRow("%s, 17 levels", qPrintable(path)) << path << nested(17) << tooDeep;
        QTest::addRow("%s, 16 levels", qPrintable(path)) << path << nested(16) << QString();
        QTest::addRow("%s, a free text past a note", qPrintable(path))
            << path << withKeys(1, 10'001) << QStringLiteral("Texte trop long : 10000 caractères au plus");
        // Each text of 9000 passes the limit of 10000 on its own, but 8 × 9000 = 72000 bytes is
        // more than 64 × 1024 = 65536, so only the total is at fault.
        QTest::addRow("%s, free texts past a record", qPrintable(path))
            << path << withKeys(8, 9000) << QStringLiteral("Enregistrement trop volumineux : 64 Ko au plus");
        QTest::addRow("%s, a NUL under a free key", qPrintable(path))
            << path << QByteArray(R"({"nomEvenement":"Fête","extra":{"note":"a\u0000b"}})")
            << QStringLiteral(
                   "« note » contient des caractères de contrôle (octet nul, saut de ligne…) refusés ici");
        // Line breaks and tabs are ordinary in a free text and must be accepted.
        QTest::addRow("%s, a free text on several lines", qPrintable(path))
            << path << QByteArray(R"({"nomEvenement":"Fête","extra":"ligne 1\r\n\tligne 2"})") << QString();
    }
}

// A record no JSON reader can take back would break every later list of the
// organisation, and nothing could remove it: it is refused when written.
void TestServerReservations::freeFormRecordsStayReadable() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // A transaction needs an amount to be valid. Without it the refusal could come from the
    // missing field instead of the rule under test.
    if (path.endsWith(u"transactions"))
        body.replace("{\"nomEvenement\"", "{\"montant\":5000,\"nomEvenement\"");
    // A space is named by "nom", so the key is renamed. The depth and the long texts stay as
    // built.
    if (path.endsWith(u"espaces"))
        body.replace("\"nomEvenement\"", "\"nom\"");
    const ApiReply reply = m_api->send("POST", path, body);
    QCOMPARE(reply.status, message.isEmpty() ? 201 : 400);
    if (!message.isEmpty()) {
        QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
        QCOMPARE(reply.errorMessage(), message);
    }
    // The list, and for reservations the dashboard, read back whole.
    for (const QString &read : {path, QStringLiteral("/vovad/reservations/dashboard")}) {
        const ApiReply list = m_api->get(read);
        QCOMPARE(list.status, 200);
        QJsonParseError error{};
        // The raw bytes are parsed again because status 200 alone does not show that the answer is
        // whole, readable JSON.
        QJsonDocument::fromJson(list.body, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }
    // An accepted body is the only record of its kind on this new server, and a refused one leaves
    // none.
    QCOMPARE(m_api->get(path).array().size(), message.isEmpty() ? 1 : 0);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included after
// it because a class with Q_OBJECT defined in a .cpp file needs its generated code in the same
// unit.
QTEST_GUILESS_MAIN(TestServerReservations)
#include "tst_server_reservations.moc"
