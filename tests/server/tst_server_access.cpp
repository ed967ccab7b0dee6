// Who may do what, route by route. The table below is the one statement of
// it: every route the server registers must have a row, and every row is
// walked with no token, with another organisation's owner and with each
// member of the organisation (owner, then each staff role). Write routes get
// an empty object, so what is checked is the door, not the work:
//   - a public route answers every caller alike;
//   - no token: 401;
//   - a member the row leaves out: 403;
//   - a member the row lets in: neither 401 nor 403;
//   - the other organisation never gets a record of ours, and never a success
//     on a path that names one;
//   - nobody gets a 5xx.
// The server runs as it ships (no test routes); the records are made
// beforehand by a server with test routes on the same database.
#include "espacesupport.h"
#include "http/permissions.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {

// The caller names do three jobs: they are the keys of m_tokens, the entries compared in
// Rule::allowed, and the text printed when a probe goes wrong. Staff go by their role strings; the
// owner registers instead of being invited and so has a name of its own.
const QString kOwner = QStringLiteral("proprietaire");
// makeRecords stores no token under this name, so m_tokens.value() yields an empty string for it
// and the client goes out with an empty bearer.
const QString kNoToken = QStringLiteral("sans jeton");
const QString kOtherOrganisation = QStringLiteral("autre organisation");
// One of the service's own administrators, owner of an organisation of its
// own: on every other route it is just another organisation's owner.
const QString kPlatformAdmin = QStringLiteral("administrateur de la plateforme");
// verdict() recognises a console row by comparing its whole list with this one. A console row
// therefore has to use exactly this list; with one more name in it, the administrator would be
// judged there as another organisation's owner.
const QStringList kPlatformAdmins{kPlatformAdmin};

// These three also open kEveryMember, where everyCallerGetsWhatTheTableSays cuts them off with
// mid(3) to probe them after the staff. If a name is added or removed here, that 3 has to follow,
// or a caller is probed twice or left out.
const QStringList kManagement{kOwner, roles::gerant, roles::manager};
// Nine callers: the three of management, then six staff roles. Each staff name must also be a role
// that makeRecords invites, because the token is looked up by this string; without one the caller
// would be probed with no token and draw 401s.
const QStringList kEveryMember =
    kManagement + QStringList{roles::caissier,       roles::serveur,   roles::securite,
                              roles::receptionniste, roles::comptable, roles::technicien};
// A marker, not a caller: verdict() compares the whole list with it before looking at who is
// calling, so the star is not searched for among the caller names.
const QStringList kPublic{QStringLiteral("*")};
// Reservations are taken and moved along by management and the front desk.
const QStringList kBookers = kManagement + QStringList{roles::receptionniste};
// Guest badges: issued by those who take the bookings, read also by the
// security staff who let the guests in.
const QStringList kBadgeReaders = kBookers + QStringList{roles::securite};
// Money: the books are kept by management and the accountant; the till and
// the front desk record what passes through their hands (the route itself
// narrows what they may record).
const QStringList kLedgerReaders = kManagement + QStringList{roles::comptable};
// This works out as owner, gerant, manager, comptable, caissier, serveur and receptionniste. Of
// the nine members, only securite and technicien are expected to get 403 when recording a
// transaction.
const QStringList kLedgerWriters =
    kLedgerReaders + QStringList{roles::caissier, roles::serveur, roles::receptionniste};

// The point of sale: the till works the registers, the accountant reads them.
const QStringList kTill = kManagement + QStringList{roles::caissier, roles::serveur};
// Five callers work the till and six may read it, the sixth being the accountant.
const QStringList kTillReaders = kTill + QStringList{roles::comptable};
// Table orders are moved along by the kitchen and the desk, which the till
// staff run; the day's figures are read by the accountant too.
const QStringList kService = kTill;
// Waivers and receipts are registered by those who hand them over: the
// front desk and the till.
const QStringList kDocumentIssuers = kBookers + QStringList{roles::caissier};
// A second name for the same list, so a change to kTillReaders also changes who may read the table
// figures.
const QStringList kServiceFigures = kTillReaders;

// One row of the table. Method and pattern must match a registered route to the letter,
// placeholder names included, since everyRouteIsInTheTable compares them as text. samplePath()
// then turns the pattern into a real path, and verdict() judges the answer by the other two
// fields.
struct Rule {
    QString method;
    QString pattern; // as registered: "/api/v1/..." or an absolute path
    // Caller names, except that verdict() tests two lists by equality: kPublic and
    // kPlatformAdmins. On the other rows a member who is not named here must get 403, so leaving a
    // role out is a claim that gets checked, just like putting it in.
    QStringList allowed;
    // Content that belongs to no organisation (the academy's guides): every
    // signed-in member of any organisation reads the same.
    bool shared = false;
};

// Turns "/auth/me" into "/api/v1/auth/me". Rows outside that prefix, such as "/reserver/{code}",
// are written out in full. In makeRecords a local client has the same name and hides this
// function.
QString api(const char *path) {
    return QStringLiteral("/api/v1") + QLatin1String(path);
}

// The order matters once: signing out ends the caller's session, so it comes last.
const QList<Rule> &whoMayDoWhat() {
    // Built on the first call and handed to both tests by reference. Each caller walks the rows
    // from top to bottom, so rows that remove something stand below those that still read it: a
    // space's photos are listed and added to before one is deleted, and the space itself goes just
    // before the sign-out.
    static const QList<Rule> rules{
        {"POST", api("/auth/register"), kPublic},
        {"POST", api("/auth/app-login"), kPublic},
        {"POST", api("/auth/refresh"), kPublic},
        {"POST", "/wp-json/zelka-resi/v1/auth/app-token", kPublic},
        {"POST", api("/auth/app-token-exchange"), kPublic},
        {"POST", api("/vovad/equipe/rejoindre"), kPublic},
        {"GET", api("/app-version"), kPublic},
        {"GET", "/reserver/{code}", kPublic},
        {"GET", "/verifier/{code}", kPublic},
        {"POST", "/v1_1/{cloud}/image/upload", kPublic},
        {"GET", "/uploads/{name}", kPublic},

        {"GET", api("/auth/me"), kEveryMember},
        {"PUT", api("/users/me/profile"), kEveryMember},
        {"POST", api("/auth/change-password"), kEveryMember},
        {"GET", api("/vovad/reservations"), kEveryMember},
        {"POST", api("/vovad/reservations"), kBookers},
        {"GET", api("/vovad/reservations/{id}"), kEveryMember},
        {"PATCH", api("/vovad/reservations/{id}/statut"), kBookers},
        {"GET", api("/vovad/reservations/dashboard"), kEveryMember},
        {"GET", api("/vovad/qr/badges/{id}"), kBadgeReaders},
        {"POST", api("/vovad/qr/badge"), kBookers},
        {"PATCH", api("/vovad/qr/badge/{id}/revoquer"), kBookers},
        {"POST", api("/documents"), kDocumentIssuers},
        {"POST", api("/vovad/qr/scanner"), kBadgeReaders},

        {"GET", api("/vovad/finance/transactions"), kLedgerReaders},
        {"POST", api("/vovad/finance/transactions"), kLedgerWriters},
        {"GET", api("/vovad/finance/summary"), kLedgerReaders},
        {"DELETE", api("/vovad/finance/transactions/{id}"), kLedgerReaders},
        {"GET", api("/vovad/finance/bilan-pos"), kLedgerReaders},
        {"GET", api("/organization/payout"), kManagement},
        {"PUT", api("/organization/payout"), kManagement},
        {"GET", api("/vovad/wallet"), kLedgerReaders},
        {"POST", api("/vovad/wallet/payout"), kManagement},
        {"GET", api("/host/disputes"), kManagement},
        {"GET", api("/host/disputes/count"), kManagement},
        {"GET", api("/host/disputes/{id}"), kManagement},
        {"POST", api("/host/disputes/{id}/messages"), kManagement},

        {"GET", api("/organization/features"), kEveryMember},
        {"PUT", api("/organization/features"), kManagement},
        {"GET", api("/organization/sectors"), kEveryMember},
        {"PUT", api("/organization/sectors"), kManagement},
        {"GET", api("/organization/branding"), kEveryMember},
        {"PUT", api("/organization/branding"), kManagement},

        {"GET", api("/vovad/equipe"), kManagement},
        {"POST", api("/vovad/equipe/invitations"), kManagement},
        {"PATCH", api("/vovad/equipe/{id}"), kManagement},
        {"DELETE", api("/vovad/equipe/{id}"), kManagement},

        {"GET", api("/vovad/espaces"), kEveryMember},
        {"POST", api("/vovad/espaces"), kManagement},
        {"GET", api("/vovad/espaces/{id}"), kEveryMember},
        {"PUT", api("/vovad/espaces/{id}"), kManagement},
        {"PATCH", api("/vovad/espaces/{id}"), kManagement},
        {"GET", api("/vovad/espaces/{id}/photos"), kEveryMember},
        {"POST", api("/vovad/espaces/{id}/photos"), kManagement},
        {"DELETE", api("/vovad/espaces/{id}/photos/{itemId}"), kManagement},
        {"GET", api("/vovad/espaces/{id}/tarifs"), kEveryMember},
        {"POST", api("/vovad/espaces/{id}/tarifs"), kManagement},
        {"DELETE", api("/vovad/espaces/{id}/tarifs/{itemId}"), kManagement},
        {"GET", api("/vovad/espaces/{id}/equipements"), kEveryMember},
        {"POST", api("/vovad/espaces/{id}/equipements"), kManagement},
        {"DELETE", api("/vovad/espaces/{id}/equipements/{itemId}"), kManagement},
        {"GET", api("/vovad/espaces/{id}/calendrier"), kEveryMember},
        {"GET", api("/vovad/espaces/{id}/blocages"), kEveryMember},
        {"POST", api("/vovad/espaces/{id}/blocages"), kManagement},
        {"DELETE", api("/vovad/espaces/{id}/blocages/{blocageId}"), kManagement},

        {"GET", api("/vovad/booking-links"), kEveryMember},
        {"POST", api("/vovad/booking-links"), kManagement},
        {"PATCH", api("/vovad/booking-links/{id}/disable"), kManagement},
        {"GET", api("/vovad/booking-links/espace-config"), kEveryMember},
        {"PATCH", api("/vovad/booking-links/espace-config"), kManagement},
        {"GET", api("/vovad/booking-links/occupations"), kManagement},
        {"POST", api("/vovad/booking-links/occupations"), kManagement},
        {"PATCH", api("/vovad/booking-links/occupations/{id}/delete"), kManagement},
        {"GET", api("/vovad/booking-links/deposits"), kLedgerReaders},
        {"PATCH", api("/vovad/booking-links/deposits/{id}/release"), kManagement},
        {"PATCH", api("/vovad/booking-links/deposits/{id}/refund"), kManagement},

        {"GET", api("/host/promotions"), kEveryMember},
        {"POST", api("/host/promotions"), kManagement},
        {"PATCH", api("/host/promotions/{id}"), kManagement},
        {"DELETE", api("/host/promotions/{id}"), kManagement},

        {"GET", api("/billetterie/events"), kManagement},
        {"POST", api("/billetterie/events"), kManagement},
        {"GET", api("/billetterie/events/{id}"), kManagement},
        {"PATCH", api("/billetterie/events/{id}/active"), kManagement},

        {"GET", api("/blog/posts/list"), kEveryMember, true},
        {"GET", api("/blog/posts/guide/{slug}"), kEveryMember, true},

        {"GET", api("/vovad/menu/commandes"), kEveryMember},
        {"GET", api("/vovad/menu/produits"), kEveryMember},
        {"POST", api("/vovad/menu/produits"), kManagement},
        {"PATCH", api("/vovad/menu/produits/{id}"), kManagement},
        {"DELETE", api("/vovad/menu/produits/{id}"), kManagement},
        {"PATCH", api("/vovad/menu/commandes/{id}/statut"), kService},
        {"PATCH", api("/vovad/menu/commandes/{id}/livraison"), kService},
        {"PATCH", api("/vovad/menu/commandes/{id}/location"), kService},
        {"PATCH", api("/vovad/menu/commandes/{id}/payer"), kService},
        {"GET", api("/vovad/menu/stats/tables"), kServiceFigures},
        {"GET", api("/vovad/menu/lien"), kEveryMember},
        {"GET", api("/vovad/menu/tables"), kEveryMember},
        {"POST", api("/vovad/menu/tables"), kManagement},
        {"GET", api("/vovad/menu/scan/{token}"), kService},
        {"PATCH", api("/vovad/menu/tables/{id}/cloturer"), kService},
        {"DELETE", api("/vovad/menu/tables/{id}"), kManagement},
        // The menu's settings are management's; its figures are read by the
        // accountant too.
        {"GET", api("/vovad/menu/promos"), kManagement},
        {"POST", api("/vovad/menu/promos"), kManagement},
        {"PATCH", api("/vovad/menu/promos/{id}"), kManagement},
        {"DELETE", api("/vovad/menu/promos/{id}"), kManagement},
        {"GET", api("/vovad/menu/retrait-config"), kManagement},
        {"PUT", api("/vovad/menu/retrait-config"), kManagement},
        {"GET", api("/vovad/menu/fidelite-config"), kManagement},
        {"PUT", api("/vovad/menu/fidelite-config"), kManagement},
        {"GET", api("/vovad/menu/avis"), kLedgerReaders},
        {"GET", api("/vovad/menu/analytics"), kLedgerReaders},
        {"GET", api("/vovad/menu/vitrine-config"), kManagement},
        {"PUT", api("/vovad/menu/vitrine-config"), kManagement},

        // A register's catalogue: the till reads it and sells from it; only
        // management sets or restocks what is counted.
        {"GET", api("/vovad/pos/produits"), kTillReaders},
        {"POST", api("/vovad/pos/produits"), kManagement},
        {"POST", api("/vovad/pos/produits/bulk-import"), kTill},
        {"POST", api("/vovad/pos/produits/import-menu"), kTill},
        {"PATCH", api("/vovad/pos/produits/{id}"), kManagement},
        {"POST", api("/vovad/pos/produits/{id}/decrement-stock"), kTill},
        {"POST", api("/vovad/pos/produits/{id}/restore-stock"), kTill},
        {"DELETE", api("/vovad/pos/produits/{id}"), kManagement},
        {"POST", api("/notifications/device-token"), kEveryMember},
        {"POST", api("/notifications/test"), kEveryMember},

        // The service's own console: its administrators only, never an
        // organisation's owner, manager or staff.
        {"GET", api("/admin/overview"), kPlatformAdmins},
        {"GET", api("/admin/settings"), kPlatformAdmins},
        {"PATCH", api("/admin/settings/{key}"), kPlatformAdmins},
        {"GET", api("/admin/users"), kPlatformAdmins},
        {"PATCH", api("/admin/users/{id}/active"), kPlatformAdmins},
        {"POST", api("/admin/impersonate/{id}"), kPlatformAdmins},
        {"GET", api("/admin/activity"), kPlatformAdmins},
        {"GET", api("/admin/organizations"), kPlatformAdmins},
        {"GET", api("/admin/organizations/{id}"), kPlatformAdmins},
        {"GET", api("/admin/beta-access"), kPlatformAdmins},
        {"PATCH", api("/admin/beta-access/settings"), kPlatformAdmins},
        {"PATCH", api("/admin/beta-access/{id}"), kPlatformAdmins},
        {"DELETE", api("/admin/beta-access/{id}"), kPlatformAdmins},
        {"GET", api("/admin/landing"), kPlatformAdmins},
        {"PUT", api("/admin/landing"), kPlatformAdmins},
        {"GET", api("/vovad/wallet/admin/overview"), kPlatformAdmins},
        {"GET", api("/vovad/wallet/admin/payouts"), kPlatformAdmins},
        {"PATCH", api("/vovad/wallet/admin/payouts/{id}/paid"), kPlatformAdmins},
        {"PATCH", api("/vovad/wallet/admin/payouts/{id}/failed"), kPlatformAdmins},
        {"GET", api("/vovad/booking-links/admin/reversements"), kPlatformAdmins},
        {"PATCH", api("/vovad/booking-links/admin/reversements/{id}/mark-paid"), kPlatformAdmins},

        // Removing a space takes its photos, tariffs and dates with it.
        {"DELETE", api("/vovad/espaces/{id}"), kManagement},
        {"POST", api("/auth/logout"), kEveryMember},
    };
    return rules;
}

// Both sides of the comparison in everyRouteIsInTheTable go through here, so a route and its row
// meet as the same text, for instance "GET /api/v1/auth/me".
QString signature(const QString &method, const QString &pattern) {
    return method + u' ' + pattern;
}

// A real picture, so that any check of the bytes accepts it.
QString pictureUrl() {
    // A QImage built from a size and a format has uninitialised pixels, hence the fill before it
    // is encoded.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared before it and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return dataUrl(QStringLiteral("image/png"), bytes);
}

// A refused request, or an answer without a textual "id", gives an empty string here. makeRecords
// relies on that: it does not check most replies as they arrive, but looks for empty samples at
// the end.
QString idOf(const ApiReply &reply) {
    return reply.object().value("id").toString();
}

} // namespace

// initTestCase fills the tokens, samples and ids once, and both tests then use them against the
// same server. The comparison of routes only reads, while the walk over the callers deletes
// records and signs its sessions out, so it can run only once per setup.
class TestServerAccess : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void everyRouteIsInTheTable();
    void everyCallerGetsWhatTheTableSays();

  private:
    // Fills m_tokens, m_samples and m_ourIds through a server that must have the test routes;
    // false means that some account or record could not be made.
    bool makeRecords(ServerFixture &server);
    // Returns an empty string when a placeholder has no sample, which the caller treats as a
    // failure of the test.
    QString samplePath(const QString &pattern) const;
    // Returns an empty string when the answer is the expected one, otherwise the text of the
    // complaint. namesOurs says that the path had a placeholder filled in; publicStatus counts
    // only for public rows and is 0 elsewhere.
    QString verdict(const Rule &rule, const QString &caller, const ApiReply &reply, bool namesOurs,
                    int publicStatus) const;

    // Declared before m_server, and so destroyed after it: the server lets go of its database
    // before the directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<ServerFixture> m_server;
    QHash<QString, QString> m_tokens;  // caller -> access token
    QHash<QString, QString> m_samples; // what fills a placeholder, by the segment before it
    QSet<QString> m_ourIds;            // every record of the organisation under test
};

// Qt Test runs this once, before the other slots, and skips them if it fails. Two servers follow
// one another on one database file: the first makes the records, the second is the one under test.
void TestServerAccess::initTestCase() {
    QVERIFY(m_dir.isValid());
    ServerConfig config = ServerFixture::defaultConfig();
    // A file on disk, because the records have to outlive the server that creates them.
    config.dbPath = m_dir.filePath(QStringLiteral("zelka.db"));
    {
        // The inner block ends this server's life before the second one opens the same database.
        ServerFixture setup(config);
        QVERIFY2(setup.started(), qPrintable(setup.errorString()));
        QVERIFY(makeRecords(setup));
    }
    // Only this setting changes between the two servers. The tokens issued by the first are
    // presented to the second, so the rest of the configuration has to stay the same. With test
    // routes left on, everyRouteIsInTheTable would report them as routes without a row.
    config.testRoutes = false;
    m_server = std::make_unique<ServerFixture>(config);
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
}

// One of each record, a member of each role, a member to be removed, and the
// owner of another organisation.
bool TestServerAccess::makeRecords(ServerFixture &server) {
    // One client serves the whole setup; whose request it sends depends on the bearer set at that
    // moment.
    auto api = server.newClient();
    const Session owner = registerAccount(*api, QStringLiteral("porte@x.ci"));
    const Session other = registerAccount(*api, QStringLiteral("voisin@x.ci"));
    if (!owner.ok() || !other.ok())
        return false;
    m_tokens.insert(kOwner, owner.accessToken);
    m_tokens.insert(kOtherOrganisation, other.accessToken);
    // The account is registered first and then promoted by its e-mail address. The token kept for
    // the probes is the one issued before the promotion. The status is checked on the spot because
    // this step leaves no sample whose absence would show up later.
    const Session admin = registerAccount(*api, QStringLiteral("pilote@x.ci"));
    if (!admin.ok() ||
        api->post("/_test/admin/platform-admin", QJsonObject{{"email", "pilote@x.ci"}}).status != 200)
        return false;
    m_tokens.insert(kPlatformAdmin, admin.accessToken);
    const ApiReply request =
        api->post("/_test/admin/access-requests", QJsonObject{{"name", "Visiteur"}, {"phone", "0700000000"}});
    // One member per role, stored under the role string that the table's lists use.
    for (const QString &role : roles::all()) {
        const Session member = inviteAndJoin(*api, owner.accessToken, role, QStringLiteral("Membre ") + role);
        if (!member.ok())
            return false;
        m_tokens.insert(role, member.accessToken);
        // The members' own ids count as records of the organisation, so a team list that reached
        // another organisation would be noticed by verdict().
        m_ourIds.insert(member.user.value("id").toString());
    }
    // From here on the records are made as the owner, so they belong to the organisation under
    // test.
    api->bearer = owner.accessToken;
    // The sample for the team routes is an extra member, not one of those invited above. The owner
    // is probed before gerant and manager and deletes this sample; if it were one of them, that
    // caller's token could stop working before its turn.
    const ApiReply victim =
        api->post("/vovad/equipe/invitations", QJsonObject{{"nom", "Départ"}, {"role", roles::serveur}});

    QJsonObject listing = listingBody();
    listing.insert("photos", QJsonArray{pictureUrl()});
    const ApiReply space = api->post("/vovad/espaces", listing);
    // The equipment, blocage, reservation, link, occupation, promotion and table requests below
    // all carry this id, so the space has to come first.
    const QString spaceId = idOf(space);
    const QString photoUrl =
        space.object().value("photos").toArray().first().toObject().value("url").toString();
    const ApiReply equipment =
        api->post("/vovad/espaces/" + spaceId + "/equipements",
                  QJsonObject{{"nom", "Chaises"}, {"categorie", "mobilier"}, {"quantiteTotale", 10}});
    const ApiReply blocage = api->post(
        "/vovad/espaces/" + spaceId + "/blocages",
        QJsonObject{{"dateDebut", "2030-01-01T00:00:00.000Z"}, {"dateFin", "2030-01-02T00:00:00.000Z"}});
    const ApiReply reservation =
        api->post("/vovad/reservations", QJsonObject{{"espaceId", spaceId}, {"montantTotal", 100000}});
    // The badge needs the reservation made just before. Its answer nests the record under "badge",
    // so idOf() would find nothing and the sample is read from the inner object.
    const ApiReply badge = api->post(
        "/vovad/qr/badge", QJsonObject{{"reservationId", idOf(reservation)}, {"nomInvite", "Awa Koné"}});
    const ApiReply transaction =
        api->post("/vovad/finance/transactions",
                  QJsonObject{{"type", "ENTREE"}, {"montant", 5000}, {"libelle", "Acompte"}});
    const ApiReply link = api->post("/vovad/booking-links", QJsonObject{{"espaceId", spaceId}});
    const ApiReply document =
        api->post("/documents", QJsonObject{{"type", "RECEIPT"},
                                            {"guestName", "Awa Koné"},
                                            {"docDate", "2025-01-14T15:30:00.000"},
                                            {"details", QJsonObject{{"objet", "Caution"}}}});
    // The date lies outside the blocage of 1 to 2 January 2030 made above on the same space, so
    // the two do not overlap.
    const ApiReply occupation =
        api->post("/vovad/booking-links/occupations",
                  QJsonObject{{"espaceId", spaceId}, {"date", "2030-02-01T12:00:00.000Z"}});
    // Made through a test route, as are the dispute, the order and the wallet credit, which is why
    // this function cannot run against the server under test. The id serves as a sample twice,
    // under "deposits" and under "reversements".
    const ApiReply deposit = api->post("/_test/booking-links/deposits", QJsonObject{{"amount", 5000}});
    // The payout method and the credit are set before the withdrawal is asked for. Neither reply
    // is checked, but if the withdrawal is refused as a result, its empty id stops the setup under
    // "payouts".
    api->sendJson("PUT", "/organization/payout", QJsonObject{{"payoutMethod", "CASH"}});
    api->post("/_test/wallet/credit", QJsonObject{{"montant", 20000}});
    const ApiReply withdrawal = api->post("/vovad/wallet/payout", QJsonObject());
    // The end date is counted from now, ten days ahead, so the offer does not expire as the test
    // ages.
    const ApiReply promotion = api->post(
        "/host/promotions",
        QJsonObject{{"targetType", "espace"},
                    {"targetId", spaceId},
                    {"title", "Offre spéciale"},
                    {"conditions", ""},
                    {"endsAt", QDateTime::currentDateTimeUtc().addDays(10).toString(Qt::ISODateWithMs)}});
    const ApiReply dispute = api->post("/_test/host/disputes", QJsonObject{{"title", "Salle sale"}});
    const ApiReply order = api->post("/_test/menu/commandes", QJsonObject{{"clientNom", "Table 4"}});
    // This route answers with an array, even for a count of 1, so the table is taken from its
    // first element.
    const ApiReply tables = api->post("/vovad/menu/tables", QJsonObject{{"espaceId", spaceId}, {"count", 1}});
    const QJsonObject table = tables.array().first().toObject();
    const ApiReply evenement = api->post(
        "/billetterie/events",
        QJsonObject{{"titre", "Concert"}, {"types", QJsonArray{QJsonObject{{"nom", "VIP"}, {"prix", 5000}}}}});
    const ApiReply promo = api->post("/vovad/menu/promos", QJsonObject{{"code", "BIENVENUE"}, {"valeur", 10}});
    const ApiReply produit = api->post(
        "/vovad/pos/produits", QJsonObject{{"caisseId", "default"}, {"nom", "Bière"}, {"prix", 1000}});

    api->bearer = owner.accessToken;
    const QString ownOrganisation =
        api->get("/auth/me").object().value("organization").toObject().value("id").toString();
    // The key is the path segment just before the placeholder, so one sample serves each pattern
    // that shares the segment: "produits" fills both the menu's and the register's routes with the
    // register product. "badges" holds a reservation's id, while "badge" holds the badge's own.
    m_samples = {
        {"equipe", idOf(victim)},
        {"espaces", spaceId},
        {"photos", space.object().value("photos").toArray().first().toObject().value("id").toString()},
        {"tarifs", space.object().value("tarifs").toArray().first().toObject().value("id").toString()},
        {"equipements", idOf(equipment)},
        {"blocages", idOf(blocage)},
        {"reservations", idOf(reservation)},
        {"badges", idOf(reservation)},
        {"badge", badge.object().value("badge").toObject().value("id").toString()},
        {"booking-links", idOf(link)},
        {"occupations", idOf(occupation)},
        {"deposits", idOf(deposit)},
        {"disputes", idOf(dispute)},
        {"transactions", idOf(transaction)},
        {"promotions", idOf(promotion)},
        {"produits", idOf(produit)},
        {"events", idOf(evenement)},
        {"commandes", idOf(order)},
        {"promos", idOf(promo)},
        {"tables", table.value("id").toString()},
        {"scan", table.value("menuUrl").toString().section(u'/', -1)},
        {"reserver", link.object().value("code").toString()},
        {"verifier", document.object().value("code").toString()},
        {"uploads", photoUrl.section(u'/', -1)},
        {"v1_1", QStringLiteral("zelka")},
        {"guide", QStringLiteral("bien-demarrer")},
        {"settings", QStringLiteral("commissionPct")},
        {"users", owner.user.value("id").toString()},
        {"impersonate", owner.user.value("id").toString()},
        {"organizations", ownOrganisation},
        {"beta-access", idOf(request)},
        {"payouts", idOf(withdrawal)},
        {"reversements", idOf(deposit)},
    };
    for (const QString &id : {idOf(transaction)})
        m_ourIds.insert(id);
    // Replies that were not checked earlier are caught here: a failed request left an empty id,
    // and the warning names the sample concerned. Letting it through would leave the route without
    // a usable path.
    for (auto it = m_samples.cbegin(); it != m_samples.cend(); ++it) {
        if (it.value().isEmpty()) {
            qWarning() << "no record for" << it.key();
            return false;
        }
        // These three samples are fixed words, not records of the organisation. As ids they would
        // raise false alarms, because verdict() looks for each id anywhere in the answer, and a
        // word such as "zelka" may well appear there.
        if (it.key() != u"v1_1" && it.key() != u"guide" && it.key() != u"settings")
            m_ourIds.insert(it.value());
    }
    return !idOf(transaction).isEmpty() && !idOf(order).isEmpty();
}

// "/api/v1/vovad/espaces/{id}/tarifs/{itemId}" -> the space's and its tariff's ids.
QString TestServerAccess::samplePath(const QString &pattern) const {
    // The leading slash makes the first segment empty, so the loop can start at 1 and look one
    // segment back. "/v1_1/{cloud}/image/upload" splits into "", "v1_1", "{cloud}", "image",
    // "upload" and comes out as "/v1_1/zelka/image/upload".
    QStringList segments = pattern.split(u'/');
    for (qsizetype i = 1; i < segments.size(); ++i) {
        if (!segments[i].startsWith(u'{'))
            continue;
        // The replacement is made in place, so the lookup needs a literal segment before each
        // placeholder. With two placeholders in a row, the second would be looked up by the id
        // just filled in and find nothing.
        segments[i] = m_samples.value(segments[i - 1]);
        if (segments[i].isEmpty())
            return QString();
    }
    return segments.join(u'/');
}

// The order of the tests is part of the rule. Server faults count against all callers, public rows
// are settled before the caller is considered, and a missing token comes before the console and
// shared cases, so those rows too must answer 401 without one.
QString TestServerAccess::verdict(const Rule &rule, const QString &caller, const ApiReply &reply,
                                  bool namesOurs, int publicStatus) const {
    const int status = reply.status;
    // Status 0 stands for no answer at all, and is reported together with the 5xx.
    if (status == 0 || status >= 500)
        return QStringLiteral("no answer or a server fault (%1)").arg(status);
    if (rule.allowed == kPublic)
        return status == publicStatus
                   ? QString()
                   : QStringLiteral("%1 where an anonymous caller got %2").arg(status).arg(publicStatus);
    if (caller == kNoToken)
        return status == 401 ? QString() : QStringLiteral("%1 instead of 401").arg(status);
    // The console sees every organisation; elsewhere its administrator is
    // the owner of another organisation like any other.
    if (caller == kPlatformAdmin && rule.allowed == kPlatformAdmins)
        return status == 401 || status == 403 ? QStringLiteral("%1 for a platform administrator").arg(status)
                                              : QString();
    // Console rows have been dealt with just above, so the administrator is judged here as an
    // outsider. The call goes only one level deep, since it passes a different caller.
    if (caller == kPlatformAdmin)
        return verdict(rule, kOtherOrganisation, reply, namesOurs, publicStatus);
    // Shared content has to be decided before the outsider's checks below: its path has a
    // placeholder filled in, so the expected 200 would otherwise be reported as a success on a
    // path naming our record.
    if (caller == kOtherOrganisation && rule.shared)
        return status == 200 ? QString() : QStringLiteral("%1 for shared content").arg(status);
    if (caller == kOtherOrganisation) {
        // A plain search of the raw body, whatever the status, so an id that slips into an error
        // message counts as well. It relies on the ids being distinctive enough not to turn up by
        // chance.
        for (const QString &id : m_ourIds) {
            if (reply.body.contains(id.toUtf8()))
                return QStringLiteral("the answer carries our record %1").arg(id);
        }
        // A refusal such as 403 or 404 passes here, but a 200 on the path of our space does not.
        // Paths without a placeholder may succeed, since the caller then sees its own
        // organisation, and only the id search above applies.
        if (namesOurs && status < 300)
            return QStringLiteral("%1 on a path naming our record").arg(status);
        // The caller is signed in, so 401 would mean that its token was not recognised, and the
        // refusals seen elsewhere would prove nothing.
        return status == 401 ? QStringLiteral("401 with a valid token") : QString();
    }
    // For a member, the exact status matters: a 400 or 404 in place of 403 means that the request
    // got past the role check before it was turned down.
    if (!rule.allowed.contains(caller))
        return status == 403 ? QString() : QStringLiteral("%1 instead of 403").arg(status);
    // Any other answer below 500 will do. The empty body may earn a 400, and a record deleted by
    // an earlier caller a 404; both show that the caller was let in.
    return status == 401 || status == 403 ? QStringLiteral("%1 for a caller the table lets in").arg(status)
                                          : QString();
}

// Compares the two sets in both directions: a new route without a row fails, and so does a row
// whose route was renamed or dropped. The running server supplies the routes, so nothing has to be
// listed by hand besides the table.
void TestServerAccess::everyRouteIsInTheTable() {
    QSet<QString> registered;
    for (const Router::Signature &route : m_server->routes())
        registered.insert(signature(route.method, route.pattern));
    QSet<QString> listed;
    for (const Rule &rule : whoMayDoWhat())
        listed.insert(signature(rule.method, rule.pattern));
    QStringList missing = (registered - listed).values();
    QStringList stale = (listed - registered).values();
    // QSet has no defined order, so the names are sorted to keep the failure message the same from
    // run to run.
    missing.sort();
    stale.sort();
    QVERIFY2(missing.isEmpty(), qPrintable("routes without a row: " + missing.join(", ")));
    QVERIFY2(stale.isEmpty(), qPrintable("rows without a route: " + stale.join(", ")));
}

void TestServerAccess::everyCallerGetsWhatTheTableSays() {
    // Management last: its writes may remove what the others still probe.
    const QStringList callers =
        QStringList{kNoToken, kOtherOrganisation} + kEveryMember.mid(3) + kManagement + kPlatformAdmins;
    // Mismatches are gathered instead of stopping at the first, so that one run shows each caller
    // and route that disagrees with the table.
    QStringList wrong;
    int probes = 0;
    // The walk goes through twelve callers: no token, the other organisation, the six staff roles
    // left by mid(3), the three of management, and the platform administrator. The administrator
    // comes last because its samples under "users" and "impersonate" are the owner's own account.
    for (const QString &caller : callers) {
        auto client = m_server->newClient();
        // For kNoToken there is no entry, and the empty bearer that results stands for an
        // anonymous request.
        client->bearer = m_tokens.value(caller);
        for (const Rule &rule : whoMayDoWhat()) {
            const QString path = samplePath(rule.pattern);
            // Unlike a wrong answer, a missing sample ends the test at once, since the route
            // cannot be probed at all.
            QVERIFY2(!path.isEmpty(), qPrintable("no sample record for " + rule.pattern));
            // Methods other than GET, DELETE included, send an empty JSON object; a GET goes out
            // with no body.
            const bool write = rule.method != u"GET";
            const ApiReply reply =
                client->send(rule.method.toLatin1(), path, write ? QByteArray("{}") : QByteArray());
            // A public route must not care who asks: compare with the anonymous answer.
            int publicStatus = 0;
            // The fixture's own client gets no bearer in this test, which makes its answer the
            // anonymous one. Setting a token on it would spoil the comparison. The request is
            // repeated for each caller, so the two answers compared come from about the same
            // moment.
            if (rule.allowed == kPublic && rule.method == u"GET")
                publicStatus = m_server->client().send("GET", path).status;
            else if (rule.allowed == kPublic)
                publicStatus = m_server->client().send(rule.method.toLatin1(), path, "{}").status;
            // samplePath() changes a pattern only by filling placeholders, so a path that differs
            // from its pattern is one that names a sample.
            const QString problem = verdict(rule, caller, reply, path != rule.pattern, publicStatus);
            if (!problem.isEmpty())
                wrong.append(
                    QStringLiteral("%1 %2 as %3: %4").arg(rule.method, rule.pattern, caller, problem));
            ++probes;
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    // Guards against a loop that skips work: with no callers or no rows, the list of mismatches
    // would be empty and the check above would pass.
    QCOMPARE(probes, callers.size() * whoMayDoWhat().size());
}

// QImage works without a GUI application, so the core application is enough here. The .moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServerAccess)
#include "tst_server_access.moc"
