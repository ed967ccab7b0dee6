// The point of sale's back end: each register's catalogue, who may change
// it, the bounds of its fields, restocks, the copy of a space's menu, and
// one finance transaction per reference.
#include "http/permissions.h"
#include "testsupport.h"

#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {
// Common start of the product routes; tests append a query, a product id, or an action such as
// /bulk-import to it.
const QString kBase = QStringLiteral("/vovad/pos/produits");

// A product the server accepts as it stands. Many expected numbers below derive from its stock of
// 24, its price of 1000 and its register bar, so changing one of them means reworking those tests.
QJsonObject biere() {
    return {{"caisseId", "bar"}, {"nom", "Bière"}, {"categorie", "boisson"}, {"prix", 1000}, {"stock", 24}};
}

// Takes the body by value, so the caller's object is left alone and calls can be nested to change
// two fields. Only an Undefined value removes the key; a Null, which is what QJsonValue() makes,
// is inserted and sent as JSON null.
QJsonObject with(QJsonObject body, const QString &key, const QJsonValue &value) {
    if (value.isUndefined())
        body.remove(key);
    else
        body.insert(key, value);
    return body;
}

// Calls with the same reference give identical bodies, so a repeat is the same sale sent twice,
// and a different reference is the only thing that sets two sales apart.
QJsonObject sale(const QString &reference) {
    return {{"libelle", "Vente POS"}, {"type", "ENTREE"},          {"categorie", "vente_pos"},
            {"montant", 3500},        {"modePaiement", "especes"}, {"reference", reference}};
}
} // namespace

// Exercises the product, menu and transaction routes over HTTP, mostly by checking a status and
// then the catalogue that results. init() gives each test function and each data row its own
// server and owner, so product counts and stocks can be compared with exact numbers. Tests usually
// create their product through m_api as the owner, act through a second client holding another
// role or another organisation's token, and read the outcome back through m_api. Within a test the
// order of requests matters, as each expected stock builds on the one before.
class TestServerPosProduits : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void catalogueIsPerRegisterAndPerOrganisation();
    void eachRoleChangesWhatItMay_data();
    void eachRoleChangesWhatItMay();
    void fieldsKeepTheirBounds_data();
    void fieldsKeepTheirBounds();
    void importSentTwiceAddsNothingTheSecondTime();
    void menuImportChecksSpaceBodyAndRole_data();
    void menuImportChecksSpaceBodyAndRole();
    void aReferenceMakesOneTransactionOnly();
    void restockAddsToTheStockAsStoredNow_data();
    void restockAddsToTheStockAsStoredNow();
    void menuImportCopiesWhatTheSpaceSells();
    void menuProductsAreCheckedAndScoped_data();
    void menuProductsAreCheckedAndScoped();
    void salesFromTwoTillsBothLowerTheStock();
    void stockDecreaseChecksItsQuantity_data();
    void stockDecreaseChecksItsQuantity();
    void aCancelledSaleGivesItsStockBackOnce();

  private:
    QJsonArray catalogue(ApiClient &client, const QString &caisseId);
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<ApiClient> m_api; // the owner's
    // Kept besides m_api's bearer because inviteAndJoin() takes it to add staff, and rows with an
    // empty role give it to a second client that acts as the owner.
    QString m_ownerToken;
};

// When either check fails, Qt Test does not run the test function, so later code uses m_server and
// m_api without testing them again.
void TestServerPosProduits::init() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    const Session owner = registerAccount(*m_api, QStringLiteral("bar@x.ci"));
    QVERIFY(owner.ok());
    m_ownerToken = owner.accessToken;
    m_api->bearer = m_ownerToken;
}

// Any status but 200 comes back as an empty array, so a count of 0 can also mean that the read was
// refused. The register goes into the query without percent-encoding, which suits the plain words
// used here, bar and default.
QJsonArray TestServerPosProduits::catalogue(ApiClient &client, const QString &caisseId) {
    const ApiReply reply = client.get(kBase + QStringLiteral("?caisseId=") + caisseId);
    return reply.status == 200 ? reply.array() : QJsonArray();
}

void TestServerPosProduits::catalogueIsPerRegisterAndPerOrganisation() {
    const ApiReply created = m_api->post(kBase, biere());
    QCOMPARE(created.status, 201);
    const QJsonObject produit = created.object();
    QCOMPARE(produit.value("nom").toString(), QStringLiteral("Bière"));
    QCOMPARE(produit.value("stock").toInt(), 24);
    // The answer leaves out the register, so a client has to remember which one it asked for.
    QVERIFY(!produit.contains("caisseId"));
    QCOMPARE(catalogue(*m_api, "bar").size(), 1);
    QCOMPARE(catalogue(*m_api, "default").size(), 0);
    QCOMPARE(m_api->get(kBase).status, 400); // a register is required

    // Another organisation neither sees nor touches it.
    auto other = m_server->newClient();
    other->bearer = registerAccount(*other, QStringLiteral("autre@x.ci")).accessToken;
    QCOMPARE(catalogue(*other, "bar").size(), 0);
    // The real id of the first organisation's product, so the two refusals below concern ownership
    // and not a malformed or unknown id.
    const QString path = kBase + QLatin1Char('/') + produit.value("id").toString();
    // The answer is 404 and not 403: to another organisation the product looks as if it did not
    // exist.
    QCOMPARE(other->sendJson("PATCH", path, QJsonObject{{"prix", 1}}).status, 404);
    QCOMPARE(other->send("DELETE", path).status, 404);
    // Still 1000 and not 1, and first() finds an entry: neither the other organisation's PATCH nor
    // its DELETE took effect.
    QCOMPARE(catalogue(*m_api, "bar").first().toObject().value("prix").toDouble(), 1000.0);

    // A change keeps what it does not name; an empty photo removes it.
    const ApiReply patched =
        m_api->sendJson("PATCH", path, QJsonObject{{"prix", 1200}, {"imageUrl", QJsonValue::Null}});
    QCOMPARE(patched.status, 200);
    // The PATCH named only prix and imageUrl, so the 24 units from creation must still be there.
    QCOMPARE(patched.object().value("stock").toInt(), 24);
    QCOMPARE(m_api->send("DELETE", path).status, 200);
    QCOMPARE(catalogue(*m_api, "bar").size(), 0);
}

// A row gives the role, the request and the expected status. Bodies are valid ones, so a 403 can
// only come from the role. For DELETE and GET the body column stays empty, because the test sends
// none.
void TestServerPosProduits::eachRoleChangesWhatItMay_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    const QJsonObject stock{{"stock", 10}};
    const QJsonObject price{{"prix", 10}};
    QTest::newRow("manager creates") << roles::manager << QByteArray("POST") << biere() << 201;
    QTest::newRow("cashier creates") << roles::caissier << QByteArray("POST") << biere() << 403;
    // The till lowers the stock by selling (decrement-stock), never by writing it.
    QTest::newRow("cashier sets the stock") << roles::caissier << QByteArray("PATCH") << stock << 403;
    QTest::newRow("waiter sets the stock") << roles::serveur << QByteArray("PATCH") << stock << 403;
    // Writing null ends the counting of the stock. It is a stock write like any other, so the
    // cashier is refused and the manager in the next row is not.
    QTest::newRow("cashier stops counting")
        << roles::caissier << QByteArray("PATCH") << QJsonObject{{"stock", QJsonValue::Null}} << 403;
    QTest::newRow("manager stops counting")
        << roles::manager << QByteArray("PATCH") << QJsonObject{{"stock", QJsonValue::Null}} << 200;
    QTest::newRow("manager counts stock") << roles::manager << QByteArray("PATCH") << stock << 200;
    QTest::newRow("cashier changes a price") << roles::caissier << QByteArray("PATCH") << price << 403;
    QTest::newRow("manager changes a price") << roles::manager << QByteArray("PATCH") << price << 200;
    QTest::newRow("cashier deletes") << roles::caissier << QByteArray("DELETE") << QJsonObject() << 403;
    QTest::newRow("security counts stock") << roles::securite << QByteArray("PATCH") << stock << 403;
    // Reading is restricted as well: the technician gets 403 where the waiter in the next row gets
    // 200.
    QTest::newRow("technician reads") << roles::technicien << QByteArray("GET") << QJsonObject() << 403;
    QTest::newRow("waiter reads") << roles::serveur << QByteArray("GET") << QJsonObject() << 200;
}

void TestServerPosProduits::eachRoleChangesWhatItMay() {
    QFETCH(QString, role);
    QFETCH(QByteArray, method);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    // The owner creates a product before the role acts, so that PATCH and DELETE have a real
    // target and a refusal cannot be mistaken for a missing product.
    const QString id = m_api->post(kBase, biere()).object().value("id").toString();
    auto client = m_server->newClient();
    client->bearer = inviteAndJoin(*m_api, m_ownerToken, role).accessToken;
    QVERIFY(!client->bearer.isEmpty());
    // POST goes to the collection, PATCH and DELETE to the product. GET is redirected just below
    // to the list of the register, which needs its caisseId to be accepted.
    QString path = method == "POST" ? kBase : kBase + QLatin1Char('/') + id;
    if (method == "GET")
        path = kBase + QStringLiteral("?caisseId=bar");
    // DELETE and GET go through send() without a body; POST and PATCH carry the row's object as
    // JSON.
    const ApiReply reply = method == "DELETE" || method == "GET" ? client->send(method, path)
                                                                 : client->sendJson(method, path, body);
    QCOMPARE(reply.status, status);
}

// Each row after the first changes one field of a valid product, so the expected status can be put
// down to that field.
void TestServerPosProduits::fieldsKeepTheirBounds_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("all good") << biere() << 201;
    // QJsonValue() is Null, so the body carries "stock": null: accepted, and the product is simply
    // not counted. The same null for the register, in the next row, is refused.
    QTest::newRow("no stock counted") << with(biere(), "stock", QJsonValue()) << 201;
    QTest::newRow("no register") << with(biere(), "caisseId", QJsonValue()) << 400;
    QTest::newRow("a tab in the register") << with(biere(), "caisseId", "bar\t2") << 400;
    QTest::newRow("a register on two lines") << with(biere(), "caisseId", "bar\n2") << 400;
    QTest::newRow("blank name") << with(biere(), "nom", "  ") << 400;
    QTest::newRow("negative price") << with(biere(), "prix", -1) << 400;
    QTest::newRow("price as text") << with(biere(), "prix", "1000") << 400;
    QTest::newRow("huge price") << with(biere(), "prix", 1e12) << 400;
    QTest::newRow("fractional stock") << with(biere(), "stock", 3.5) << 400;
    QTest::newRow("negative stock") << with(biere(), "stock", -2) << 400;
    QTest::newRow("unknown category") << with(biere(), "categorie", "vin") << 400;
    QTest::newRow("photo not http") << with(biere(), "imageUrl", "javascript:alert(1)") << 400;
    QTest::newRow("photo as a number") << with(biere(), "imageUrl", 5) << 400;
    // This row and the next two start like a web address but name no host. In http:evil the word
    // evil is a path, as no // introduces a host, so a test on the prefix http: alone would let it
    // through.
    QTest::newRow("photo address without a host") << with(biere(), "imageUrl", "http://") << 400;
    QTest::newRow("photo address, scheme alone") << with(biere(), "imageUrl", "https:") << 400;
    QTest::newRow("photo address, a path for a host") << with(biere(), "imageUrl", "http:evil") << 400;
    QTest::newRow("photo on the web") << with(biere(), "imageUrl", "https://img.example/biere.jpg") << 201;
    // An empty text means no photo and is accepted, so it must be recognised before the address
    // rules apply.
    QTest::newRow("no photo") << with(biere(), "imageUrl", "") << 201;
    // Prices are whole francs: 1.5 is refused rather than rounded.
    QTest::newRow("a price in half francs") << with(biere(), "prix", 1.5) << 400;
    // QStringLiteral takes its length from the literal's size, so the NUL stays inside the name. A
    // plain const char * would end at it and send just "Bi".
    QTest::newRow("NUL in the name") << with(biere(), "nom", QStringLiteral("Bi\u0000ère")) << 400;
    QTest::newRow("name on two lines") << with(biere(), "nom", QStringLiteral("Bière\nfraîche")) << 400;
}

void TestServerPosProduits::fieldsKeepTheirBounds() {
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    const ApiReply reply = m_api->post(kBase, body);
    QCOMPARE(reply.status, status);
    // An accepted body must add exactly one product and a refused one none, so a row cannot pass
    // by answering 400 after having stored the product.
    QCOMPARE(catalogue(*m_api, "bar").size(), status == 201 ? 1 : 0);
}

// Sends one body twice, as a till would after losing the answer. The count returned is of products
// added, not received: 2 the first time, 0 the second, with the catalogue staying at 2.
void TestServerPosProduits::importSentTwiceAddsNothingTheSecondTime() {
    const QJsonArray produits{
        QJsonObject{{"id", "p1"}, {"nom", "Ticket VIP"}, {"categorie", "ticket"}, {"prix", 5000}},
        QJsonObject{{"id", "p3"}, {"nom", "Bière Castel"}, {"categorie", "boisson"}, {"prix", 1000}}};
    const QJsonObject body{{"caisseId", "default"}, {"produits", produits}};
    const ApiReply first = m_api->post(kBase + QStringLiteral("/bulk-import"), body);
    QCOMPARE(first.status, 200);
    QCOMPARE(first.object().value("imported").toInt(), 2);
    QCOMPARE(m_api->post(kBase + QStringLiteral("/bulk-import"), body).object().value("imported").toInt(), 0);
    QCOMPARE(catalogue(*m_api, "default").size(), 2);
    // One bad product refuses the whole import.
    QJsonArray bad = produits;
    // The two products before it were accepted a moment ago, so the refusal is due to this last
    // entry, whose price is negative.
    bad.append(QJsonObject{{"nom", "Eau"}, {"prix", -5}});
    QCOMPARE(m_api
                 ->post(kBase + QStringLiteral("/bulk-import"),
                        QJsonObject{{"caisseId", "bar"}, {"produits", bad}})
                 .status,
             400);
    // The refused import went to bar, a register still empty, so saving the two good products
    // before meeting the bad one would leave 2 here.
    QCOMPARE(catalogue(*m_api, "bar").size(), 0);
}

void TestServerPosProduits::menuImportChecksSpaceBodyAndRole_data() {
    QTest::addColumn<QString>("role");  // empty: the owner
    QTest::addColumn<QString>("space"); // "ours", "theirs", or the id sent as is
    QTest::addColumn<QJsonValue>("caisseId");
    QTest::addColumn<int>("status");
    QTest::newRow("our space") << QString() << "ours" << QJsonValue("bar") << 200;
    // The cashier may copy a menu to the register, although creating a product directly is refused
    // to that role.
    QTest::newRow("cashier") << roles::caissier << "ours" << QJsonValue("bar") << 200;
    QTest::newRow("another organisation's space") << QString() << "theirs" << QJsonValue("bar") << 404;
    // Sent as it stands: an id of acceptable form that matches no space gives 404, whereas the
    // empty id and the one of 65 characters below are refused as malformed with 400.
    QTest::newRow("unknown space") << QString() << "inconnu" << QJsonValue("bar") << 404;
    QTest::newRow("no space") << QString() << "" << QJsonValue("bar") << 400;
    QTest::newRow("space id too long") << QString() << QString(65, 'e') << QJsonValue("bar") << 400;
    QTest::newRow("no register") << QString() << "ours" << QJsonValue() << 400;
    QTest::newRow("register not text") << QString() << "ours" << QJsonValue(7) << 400;
    QTest::newRow("accountant") << roles::comptable << "ours" << QJsonValue("bar") << 403;
    QTest::newRow("security") << roles::securite << "ours" << QJsonValue("bar") << 403;
}

void TestServerPosProduits::menuImportChecksSpaceBodyAndRole() {
    QFETCH(QString, role);
    QFETCH(QString, space);
    QFETCH(QJsonValue, caisseId);
    QFETCH(int, status);
    auto other = m_server->newClient();
    other->bearer = registerAccount(*other, QStringLiteral("voisin@x.ci")).accessToken;
    // Both spaces are created for every row, so that "theirs" is a space that really exists, only
    // in another organisation.
    const QString theirs =
        other->post("/vovad/espaces", QJsonObject{{"nom", "Leur salle"}}).object().value("id").toString();
    const QString ours =
        m_api->post("/vovad/espaces", QJsonObject{{"nom", "Salle"}}).object().value("id").toString();
    // Without this guard a failed creation would leave an empty id, and the "ours" rows would then
    // test the same thing as "no space".
    QVERIFY(!theirs.isEmpty() && !ours.isEmpty());
    auto client = m_server->newClient();
    client->bearer = role.isEmpty() ? m_ownerToken : inviteAndJoin(*m_api, m_ownerToken, role).accessToken;
    QVERIFY(!client->bearer.isEmpty());

    // Turns the two placeholders into real ids, which are known only once the spaces exist; any
    // other text is used as the id itself.
    const QString espaceId = space == u"ours" ? ours : space == u"theirs" ? theirs : space;
    const ApiReply reply = client->post(kBase + QStringLiteral("/import-menu"),
                                        with(QJsonObject{{"espaceId", espaceId}}, "caisseId", caisseId));
    QCOMPARE(reply.status, status);
    // The space was just created and has no menu, so a permitted import succeeds with nothing to
    // copy. This is also why the catalogue stays empty for accepted and refused rows alike.
    if (status == 200)
        QCOMPARE(reply.object(), (QJsonObject{{"imported", 0}}));
    QCOMPARE(catalogue(*m_api, "bar").size(), 0);
}

// The status tells the two outcomes apart: 201 when a transaction is recorded, 200 when the
// reference was already known and the existing transaction is returned, with the same id.
void TestServerPosProduits::aReferenceMakesOneTransactionOnly() {
    const ApiReply first = m_api->post("/vovad/finance/transactions", sale("1765000000000"));
    QCOMPARE(first.status, 201);
    // The same sale again (its first answer lost), even without the key.
    const ApiReply again = m_api->post("/vovad/finance/transactions", sale("1765000000000"));
    QCOMPARE(again.status, 200);
    QCOMPARE(again.object().value("id"), first.object().value("id"));
    // The suffix makes it a different reference, so the cancellation is recorded beside its sale.
    // With the repeat not counted, the list then holds 2 transactions and not 3.
    QCOMPARE(m_api->post("/vovad/finance/transactions", sale("1765000000000-annulation")).status, 201);
    QCOMPARE(m_api->get("/vovad/finance/transactions").array().size(), 2);
    // References are the organisation's own: another one records its sale.
    auto other = m_server->newClient();
    other->bearer = registerAccount(*other, QStringLiteral("voisin@x.ci")).accessToken;
    QCOMPARE(other->post("/vovad/finance/transactions", sale("1765000000000")).status, 201);
    // The body is a valid sale except that its reference is the number 12: the type is checked,
    // not converted to text.
    QCOMPARE(m_api->post("/vovad/finance/transactions", with(sale("x"), "reference", 12)).status, 400);
}

void TestServerPosProduits::restockAddsToTheStockAsStoredNow_data() {
    QTest::addColumn<QJsonValue>("stock");   // at creation; undefined: not counted
    QTest::addColumn<QString>("role");       // empty: the owner
    QTest::addColumn<QJsonObject>("change"); // the restock
    QTest::addColumn<int>("status");
    // Stock expected if nothing had been sold in between. The test itself takes off the one unit
    // it sells before the restock.
    QTest::addColumn<QJsonValue>("after");
    const auto ajout = [](const QJsonValue &n) { return QJsonObject{{"ajoutStock", n}}; };
    QTest::newRow("counted") << QJsonValue(24) << QString() << ajout(5) << 200 << QJsonValue(29);
    // A stock of null counts as no units, so 5 delivered units give 5 and the product is counted
    // from then on.
    QTest::newRow("not counted starts at the quantity")
        << QJsonValue() << QString() << ajout(5) << 200 << QJsonValue(5);
    QTest::newRow("sold out") << QJsonValue(0) << QString() << ajout(12) << 200 << QJsonValue(12);
    QTest::newRow("manager") << QJsonValue(24) << roles::manager << ajout(6) << 200 << QJsonValue(30);
    QTest::newRow("cashier") << QJsonValue(24) << roles::caissier << ajout(6) << 403 << QJsonValue(24);
    QTest::newRow("zero") << QJsonValue(24) << QString() << ajout(0) << 400 << QJsonValue(24);
    QTest::newRow("negative") << QJsonValue(24) << QString() << ajout(-3) << 400 << QJsonValue(24);
    QTest::newRow("fraction") << QJsonValue(24) << QString() << ajout(2.5) << 400 << QJsonValue(24);
    QTest::newRow("text") << QJsonValue(24) << QString() << ajout("5") << 400 << QJsonValue(24);
    // The sale made first leaves 9,999,998, and 3 more would make 10,000,001, which is refused. A
    // smaller delivery might stay within the bound and change what the row shows. The refusal must
    // leave the stock at 9,999,998.
    QTest::newRow("past the bound") << QJsonValue(9'999'999) << QString() << ajout(3) << 400
                                    << QJsonValue(9'999'999);
    // A relative and an absolute stock in one change contradict each other, so the request is
    // refused and neither is applied.
    QTest::newRow("with an absolute stock")
        << QJsonValue(24) << QString() << QJsonObject{{"ajoutStock", 5}, {"stock", 3}} << 400
        << QJsonValue(24);
    QTest::newRow("security") << QJsonValue(24) << roles::securite << ajout(5) << 403 << QJsonValue(24);
}

// A restock names the quantity delivered, not the stock it expects: a sale
// recorded meanwhile (the till writing the stock it computed) is kept.
void TestServerPosProduits::restockAddsToTheStockAsStoredNow() {
    QFETCH(QJsonValue, stock);
    QFETCH(QString, role);
    QFETCH(QJsonObject, change);
    QFETCH(int, status);
    QFETCH(QJsonValue, after);
    const QString id = m_api->post(kBase, with(biere(), "stock", stock)).object().value("id").toString();
    QVERIFY(!id.isEmpty());
    const QString path = kBase + QLatin1Char('/') + id;
    const bool counted = !stock.isUndefined();
    // Skipped for a stock of 0 and for null, whose toInt() is 0, so those rows restock the product
    // exactly as it was created.
    if (counted && stock.toInt() > 1) // a sale of one at the till since the list was read
        QCOMPARE(m_api->sendJson("PATCH", path, QJsonObject{{"stock", stock.toInt() - 1}}).status, 200);
    auto client = m_server->newClient();
    client->bearer = role.isEmpty() ? m_ownerToken : inviteAndJoin(*m_api, m_ownerToken, role).accessToken;
    const ApiReply reply = client->sendJson("PATCH", path, change);
    QCOMPARE(reply.status, status);
    // Must use the same condition as the sale above, or the expected stock would be one off.
    const int sold = counted && stock.toInt() > 1 ? 1 : 0;
    // For "counted", 24 falls to 23 with the sale and rises to 28 with the delivery, which is 29 -
    // 1. A server adding to the stock of creation would give 29. In refused rows the sale still
    // shows: 24 - 1 = 23.
    QCOMPARE(catalogue(*m_api, "bar").first().toObject().value("stock").toInteger(),
             after.toInteger() - sold);
}

void TestServerPosProduits::menuImportCopiesWhatTheSpaceSells() {
    const QString salle =
        m_api->post("/vovad/espaces", QJsonObject{{"nom", "Salle"}}).object().value("id").toString();
    const QString jardin =
        m_api->post("/vovad/espaces", QJsonObject{{"nom", "Jardin"}}).object().value("id").toString();
    // Builds a complete menu product, for sale, available and without a counted stock. Tests
    // override single fields afterwards with insert().
    const auto dish = [](const QString &espaceId, const QString &nom, const QString &categorie, int prix) {
        return QJsonObject{{"espaceId", espaceId},
                           {"nom", nom},
                           {"prix", prix},
                           {"categorie", categorie},
                           {"images", QJsonArray{}},
                           {"disponible", true},
                           {"ordre", 0},
                           {"options", QJsonArray{}},
                           {"typeArticle", "VENTE"},
                           {"caution", 0},
                           {"stock", QJsonValue::Null}};
    };
    QJsonObject poulet = dish(salle, "Poulet braisé", "grillade", 4500);
    // Two images, where a register product has a single imageUrl: the import has to pick one.
    poulet.insert("images", QJsonArray{"https://img.example/poulet.jpg", "https://img.example/poulet2.jpg"});
    QJsonObject chaise = dish(salle, "Chaise", "autre", 500);
    // A rental with a deposit and a stock of its own. The register sells, so this article must not
    // be copied.
    chaise.insert("typeArticle", "LOCATION");
    chaise.insert("caution", 2000);
    chaise.insert("stock", 40);
    for (const QJsonObject &body :
         {poulet, dish(salle, "Jus de bissap", "boisson", 800), chaise, dish(salle, "bière", "boisson", 1200),
          dish(jardin, "Glace", "dessert", 1500)})
        QCOMPARE(m_api->post("/vovad/menu/produits", body).status, 201);
    // Confirms the starting point of the import: four products in this space, with the dessert in
    // the other one.
    QCOMPARE(m_api->get("/vovad/menu/produits?espaceId=" + salle).array().size(), 4);
    QCOMPARE(m_api->post(kBase, biere()).status, 201); // "Bière" is on the register already

    const QJsonObject body{{"espaceId", salle}, {"caisseId", "bar"}};
    const ApiReply first = m_api->post(kBase + QStringLiteral("/import-menu"), body);
    QCOMPARE(first.status, 200);
    // Two of the four are copied. The chair is a rental, and bière matches the Bière already on
    // the register once case is ignored, which leaves the chicken and the bissap.
    QCOMPARE(first.object().value("imported").toInt(), 2);
    const QJsonArray produits = catalogue(*m_api, "bar");
    QCOMPARE(produits.size(), 3);
    // Index 0 is the Bière created before the import; the copies come after it, the chicken first.
    // These positions rely on the order of the catalogue.
    const QJsonObject plat = produits.at(1).toObject();
    QCOMPARE(plat.value("nom").toString(), QStringLiteral("Poulet braisé"));
    // The menu and the register have different categories: grillade becomes nourriture, while
    // boisson, checked below, keeps its name.
    QCOMPARE(plat.value("categorie").toString(), QStringLiteral("nourriture"));
    QCOMPARE(plat.value("prix").toDouble(), 4500.0);
    // The first of the two images is the one taken.
    QCOMPARE(plat.value("imageUrl").toString(), QStringLiteral("https://img.example/poulet.jpg"));
    // The menu's null stock arrives as no stock key at all, so the copy is not counted.
    QVERIFY(!plat.contains("stock"));
    QCOMPARE(produits.at(2).toObject().value("categorie").toString(), QStringLiteral("boisson"));
    // Sent again, it adds nothing; the other space's menu stays its own.
    QCOMPARE(m_api->post(kBase + QStringLiteral("/import-menu"), body).object().value("imported").toInt(), 0);
    QCOMPARE(catalogue(*m_api, "bar").size(), 3);
    // A space with a menu is not removed: its menu stays whole.
    QCOMPARE(m_api->send("DELETE", "/vovad/espaces/" + jardin).status, 409);
    QCOMPARE(m_api->get("/vovad/menu/produits?espaceId=" + jardin).array().size(), 1);
}

void TestServerPosProduits::menuProductsAreCheckedAndScoped_data() {
    QTest::addColumn<QString>("role"); // empty: the owner; "other": another organisation's owner
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    // A valid dish without its space: the espaceId is known only at run time and is inserted by
    // the test.
    const QJsonObject plat{{"nom", "Attiéké poisson"}, {"prix", 3000}, {"categorie", "plat"}};
    QTest::newRow("owner") << QString() << plat << 201;
    QTest::newRow("manager") << roles::manager << plat << 201;
    QTest::newRow("cashier") << roles::caissier << plat << 403;
    // The caller is the owner of another organisation, so the role would do; it is the space that
    // is not found, hence 404 and not 403.
    QTest::newRow("another organisation") << "other" << plat << 404;
    QTest::newRow("no name") << QString() << with(plat, "nom", " ") << 400;
    QTest::newRow("price as text") << QString() << with(plat, "prix", "3000") << 400;
    QTest::newRow("unknown category") << QString() << with(plat, "categorie", "vin") << 400;
    QTest::newRow("image not http") << QString() << with(plat, "images", QJsonArray{"file:///etc/passwd"})
                                    << 400;
    // A valid address stands first in the list, so the check has to go on to the second one.
    // addRow() puts the address in the row's name, which keeps the three rows distinct.
    for (const char *address : {"http://", "https:", "http:evil"})
        QTest::addRow("image address without a host: %s", address)
            << QString() << with(plat, "images", QJsonArray{"https://img.example/a.jpg", address}) << 400;
    QTest::newRow("fractional stock") << QString() << with(plat, "stock", 1.5) << 400;
    QTest::newRow("unknown article type") << QString() << with(plat, "typeArticle", "DON") << 400;
    QTest::newRow("a price in half francs") << QString() << with(plat, "prix", 1.5) << 400;
    // Deposits follow the same whole-franc rule as prices. The nested call also turns the dish
    // into a rental, as the accepted row below does, so the two rows differ only in the amount.
    QTest::newRow("a deposit below a franc")
        << QString() << with(with(plat, "typeArticle", "LOCATION"), "caution", 0.4) << 400;
    QTest::newRow("a whole deposit") << QString()
                                     << with(with(plat, "typeArticle", "LOCATION"), "caution", 5000) << 201;
    QTest::newRow("NUL in the name") << QString() << with(plat, "nom", QStringLiteral("Atti\u0000éké"))
                                     << 400;
    QTest::newRow("name on two lines")
        << QString() << with(plat, "nom", QStringLiteral("Attiéké\npoisson")) << 400;
    // A description may hold line breaks and tabs, unlike the name in the row above. A NUL is
    // still refused in the next row.
    QTest::newRow("description on two lines")
        << QString() << with(plat, "description", QStringLiteral("Poisson braisé,\n\tattiéké")) << 201;
    QTest::newRow("NUL in the description")
        << QString() << with(plat, "description", QStringLiteral("Poisson\u0000")) << 400;
    // The line break sits two levels down, in a choice of an option, so the rule for names has to
    // be applied to nested names too.
    QTest::newRow("an option's choice on two lines")
        << QString()
        << with(plat, "options",
                QJsonArray{
                    QJsonObject{{"nom", "Sauce"}, {"choix", QJsonArray{QJsonObject{{"nom", "Pi\nment"}}}}}})
        << 400;
}

void TestServerPosProduits::menuProductsAreCheckedAndScoped() {
    QFETCH(QString, role);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    const QString salle =
        m_api->post("/vovad/espaces", QJsonObject{{"nom", "Salle"}}).object().value("id").toString();
    auto client = m_server->newClient();
    // This client registers its own account, while the other roles join the owner's organisation
    // or use the owner's token.
    if (role == u"other")
        client->bearer = registerAccount(*client, QStringLiteral("voisin@x.ci")).accessToken;
    else
        client->bearer =
            role.isEmpty() ? m_ownerToken : inviteAndJoin(*m_api, m_ownerToken, role).accessToken;
    // QFETCH made a local copy, so adding the space here does not alter the table's row.
    body.insert("espaceId", salle);
    QCOMPARE(client->post("/vovad/menu/produits", body).status, status);
    // The owner does the counting, whoever sent the product: one if it was accepted, none if
    // refused.
    QCOMPARE(m_api->get("/vovad/menu/produits?espaceId=" + salle).array().size(), status == 201 ? 1 : 0);
    // Reading a menu is scoped like writing to it: the other organisation gets 404, not an empty
    // list.
    if (role == u"other")
        QCOMPARE(client->get("/vovad/menu/produits?espaceId=" + salle).status, 404);
}

// Two tills each read a stock of 24, then each sells: the stock ends at
// 24 - 5 - 3, not at what the last writer computed from its own copy.
void TestServerPosProduits::salesFromTwoTillsBothLowerTheStock() {
    const QString id = m_api->post(kBase, biere()).object().value("id").toString();
    const QString path = kBase + QLatin1Char('/') + id + QStringLiteral("/decrement-stock");
    // The second till is a waiter, a role that may not write the stock directly but may lower it
    // by selling.
    auto waiter = m_server->newClient();
    waiter->bearer = inviteAndJoin(*m_api, m_ownerToken, roles::serveur).accessToken;
    QVERIFY(!waiter->bearer.isEmpty());
    // 24 - 5 = 19. The second sale below must start from this stored value and give 16; starting
    // from its own reading of 24 it would give 21.
    QCOMPARE(m_api->post(path, QJsonObject{{"quantite", 5}}).object().value("stock").toInt(), 19);
    const ApiReply second = waiter->post(path, QJsonObject{{"quantite", 3}});
    QCOMPARE(second.status, 200);
    QCOMPARE(second.object().value("stock").toInt(), 16);

    // A decrease replayed with its key (its answer was lost) counts once.
    const Headers key{{"Idempotency-Key", "vente-1765000000000-p3"}};
    // 16 - 2 = 14 the first time. The repeat carries the same key and must answer 14 again;
    // applied twice, the sale would leave 12.
    QCOMPARE(waiter->post(path, QJsonObject{{"quantite", 2}}, key).object().value("stock").toInt(), 14);
    QCOMPARE(waiter->post(path, QJsonObject{{"quantite", 2}}, key).object().value("stock").toInt(), 14);
    // Never below zero.
    QCOMPARE(m_api->post(path, QJsonObject{{"quantite", 500}}).object().value("stock").toInt(), 0);
    QCOMPARE(catalogue(*m_api, "bar").first().toObject().value("stock").toInt(), 0);

    // A product whose stock is not counted stays uncounted.
    const QString free =
        m_api->post(kBase, with(biere(), "stock", QJsonValue())).object().value("id").toString();
    const ApiReply uncounted = m_api->post(
        kBase + QLatin1Char('/') + free + QStringLiteral("/decrement-stock"), QJsonObject{{"quantite", 1}});
    QCOMPARE(uncounted.status, 200);
    QVERIFY(!uncounted.object().contains("stock"));
}

// The relative decrease of a sale and the return of a cancelled one take
// the same quantities from the same callers.
void TestServerPosProduits::stockDecreaseChecksItsQuantity_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("role"); // empty: the owner
    QTest::addColumn<bool>("theirs");  // another organisation's caller
    QTest::addColumn<QJsonValue>("quantite");
    QTest::addColumn<int>("status");
    for (const char *route : {"decrement-stock", "restore-stock"}) {
        // Starts a row with the route already in the first column and returns it by reference, so
        // the calls below add the remaining four. The route in the name, as in "restore-stock:
        // zero", keeps the rows of the two passes apart.
        const auto row = [route](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", route, name) << QString(route);
        };
        // The only accepted row of each pass, with a quantity of 2; the test's expected stocks of
        // 22 and 26 depend on that number.
        row("cashier") << roles::caissier << false << QJsonValue(2) << 200;
        row("zero") << QString() << false << QJsonValue(0) << 400;
        row("negative") << QString() << false << QJsonValue(-4) << 400;
        row("fraction") << QString() << false << QJsonValue(1.5) << 400;
        row("as text") << QString() << false << QJsonValue("2") << 400;
        // QJsonValue() is Null, so this body carries "quantite": null.
        row("missing") << QString() << false << QJsonValue() << 400;
        row("too large") << QString() << false << QJsonValue(1e9) << 400;
        row("accountant") << roles::comptable << false << QJsonValue(2) << 403;
        // The quantity is valid and the caller owns an organisation, so 404 comes from the product
        // belonging to someone else.
        row("another organisation") << QString() << true << QJsonValue(2) << 404;
    }
}

void TestServerPosProduits::stockDecreaseChecksItsQuantity() {
    QFETCH(QString, route);
    QFETCH(QString, role);
    QFETCH(bool, theirs);
    QFETCH(QJsonValue, quantite);
    QFETCH(int, status);
    const QString id = m_api->post(kBase, biere()).object().value("id").toString();
    auto client = m_server->newClient();
    if (theirs)
        client->bearer = registerAccount(*client, QStringLiteral("voisin@x.ci")).accessToken;
    else
        client->bearer =
            role.isEmpty() ? m_ownerToken : inviteAndJoin(*m_api, m_ownerToken, role).accessToken;
    QVERIFY(!client->bearer.isEmpty());
    const ApiReply reply = client->post(kBase + QLatin1Char('/') + id + QLatin1Char('/') + route,
                                        with(QJsonObject{}, "quantite", quantite));
    QCOMPARE(reply.status, status);
    // From 24, returning 2 units gives 26 and selling 2 gives 22. In refused rows the stock must
    // still be 24, whichever route was called.
    const int changed = route == u"restore-stock" ? 26 : 22;
    QCOMPARE(catalogue(*m_api, "bar").first().toObject().value("stock").toInt(),
             status == 200 ? changed : 24);
}

// A cancelled sale gives its units back where the stock is stored: a sale
// made meanwhile still counts, a replay with its key gives back once, and
// an uncounted stock stays uncounted.
void TestServerPosProduits::aCancelledSaleGivesItsStockBackOnce() {
    const QString id = m_api->post(kBase, biere()).object().value("id").toString();
    const QString base = kBase + QLatin1Char('/') + id;
    auto waiter = m_server->newClient();
    waiter->bearer = inviteAndJoin(*m_api, m_ownerToken, roles::serveur).accessToken;
    // Two sales come first, 24 - 5 = 19 and then 19 - 3 = 16, so that the one cancelled below is
    // not the latest.
    QCOMPARE(
        waiter->post(base + "/decrement-stock", QJsonObject{{"quantite", 5}}).object().value("stock").toInt(),
        19);
    QCOMPARE(
        waiter->post(base + "/decrement-stock", QJsonObject{{"quantite", 3}}).object().value("stock").toInt(),
        16);
    const Headers key{{"Idempotency-Key", "retour-1765000000000-p3"}};
    // Cancels the sale of 5: 16 + 5 = 21, which is 24 less the 3 that stay sold. Putting back the
    // stock seen before the cancelled sale would give 24 and lose the other sale.
    QCOMPARE(waiter->post(base + "/restore-stock", QJsonObject{{"quantite", 5}}, key)
                 .object()
                 .value("stock")
                 .toInt(),
             21);
    // The same request with the same key: 21 again, where a second return would make 26.
    QCOMPARE(waiter->post(base + "/restore-stock", QJsonObject{{"quantite", 5}}, key)
                 .object()
                 .value("stock")
                 .toInt(),
             21);
    QCOMPARE(catalogue(*m_api, "bar").first().toObject().value("stock").toInt(), 21);

    // Returning a unit to a product with a null stock succeeds but must not start the counting, so
    // the answer has no stock key rather than a stock of 1.
    const QString free =
        m_api->post(kBase, with(biere(), "stock", QJsonValue())).object().value("id").toString();
    const ApiReply uncounted = waiter->post(
        kBase + QLatin1Char('/') + free + QStringLiteral("/restore-stock"), QJsonObject{{"quantite", 1}});
    QCOMPARE(uncounted.status, 200);
    QVERIFY(!uncounted.object().contains("stock"));
}

// Runs the tests without a GUI application. The .moc include has to stay after the class it
// describes, as the generated code needs the full declaration.
QTEST_GUILESS_MAIN(TestServerPosProduits)
#include "tst_server_pos_produits.moc"
