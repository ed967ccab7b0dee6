// Reservations and finance transactions: creation, listing, the "statut"
// filter, data kept inside the caller's organisation, and references
// ("espaceId", "reservationId") only to the organisation's own records.
#include "espacesupport.h"
#include "testsupport.h"

#include <QDateTime>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

class TestServerReservations : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void createAndList();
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

  private:
    QString newSpace(ApiClient &api) {
        return api.post("/vovad/espaces", managementSpaceBody()).object().value("id").toString();
    }

    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<ApiClient> m_api;
};

void TestServerReservations::init() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    const Session s = registerAccount(*m_api, "salle@x.ci");
    QVERIFY(s.ok());
    m_api->bearer = s.accessToken;
}

void TestServerReservations::createAndList() {
    const QString espaceId = newSpace(*m_api);
    QVERIFY(!espaceId.isEmpty());
    const QJsonObject body{{"client", QJsonObject{{"nom", "Kouadio"}, {"telephone", "0707070707"}}},
                           {"espaceId", espaceId},
                           {"dateDebut", "2025-03-01T10:00:00Z"},
                           {"montantTotal", 250000},
                           {"id", "choisi-par-le-client"}};
    const ApiReply created = m_api->post("/vovad/reservations", body);
    QCOMPARE(created.status, 201);
    QCOMPARE(created.header("content-type"), QByteArray("application/json; charset=utf-8"));
    const QJsonObject r = created.object();
    const QString id = r.value("id").toString();
    QVERIFY(!id.isEmpty());
    QVERIFY(id != u"choisi-par-le-client");
    QCOMPARE(r.value("statut").toString(), QStringLiteral("OPTION"));
    QVERIFY(QDateTime::fromString(r.value("createdAt").toString(), Qt::ISODateWithMs).isValid());
    QCOMPARE(r.value("client").toObject().value("nom").toString(), QStringLiteral("Kouadio"));
    QCOMPARE(r.value("montantTotal").toInt(), 250000);

    const ApiReply list = m_api->get("/vovad/reservations");
    QCOMPARE(list.status, 200);
    QVERIFY(list.json.isArray());
    QCOMPARE(list.array().size(), 1);
    QCOMPARE(list.array().first().toObject(), r);
}

void TestServerReservations::statutFilter_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("count");
    QTest::newRow("no filter") << "" << 4;
    QTest::newRow("OPTION (default and explicit)") << "?statut=OPTION" << 2;
    QTest::newRow("CONFIRMEE") << "?statut=CONFIRMEE" << 1;
    QTest::newRow("ANNULEE") << "?statut=ANNULEE" << 1;
    QTest::newRow("unknown") << "?statut=INCONNU" << 0;
    QTest::newRow("empty means all") << "?statut=" << 4;
    QTest::newRow("case matters") << "?statut=option" << 0;
}

void TestServerReservations::statutFilter() {
    QFETCH(QString, query);
    QFETCH(int, count);
    for (const QJsonObject &body : {QJsonObject{}, QJsonObject{{"statut", "OPTION"}},
                                    QJsonObject{{"statut", "CONFIRMEE"}}, QJsonObject{{"statut", "ANNULEE"}}})
        QCOMPARE(m_api->post("/vovad/reservations", body).status, 201);
    const ApiReply list = m_api->get("/vovad/reservations" + query);
    QCOMPARE(list.status, 200);
    QCOMPARE(list.array().size(), count);
    if (query.startsWith(u"?statut=") && query.size() > 8) {
        for (const QJsonValue &v : list.array())
            QCOMPARE(v.toObject().value("statut").toString(), query.mid(8));
    }
}

void TestServerReservations::readOne() {
    const ApiReply created = m_api->post("/vovad/reservations", QJsonObject{{"reference", "R-001"}});
    QCOMPARE(created.status, 201);
    const ApiReply one = m_api->get("/vovad/reservations/" + created.object().value("id").toString());
    QCOMPARE(one.status, 200);
    QCOMPARE(one.object(), created.object());
    const ApiReply missing = m_api->get("/vovad/reservations/inexistante");
    QCOMPARE(missing.status, 404);
    QCOMPARE(missing.errorCode(), QStringLiteral("NOT_FOUND"));
}

void TestServerReservations::organisationsDoNotSeeEachOther_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("reservations") << "/vovad/reservations";
    QTest::newRow("finance transactions") << "/vovad/finance/transactions";
}

void TestServerReservations::organisationsDoNotSeeEachOther() {
    QFETCH(QString, path);
    auto other = m_server->newClient();
    const Session s = registerAccount(*other, "autre-salle@x.ci");
    QVERIFY(s.ok());
    other->bearer = s.accessToken;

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
    QTest::newRow("reservation, array")
        << "/vovad/reservations" << QByteArray("[]") << "Le corps doit être un objet JSON";
    QTest::newRow("transaction, text")
        << "/vovad/finance/transactions" << QByteArray("\"texte\"") << "Corps JSON invalide";
    QTest::newRow("transaction, latin-1 bytes")
        << "/vovad/finance/transactions" << QByteArray("{\"a\":\"\xe9\"}") << "Corps JSON invalide";
}

void TestServerReservations::badBodies() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    const ApiReply reply = m_api->send("POST", path, body);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorCode(), QStringLiteral("INVALID_JSON"));
    QCOMPARE(reply.errorMessage(), message);
    QCOMPARE(m_api->get(path).array().size(), 0);
}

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
    const auto count = [&] {
        return m_api->get(path.endsWith(u"invitations") ? "/vovad/equipe" : path).array().size();
    };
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

    QJsonObject accepted = body;
    accepted.insert(reference, mine);
    QCOMPARE(m_api->post(path, accepted).status, 201);
    QCOMPARE(count(), before + 1);
}

QTEST_GUILESS_MAIN(TestServerReservations)
#include "tst_server_reservations.moc"
