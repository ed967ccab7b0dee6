// The spaces themselves: creation with photos and defaults, reading,
// updating (including putting a listing online), removal (refused while
// anything still open names the space), who may write, organisation
// scoping and retried writes.
#include "espacesupport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QImage>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Drives the spaces API over HTTP against a real server that init() starts afresh for each test
// and each data row, so a test can count on lists that hold only what it created itself. Requests
// go through m_api, which carries the owner's token until a test assigns another. The data
// functions run before init(), so they can only describe requests; ids that exist once a space is
// created are filled in by the test bodies. Refusals are checked twice: by the reply, then by
// reading the spaces back to see that nothing changed.
class TestServerEspaces : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void createManagementSpace();
    void createListingWithFormula();
    void creationRefusals_data();
    void creationRefusals();
    void updateKeepsWhatIsNotSent();
    void updates_data();
    void updates();
    void removal();
    void removalKeepsWhatIsStillOpen_data();
    void removalKeepsWhatIsStillOpen();
    void reservationCount();
    void writesNeedManagement_data();
    void writesNeedManagement();
    void otherOrganisationsSpaceIsMissing_data();
    void otherOrganisationsSpaceIsMissing();
    void retriedWritesRunOnce_data();
    void retriedWritesRunOnce();

  private:
    // Returns the new space's id, or an empty string when the creation was refused.
    QString createSpace(const QJsonObject &body);
    QString m_ownerToken;
    // Members are destroyed in reverse order, so when the test object goes, the client goes before
    // the server it talks to.
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<ApiClient> m_api;
};

void TestServerEspaces::init() {
    ServerConfig config = ServerFixture::defaultConfig();
    // Goes with the "photo too large" row of creationRefusals_data(), which passes 4097, one more
    // than this. Raising the limit alone would make that row's photo acceptable and the row would
    // fail.
    config.maxImageBytes = 4096;
    m_server = std::make_unique<ServerFixture>(config);
    // A check that fails in init() makes Qt Test skip the test function for that row, so the tests
    // can use m_server and m_api without testing them for null.
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    const Session s = registerAccount(*m_api, "espaces@x.ci");
    QVERIFY(s.ok());
    m_ownerToken = s.accessToken;
    m_api->bearer = m_ownerToken;
}

QString TestServerEspaces::createSpace(const QJsonObject &body) {
    const ApiReply created = m_api->post("/vovad/espaces", body);
    // QCOMPARE expands to a bare return, which does not compile in a function that returns a
    // QString. The refusal is logged instead and the empty id is left for the caller to notice.
    if (created.status != 201)
        qWarning() << created.status << created.body;
    return created.object().value("id").toString();
}

void TestServerEspaces::createManagementSpace() {
    QJsonObject body = managementSpaceBody();
    // The two photos differ in format and in size argument, so the loop below can tell a swapped
    // order or a changed format from the right answer.
    body.insert("photos", QJsonArray{pngUrl(100), jpegUrl(200)});
    const ApiReply created = m_api->post("/vovad/espaces", body);
    QCOMPARE(created.status, 201);
    const QJsonObject space = created.object();
    QVERIFY(!space.value("id").toString().isEmpty());
    QVERIFY(QDateTime::fromString(space.value("createdAt").toString(), Qt::ISODateWithMs).isValid());
    QCOMPARE(space.value("canal").toString(), QStringLiteral("app"));
    // The fallback is the opposite of the expected value, so a field that is absent from the reply
    // fails instead of passing as false. The -1 for the reservation count below does the same.
    QCOMPARE(space.value("visibleSurZelka").toBool(true), false);
    QCOMPARE(space.value("delaiAnnulationHeures").toInt(), 48);
    QCOMPARE(space.value("cautionMontant").toDouble(), 25000.0);
    QCOMPARE(space.value("tarifs").toArray(), QJsonArray());
    QCOMPARE(space.value("equipements").toArray(), QJsonArray());
    QCOMPARE(space.value("_count").toObject().value("reservations").toInt(-1), 0);

    // The photos are stored and served back, the first one being the main one.
    const QJsonArray photos = space.value("photos").toArray();
    // Has to come before the loop: sent holds two entries, and a longer reply would index past its
    // end.
    QCOMPARE(photos.size(), 2);
    const QList<QByteArray> sent{pngBytes(100), jpegBytes(200)};
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const QJsonObject photo = photos[i].toObject();
        QCOMPARE(photo.value("estPrincipale").toBool(), i == 0);
        const QString url = photo.value("url").toString();
        // The address is absolute and starts with this server's own base URL, which is why it can
        // be passed to send() as it is on the next line.
        QVERIFY2(url.startsWith(m_server->baseUrl().toString() + "/uploads/"), qPrintable(url));
        const ApiReply image = m_api->send("GET", url);
        QCOMPARE(image.status, 200);
        // Pixel dimensions are compared, not bytes, so the server is free to re-encode a photo.
        // The two leading bytes then tell the format, since PNG and JPEG files begin with
        // different signatures.
        QCOMPARE(QImage::fromData(image.body).size(), QImage::fromData(sent[i]).size());
        QCOMPARE(image.body.left(2), sent[i].left(2)); // the kind it was sent as
    }

    // Whole objects are compared: a field that the creation reply has and the reading lacks, or
    // the reverse, fails here. The list must hold the very same object too.
    QCOMPARE(m_api->get("/vovad/espaces/" + space.value("id").toString()).object(), space);
    QCOMPARE(m_api->get("/vovad/espaces").array(), QJsonArray{space});
}

void TestServerEspaces::createListingWithFormula() {
    QJsonObject body = listingBody();
    // Twelve is the most a listing accepts; the row with thirteen in creationRefusals_data() holds
    // the other side of that limit.
    body.insert("photos", photoUrls(12));
    const ApiReply created = m_api->post("/vovad/espaces", body);
    QCOMPARE(created.status, 201);
    const QJsonObject space = created.object();
    QCOMPARE(space.value("canal").toString(), QStringLiteral("zelka"));
    QCOMPARE(space.value("photos").toArray().size(), 12);
    // The parentheses keep the comma inside the braces from being read by the preprocessor as one
    // more macro argument.
    QCOMPARE(space.value("equipementsInclus").toArray(), (QJsonArray{"Parking", "Piscine"}));
    const QJsonArray tarifs = space.value("tarifs").toArray();
    QCOMPARE(tarifs.size(), 1);
    const QJsonObject tarif = tarifs.first().toObject();
    QVERIFY(!tarif.value("id").toString().isEmpty());
    QCOMPARE(tarif.value("prixBase").toDouble(), 150000.0);
    // An absent number would read as 0 by default and look right, hence the -1. The same reasoning
    // gives inclutParking a fallback of true.
    QCOMPARE(tarif.value("prixHeureSup").toDouble(-1), 0.0);
    QCOMPARE(tarif.value("inclutParking").toBool(true), false);
}

void TestServerEspaces::creationRefusals_data() {
    QTest::addColumn<QJsonObject>("changes");
    // Only the start of the message is compared, so a row may stop right after the part that
    // matters, such as the quoted field name, and leave the rest of the wording free.
    QTest::addColumn<QString>("message");
    const auto photos = [](const QJsonArray &list) { return QJsonObject{{"photos", list}}; };
    QTest::newRow("six photos on a management space")
        << photos(photoUrls(6))
        << "Maximum 5 photos pour un espace de gestion. La galerie de 12 photos est "
           "réservée aux annonces Zelka.";
    // The test starts from a management space, so the row also switches the channel. Without
    // "canal" the lower limit of 5 photos would answer first, with another message.
    QTest::newRow("thirteen photos on a listing")
        << QJsonObject{{"canal", "zelka"}, {"photos", photoUrls(13)}}
        << "Maximum 12 photos par annonce Zelka.";
    // The first photo is a valid PNG, so the message must point at the second. Photos are numbered
    // from 1, not from 0.
    QTest::newRow("second photo is a GIF")
        << photos({pngUrl(), "data:image/gif;base64,R0lGODlhAQABAAAAACw="}) << "Photo n° 2 :";
    QTest::newRow("photo too large") << photos({pngUrl(4097)}) << "Photo n° 1 : Photo trop volumineuse";
    QTest::newRow("photos not a list")
        << QJsonObject{{"photos", pngUrl()}} << "« photos » doit être une liste";
    QTest::newRow("unknown type") << QJsonObject{{"type", "bateau"}} << "Type d'espace inconnu : « bateau »";
    // Text is not converted to a number, even when it reads as one: "300" is refused although
    // managementSpaceBody() creates a space with a capacity of 300.
    QTest::newRow("capacity as text") << QJsonObject{{"capaciteMax", "300"}} << "« capaciteMax »";
    QTest::newRow("fractional capacity") << QJsonObject{{"capaciteMax", 12.5}} << "« capaciteMax »";
    QTest::newRow("negative deposit") << QJsonObject{{"cautionMontant", -1}} << "« cautionMontant »";
    QTest::newRow("visibility as text") << QJsonObject{{"visibleSurZelka", "oui"}} << "« visibleSurZelka »";
    QTest::newRow("management space put online")
        << QJsonObject{{"visibleSurZelka", true}} << "Un espace de gestion n'est jamais publié sur Zelka";
    QTest::newRow("amenities not texts")
        << QJsonObject{{"equipementsInclus", QJsonArray{1}}} << "« equipementsInclus »";
    // The message gives both the list and the position of the faulty formula, again counted from
    // 1, followed by what is wrong with it.
    QTest::newRow("formula without price")
        << QJsonObject{{"tarifs", QJsonArray{QJsonObject{{"libelle", "Soirée"}, {"type", "soiree"}}}}}
        << "« tarifs » n° 1 : Le prix de base";
    QTest::newRow("formula not an object")
        << QJsonObject{{"tarifs", QJsonArray{"Soirée"}}} << "« tarifs » n° 1";
    // Shown as a link on the listing, as a picture's address is fetched.
    QTest::newRow("video link that is no address") << QJsonObject{{"videoUrl", "ma vidéo"}} << "« videoUrl »";
    // "%zz" is not a valid percent escape. A tolerant parser would repair it and accept the link,
    // so this row requires the strict reading.
    QTest::newRow("video link a strict parser refuses")
        << QJsonObject{{"videoUrl", "https://youtu.be/%zz"}} << "« videoUrl »";
    QTest::newRow("video link without a host") << QJsonObject{{"videoUrl", "https:"}} << "« videoUrl »";
}

void TestServerEspaces::creationRefusals() {
    QFETCH(QJsonObject, changes);
    QFETCH(QString, message);
    QJsonObject body = managementSpaceBody();
    // insert() replaces a key that is already there, so each row turns a body that is accepted as
    // it stands into one with just the listed differences. The refusal can then only come from
    // those.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        body.insert(it.key(), *it);
    const ApiReply reply = m_api->post("/vovad/espaces", body);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
    QVERIFY2(reply.errorMessage().startsWith(message), qPrintable(reply.errorMessage()));
    // The account is new, so an empty list means that the refused creation left nothing behind,
    // not even a space without its photos.
    QCOMPARE(m_api->get("/vovad/espaces").array(), QJsonArray());
}

void TestServerEspaces::updateKeepsWhatIsNotSent() {
    const QString id = createSpace(managementSpaceBody());
    // The body names an id on purpose: the server has to ignore it and keep the one in the path,
    // as the check on "id" below shows.
    const ApiReply updated =
        m_api->sendJson("PUT", "/vovad/espaces/" + id, QJsonObject{{"commune", "Marcory"}, {"id", "autre"}});
    QCOMPARE(updated.status, 200);
    // Read again rather than taken from the reply, so that the test sees what was stored. The two
    // must be equal.
    const QJsonObject space = m_api->get("/vovad/espaces/" + id).object();
    QCOMPARE(space, updated.object());
    QCOMPARE(space.value("id").toString(), id);
    QCOMPARE(space.value("commune").toString(), QStringLiteral("Marcory"));
    QCOMPARE(space.value("nom").toString(), QStringLiteral("Salle Akwaba"));
    QCOMPARE(space.value("capaciteMax").toInt(), 300);
}

void TestServerEspaces::updates_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QJsonObject>("space");
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("message"); // empty: accepted
    // Holds what publication asks for: a photo, a description and a formula with a price.
    // listingBody() alone has no photo, and the two variants below each spoil one of the other
    // conditions, so every refusal has a single cause.
    QJsonObject complete = listingBody();
    complete.insert("photos", photoUrls(1));
    QJsonObject noDescription = complete;
    noDescription.remove("description");
    QJsonObject freeFormula = complete;
    // The formula exists but its prixBase is 0, which does not count as a price. Having a formula
    // is therefore not enough to go online.
    freeFormula.insert("tarifs",
                       QJsonArray{QJsonObject{{"libelle", "Offerte"}, {"type", "forfait"}, {"prixBase", 0}}});
    const QJsonObject online{{"visibleSurZelka", true}};
    // PUT is a partial update here just as PATCH is, so both methods go through the same rows and
    // must give the same answers.
    for (const QByteArray method : {"PUT", "PATCH"}) {
        // The explicit return type matters: by default the lambda would return QTestData by value,
        // and that class cannot be copied. The method is part of the row's name so that the names
        // stay distinct between the two passes.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", method.constData(), name);
        };
        row("complete listing put online") << method << complete << online << "";
        // Taking a listing offline has no conditions of its own: this one has no photo, would be
        // refused publication, and is still accepted with false.
        row("listing taken offline") << method << listingBody() << QJsonObject{{"visibleSurZelka", false}}
                                     << "";
        row("listing without photo") << method << listingBody() << online
                                     << "Ajoutez au moins une photo avant de publier l'annonce.";
        row("listing without description")
            << method << noDescription << online << "Ajoutez une description avant de publier l'annonce.";
        row("listing with a free formula only")
            << method << freeFormula << online
            << "Ajoutez une formule avec un prix avant de publier l'annonce.";
        row("management space put online") << method << managementSpaceBody() << online
                                           << "Un espace de gestion n'est jamais publié sur Zelka : créez "
                                              "plutôt une annonce Zelka.";
        row("channel changed") << method << managementSpaceBody() << QJsonObject{{"canal", "zelka"}}
                               << "Le canal d'un espace ne change pas après sa création";
        // Even an empty list is refused, since the mere presence of "photos" counts. The "<id>" in
        // the message is literal text, not replaced by the space's id.
        row("photos replaced") << method << managementSpaceBody() << QJsonObject{{"photos", QJsonArray()}}
                               << "« photos » se modifie par /vovad/espaces/<id>/photos";
        // The name is two spaces, not an empty string: a name made only of blanks counts as
        // missing.
        row("blank name") << method << managementSpaceBody() << QJsonObject{{"nom", "  "}}
                          << "Le nom de l'espace est requis";
    }
}

void TestServerEspaces::updates() {
    QFETCH(QByteArray, method);
    QFETCH(QJsonObject, space);
    QFETCH(QJsonObject, changes);
    QFETCH(QString, message);
    const QString id = createSpace(space);
    QVERIFY(!id.isEmpty());
    // Taken before the change so that a refused update can be shown to have altered no field at
    // all, including those the request did not mention.
    const QJsonObject before = m_api->get("/vovad/espaces/" + id).object();
    const ApiReply reply = m_api->sendJson(method, "/vovad/espaces/" + id, changes);
    const QJsonObject after = m_api->get("/vovad/espaces/" + id).object();
    if (message.isEmpty()) {
        QCOMPARE(reply.status, 200);
        // Compares the field as a raw JSON value, which works because both accepted rows send
        // visibleSurZelka. An accepted row that changes something else would need its own check
        // here.
        QCOMPARE(after.value("visibleSurZelka"), changes.value("visibleSurZelka"));
    } else {
        QCOMPARE(reply.status, 400);
        // The whole message is compared here, unlike in creationRefusals(), so rows of
        // updates_data() need the complete wording.
        QCOMPARE(reply.errorMessage(), message);
        QCOMPARE(after, before);
    }
}

void TestServerEspaces::removal() {
    const QString id = createSpace(managementSpaceBody());
    const QString kept = createSpace(listingBody());
    // Blocked dates do not hold a space back, even in the future: the removal below must succeed
    // in spite of them.
    QCOMPARE(m_api
                 ->post("/vovad/espaces/" + id + "/blocages",
                        QJsonObject{{"dateDebut", "2030-01-01T00:00:00.000Z"},
                                    {"dateFin", "2030-01-02T00:00:00.000Z"}})
                 .status,
             201);
    const ApiReply removed = m_api->send("DELETE", "/vovad/espaces/" + id);
    QCOMPARE(removed.status, 200);
    QCOMPARE(removed.object(), QJsonObject());
    QCOMPARE(m_api->get("/vovad/espaces/" + id).status, 404);
    // The answer is 404 and not an empty list, because the space itself is looked up before its
    // blocked dates are listed.
    QCOMPARE(m_api->get("/vovad/espaces/" + id + "/blocages").status, 404);
    // A second removal is answered as for a space that does not exist, not with a repeated
    // success.
    QCOMPARE(m_api->send("DELETE", "/vovad/espaces/" + id).status, 404);
    const QJsonArray left = m_api->get("/vovad/espaces").array();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().toObject().value("id").toString(), kept);
}

// What a space's removal would leave open keeps it, whoever asks: the
// reservations still to be held there, its menu, the menu orders not
// settled, the booking links customers can still use. What is over
// (finished or cancelled, settled, disabled or expired) does not.
void TestServerEspaces::removalKeepsWhatIsStillOpen_data() {
    // Each entry is a kind, or a kind and a detail separated by a colon, such as "tables:2". The
    // test creates one thing per entry, in order, before it tries the removal.
    QTest::addColumn<QStringList>("named");  // what names the space
    QTest::addColumn<QString>("refusal");   // "" : removed
    QTest::newRow("nothing") << QStringList() << QString();
    QTest::newRow("reservation in option")
        << QStringList{"reservation:OPTION"}
        << "Cet espace a 1 réservation à venir ou en cours : il ne peut pas être supprimé.";
    // Two of the same kind check both the count and the plural in the message; the row above has
    // the singular.
    QTest::newRow("reservations confirmed")
        << QStringList{"reservation:CONFIRME", "reservation:CONFIRME"}
        << "Cet espace a 2 réservations à venir ou en cours : il ne peut pas être supprimé.";
    QTest::newRow("reservations over") << QStringList{"reservation:TERMINE", "reservation:ANNULE"} << QString();
    QTest::newRow("a menu") << QStringList{"produit", "tables:2"}
                            << "Cet espace a 1 produit au menu et 2 tables de commande : il ne peut pas "
                               "être supprimé.";
    QTest::newRow("an order to settle")
        << QStringList{"commande:EN_ATTENTE"}
        << "Cet espace a 1 commande du menu non réglée : il ne peut pas être supprimé.";
    QTest::newRow("orders settled or cancelled") << QStringList{"commande:PAYEE", "commande:ANNULEE"} << QString();
    QTest::newRow("an open booking link")
        << QStringList{"lien"} << "Cet espace a 1 lien de réservation actif : il ne peut pas être supprimé.";
    QTest::newRow("links disabled or expired") << QStringList{"lien:disabled", "lien:expired"} << QString();
    // Fixes how the message is put together: reservations, products, tables, orders, then links,
    // separated by commas with "et" before the last. Rows with fewer kinds show that a kind with a
    // count of zero is left out.
    QTest::newRow("all of it")
        << QStringList{"reservation:OPTION", "produit", "tables:1", "commande:EN_ATTENTE", "lien"}
        << "Cet espace a 1 réservation à venir ou en cours, 1 produit au menu, 1 table de commande, "
           "1 commande du menu non réglée et 1 lien de réservation actif : il ne peut pas être supprimé.";
}

void TestServerEspaces::removalKeepsWhatIsStillOpen() {
    QFETCH(QStringList, named);
    QFETCH(QString, refusal);
    const QString id = createSpace(managementSpaceBody());
    QVERIFY(!id.isEmpty());
    for (const QString &what : named) {
        const QString kind = what.section(u':', 0, 0);
        // Everything after the first colon: "reservation:OPTION" gives OPTION, while "produit" has
        // no colon and gives an empty string.
        const QString detail = what.section(u':', 1);
        // Stays 0 when no branch below knows the kind, so a misspelt entry fails the check for 201
        // instead of being skipped in silence.
        int status = 0;
        if (kind == u"reservation") {
            status = m_api->post("/vovad/reservations", QJsonObject{{"espaceId", id}, {"statut", detail}}).status;
        } else if (kind == u"produit") {
            status = m_api
                         ->post("/vovad/menu/produits",
                                QJsonObject{{"espaceId", id}, {"nom", "Garba"}, {"prix", 1500}})
                         .status;
        } else if (kind == u"tables") {
            status = m_api->post("/vovad/menu/tables", QJsonObject{{"espaceId", id}, {"count", detail.toInt()}})
                         .status;
        } else if (kind == u"commande") {
            // Created through a "/_test/" path, so the order can start directly in the status that
            // the row asks for.
            status = m_api
                         ->post("/_test/menu/commandes",
                                QJsonObject{{"espaceId", id},
                                            {"statut", detail},
                                            {"lignes", QJsonArray{QJsonObject{{"nomProduit", "Garba"},
                                                                              {"prixUnitaire", 1500}}}}})
                         .status;
        } else if (kind == u"lien") {
            QJsonObject body{{"espaceId", id}};
            // A date in the past is accepted at creation, which gives a link that has expired from
            // the start without any waiting.
            if (detail == u"expired")
                body.insert("expiresAt", "2020-01-01T00:00:00.000Z");
            const ApiReply link = m_api->post("/vovad/booking-links", body);
            // Keeps the creation's status for the common check after the branches. Disabling is a
            // second request with its own expected status, 200.
            status = link.status;
            if (detail == u"disabled")
                QCOMPARE(m_api->send("PATCH", "/vovad/booking-links/" + link.object().value("id").toString() +
                                                  "/disable")
                             .status,
                         200);
        }
        QCOMPARE(status, 201);
    }

    const ApiReply removed = m_api->send("DELETE", "/vovad/espaces/" + id);
    // An empty refusal means that the row expects the removal to go through; the rest of the
    // function is then about refusals only.
    if (refusal.isEmpty()) {
        QCOMPARE(removed.status, 200);
        QCOMPARE(m_api->get("/vovad/espaces/" + id).status, 404);
        return;
    }
    QCOMPARE(removed.status, 409);
    QCOMPARE(removed.errorMessage(), refusal);
    // Nothing went: the space, its menu and what names it are all there.
    QCOMPARE(m_api->get("/vovad/espaces/" + id).status, 200);
    // contains() matches a whole entry, so this runs for the rows that list "produit", and each of
    // them created exactly one product.
    if (named.contains(QStringLiteral("produit")))
        QCOMPARE(m_api->get("/vovad/menu/produits?espaceId=" + id).array().size(), 1);
    // Applies to the row with exactly "tables:2", which is where the expected size of 2 comes
    // from.
    if (named.contains(QStringLiteral("tables:2")))
        QCOMPARE(m_api->get("/vovad/menu/tables?espaceId=" + id).array().size(), 2);
}

void TestServerEspaces::reservationCount() {
    const QString id = createSpace(managementSpaceBody());
    const QString other = createSpace(listingBody());
    // Five reservations are accepted: two on the first space, a cancelled one there, one on the
    // other space and one that names no space. The first must count 2, as the cancelled one is
    // left out, and the other must count 1.
    for (const QJsonObject &r : {QJsonObject{{"espaceId", id}}, QJsonObject{{"espaceId", id}},
                                 QJsonObject{{"espaceId", id}, {"statut", "ANNULE"}},
                                 QJsonObject{{"espaceId", other}}, QJsonObject{}})
        QCOMPARE(m_api->post("/vovad/reservations", r).status, 201);
    QCOMPARE(
        m_api->get("/vovad/espaces/" + id).object().value("_count").toObject().value("reservations").toInt(),
        2);
    const QJsonArray all = m_api->get("/vovad/espaces").array();
    // Relies on the list giving the spaces in the order they were created, which puts the other
    // space at index 1.
    QCOMPARE(all[1].toObject().value("_count").toObject().value("reservations").toInt(), 1);
}

// Every write on a space, with the path after "/vovad/espaces/<id>".
static void addWriteRows() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::newRow("update") << QByteArray("PUT") << "" << QJsonObject{{"commune", "Plateau"}};
    QTest::newRow("patch") << QByteArray("PATCH") << "" << QJsonObject{{"commune", "Plateau"}};
    QTest::newRow("delete") << QByteArray("DELETE") << "" << QJsonObject();
    QTest::newRow("photo") << QByteArray("POST") << "/photos" << QJsonObject{{"image", pngUrl()}};
    // The braces mark an id that does not exist yet when the rows are built. Each test replaces it
    // with that of the photo, or of the blocked range, that it has just created.
    QTest::newRow("photo removal") << QByteArray("DELETE") << "/photos/{photo}" << QJsonObject();
    QTest::newRow("tariff") << QByteArray("POST") << "/tarifs"
                            << QJsonObject{{"libelle", "Journée"}, {"type", "journee"}, {"prixBase", 1000}};
    QTest::newRow("equipment") << QByteArray("POST") << "/equipements"
                               << QJsonObject{
                                      {"nom", "Chaises"}, {"categorie", "mobilier"}, {"quantiteTotale", 10}};
    QTest::newRow("blocked dates") << QByteArray("POST") << "/blocages"
                                   << QJsonObject{{"dateDebut", "2030-05-01T00:00:00.000Z"},
                                                  {"dateFin", "2030-05-01T23:59:00.000Z"}};
    QTest::newRow("blocked dates removal") << QByteArray("DELETE") << "/blocages/{blocage}" << QJsonObject();
}

void TestServerEspaces::writesNeedManagement_data() {
    addWriteRows();
}

void TestServerEspaces::writesNeedManagement() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QJsonObject space = managementSpaceBody();
    // A photo and a blocked range are prepared for every row, whether it uses them or not, so that
    // the two removal rows have something real to remove.
    space.insert("photos", photoUrls(1));
    const QJsonObject created = m_api->post("/vovad/espaces", space).object();
    const QString id = created.value("id").toString();
    const ApiReply blocage = m_api->post(
        "/vovad/espaces/" + id + "/blocages",
        QJsonObject{{"dateDebut", "2030-01-01T00:00:00.000Z"}, {"dateFin", "2030-01-01T23:59:00.000Z"}});
    const QString fullPath =
        "/vovad/espaces/" + id +
        QString(path)
            .replace("{photo}", created.value("photos")[0].toObject().value("id").toString())
            .replace("{blocage}", blocage.object().value("id").toString());
    const QJsonObject before = m_api->get("/vovad/espaces/" + id).object();

    const Session cashier = inviteAndJoin(*m_api, m_ownerToken, "caissier");
    QVERIFY(cashier.ok());
    m_api->bearer = cashier.accessToken;
    const ApiReply refused = m_api->sendJson(method, fullPath, body);
    QCOMPARE(refused.status, 403);
    QCOMPARE(refused.errorCode(), QStringLiteral("FORBIDDEN"));
    // Every member reads the spaces, unchanged.
    QCOMPARE(m_api->get("/vovad/espaces/" + id).object(), before);
    // Shows that the refused removal of blocked dates removed nothing and that the refused
    // addition added nothing: the one range from the setup is still alone.
    QCOMPARE(m_api->get("/vovad/espaces/" + id + "/blocages").array().size(), 1);

    // The invitation takes the owner's token as an argument because m_api carries the cashier's at
    // this point.
    const Session manager = inviteAndJoin(*m_api, m_ownerToken, "manager", "Aya");
    QVERIFY(manager.ok());
    m_api->bearer = manager.accessToken;
    // The very same request now succeeds, so the refusal above was about the role and not about
    // the body or the path. It comes last because some rows remove the space, the photo or the
    // range.
    const ApiReply accepted = m_api->sendJson(method, fullPath, body);
    // Updates and removals answer 200 and additions 201, and the rows mix them.
    QVERIFY2(accepted.status == 200 || accepted.status == 201, accepted.body.constData());
}

void TestServerEspaces::otherOrganisationsSpaceIsMissing_data() {
    // Reads are added here and not to the shared rows, since writesNeedManagement() expects a
    // refusal and members who may not write can still read.
    addWriteRows();
    QTest::newRow("read") << QByteArray("GET") << "" << QJsonObject();
    QTest::newRow("photos") << QByteArray("GET") << "/photos" << QJsonObject();
    QTest::newRow("tariffs") << QByteArray("GET") << "/tarifs" << QJsonObject();
    QTest::newRow("equipment list") << QByteArray("GET") << "/equipements" << QJsonObject();
    // The year and month are given so that the request is valid: without them the calendar answers
    // 400, which would hide the 404 that this row is after.
    QTest::newRow("calendar") << QByteArray("GET") << "/calendrier?annee=2030&mois=1" << QJsonObject();
    QTest::newRow("blocked dates list") << QByteArray("GET") << "/blocages" << QJsonObject();
}

void TestServerEspaces::otherOrganisationsSpaceIsMissing() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QJsonObject space = managementSpaceBody();
    space.insert("photos", photoUrls(1));
    const QJsonObject created = m_api->post("/vovad/espaces", space).object();
    const QString id = created.value("id").toString();
    const ApiReply blocage = m_api->post(
        "/vovad/espaces/" + id + "/blocages",
        QJsonObject{{"dateDebut", "2030-01-01T00:00:00.000Z"}, {"dateFin", "2030-01-01T23:59:00.000Z"}});
    // Kept apart from the space's id because the loop below puts the same suffix behind two
    // different ids.
    const QString suffix =
        QString(path)
            .replace("{photo}", created.value("photos")[0].toObject().value("id").toString())
            .replace("{blocage}", blocage.object().value("id").toString());
    const QJsonObject before = m_api->get("/vovad/espaces/" + id).object();

    // A second client with its own account leaves m_api signed in as the owner, ready for the
    // final checks.
    auto other = m_server->newClient();
    const Session stranger = registerAccount(*other, "voisin@x.ci");
    QVERIFY(stranger.ok());
    other->bearer = stranger.accessToken;
    // One id belongs to a real space of the other organisation, the second to no space. Both must
    // give the same 404, so the answer does not reveal that a space exists elsewhere, as a 403
    // would.
    for (const QString &target : {id, QStringLiteral("%C3%A9t%C3%A9%20'%3B--")}) {
        const ApiReply reply = other->sendJson(method, "/vovad/espaces/" + target + suffix, body);
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.errorCode(), QStringLiteral("NOT_FOUND"));
    }
    QCOMPARE(other->get("/vovad/espaces").array(), QJsonArray());
    // Several rows are writes with a valid body, so the owner's view is compared in full to show
    // that none of them got through.
    QCOMPARE(m_api->get("/vovad/espaces/" + id).object(), before);
    QCOMPARE(m_api->get("/vovad/espaces/" + id + "/blocages").array().size(), 1);
}

void TestServerEspaces::retriedWritesRunOnce_data() {
    QTest::addColumn<QString>("path"); // after "/vovad/espaces/<id>"
    QTest::addColumn<QJsonObject>("body");
    // Each list has to be empty on a new management space, because the test expects exactly one
    // entry after the two posts.
    QTest::addColumn<QString>("countedList"); // read after "/vovad/espaces/<id>"
    QTest::newRow("photo") << "/photos" << QJsonObject{{"image", jpegUrl()}} << "/photos";
    QTest::newRow("tariff") << "/tarifs"
                            << QJsonObject{{"libelle", "Journée"}, {"type", "journee"}, {"prixBase", 1000}}
                            << "/tarifs";
    QTest::newRow("equipment") << "/equipements"
                               << QJsonObject{{"nom", "Chaises"},
                                              {"categorie", "mobilier"},
                                              {"quantiteTotale", 10}}
                               << "/equipements";
    QTest::newRow("blocked dates") << "/blocages"
                                   << QJsonObject{{"dateDebut", "2030-05-01T00:00:00.000Z"},
                                                  {"dateFin", "2030-05-01T23:59:00.000Z"}}
                                   << "/blocages";
}

void TestServerEspaces::retriedWritesRunOnce() {
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(QString, countedList);
    const QString id = createSpace(managementSpaceBody());
    const QString base = "/vovad/espaces/" + id;
    const ApiReply first = m_api->post(base + path, body, idempotencyKey("essai-1"));
    QCOMPARE(first.status, 201);
    // Same key, path and body as the first request: the server must give the stored answer again
    // instead of doing the work twice.
    const ApiReply again = m_api->post(base + path, body, idempotencyKey("essai-1"));
    QCOMPARE(again.status, 201);
    QCOMPARE(again.header("Idempotent-Replayed"), QByteArray("true"));
    // Equal to the byte, including the generated id. A second entry with the same content would
    // have an id of its own and fail here.
    QCOMPARE(again.body, first.body);
    QCOMPARE(m_api->get(base + countedList).array().size(), 1);
    // The same key on another space is a different request.
    const QString other = createSpace(managementSpaceBody());
    // The key is bound to the path as well as to the body: reusing it elsewhere is refused with
    // 422, neither replayed nor carried out.
    QCOMPARE(m_api->post("/vovad/espaces/" + other + path, body, idempotencyKey("essai-1")).status, 422);
}

QTEST_GUILESS_MAIN(TestServerEspaces)
#include "tst_server_espaces.moc"
