// The one-line texts of every route: a tab, a line break (even at an end the
// route would trim) or a text past its bound is refused with a message
// naming its key, and a text of exactly its bound is taken. The rows below
// are the statement of each route's fields and bounds; the server's table
// (onelinetexts.h) must say the same, and name routes that exist.
#include "espacesupport.h"
#include "bounds/text_bounds.h"
#include "onelinetexts.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QSet>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {

// Sends the server's routes texts that break a rule or sit exactly on a bound, then checks the
// status, the error code and the key named in the message. The rows pair a method, route and JSON
// path with a bound and a sample, and feed both the comparison with the server's table and the
// one-line test. For a request, requestFor supplies a path, body and bearer, withText overwrites
// one text in that body, and stretched makes that text to length. One server, one client and the
// records made in initTestCase are shared by the tests, so the client's bearer is set again before
// each checked request.
struct Row {
    const char *method;
    const char *pattern; // under /api/v1
    const char *field;   // "nom", "details.telephone", "zones[].nom", "images[]"
    int maxLength;
    // A text the route takes, stretched to any length: "prefix|repeated|suffix".
    const char *sample = "|x|";
};

// Built on the first call and shared by reference afterwards. The patterns leave out /api/v1
// because requestFor matches them in that form; theTableIsTheseRows adds the prefix itself. A row
// with a new pattern also needs a branch in requestFor, or its test fails on an empty path.
const QList<Row> &rows() {
    static const QList<Row> all{
        {"POST", "/auth/register", "email", 254, "|a|@x.ci"},
        {"POST", "/auth/register", "firstName", 80},
        {"POST", "/auth/register", "lastName", 80},
        {"POST", "/auth/register", "phone", 40, "|01  |"},
        {"POST", "/auth/register", "organizationName", 200},
        {"PUT", "/users/me/profile", "firstName", 80},
        {"PUT", "/users/me/profile", "lastName", 80},
        {"PUT", "/users/me/profile", "phone", 40, "|05  |"},
        {"PUT", "/users/me/profile", "email", 254, "|b|@x.ci"},
        {"PUT", "/users/me/profile", "avatarUrl", 2000, "https://x.ci/|a|"},
        {"POST", "/vovad/equipe/invitations", "nom", 80},
        {"POST", "/vovad/equipe/invitations", "telephone", 40, "|07 |"},
        {"POST", "/vovad/equipe/rejoindre", "telephone", 40, "|07 |"},
        {"POST", "/vovad/reservations", "clientNom", 200},
        {"POST", "/vovad/reservations", "clientTelephone", 40, "|07 |"},
        {"POST", "/vovad/reservations", "clientEmail", 254, "|c|@x.ci"},
        {"POST", "/vovad/reservations", "nomEvenement", 200},
        {"POST", "/vovad/qr/badge", "nomInvite", 120},
        {"POST", "/vovad/qr/badge", "telephone", 30, "|07 |"},
        {"POST", "/vovad/qr/badge", "tableAssignee", 40},
        {"POST", "/vovad/qr/scanner", "agentNom", 120},
        {"POST", "/documents", "guestName", 120},
        {"POST", "/documents", "details.numeroPiece", 60},
        {"POST", "/documents", "details.telephone", 30, "|07 |"},
        {"POST", "/vovad/finance/transactions", "libelle", 200},
        {"POST", "/vovad/finance/transactions", "reference", 120},
        {"PUT", "/organization/payout", "payoutNumber", 15, "|0|"},
        {"PUT", "/organization/payout", "payoutName", 120},
        {"PUT", "/organization/branding", "logoUrl", 2000, "https://x.ci/|a|"},
        {"POST", "/vovad/espaces", "nom", 200},
        {"POST", "/vovad/espaces", "adresse", 200},
        {"POST", "/vovad/espaces", "quartier", 200},
        {"POST", "/vovad/espaces", "commune", 200},
        {"POST", "/vovad/espaces", "horaireOuverture", 120},
        {"POST", "/vovad/espaces", "horaireFermeture", 120},
        {"POST", "/vovad/espaces", "videoUrl", 2000, "https://x.ci/|v|"},
        {"POST", "/vovad/espaces", "equipementsInclus[]", 200},
        {"POST", "/vovad/espaces", "tarifs[].libelle", 200},
        {"POST", "/vovad/espaces", "equipements[].nom", 200},
        {"POST", "/vovad/espaces", "equipements[].marque", 200},
        {"PUT", "/vovad/espaces/{id}", "nom", 200},
        {"PUT", "/vovad/espaces/{id}", "adresse", 200},
        {"PUT", "/vovad/espaces/{id}", "quartier", 200},
        {"PUT", "/vovad/espaces/{id}", "commune", 200},
        {"PUT", "/vovad/espaces/{id}", "horaireOuverture", 120},
        {"PUT", "/vovad/espaces/{id}", "horaireFermeture", 120},
        {"PUT", "/vovad/espaces/{id}", "videoUrl", 2000, "https://x.ci/|v|"},
        {"PUT", "/vovad/espaces/{id}", "equipementsInclus[]", 200},
        {"PATCH", "/vovad/espaces/{id}", "nom", 200},
        {"PATCH", "/vovad/espaces/{id}", "adresse", 200},
        {"PATCH", "/vovad/espaces/{id}", "quartier", 200},
        {"PATCH", "/vovad/espaces/{id}", "commune", 200},
        {"PATCH", "/vovad/espaces/{id}", "horaireOuverture", 120},
        {"PATCH", "/vovad/espaces/{id}", "horaireFermeture", 120},
        {"PATCH", "/vovad/espaces/{id}", "videoUrl", 2000, "https://x.ci/|v|"},
        {"PATCH", "/vovad/espaces/{id}", "equipementsInclus[]", 200},
        {"POST", "/vovad/espaces/{id}/photos", "caption", 200},
        {"POST", "/vovad/espaces/{id}/tarifs", "libelle", 200},
        {"POST", "/vovad/espaces/{id}/equipements", "nom", 200},
        {"POST", "/vovad/espaces/{id}/equipements", "marque", 200},
        {"POST", "/vovad/espaces/{id}/blocages", "motif", 200},
        {"POST", "/vovad/booking-links", "prefillClientNom", 200},
        {"POST", "/vovad/booking-links", "prefillClientTel", 40, "|07 |"},
        {"POST", "/vovad/booking-links/occupations", "note", 200},
        {"POST", "/host/promotions", "conditions", 120},
        {"POST", "/billetterie/events", "titre", 120},
        {"POST", "/billetterie/events", "lieu", 120},
        {"POST", "/billetterie/events", "types[].nom", 60},
        {"POST", "/vovad/menu/produits", "nom", 200},
        {"POST", "/vovad/menu/produits", "images[]", 2000, "https://x.ci/|i|"},
        {"POST", "/vovad/menu/produits", "options[].nom", 200},
        {"POST", "/vovad/menu/produits", "options[].choix[].nom", 200},
        {"PATCH", "/vovad/menu/produits/{id}", "nom", 200},
        {"PATCH", "/vovad/menu/produits/{id}", "images[]", 2000, "https://x.ci/|i|"},
        {"PATCH", "/vovad/menu/produits/{id}", "options[].nom", 200},
        {"PATCH", "/vovad/menu/produits/{id}", "options[].choix[].nom", 200},
        {"PATCH", "/vovad/menu/commandes/{id}/livraison", "livreurNom", 200},
        {"PATCH", "/vovad/menu/commandes/{id}/livraison", "livreurTel", 40, "|07 |"},
        {"PATCH", "/vovad/menu/commandes/{id}/livraison", "livreurPhoto", 2000, "https://x.ci/|p|"},
        {"PATCH", "/vovad/menu/commandes/{id}/livraison", "livreurPlaque", 120},
        {"PATCH", "/vovad/menu/commandes/{id}/livraison", "livreurMoto", 200},
        {"PUT", "/vovad/menu/retrait-config", "zones[].nom", 80},
        {"PUT", "/vovad/menu/retrait-config", "whatsapps[].nom", 80},
        {"PUT", "/vovad/menu/retrait-config", "whatsapps[].tel", 30, "|07 |"},
        {"PUT", "/vovad/menu/vitrine-config", "videoUrl", 2000, "https://x.ci/|v|"},
        {"POST", "/vovad/menu/promos", "code", 30, "|A|"},
        {"POST", "/vovad/pos/produits", "caisseId", 64},
        {"POST", "/vovad/pos/produits", "nom", 200},
        {"POST", "/vovad/pos/produits", "imageUrl", 2000, "https://x.ci/|i|"},
        {"POST", "/vovad/pos/produits/bulk-import", "caisseId", 64},
        {"POST", "/vovad/pos/produits/bulk-import", "produits[].nom", 200},
        {"POST", "/vovad/pos/produits/bulk-import", "produits[].imageUrl", 2000, "https://x.ci/|i|"},
        {"POST", "/vovad/pos/produits/import-menu", "caisseId", 64},
        {"PATCH", "/vovad/pos/produits/{id}", "nom", 200},
        {"PATCH", "/vovad/pos/produits/{id}", "imageUrl", 2000, "https://x.ci/|i|"},
        {"POST", "/vovad/wallet/simulate-credit", "clientNom", 80},
        {"POST", "/notifications/device-token", "token", 4096},
        {"POST", "/notifications/device-token", "app", 64},
        {"POST", "/notifications/device-token", "platform", 64},
        {"PATCH", "/admin/settings/{key}", "value", 200},
        {"PUT", "/admin/landing", "content.heroTitle", 2000},
        {"PUT", "/admin/landing", "content.downloadButton", 2000},
        {"PUT", "/admin/landing", "content.formTitle", 2000},
        {"PATCH", "/vovad/wallet/admin/payouts/{id}/paid", "ref", 200},
        {"PATCH", "/vovad/wallet/admin/payouts/{id}/failed", "reason", 200},
    };
    return all;
}

// Flattens one field to a single string so that two tables can be compared as sets. The bound is
// part of the string, so the same field with another bound counts as a different entry.
QString signature(const QString &method, const QString &pattern, const QString &field, int maxLength) {
    return QStringLiteral("%1 %2 %3 %4").arg(method, pattern, field).arg(maxLength);
}

// The sample stretched to `length` characters.
QString stretched(const QString &sample, int length) {
    // A sample must hold two bars, since three parts are read by index, and the middle part must
    // not be empty or the loop below would never end.
    const QStringList parts = sample.split(u'|');
    const QString &prefix = parts.at(0);
    const QString &repeated = parts.at(1);
    const QString &suffix = parts.at(2);
    QString middle;
    // Adds whole copies until the middle is long enough, and the cut below drops the surplus. With
    // "|07 |" and length 40, fourteen copies give 42 characters, cut back to 40, so the text ends
    // in "07 0".
    while (middle.size() < length - prefix.size() - suffix.size())
        middle += repeated;
    middle.truncate(qMax(0, int(length - prefix.size() - suffix.size())));
    return prefix + middle + suffix;
}

// body with the text at `path` (the first element of a list) set to value.
QJsonValue withText(const QJsonValue &body, const QStringList &steps, qsizetype step, const QString &value) {
    // The path is used up, so the text itself takes the place of whatever stood here. This is also
    // how "images[]" ends: the list's first element becomes a plain string.
    if (step == steps.size())
        return value;
    QString key = steps[step];
    // A step ending in [] names a list. For "options[].choix[].nom" the steps are "options[]",
    // "choix[]" and "nom", so two lists are entered before the text is set.
    const bool inList = key.endsWith(u"[]");
    if (inList)
        key.chop(2);
    // Qt's JSON values are copied, so each level changes its own copy and hands it back to be
    // inserted one level up. The caller's body stays as it was, and a missing or non-object value
    // starts as an empty object.
    QJsonObject object = body.toObject();
    if (!inList) {
        object.insert(key, withText(object.value(key), steps, step + 1, value));
        return object;
    }
    QJsonArray list = object.value(key).toArray();
    // A list the body lacks gets a placeholder, because the step below reads and replaces element
    // 0. An element made this way holds nothing but the text, so a route that wants more in it
    // needs a filled element from requestFor.
    if (list.isEmpty())
        list.append(QJsonObject());
    // Only the first element changes; its other keys and the later elements are kept.
    list.replace(0, withText(list.at(0), steps, step + 1, value));
    object.insert(key, list);
    return object;
}

// The name expected in an error message: the last step without its list mark.
// "options[].choix[].nom" gives "nom" and "images[]" gives "images", so the message is not checked
// for the position in the body.
QString keyOf(const QString &path) {
    QString key = path.section(u'.', -1);
    if (key.endsWith(u"[]"))
        key.chop(2);
    return key;
}

QString pictureUrl() {
    // A new QImage holds uninitialised pixels, so it is filled before being saved. The PNG is
    // written to memory and needs no file on disk.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return dataUrl(QStringLiteral("image/png"), bytes);
}

// Gives an empty string when the reply has no string "id", for example on an error reply.
// initTestCase relies on this to notice a record that was not made.
QString idOf(const ApiReply &reply) {
    return reply.object().value("id").toString();
}

} // namespace

// Qt Test calls initTestCase first, then the other slots in the order declared, running a slot
// once for each row of the function with the same name plus _data. Since the server lives through
// the whole run, records made by one test are still there for the next.
class TestServerTexts : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void theTableIsTheseRows();
    void oneLineTextsKeepToTheirLine_data();
    void oneLineTextsKeepToTheirLine();
    void textsOnSeveralLinesKeepToTheirBound_data();
    void textsOnSeveralLinesKeepToTheirBound();
    void textsThatAreNotUnicodeAreRefused_data();
    void textsThatAreNotUnicodeAreRefused();
    void bytesThatAreNoUtf8AreRefused_data();
    void bytesThatAreNoUtf8AreRefused();

  private:
    // The route's path and a body it takes, made afresh for each request
    // (a new e-mail to register, a new code to join), and who sends it.
    struct Request {
        // The real path, with {id} or {key} already filled in. It is empty when requestFor does
        // not know the pattern.
        QString path;
        QJsonObject body;
        // Empty for the routes called without an account. The caller must copy it to the client,
        // as requestFor does not do so.
        QString bearer;
    };
    Request requestFor(const QString &pattern);

    // Declared before the client so that it is destroyed after it, members being destroyed in
    // reverse order.
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<ApiClient> m_api;
    QString m_owner;
    QString m_admin;
    QString m_space;
    QString m_listing;
    QString m_reservation;
    QString m_menuProduit;
    QString m_posProduit;
    QString m_delivery;
    QString m_payout;
    // Kept apart from m_payout so that marking one payout as paid does not disturb the test that
    // marks one as failed.
    QString m_payoutToFail;
    // Raised by each requestFor call and never reset, which keeps names, e-mails and days distinct
    // across the whole run.
    int m_serial = 0;
};

// The order matters: the accounts come before the promotion that names one by e-mail, and the
// space comes before the reservation, product and delivery that carry its id. A failed check here
// makes Qt Test skip the tests that follow.
void TestServerTexts::initTestCase() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY(m_server->started());
    m_api = m_server->newClient();
    ApiClient &api = *m_api;
    m_owner = registerAccount(api, QStringLiteral("patron@x.ci")).accessToken;
    m_admin = registerAccount(api, QStringLiteral("pilote@x.ci")).accessToken;
    QVERIFY(!m_owner.isEmpty() && !m_admin.isEmpty());
    QCOMPARE(api.post("/_test/admin/platform-admin", QJsonObject{{"email", "pilote@x.ci"}}).status, 200);
    // From here on the requests are sent as the owner; the administrator's token is used later,
    // through requestFor.
    api.bearer = m_owner;
    m_space = idOf(api.post("/vovad/espaces", QJsonObject{{"nom", "Salle"}}));
    m_listing = idOf(api.post("/vovad/espaces", listingBody()));
    m_reservation =
        idOf(api.post("/vovad/reservations", QJsonObject{{"espaceId", m_space}, {"montantTotal", 100000}}));
    m_menuProduit = idOf(api.post("/vovad/menu/produits",
                                  QJsonObject{{"espaceId", m_space}, {"nom", "Attiéké"}, {"prix", 1500}}));
    m_posProduit = idOf(api.post("/vovad/pos/produits",
                                 QJsonObject{{"caisseId", "default"}, {"nom", "Bière"}, {"prix", 1000}}));
    m_delivery = idOf(
        api.post("/_test/menu/commandes", QJsonObject{{"espaceId", m_space}, {"modeRetrait", "LIVRAISON"}}));
    QCOMPARE(api.sendJson("PUT", "/organization/payout", QJsonObject{{"payoutMethod", "CASH"}}).status, 200);
    // The credit of 20000 covers exactly the two payouts of 10000 requested below. A third payout
    // in this setup would need a larger credit.
    QCOMPARE(api.post("/_test/wallet/credit", QJsonObject{{"montant", 20000}}).status, 201);
    m_payout = idOf(api.post("/vovad/wallet/payout", QJsonObject{{"montant", 10000}}));
    m_payoutToFail = idOf(api.post("/vovad/wallet/payout", QJsonObject{{"montant", 10000}}));
    // The ids are checked together at the end, so an earlier failure shows up here as an empty id.
    // Without this check, a later test would call a path such as "/vovad/espaces/" and fail for a
    // reason hard to trace.
    for (const QString &id : {m_space, m_listing, m_reservation, m_menuProduit, m_posProduit, m_delivery,
                              m_payout, m_payoutToFail})
        QVERIFY(!id.isEmpty());
}

// Each route's fields and bounds, as the rows above state them, and no more.
void TestServerTexts::theTableIsTheseRows() {
    // Being a set, it hides a row written twice; a duplicate in the rows does not fail this test.
    QSet<QString> expected;
    for (const Row &row : rows())
        expected.insert(signature(QLatin1String(row.method),
                                  QStringLiteral("/api/v1") + QLatin1String(row.pattern),
                                  QLatin1String(row.field), row.maxLength));
    QSet<QString> table;
    QSet<QString> registered;
    for (const Router::Signature &route : m_server->routes())
        registered.insert(QStringLiteral("%1 %2").arg(route.method, route.pattern));
    for (const onelinetexts::RouteTexts &route : onelinetexts::table()) {
        const QString name = QStringLiteral("%1 %2").arg(route.method, route.pattern);
        // A table entry for a route the server does not register is caught here, method included:
        // a PUT entry does not match a route registered as PATCH.
        QVERIFY2(registered.contains(name), qPrintable(name));
        for (const onelinetexts::Field &field : route.fields)
            table.insert(signature(route.method, route.pattern, field.path, field.maxLength));
    }
    // Both directions are needed, as one difference alone would miss extra entries. If a row says
    // 80 and the table 81, the entry ending in 80 is missing and the one ending in 81 is
    // unexpected, but the first check fails and returns, so only the 80 is reported.
    const QSet<QString> missing = expected - table;
    const QSet<QString> unexpected = table - expected;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringList(missing.begin(), missing.end()).join(u'\n')));
    QVERIFY2(unexpected.isEmpty(), qPrintable(QStringList(unexpected.begin(), unexpected.end()).join(u'\n')));
}

// Matches on the pattern alone, so methods sharing a pattern, such as PUT and PATCH on
// "/vovad/espaces/{id}", get the same body. Each body must be acceptable as it stands, since a
// test changes one text and blames the reply on that text.
TestServerTexts::Request TestServerTexts::requestFor(const QString &pattern) {
    // The increment happens before any branch, so the first request gets "1" and m_serial already
    // holds the new number wherever it is read below.
    const QString serial = QString::number(++m_serial);
    const QString inTenDays = QDateTime::currentDateTimeUtc().addDays(10).toString(Qt::ISODateWithMs);
    if (pattern == u"/auth/register")
        return {pattern,
                {{"email", "nouveau" + serial + "@x.ci"}, {"password", "motdepasse1"}, {"firstName", "Awa"}},
                {}};
    if (pattern == u"/users/me/profile")
        return {pattern, {{"firstName", "Awa"}}, m_owner};
    if (pattern == u"/vovad/equipe/invitations")
        return {pattern, {{"nom", "Koffi"}, {"role", "serveur"}}, m_owner};
    if (pattern == u"/vovad/equipe/rejoindre") {
        // This branch sends a request of its own to obtain a code, and leaves the owner's token on
        // the client. The returned bearer is empty, so callers must set the client's bearer after
        // this call, not before.
        m_api->bearer = m_owner;
        const QString code =
            m_api->post("/vovad/equipe/invitations", QJsonObject{{"nom", "Koffi"}, {"role", "serveur"}})
                .object()
                .value("code")
                .toString();
        return {pattern, {{"code", code}}, {}};
    }
    if (pattern == u"/vovad/reservations")
        return {pattern, {{"espaceId", m_space}, {"montantTotal", 100000}}, m_owner};
    if (pattern == u"/vovad/qr/badge")
        return {pattern, {{"reservationId", m_reservation}, {"nomInvite", "Awa"}}, m_owner};
    if (pattern == u"/vovad/qr/scanner")
        return {pattern, {{"codeQr", "ZELKA_BADGE_INCONNU"}}, m_owner};
    if (pattern == u"/documents")
        return {pattern,
                {{"type", "RECEIPT"},
                 {"guestName", "Awa"},
                 {"docDate", "2025-01-14T15:30:00.000"},
                 {"details", QJsonObject{{"objet", "Caution"}}}},
                m_owner};
    if (pattern == u"/vovad/finance/transactions")
        return {pattern, {{"type", "ENTREE"}, {"montant", 5000}}, m_owner};
    if (pattern == u"/organization/payout")
        return {pattern, {{"payoutMethod", "CASH"}}, m_owner};
    if (pattern == u"/organization/branding")
        return {pattern, {{"logoUrl", "https://x.ci/logo.png"}}, m_owner};
    // The lists hold one complete element each. withText replaces one text in that element and
    // leaves type, prixBase or quantiteTotale in place, so a refusal can be put down to the text
    // under test.
    if (pattern == u"/vovad/espaces")
        return {
            pattern,
            {{"nom", "Terrasse"},
             {"equipementsInclus", QJsonArray{"Parking"}},
             {"tarifs",
              QJsonArray{QJsonObject{{"libelle", "Soirée"}, {"type", "soiree"}, {"prixBase", 1000}}}},
             {"equipements",
              QJsonArray{QJsonObject{
                  {"nom", "Chaises"}, {"categorie", "mobilier"}, {"quantiteTotale", 1}, {"marque", "Pro"}}}}},
            m_owner};
    if (pattern == u"/vovad/espaces/{id}")
        return {"/vovad/espaces/" + m_space,
                {{"nom", "Salle"}, {"equipementsInclus", QJsonArray{"Parking"}}},
                m_owner};
    if (pattern == u"/vovad/espaces/{id}/photos")
        return {"/vovad/espaces/" + m_space + "/photos", {{"image", pictureUrl()}}, m_owner};
    if (pattern == u"/vovad/espaces/{id}/tarifs")
        return {"/vovad/espaces/" + m_space + "/tarifs",
                {{"libelle", "Soirée"}, {"type", "soiree"}, {"prixBase", 1000}},
                m_owner};
    if (pattern == u"/vovad/espaces/{id}/blocages") {
        // Each request blocks a day of its own: serial 5 gives the day 35 days ahead and serial 6
        // the next one. The accepted requests therefore do not ask for the same day of the shared
        // space twice.
        const QString day = QDateTime::currentDateTimeUtc().addDays(30 + m_serial).toString("yyyy-MM-dd");
        return {"/vovad/espaces/" + m_space + "/blocages",
                {{"dateDebut", day + "T00:00:00.000Z"}, {"dateFin", day + "T23:59:00.000Z"}},
                m_owner};
    }
    if (pattern == u"/vovad/booking-links/occupations")
        return {pattern,
                {{"espaceId", m_space},
                 {"date", QDateTime::currentDateTimeUtc().addDays(-1).toString("yyyy-MM-dd") + "T12:00:00.000Z"}},
                m_owner};
    if (pattern == u"/vovad/menu/promos")
        return {pattern, {{"type", "POURCENT"}, {"valeur", 10}}, m_owner};
    if (pattern == u"/vovad/espaces/{id}/equipements")
        return {"/vovad/espaces/" + m_space + "/equipements",
                {{"nom", "Chaises"}, {"categorie", "mobilier"}, {"quantiteTotale", 1}},
                m_owner};
    if (pattern == u"/vovad/booking-links")
        return {pattern, {{"espaceId", m_space}}, m_owner};
    // The end date is computed from the current time, so the offer still lies ahead whenever the
    // test is run.
    if (pattern == u"/host/promotions")
        return {pattern,
                {{"targetType", "espace"},
                 {"targetId", m_listing},
                 {"title", "Offre spéciale"},
                 {"conditions", ""},
                 {"endsAt", inTenDays}},
                m_owner};
    if (pattern == u"/billetterie/events")
        return {pattern,
                {{"titre", "Concert"}, {"types", QJsonArray{QJsonObject{{"nom", "VIP"}, {"prix", 5000}}}}},
                m_owner};
    // Shared by the two product routes below. Creating one also needs the space's id, which is
    // added to a copy; the update gets the object unchanged.
    const QJsonObject menuProduit{
        {"nom", "Attiéké"},
        {"prix", 1500},
        {"images", QJsonArray{"https://x.ci/a.png"}},
        {"options",
         QJsonArray{QJsonObject{{"nom", "Sauce"}, {"choix", QJsonArray{QJsonObject{{"nom", "Piment"}}}}}}}};
    if (pattern == u"/vovad/menu/produits") {
        QJsonObject body = menuProduit;
        body.insert("espaceId", m_space);
        return {pattern, body, m_owner};
    }
    if (pattern == u"/vovad/menu/produits/{id}")
        return {"/vovad/menu/produits/" + m_menuProduit, menuProduit, m_owner};
    if (pattern == u"/vovad/menu/commandes/{id}/livraison")
        return {"/vovad/menu/commandes/" + m_delivery + "/livraison", {{"statut", "EN_ATTENTE"}}, m_owner};
    if (pattern == u"/vovad/menu/retrait-config")
        return {pattern,
                {{"espaceId", m_space},
                 {"surPlaceActive", true},
                 {"emporterActive", true},
                 {"livraisonActive", false},
                 {"fraisLivraison", 0},
                 {"zones", QJsonArray{QJsonObject{{"nom", "Cocody"}, {"frais", 500}}}},
                 {"whatsapps", QJsonArray{QJsonObject{{"nom", "Caisse"}, {"tel", "0700000000"}}}}},
                m_owner};
    if (pattern == u"/vovad/menu/vitrine-config")
        return {pattern, {{"espaceId", m_space}, {"videoUrl", ""}}, m_owner};
    // The serial makes the product's name new each time, except where the test overwrites "nom"
    // itself.
    if (pattern == u"/vovad/pos/produits")
        return {pattern, {{"caisseId", "default"}, {"nom", "Bière " + serial}, {"prix", 1000}}, m_owner};
    if (pattern == u"/vovad/pos/produits/bulk-import")
        return {pattern,
                {{"caisseId", "default"},
                 {"produits", QJsonArray{QJsonObject{{"nom", "Eau " + serial}, {"prix", 300}}}}},
                m_owner};
    if (pattern == u"/vovad/pos/produits/import-menu")
        return {pattern, {{"espaceId", m_space}, {"caisseId", "default"}}, m_owner};
    if (pattern == u"/vovad/pos/produits/{id}")
        return {"/vovad/pos/produits/" + m_posProduit, {{"nom", "Bière"}}, m_owner};
    if (pattern == u"/vovad/wallet/simulate-credit")
        return {pattern, {{"montant", 1000}}, m_owner};
    if (pattern == u"/notifications/device-token")
        return {pattern, {{"token", "appareil-" + serial}, {"platform", "linux"}}, m_owner};
    if (pattern == u"/admin/settings/{key}")
        return {"/admin/settings/supportWhatsapp", {{"value", "0700000000"}}, m_admin};
    if (pattern == u"/admin/landing")
        return {pattern, {{"content", QJsonObject{{"heroTitle", "Bienvenue"}}}}, m_admin};
    // The same payout is returned on each call. The rows hold one field for this route, so the
    // one-line test sends a single request meant to be accepted for it, after the ones meant to be
    // refused.
    if (pattern == u"/vovad/wallet/admin/payouts/{id}/paid")
        return {"/vovad/wallet/admin/payouts/" + m_payout + "/paid", {}, m_admin};
    if (pattern == u"/vovad/wallet/admin/payouts/{id}/failed")
        return {"/vovad/wallet/admin/payouts/" + m_payoutToFail + "/failed", {}, m_admin};
    // An unknown pattern ends here with an empty path, which the tests check before sending, so a
    // row without a branch fails with its pattern as the message.
    return {};
}

void TestServerTexts::oneLineTextsKeepToTheirLine_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("sample");
    // The row's name is built from method, pattern and field, which together tell the rows apart
    // in the test's output.
    for (const Row &row : rows())
        QTest::addRow("%s %s %s", row.method, row.pattern, row.field)
            << QString::fromLatin1(row.method) << QString::fromLatin1(row.pattern)
            << QString::fromLatin1(row.field) << row.maxLength << QString::fromLatin1(row.sample);
}

void TestServerTexts::oneLineTextsKeepToTheirLine() {
    QFETCH(QString, method);
    QFETCH(QString, pattern);
    QFETCH(QString, field);
    QFETCH(int, maxLength);
    QFETCH(QString, sample);
    const QStringList steps = field.split(u'.');
    // Short enough that an added character cannot break the bound as well: the smallest bound in
    // the rows is 15, and 12 characters plus one make 13. URL samples come out at 13 plus one, far
    // below their 2000.
    const QString fits = stretched(sample, qMin(maxLength, 12));
    const QList<std::pair<QString, QString>> refused{
        {QStringLiteral("a tab inside"), fits.left(6) + u'\t' + fits.mid(6)},
        {QStringLiteral("a line break at the end"), fits + u'\n'},
        {QStringLiteral("a carriage return at the start"), u'\r' + fits},
        {QStringLiteral("a line separator inside"), fits.left(6) + QChar(0x2028) + fits.mid(6)},
        {QStringLiteral("one character too many"), stretched(sample, maxLength + 1)},
    };
    for (const auto &[what, text] : refused) {
        // A new request for each variant, so that a code or name used by one attempt cannot decide
        // the next.
        const Request request = requestFor(pattern);
        QVERIFY2(!request.path.isEmpty(), qPrintable(pattern));
        m_api->bearer = request.bearer;
        const ApiReply reply =
            m_api->sendJson(method.toLatin1(), request.path, withText(request.body, steps, 0, text));
        QVERIFY2(reply.status == 400, qPrintable(QStringLiteral("%1: %2").arg(what).arg(reply.status)));
        QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
        // The quotation marks are part of what is searched for, so « nom » is not found inside «
        // nomInvite ».
        QVERIFY2(reply.errorMessage().contains(QStringLiteral("« %1 »").arg(keyOf(field))),
                 qPrintable(reply.errorMessage()));
    }
    // The accepted text comes last, after the refusals, and has exactly maxLength characters. An
    // e-mail bound of 254 gives 249 letters and the five characters of "@x.ci".
    const Request request = requestFor(pattern);
    m_api->bearer = request.bearer;
    const ApiReply taken = m_api->sendJson(method.toLatin1(), request.path,
                                           withText(request.body, steps, 0, stretched(sample, maxLength)));
    QVERIFY2(
        taken.status == 200 || taken.status == 201,
        qPrintable(QStringLiteral("%1 %2").arg(taken.status).arg(QString::fromUtf8(taken.body.left(300)))));
}

// The texts of several lines the app's forms are bounded by, from the table
// both sides build from: their routes take them to that bound, line breaks
// and tabs included, and refuse one character more naming the key.
void TestServerTexts::textsOnSeveralLinesKeepToTheirBound_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("maxLength");
    for (const zelka::textbounds::OneLineText &text : zelka::textbounds::kTextsOnSeveralLines) {
        // The table's texts are read by pointer and size, so they need not end in a NUL. Their
        // routes must be written without /api/v1, as in the rows above, for requestFor to
        // recognise them.
        const QString method = QString::fromLatin1(text.method.data(), text.method.size());
        const QString pattern = QString::fromLatin1(text.route.data(), text.route.size());
        const QString field = QString::fromLatin1(text.field.data(), text.field.size());
        QTest::addRow("%s %s %s", qPrintable(method), qPrintable(pattern), qPrintable(field))
            << method << pattern << field << text.maxLength;
    }
}

void TestServerTexts::textsOnSeveralLinesKeepToTheirBound() {
    QFETCH(QString, method);
    QFETCH(QString, pattern);
    QFETCH(QString, field);
    QFETCH(int, maxLength);
    const QStringList steps = field.split(u'.');
    // The line break and tab sit in the prefix, which takes 7 characters. A bound of 1000
    // therefore gives those 7 and 993 times "x", exactly 1000 in all.
    const QString lines = stretched(QStringLiteral("Ligne\n\t|x|"), maxLength);
    Request request = requestFor(pattern);
    QVERIFY2(!request.path.isEmpty(), qPrintable(pattern));
    m_api->bearer = request.bearer;
    // The extra "x" is the sole difference from the text accepted below, so the bound alone
    // separates the two replies.
    const ApiReply refused =
        m_api->sendJson(method.toLatin1(), request.path, withText(request.body, steps, 0, lines + u'x'));
    QVERIFY2(refused.status == 400, qPrintable(QString::number(refused.status)));
    QVERIFY2(refused.errorMessage().contains(QStringLiteral("« %1 »").arg(keyOf(field))),
             qPrintable(refused.errorMessage()));
    // Asked for again because some bodies carry a serial or a one-time code, and the first request
    // has already been sent.
    request = requestFor(pattern);
    m_api->bearer = request.bearer;
    const ApiReply taken = m_api->sendJson(method.toLatin1(), request.path, withText(request.body, steps, 0, lines));
    QVERIFY2(
        taken.status == 200 || taken.status == 201,
        qPrintable(QStringLiteral("%1 %2").arg(taken.status).arg(QString::fromUtf8(taken.body.left(300)))));
}

// A JSON escape may name half of a surrogate pair; the JSON reader keeps it
// as it is. Such a text is refused wherever it lies, on every route, naming
// its key; a whole pair (an emoji) is taken and comes back as sent.
void TestServerTexts::textsThatAreNotUnicodeAreRefused_data() {
    // Qt Test stores a bare string literal as a QString, so the method and body, which are
    // QByteArray columns, are wrapped explicitly while path and key are not.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path"); // "{space}", "{menu}" stand for the fixture's records
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("key"); // named by the refusal; empty: taken

    QTest::newRow("a lone first half in a one-line text")
        << QByteArray("POST") << "/vovad/espaces" << QByteArray(R"({"nom":"Salle \ud800"})") << "nom";
    QTest::newRow("a lone second half in a note")
        << QByteArray("POST") << "/vovad/reservations"
        << QByteArray(R"({"espaceId":"{space}","montantTotal":1000,"notes":"a\udc00b"})") << "notes";
    QTest::newRow("a pair the wrong way round")
        << QByteArray("POST") << "/vovad/finance/transactions"
        << QByteArray(R"({"type":"ENTREE","montant":500,"libelle":"\udc00\ud800"})") << "libelle";
    QTest::newRow("a first half at the very end")
        << QByteArray("POST") << "/vovad/finance/transactions"
        << QByteArray(R"({"type":"ENTREE","montant":500,"libelle":"Vente","notes":"fin \ud83d"})") << "notes";
    // The first half is alone, while the second and third form a valid pair. A check that skips
    // two units after any first half would miss it.
    QTest::newRow("a first half followed by another first half")
        << QByteArray("POST") << "/vovad/espaces" << QByteArray(R"({"nom":"\ud83d\ud83d\ude00"})") << "nom";
    QTest::newRow("deep in a list")
        << QByteArray("PATCH") << "/vovad/menu/produits/{menu}"
        << QByteArray(R"({"options":[{"nom":"Sauce","choix":[{"nom":"Piment \udfff"}]}]})") << "nom";
    QTest::newRow("a key that holds one")
        << QByteArray("POST") << "/vovad/espaces" << QByteArray(R"({"nom":"Salle","x\ud800":"y"})")
        << QStringLiteral("x\uFFFD");
    QTest::newRow("on a route that takes no bearer")
        << QByteArray("POST") << "/auth/register"
        << QByteArray(R"({"email":"demi@x.ci","password":"motdepasse1","firstName":"Awa\ud800"})") << "firstName";
    // The halves d83c and df89 combine to U+1F389. The empty key sends this row down the branch
    // that expects 201.
    QTest::newRow("a whole pair is taken")
        << QByteArray("POST") << "/vovad/espaces" << QByteArray(R"({"nom":"F\u00eate \ud83c\udf89"})")
        << QString();
}

void TestServerTexts::textsThatAreNotUnicodeAreRefused() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, key);
    // {menu} is replaced only in the path and {space} only in the body; a row using either in the
    // other place would send it literally.
    path.replace(QStringLiteral("{menu}"), m_menuProduit);
    body.replace("{space}", m_space.toUtf8());
    m_api->bearer = path == u"/auth/register" ? QString() : m_owner;
    // Sent as raw bytes rather than through a QJsonObject, so the escapes reach the server exactly
    // as the row spells them.
    const ApiReply reply = m_api->send(method, path, body);
    if (key.isEmpty()) {
        QVERIFY2(reply.status == 201, qPrintable(QString::fromUtf8(reply.body.left(300))));
        // The expected name is fixed here, so a second accepted row with another name would need
        // its own expected value.
        QCOMPARE(reply.object().value("nom").toString(), QStringLiteral("F\u00eate \U0001F389"));
        return;
    }
    QVERIFY2(reply.status == 400, qPrintable(QString::fromUtf8(reply.body.left(300))));
    QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
    QVERIFY2(reply.errorMessage().contains(QStringLiteral("« %1 »").arg(key)), qPrintable(reply.errorMessage()));
}

// Bytes no UTF-8 decoder takes (a half of a pair written out as UTF-8, a
// byte that starts nothing, an overlong NUL) are no JSON text at all.
void TestServerTexts::bytesThatAreNoUtf8AreRefused_data() {
    QTest::addColumn<QByteArray>("text");
    // ED A0 80 is what the three-byte scheme would give for U+D800, a code point UTF-8 forbids.
    QTest::newRow("a half of a pair as UTF-8") << QByteArray("Salle \xED\xA0\x80");
    QTest::newRow("a byte that starts nothing") << QByteArray("Salle \xFF");
    // C0 80 spells code point 0 in two bytes where one is enough, and UTF-8 accepts only the
    // shortest form.
    QTest::newRow("an overlong NUL") << QByteArray("Salle \xC0\x80");
    // E2 announces three bytes, but after 82 comes the closing quotation mark of the JSON string.
    QTest::newRow("a sequence cut short") << QByteArray("Salle \xE2\x82");
}

void TestServerTexts::bytesThatAreNoUtf8AreRefused() {
    QFETCH(QByteArray, text);
    m_api->bearer = m_owner;
    // The body is joined byte by byte, since passing the text through a QString would replace the
    // bad bytes before they were sent.
    const ApiReply reply = m_api->send("POST", "/vovad/espaces", "{\"nom\":\"" + text + "\"}");
    QVERIFY2(reply.status == 400, qPrintable(QString::fromUtf8(reply.body.left(300))));
    // The code differs from the VALIDATION_ERROR of the tests above: the body fails as JSON,
    // before there is a key to name.
    QCOMPARE(reply.errorCode(), QStringLiteral("INVALID_JSON"));
}

QTEST_GUILESS_MAIN(TestServerTexts)
#include "tst_server_texts.moc"
