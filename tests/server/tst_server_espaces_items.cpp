// What a space holds: photos sent as data URLs (their checks, the limits of
// each channel, the main photo), tariffs and equipment items.
#include "espaces/espacerules.h"
#include "espacesupport.h"

#include <QImage>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Every test talks to a real server over its HTTP API, as the owner of an account that init() has
// just registered. Tests named with _data list rows that the function of the same name runs one at
// a time. Because init() runs ahead of each row, no row sees spaces, photos or quota use left by
// another.
class TestServerEspacesItems : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void photoDataUrls_data();
    void photoDataUrls();
    void photoLimitPerChannel_data();
    void photoLimitPerChannel();
    void photoCaptionAndRemoval();
    void photosCountInTheOrganisationsQuota();
    void addTariff();
    void tariffRefusals_data();
    void tariffRefusals();
    void addEquipment();
    void equipmentRefusals_data();
    void equipmentRefusals();
    void removeEntries_data();
    void removeEntries();

  private:
    // Posts the body and returns the new space's id. An answer without an id gives an empty
    // string, so a refused creation shows up here as a path with a hole in it; check the id where
    // the creation itself could fail.
    QString createSpace(const QJsonObject &body);
    std::unique_ptr<ServerFixture> m_server;
    // Declared after the server so that it is destroyed before it.
    std::unique_ptr<ApiClient> m_api;
};

// Qt Test calls this before each test function and each data row. If one of the checks fails, the
// row is not run, so the tests can take a started server and a valid session for granted.
void TestServerEspacesItems::init() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    const Session s = registerAccount(*m_api, "items@x.ci");
    QVERIFY(s.ok());
    // The token is set once here; the requests sent through m_api later in the test rely on it.
    m_api->bearer = s.accessToken;
}

QString TestServerEspacesItems::createSpace(const QJsonObject &body) {
    return m_api->post("/vovad/espaces", body).object().value("id").toString();
}

// The sizes are chosen around the limit of 1000 that photoDataUrls() hands to the decoder:
// pngUrl(1000) passes and pngUrl(1001) is refused. The second column holds just the start of the
// expected message, so a row can be as loose or as exact as it needs.
void TestServerEspacesItems::photoDataUrls_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("problem"); // start of it; empty: accepted
    const QString png = QString::fromLatin1(pngBytes(100).toBase64());
    QTest::newRow("PNG") << QJsonValue(pngUrl(100)) << "";
    QTest::newRow("JPEG") << QJsonValue(jpegUrl(100)) << "";
    QTest::newRow("exactly the size limit") << QJsonValue(pngUrl(1000)) << "";
    QTest::newRow("one byte over the limit") << QJsonValue(pngUrl(1001)) << "Photo trop volumineuse";
    QTest::newRow("far over the limit") << QJsonValue(pngUrl(100000)) << "Photo trop volumineuse";
    // The declared type and the content have to agree. Both halves are valid here on their own,
    // and the mismatch alone causes the refusal.
    QTest::newRow("JPEG bytes sent as PNG")
        << QJsonValue(dataUrl("image/png", jpegBytes())) << "Le contenu de la photo n'est pas une image PNG";
    QTest::newRow("PNG bytes sent as JPEG")
        << QJsonValue(dataUrl("image/jpeg", pngBytes())) << "Le contenu de la photo n'est pas une image JPEG";
    QTest::newRow("text sent as PNG")
        << QJsonValue(dataUrl("image/png", "bonjour, ceci n'est pas une image")) << "Le contenu";
    // The bytes are a valid PNG, but the declared type is refused before the content matters,
    // hence the message about the data URL and not the one about the content.
    QTest::newRow("WebP") << QJsonValue(dataUrl("image/webp", pngBytes())) << "Photo attendue en data URL";
    // The star sits after eight characters, which are two complete base64 groups, so everything
    // around it still decodes. Qt's default base64 decoding skips such characters silently; this
    // row fails if the decoder falls back to that lenient mode. The line break below tests the
    // same thing with a character that encoders do insert.
    QTest::newRow("not base64") << QJsonValue("data:image/png;base64," + png.left(8) + "*" + png.mid(8))
                                << "Photo illisible : base64 invalide";
    QTest::newRow("line breaks in base64")
        << QJsonValue("data:image/png;base64," + png.left(8) + "\n" + png.mid(8)) << "Photo illisible";
    // The header is correct and nothing follows it, so the problem is an unreadable photo and not
    // a wrong kind of value.
    QTest::newRow("no data") << QJsonValue("data:image/png;base64,") << "Photo illisible";
    QTest::newRow("web address") << QJsonValue("https://exemple.ci/salle.png") << "Photo attendue";
    QTest::newRow("not base64 encoded") << QJsonValue("data:image/png," + png) << "Photo attendue";
    QTest::newRow("a number") << QJsonValue(12) << "Photo attendue";
    // A default QJsonValue is null, so the endpoint receives the image key with a null value.
    QTest::newRow("missing") << QJsonValue() << "Photo attendue";
}

// Runs each value twice: through the decoder directly with a small limit, then through the
// endpoint with the server's own limit. The direct call makes the size edge cheap to test, and the
// second call shows that the route relies on the same rules.
void TestServerEspacesItems::photoDataUrls() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, problem);
    const espaces::PhotoDecoding decoding = espaces::decodePhotoDataUrl(value, 1000);
    // A photo and a problem exclude each other: a row without an expected message must yield a
    // photo, any other row none.
    QCOMPARE(decoding.photo.has_value(), problem.isEmpty());
    if (!problem.isEmpty())
        QVERIFY2(decoding.problem.startsWith(problem), qPrintable(decoding.problem));
    // What is kept is the picture encoded anew, without the filler behind it.
    if (decoding.photo) {
        // Everything after the first comma is the payload; base64 has no comma of its own. Lenient
        // decoding is fine here because this branch is reached just by accepted values.
        const QByteArray sent = QByteArray::fromBase64(value.toString().section(',', 1).toLatin1());
        // Width and height are compared, not bytes, since encoding the picture again may change
        // the bytes without changing the picture.
        QCOMPARE(QImage::fromData(decoding.photo->bytes).size(), QImage::fromData(sent).size());
        QVERIFY(!decoding.photo->bytes.contains("ffffffff"));
    }

    // The endpoint gives the same verdict and keeps nothing it refuses.
    const QString id = createSpace(managementSpaceBody());
    const ApiReply reply = m_api->post("/vovad/espaces/" + id + "/photos", QJsonObject{{"image", value}});
    // The rows that are too large for the limit of 1000 are accepted here: 100000 bytes are far
    // below 10 MB. The same row is therefore refused above and answered 201 below.
    if (problem.isEmpty() || problem.startsWith(u"Photo trop")) // the server's limit is 10 MB
        QCOMPARE(reply.status, 201);
    else {
        QCOMPARE(reply.status, 400);
        QVERIFY2(reply.errorMessage().startsWith(problem), qPrintable(reply.errorMessage()));
        // The space was created without photos, so an empty list proves that the refused one left
        // no entry behind.
        QCOMPARE(m_api->get("/vovad/espaces/" + id + "/photos").array(), QJsonArray());
    }
}

// The limit follows from the kind of space that the body describes, and so does the wording of the
// refusal, which is compared in full.
void TestServerEspacesItems::photoLimitPerChannel_data() {
    QTest::addColumn<QJsonObject>("space");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("message");
    QTest::newRow("management space")
        << managementSpaceBody() << 5
        << "Maximum 5 photos pour un espace de gestion. La galerie de 12 photos "
           "est réservée aux annonces Zelka.";
    QTest::newRow("listing") << listingBody() << 12 << "Maximum 12 photos par annonce Zelka.";
}

// Fills a space to its limit by both ways in, then sends one photo more. This catches a limit that
// counts the photos of one way and forgets those of the other.
void TestServerEspacesItems::photoLimitPerChannel() {
    QFETCH(QJsonObject, space);
    QFETCH(int, limit);
    QFETCH(QString, message);
    // Some photos come with the creation, the rest one by one.
    space.insert("photos", photoUrls(2));
    const QString id = createSpace(space);
    QVERIFY(!id.isEmpty());
    const QString path = "/vovad/espaces/" + id + "/photos";
    // Starts at 2 because two photos came with the creation. A management space gets 3 more to
    // reach 5, a listing 10 more to reach 12, so the next post is the sixth or the thirteenth.
    for (int i = 2; i < limit; ++i)
        QCOMPARE(m_api->post(path, QJsonObject{{"image", jpegUrl()}}).status, 201);
    const ApiReply refused = m_api->post(path, QJsonObject{{"image", pngUrl()}});
    QCOMPARE(refused.status, 400);
    QCOMPARE(refused.errorMessage(), message);
    const QJsonArray photos = m_api->get(path).array();
    QCOMPARE(photos.size(), limit);
    // Counting over the whole list catches a second main photo, which checking the first entry
    // alone would miss. The main one must also come first in the list.
    int mains = 0;
    for (const QJsonValue &photo : photos)
        mains += photo.toObject().value("estPrincipale").toBool() ? 1 : 0;
    QCOMPARE(mains, 1);
    QVERIFY(photos.first().toObject().value("estPrincipale").toBool());
}

// Every space of an organisation draws on one quota; another organisation
// keeps its own.
void TestServerEspacesItems::photosCountInTheOrganisationsQuota() {
    ServerConfig config = ServerFixture::defaultConfig();
    // Three is just enough for the steps below: two photos with the first space and one added to
    // it use up the quota.
    config.imageQuotaCount = 3;
    ServerFixture server(config);
    QVERIFY(server.started());
    ApiClient api = server.client();
    api.bearer = registerAccount(api, "quota@x.ci").accessToken;
    QJsonObject body = managementSpaceBody();
    body.insert("photos", photoUrls(2));
    const QString first = api.post("/vovad/espaces", body).object().value("id").toString();
    QVERIFY(!first.isEmpty());
    QCOMPARE(api.post("/vovad/espaces/" + first + "/photos", QJsonObject{{"image", pngUrl()}}).status, 201);

    const QString second = api.post("/vovad/espaces", managementSpaceBody()).object().value("id").toString();
    // The second space has no photo yet and is far from its own limit of 5, so the refusal can
    // come from nothing but the shared quota.
    const ApiReply refused = api.post("/vovad/espaces/" + second + "/photos", QJsonObject{{"image", pngUrl()}});
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.errorCode(), QStringLiteral("IMAGE_QUOTA_EXCEEDED"));
    QVERIFY(refused.errorMessage().contains("Quota"));
    // A missing or non-numeric header converts to 0, so this also proves that the header is there.
    QVERIFY(refused.header("retry-after").toInt() > 0);
    QCOMPARE(api.post("/vovad/espaces", body).status, 429); // a creation with photos too
    QCOMPARE(api.get("/vovad/espaces/" + second + "/photos").array(), QJsonArray());

    // Same server and same two photos as the creation refused just above: the account alone makes
    // the difference.
    ApiClient other = server.client();
    other.bearer = registerAccount(other, "voisin@x.ci").accessToken;
    QCOMPARE(other.post("/vovad/espaces", body).status, 201);
}

// Uses a PNG first and a JPEG second, so that the file extension tells later which of the two is
// left.
void TestServerEspacesItems::photoCaptionAndRemoval() {
    const QString id = createSpace(listingBody());
    const QString path = "/vovad/espaces/" + id + "/photos";
    const ApiReply first = m_api->post(path, QJsonObject{{"image", pngUrl()}, {"caption", "  La salle  "}});
    QCOMPARE(first.status, 201);
    // The answer is the whole space, with its gallery.
    QCOMPARE(first.object().value("id").toString(), id);
    QCOMPARE(first.object().value("photos")[0].toObject().value("caption").toString(),
             QStringLiteral("La salle"));
    QCOMPARE(m_api->post(path, QJsonObject{{"image", jpegUrl()}, {"caption", ""}}).status, 201);
    QJsonArray photos = m_api->get(path).array();
    // An empty caption is dropped: the key is absent, not present with an empty text.
    QVERIFY(!photos[1].toObject().contains("caption"));

    // Removing the main photo hands the star to the next one.
    const ApiReply removed = m_api->send("DELETE", path + "/" + photos[0].toObject().value("id").toString());
    QCOMPARE(removed.status, 200);
    photos = removed.object().value("photos").toArray();
    QCOMPARE(photos.size(), 1);
    // The extension shows that the JPEG survived, so the deletion hit the photo that was named and
    // not the other.
    QVERIFY(photos[0].toObject().value("url").toString().endsWith(".jpg"));
    QVERIFY(photos[0].toObject().value("estPrincipale").toBool());
    QCOMPARE(m_api->send("DELETE", path + "/inconnue").status, 404);
}

// Checks what is cleaned, dropped and filled in when a tariff is stored. The label comes back
// trimmed, the unknown key autre disappears, and services that were not sent are written out as
// false.
void TestServerEspacesItems::addTariff() {
    const QString id = createSpace(managementSpaceBody());
    const QJsonObject body{{"libelle", "  Soirée mariage "}, {"type", "soiree"},    {"prixBase", 15000.0},
                           {"dureesIncluses", 12},           {"prixHeureSup", 0.0}, {"inclutSon", true},
                           {"inclutLumiere", false},         {"autre", "ignoré"}};
    const ApiReply created = m_api->post("/vovad/espaces/" + id + "/tarifs", body);
    QCOMPARE(created.status, 201);
    const QJsonObject tarif = created.object();
    QVERIFY(!tarif.value("id").toString().isEmpty());
    QCOMPARE(tarif.value("libelle").toString(), QStringLiteral("Soirée mariage"));
    QCOMPARE(tarif.value("prixBase").toDouble(), 15000.0);
    QCOMPARE(tarif.value("dureesIncluses").toInt(), 12);
    QCOMPARE(tarif.value("inclutSon").toBool(), true);
    // The fallback is true on purpose: if the key were missing from the answer, the comparison
    // would fail instead of passing by accident.
    QCOMPARE(tarif.value("inclutParking").toBool(true), false);
    QVERIFY(!tarif.contains("autre"));
    // The whole object is compared, so the answer to the creation and the tariff shown inside the
    // space cannot drift apart.
    QCOMPARE(m_api->get("/vovad/espaces/" + id).object().value("tarifs").toArray(), QJsonArray{tarif});

    // What the listing form leaves out takes its default.
    const ApiReply minimal =
        m_api->post("/vovad/espaces/" + id + "/tarifs",
                    QJsonObject{{"libelle", "Forfait"}, {"type", "forfait"}, {"prixBase", 0}});
    // A price of 0 is accepted: the rule is not to be negative, whatever the word positif in the
    // messages suggests.
    QCOMPARE(minimal.status, 201);
    QCOMPARE(minimal.object().value("dureesIncluses").toInt(), 8);
    // With -1 as the fallback, a missing key cannot pass for the expected default of 0.
    QCOMPARE(minimal.object().value("prixHeureSup").toDouble(-1), 0.0);
    QCOMPARE(m_api->get("/vovad/espaces/" + id + "/tarifs").array().size(), 2);
}

// Each row changes one field of a tariff that is otherwise valid, so the message can be traced to
// that field. Numbers and booleans sent as text are refused, not converted.
void TestServerEspacesItems::tariffRefusals_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("message");
    QTest::newRow("no label") << QJsonObject{{"libelle", "   "}} << "Le libellé du tarif est requis";
    QTest::newRow("no type") << QJsonObject{{"type", ""}} << "Le type de tarif est requis";
    QTest::newRow("unknown type") << QJsonObject{{"type", "nuit"}} << "Type de tarif inconnu : « nuit »";
    QTest::newRow("price as text") << QJsonObject{{"prixBase", "15000"}}
                                   << "Le prix de base doit être un montant positif";
    QTest::newRow("negative price") << QJsonObject{{"prixBase", -5}}
                                    << "Le prix de base doit être un montant positif";
    QTest::newRow("fractional hours") << QJsonObject{{"dureesIncluses", 1.5}}
                                      << "Les heures incluses doivent être un nombre entier positif";
    QTest::newRow("negative extra hour") << QJsonObject{{"prixHeureSup", -1}}
                                         << "Le prix de l'heure supplémentaire doit être un montant positif";
    QTest::newRow("service as text") << QJsonObject{{"inclutSon", "oui"}}
                                     << "« inclutSon » doit valoir true ou false";
}

void TestServerEspacesItems::tariffRefusals() {
    QFETCH(QJsonObject, changes);
    QFETCH(QString, message);
    const QString id = createSpace(managementSpaceBody());
    QJsonObject body{{"libelle", "Soirée"}, {"type", "soiree"}, {"prixBase", 15000}};
    // Inserting replaces the valid value under the same key and leaves the other fields as they
    // were.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        body.insert(it.key(), *it);
    const ApiReply reply = m_api->post("/vovad/espaces/" + id + "/tarifs", body);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorMessage(), message);
    QCOMPARE(m_api->get("/vovad/espaces/" + id + "/tarifs").array(), QJsonArray());
}

// The available quantity is the server's to set: 999 is sent, and the answer has to show the total
// of 200.
void TestServerEspacesItems::addEquipment() {
    const QString id = createSpace(managementSpaceBody());
    const ApiReply created =
        m_api->post("/vovad/espaces/" + id + "/equipements", QJsonObject{{"nom", "Chaises Napoléon"},
                                                                         {"categorie", "mobilier"},
                                                                         {"quantiteTotale", 200},
                                                                         {"marque", "   "},
                                                                         {"quantiteDisponible", 999}});
    QCOMPARE(created.status, 201);
    const QJsonObject item = created.object();
    QVERIFY(!item.value("id").toString().isEmpty());
    QCOMPARE(item.value("quantiteTotale").toInt(), 200);
    QCOMPARE(item.value("quantiteDisponible").toInt(), 200);
    // A brand made of blanks is kept as an empty text with its key present. The fallback text
    // would come back if the key were missing or held something other than text, and the
    // comparison would fail.
    QCOMPARE(item.value("marque").toString(QStringLiteral("absent")), QString());
    QCOMPARE(m_api->get("/vovad/espaces/" + id).object().value("equipements").toArray(), QJsonArray{item});
}

// The quantity is tried as null, as 0 and as 2.5, and the three share one message: it must be a
// whole number starting at 1.
void TestServerEspacesItems::equipmentRefusals_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << QJsonObject{{"nom", ""}} << "Le nom de l'équipement est requis";
    QTest::newRow("unknown category")
        << QJsonObject{{"categorie", "vaisselle"}} << "Catégorie d'équipement inconnue : « vaisselle »";
    QTest::newRow("no quantity") << QJsonObject{{"quantiteTotale", QJsonValue()}}
                                 << "La quantité doit être un nombre entier d'au moins 1";
    QTest::newRow("zero") << QJsonObject{{"quantiteTotale", 0}}
                          << "La quantité doit être un nombre entier d'au moins 1";
    QTest::newRow("fraction") << QJsonObject{{"quantiteTotale", 2.5}}
                              << "La quantité doit être un nombre entier d'au moins 1";
    QTest::newRow("brand as number") << QJsonObject{{"marque", 3}} << "« marque » doit être un texte";
}

// Works like tariffRefusals(): one change laid over a valid item, then proof that the list stayed
// empty.
void TestServerEspacesItems::equipmentRefusals() {
    QFETCH(QJsonObject, changes);
    QFETCH(QString, message);
    const QString id = createSpace(managementSpaceBody());
    QJsonObject body{{"nom", "Projecteur"}, {"categorie", "lumiere"}, {"quantiteTotale", 4}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        body.insert(it.key(), *it);
    const ApiReply reply = m_api->post("/vovad/espaces/" + id + "/equipements", body);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorMessage(), message);
    QCOMPARE(m_api->get("/vovad/espaces/" + id + "/equipements").array(), QJsonArray());
}

void TestServerEspacesItems::removeEntries_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QJsonObject>("body");
    QTest::newRow("tariff") << "tarifs"
                            << QJsonObject{{"libelle", "Soirée"}, {"type", "soiree"}, {"prixBase", 1}};
    QTest::newRow("equipment") << "equipements"
                               << QJsonObject{
                                      {"nom", "Tables"}, {"categorie", "mobilier"}, {"quantiteTotale", 4}};
}

// Tariffs and equipment share the same removal behaviour, so the list name serves both as the end
// of the path and as the key to read in the space that is returned.
void TestServerEspacesItems::removeEntries() {
    QFETCH(QString, list);
    QFETCH(QJsonObject, body);
    const QString id = createSpace(managementSpaceBody());
    const QString path = "/vovad/espaces/" + id + "/" + list;
    const QString first = m_api->post(path, body).object().value("id").toString();
    // The same body posted twice gives two entries with their own ids; the check on the remaining
    // id shows that the right one went.
    const QString second = m_api->post(path, body).object().value("id").toString();
    const ApiReply removed = m_api->send("DELETE", path + "/" + first);
    QCOMPARE(removed.status, 200);
    QCOMPARE(removed.object().value(list).toArray().size(), 1);
    QCOMPARE(removed.object().value(list)[0]["id"].toString(), second);
    // Deleting an entry that is already gone is an error, not a silent success.
    QCOMPARE(m_api->send("DELETE", path + "/" + first).status, 404);
}

// No GUI application is needed, since QImage can decode pictures without one.
QTEST_GUILESS_MAIN(TestServerEspacesItems)
#include "tst_server_espaces_items.moc"
