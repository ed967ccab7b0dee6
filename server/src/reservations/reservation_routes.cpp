// /vovad/reservations: the organisation's reservations.
//   GET   /vovad/reservations[?statut=]    every member (the till links sales to them)
//   GET   /vovad/reservations/{id}         every member; the payments ("transactions")
//                                          only for those who may see the money
//   POST  /vovad/reservations              management and the front desk
//   PATCH /vovad/reservations/{id}/statut  management and the front desk
//
// The app sends a creation with flat keys ("clientNom", "espaceId"...); the
// record read back nests the customer under "client" and the space under
// "espace", and carries the back end's "reference".
#include "core/amounts.h"
#include "core/jsonrecords.h"
#include "core/recordbounds.h"
#include "core/references.h"
#include "espaces/espacestore.h"
#include "http/router.h"
#include "routes.h"

#include <QDate>
#include <QSqlQuery>

namespace zelka::server {

namespace {

const QStringList kStatuts{QStringLiteral("OPTION"), QStringLiteral("CONFIRME"), QStringLiteral("TERMINE"),
                           QStringLiteral("ANNULE")};

const JsonRecordTable &reservations() {
    static const JsonRecordTable table(QStringLiteral("reservations"));
    return table;
}

const JsonRecordTable &transactions() {
    static const JsonRecordTable table(QStringLiteral("finance_transactions"));
    return table;
}

// Who sees what was paid on a reservation: the people who keep or take the money.
bool seesPayments(const Caller &caller) {
    return caller.isManagement() || caller.hasRole(roles::comptable) || caller.hasRole(roles::receptionniste);
}

Access writers() {
    return Access::managementAnd({roles::receptionniste});
}

// The payments recorded for the reservation: money in that names it.
QJsonArray paymentsOf(Database &db, const QString &organizationId, const QString &reservationId) {
    QJsonArray payments;
    for (const QJsonValue &value : transactions().ofReservation(db, organizationId, reservationId)) {
        const QJsonObject transaction = value.toObject();
        if (transaction.value("reservationId").toString() != reservationId)
            continue;
        if (transaction.value("type").toString(QStringLiteral("ENTREE")) != u"ENTREE")
            continue;
        payments.append(transaction);
    }
    return payments;
}

// Read a slice at a time and written out on a worker: a large list never
// holds the other requests.
QFuture<HttpResponse> listReservations(RequestContext &ctx) {
    const QString statut = ctx.request.query.queryItemValue(QStringLiteral("statut"), QUrl::FullyDecoded);
    return answerFromRows(
        ctx.services.db, ctx.services.loop, {reservations().listQuery(ctx.member().organizationId, statut)},
        [](const QList<Rows> &rows) { return jsonResponse(200, objectsOf(rows.value(0))); });
}

HttpResponse getReservation(RequestContext &ctx) {
    const QString organizationId = ctx.member().organizationId;
    auto record = reservations().find(ctx.services.db, organizationId, ctx.param("id"));
    if (!record)
        return errors::resourceNotFound();
    if (seesPayments(ctx.member()))
        record->insert("transactions", paymentsOf(ctx.services.db, organizationId, ctx.param("id")));
    return jsonResponse(200, *record);
}

std::optional<QString> textProblem(const QJsonObject &body) {
    using bounds::Text;
    return bounds::textsProblem(body, {{"clientNom", Text::Name},
                                       {"clientTelephone", Text::Phone},
                                       {"clientEmail", Text::Email},
                                       {"typeEvenement", Text::Code},
                                       {"nomEvenement", Text::Name},
                                       {"dateDebut", Text::Code},
                                       {"dateFin", Text::Code},
                                       {"notes", Text::Note},
                                       {"statut", Text::Code},
                                       {"espaceId", Text::Code},
                                       {"reference", Text::Code}});
}

std::optional<QString> guestProblem(const QJsonObject &body) {
    const QJsonValue guests = body.value("nbInvites");
    if (guests.isUndefined() || guests.isNull())
        return std::nullopt;
    const double n = guests.toDouble(-1);
    if (!guests.isDouble() || n < 0 || n > 1'000'000 || n != qint64(n))
        return QStringLiteral("« nbInvites » doit être un nombre entier de 0 à 1 000 000");
    return std::nullopt;
}

QString statutMessage() {
    return QStringLiteral("« statut » doit valoir OPTION, CONFIRME, TERMINE ou ANNULE");
}

// A status sent at creation follows the rule of a status change.
std::optional<QString> statutProblem(const QJsonObject &body) {
    const QJsonValue statut = body.value("statut");
    if (statut.isUndefined() || statut.isNull() || kStatuts.contains(statut.toString()))
        return std::nullopt;
    return statutMessage();
}

std::optional<QString> creationProblem(QJsonObject &body) {
    if (auto problem = textProblem(body))
        return problem;
    if (auto problem = statutProblem(body))
        return problem;
    if (auto problem = guestProblem(body))
        return problem;
    // The amounts the dashboard adds up: what is owed and what was paid.
    for (const char *key : {"montantTotal", "acompteVerse", "cautionVersee"}) {
        if (auto problem = amounts::normalise(body, QLatin1String(key)))
            return problem;
    }
    // More paid ahead than the whole price would show a negative balance everywhere.
    if (body.value("montantTotal").isDouble() && body.value("acompteVerse").isDouble() &&
        body.value("acompteVerse").toDouble() > body.value("montantTotal").toDouble())
        return QStringLiteral("« acompteVerse » ne peut pas dépasser « montantTotal »");
    return std::nullopt;
}

// The customer as the record keeps it: from the flat creation keys when the
// body has them, else as an object given whole.
QJsonObject clientOf(const QJsonObject &body) {
    QJsonObject client = body.value("client").toObject();
    const std::pair<const char *, const char *> flat[] = {
        {"clientNom", "nom"}, {"clientTelephone", "telephone"}, {"clientEmail", "email"}};
    for (const auto &[from, to] : flat) {
        if (body.contains(QLatin1String(from)))
            client.insert(QLatin1String(to), body.value(QLatin1String(from)));
    }
    return client;
}

QJsonObject espaceOf(Database &db, const QString &organizationId, const QString &espaceId) {
    const auto espace = espaces::find(db, organizationId, espaceId);
    if (!espace)
        return {};
    QJsonObject shown{{"id", espaceId}};
    for (const char *key : {"nom", "commune", "adresse", "capaciteMax"}) {
        if (espace->contains(QLatin1String(key)))
            shown.insert(QLatin1String(key), espace->value(QLatin1String(key)));
    }
    return shown;
}

// "VUZ-<year>-<number>", numbered within the organisation; the invoice
// number is the same with "FAC-".
QString nextReference(Database &db, const QString &organizationId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM reservations WHERE organization_id = ?"),
                          {organizationId});
    const qint64 count = q.next() ? q.value(0).toLongLong() : 0;
    return QStringLiteral("VUZ-%1-%2")
        .arg(QDate::currentDate().year())
        .arg(count + 1, 5, 10, QLatin1Char('0'));
}

bool hasFlatClient(const QJsonObject &body) {
    return body.contains("clientNom") || body.contains("clientTelephone") || body.contains("clientEmail");
}

QJsonObject recordFrom(Database &db, const QString &organizationId, QJsonObject body) {
    if (hasFlatClient(body)) {
        body.insert("client", clientOf(body));
        for (const char *key : {"clientNom", "clientTelephone", "clientEmail"})
            body.remove(QLatin1String(key));
    }
    // What the back end alone writes, whatever the body says.
    for (const char *key : {"id", "createdAt", "transactions", "_count", "_pending", "espace"})
        body.remove(QLatin1String(key));
    const QString espaceId = body.value("espaceId").toString();
    if (!espaceId.isEmpty())
        body.insert("espace", espaceOf(db, organizationId, espaceId));
    // A reference brought along (an import, a quote's) is kept; else the
    // back end numbers the reservation.
    if (body.value("reference").toString().trimmed().isEmpty())
        body.insert("reference", nextReference(db, organizationId));
    return body;
}

HttpResponse createReservation(RequestContext &ctx) {
    QJsonObject body = ctx.body();
    if (auto problem = creationProblem(body))
        return errors::validation(*problem);
    const QString organizationId = ctx.member().organizationId;
    if (auto refusal = refuseForeignReferences(ctx.services.db, organizationId, body))
        return *refusal;
    const QJsonObject record = recordFrom(ctx.services.db, organizationId, body);
    if (auto problem = bounds::recordProblem(record))
        return errors::validation(*problem);
    const QJsonObject created = reservations().create(ctx.services.db, organizationId, ctx.member().accountId,
                                                      record, kStatuts.first());
    return jsonResponse(201, created);
}

HttpResponse changeStatut(RequestContext &ctx) {
    const QJsonValue statut = ctx.body().value("statut");
    if (!statut.isString() || !kStatuts.contains(statut.toString()))
        return errors::validation(statutMessage());
    const QString organizationId = ctx.member().organizationId;
    auto record = reservations().find(ctx.services.db, organizationId, ctx.param("id"));
    if (!record)
        return errors::resourceNotFound();
    record->insert("statut", statut);
    reservations().replace(ctx.services.db, organizationId, *record);
    return jsonResponse(200, *record);
}

} // namespace

void registerReservationRoutes(Router &router) {
    RouteOptions writing;
    writing.access = writers();
    router.addDeferred(QStringLiteral("GET"), QStringLiteral("/vovad/reservations"), listReservations);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/reservations"), createReservation, writing);
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/reservations/{id}"), getReservation);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/reservations/{id}/statut"), changeStatut,
               writing);
}

} // namespace zelka::server
