// /vovad/qr: the guests' entry badges of a reservation.
//   GET   /vovad/qr/badges/{reservation id}  management, the front desk and security (who
//                                            check guests in): the badges, oldest first
//   POST  /vovad/qr/badge                    management and the front desk:
//                                            {reservationId, nomInvite, telephone?, typeBadge?,
//                                             tableAssignee?} -> 201 {badge, qrImage}
//   PATCH /vovad/qr/badge/{id}/revoquer      management and the front desk: the badge, revoked
//   POST  /vovad/qr/scanner                  management, the front desk and security (the access
//                                            gate): {codeQr, agentNom?} -> {succes, nom?, typeBadge?,
//                                            details}; an active badge of the organisation is admitted
//                                            once, and so is a ticket sold online for one of its
//                                            events; a revoked one, one already in or an unknown code
//                                            is refused
//
// The QR payload ("codeQr") is what the entrance accepts, so it is drawn
// from the system's cryptographic source and never from the client.
#include "billetterie/billetteriestore.h"
#include "core/crypto.h"
#include "core/database.h"
#include "http/router.h"
#include "routes.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <memory>

#include <qrencode.h>

namespace zelka::server {

namespace {

const QStringList kTypes{QStringLiteral("STANDARD"), QStringLiteral("VIP"), QStringLiteral("PRESSE"),
                         QStringLiteral("ORGANISATEUR")};
const QString kActive = QStringLiteral("ACTIF");
const QString kRevoked = QStringLiteral("REVOQUE");
const QString kCodePrefix = QStringLiteral("ZELKA_BADGE_");
// No 0/O or 1/I: a code read out or typed at the door cannot be mistaken.
const QString kCodeAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
constexpr int kCodeLength = 20; // 100 bits
constexpr int kMaxName = 120;
constexpr int kMaxPhone = 30;
constexpr int kMaxTable = 40;
constexpr int kMaxIdLength = 64;
// A large event; more is a runaway client, not a guest list.
constexpr int kMaxBadgesPerReservation = 5000;
constexpr int kQrModulePixels = 8;
// Far above any code this service or a device of the organisation prints.
constexpr int kMaxScannedCode = 512;
constexpr int kMaxAgentName = 120;
constexpr int kQrQuietZone = 4;

Access badgeReaders() {
    return Access::managementAnd({roles::receptionniste, roles::securite});
}

Access badgeWriters() {
    return Access::managementAnd({roles::receptionniste});
}

const QString kBadgeSelect = QStringLiteral("SELECT id, reservation_id, nom_invite, telephone, type_badge, "
                                            "table_assignee, code_qr, statut, checked_in, created_at "
                                            "FROM qr_badges WHERE organization_id = ?");

QJsonObject present(const QSqlQuery &q) {
    QJsonObject badge{{"id", q.value(0).toString()},
                      {"reservationId", q.value(1).toString()},
                      {"nomInvite", q.value(2).toString()},
                      {"typeBadge", q.value(4).toString()},
                      {"codeQr", q.value(6).toString()},
                      {"statut", q.value(7).toString()},
                      {"checkedIn", q.value(8).toInt() != 0},
                      {"createdAt", isoUtc(q.value(9).toLongLong())}};
    if (!q.value(3).isNull())
        badge.insert("telephone", q.value(3).toString());
    if (!q.value(5).isNull())
        badge.insert("tableAssignee", q.value(5).toString());
    return badge;
}

std::optional<QJsonObject> findBadge(Database &db, const QString &org, const QString &id) {
    QSqlQuery q = db.exec(kBadgeSelect + QStringLiteral(" AND id = ?"), {org, id});
    if (!q.next())
        return std::nullopt;
    return present(q);
}

bool isReservationOf(Database &db, const QString &org, const QString &id) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT 1 FROM reservations WHERE organization_id = ? AND id = ?"), {org, id});
    return q.next();
}

qint64 badgeCount(Database &db, const QString &org, const QString &reservationId) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT COUNT(*) FROM qr_badges WHERE organization_id = ? AND reservation_id = ?"),
        {org, reservationId});
    return q.next() ? q.value(0).toLongLong() : 0;
}

QString newCode() {
    QString code = kCodePrefix;
    for (int i = 0; i < kCodeLength; ++i)
        code.append(kCodeAlphabet.at(QRandomGenerator::system()->bounded(int(kCodeAlphabet.size()))));
    return code;
}

struct QrFree {
    void operator()(QRcode *code) const { QRcode_free(code); }
};

// The code as a PNG data URL, for the app to show at once.
QString qrImageOf(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, QrFree> code(QRcode_encodeData(
        int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M));
    if (!code)
        return {};
    const int side = (code->width + 2 * kQrQuietZone) * kQrModulePixels;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                for (int dy = 0; dy < kQrModulePixels; ++dy) {
                    uchar *line = image.scanLine((y + kQrQuietZone) * kQrModulePixels + dy);
                    std::fill_n(line + (x + kQrQuietZone) * kQrModulePixels, kQrModulePixels, uchar(0));
                }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

struct Fields {
    QString reservationId;
    QString nomInvite;
    QVariant telephone;
    QString typeBadge = kTypes.first();
    QVariant tableAssignee;
};

// An optional text: absent, null or blank is none; too long is refused.
std::optional<QString> readOptional(const QJsonObject &body, const char *key, int maxLength, QVariant &out) {
    const QJsonValue value = body.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (!value.isString() || text.size() > maxLength)
        return QStringLiteral("« %1 » doit être un texte de %2 caractères au plus").arg(QLatin1String(key)).arg(maxLength);
    if (!text.isEmpty())
        out = text;
    return std::nullopt;
}

std::optional<QString> readFields(const QJsonObject &body, Fields &out) {
    const QJsonValue reservation = body.value("reservationId");
    out.reservationId = reservation.toString();
    if (!reservation.isString() || out.reservationId.isEmpty() || out.reservationId.size() > kMaxIdLength)
        return QStringLiteral("« reservationId » est requis");
    const QJsonValue name = body.value("nomInvite");
    out.nomInvite = name.toString().trimmed();
    if (!name.isString() || out.nomInvite.isEmpty() || out.nomInvite.size() > kMaxName)
        return QStringLiteral("« nomInvite » est requis (au plus %1 caractères)").arg(kMaxName);
    const QJsonValue type = body.value("typeBadge");
    if (!type.isUndefined() && !type.isNull()) {
        if (!type.isString() || !kTypes.contains(type.toString()))
            return QStringLiteral("« typeBadge » doit valoir STANDARD, VIP, PRESSE ou ORGANISATEUR");
        out.typeBadge = type.toString();
    }
    if (auto problem = readOptional(body, "telephone", kMaxPhone, out.telephone))
        return problem;
    return readOptional(body, "tableAssignee", kMaxTable, out.tableAssignee);
}

QString insertBadge(Database &db, const QString &org, const Fields &fields) {
    const QString id = crypto::newId();
    // A clash of two 100-bit codes is not expected; the unique column makes
    // sure one could never let two guests in on the same code.
    for (int attempt = 0;; ++attempt) {
        try {
            db.exec(QStringLiteral("INSERT INTO qr_badges (id, organization_id, reservation_id, code_qr, "
                                   "nom_invite, telephone, type_badge, table_assignee, statut, checked_in, "
                                   "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                    {id, org, fields.reservationId, newCode(), fields.nomInvite, fields.telephone,
                     fields.typeBadge, fields.tableAssignee, kActive, nowMs()});
            return id;
        } catch (const DbError &) {
            if (attempt >= 2)
                throw;
        }
    }
}

HttpResponse listBadges(RequestContext &ctx) {
    const QString org = ctx.member().organizationId;
    const QString reservationId = ctx.param("id");
    if (!isReservationOf(ctx.services.db, org, reservationId))
        return errors::resourceNotFound();
    QSqlQuery q = ctx.services.db.exec(
        kBadgeSelect + QStringLiteral(" AND reservation_id = ? ORDER BY created_at, rowid"),
        {org, reservationId});
    QJsonArray badges;
    while (q.next())
        badges.append(present(q));
    return jsonResponse(200, badges);
}

HttpResponse createBadge(RequestContext &ctx) {
    Fields fields;
    if (auto problem = readFields(ctx.body(), fields))
        return errors::validation(*problem);
    const QString org = ctx.member().organizationId;
    Database &db = ctx.services.db;
    if (!isReservationOf(db, org, fields.reservationId))
        return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Réservation introuvable"));
    if (badgeCount(db, org, fields.reservationId) >= kMaxBadgesPerReservation)
        return errors::validation(
            QStringLiteral("Une réservation compte au plus %1 badges").arg(kMaxBadgesPerReservation));
    const auto badge = findBadge(db, org, insertBadge(db, org, fields));
    if (!badge)
        return errors::internal();
    return jsonResponse(201, QJsonObject{{"badge", *badge}, {"qrImage", qrImageOf(badge->value("codeQr").toString())}});
}

HttpResponse revokeBadge(RequestContext &ctx) {
    const QString org = ctx.member().organizationId;
    const QString id = ctx.param("id");
    QSqlQuery q = ctx.services.db.exec(
        QStringLiteral("UPDATE qr_badges SET statut = ? WHERE organization_id = ? AND id = ?"), {kRevoked, org, id});
    if (q.numRowsAffected() == 0)
        return errors::resourceNotFound();
    return jsonResponse(200, *findBadge(ctx.services.db, org, id));
}

QJsonObject gateAnswer(bool admitted, const QString &details) {
    return QJsonObject{{"succes", admitted}, {"details", details}};
}

// Not a badge: a ticket sold online for one of the organisation's events,
// let in once as a badge is.
HttpResponse answerForTicket(Database &db, const QString &org, const QString &code) {
    const std::optional<billetterie::GateTicket> ticket = billetterie::admitAtGate(db, org, code);
    if (!ticket)
        return jsonResponse(200, gateAnswer(false, QStringLiteral("Code inconnu")));
    QJsonObject answer =
        gateAnswer(ticket->admitted, ticket->admitted ? QStringLiteral("Entrée validée") : QStringLiteral("Déjà entré"));
    answer.insert("nom", ticket->acheteurNom);
    answer.insert("typeBadge", QStringLiteral("Ticket ") + ticket->typeNom);
    return jsonResponse(200, answer);
}

// The access gate's question about a code it does not read itself. The
// admission is one conditional update, so two gates scanning one badge at
// the same moment let the guest in once.
HttpResponse scanCode(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QJsonValue code = body.value("codeQr");
    if (!code.isString() || code.toString().isEmpty() || code.toString().size() > kMaxScannedCode)
        return errors::validation(
            QStringLiteral("« codeQr » est requis (au plus %1 caractères)").arg(kMaxScannedCode));
    const QJsonValue agent = body.value("agentNom");
    if (!agent.isUndefined() && !agent.isNull() &&
        (!agent.isString() || agent.toString().size() > kMaxAgentName))
        return errors::validation(
            QStringLiteral("« agentNom » doit être un texte de %1 caractères au plus").arg(kMaxAgentName));
    const QString org = ctx.member().organizationId;
    Database &db = ctx.services.db;
    const QSqlQuery admit =
        db.exec(QStringLiteral("UPDATE qr_badges SET checked_in = 1 WHERE organization_id = ? "
                               "AND code_qr = ? AND statut = ? AND checked_in = 0"),
                {org, code.toString(), kActive});
    const bool admitted = admit.numRowsAffected() == 1;
    QSqlQuery q = db.exec(kBadgeSelect + QStringLiteral(" AND code_qr = ?"), {org, code.toString()});
    if (!q.next())
        return answerForTicket(db, org, code.toString());
    const QJsonObject badge = present(q);
    QString details;
    if (admitted)
        details = badge.contains("tableAssignee")
                      ? QStringLiteral("Entrée validée · Table ") + badge.value("tableAssignee").toString()
                      : QStringLiteral("Entrée validée");
    else if (badge.value("statut").toString() == kRevoked)
        details = QStringLiteral("Badge révoqué");
    else
        details = QStringLiteral("Déjà entré");
    QJsonObject answer = gateAnswer(admitted, details);
    answer.insert("nom", badge.value("nomInvite"));
    answer.insert("typeBadge", badge.value("typeBadge"));
    return jsonResponse(200, answer);
}

} // namespace

void registerBadgeRoutes(Router &router) {
    RouteOptions reading;
    reading.access = badgeReaders();
    RouteOptions writing;
    writing.access = badgeWriters();
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/qr/badges/{id}"), listBadges, reading);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/qr/badge"), createBadge, writing);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/qr/badge/{id}/revoquer"), revokeBadge, writing);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/qr/scanner"), scanCode, reading);
}

} // namespace zelka::server
