// Customers' disputes about their bookings, as the host follows them.
//   GET  /host/disputes?status=open|closed   management: {items}, newest first
//   GET  /host/disputes/count                management: {open, awaitingReply}
//   GET  /host/disputes/{id}                 management: the dispute with its "messages"
//   POST /host/disputes/{id}/messages        management: {body (2 to 4000 characters), files: up to 4
//                                            images as data URLs}; the images are checked and encoded
//                                            anew on a worker; 409 once the dispute is closed
//   POST /_test/host/disputes                (test routes) a customer's dispute, as the marketplace opens it
// The host's reply hands the dispute to the service's team ("under_review").
#include "core/crypto.h"
#include "core/database.h"
#include "espaces/espaceroutes.h"
#include "http/router.h"
#include "http/workpool.h"
#include "routes.h"
#include "serverconfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace zelka::server {

namespace {

// Serves the host's view of disputes from two tables: disputes, where the status column sits
// beside a JSON text of details, and dispute_messages, the thread. Reads look rows up by the
// caller's organisation and pass them through disputeJson, which merges the column into the JSON
// and derives flags from it. A reply is validated first, then its images, if it has any, are
// stored on a worker, and storeReply checks the dispute again before writing the message and
// moving the status. Image addresses are stored without the origin and completed on reading.
const QString kAwaitingHost = QStringLiteral("awaiting_host");
const QString kUnderReview = QStringLiteral("under_review");
// The refusal texts in replyToDispute spell out 4 and 4000 by hand, so a change to either limit
// must be made there too.
constexpr int kMaxDisputeFiles = 4;
constexpr int kMaxReplyChars = 4000;

const QHash<QString, QString> &statusLabels() {
    static const QHash<QString, QString> labels{{kAwaitingHost, "Réponse attendue"},
                                                {kUnderReview, "En examen"},
                                                {"awaiting_guest", "En attente du client"},
                                                {"resolved", "Résolu"},
                                                {"rejected", "Rejeté"},
                                                {"withdrawn", "Retiré"}};
    return labels;
}

// Any status not named here counts as open, an unknown one included. The list, the counts and the
// reply check all rely on this one test, so a new final status has to be added here.
bool isClosed(const QString &status) {
    return status == u"resolved" || status == u"rejected" || status == u"withdrawn";
}

// The keys inserted here replace any of the same name in data, so the status column wins over the
// stored JSON. Text that does not parse gives an empty object, and the dispute then carries only
// these derived keys.
QJsonObject disputeJson(const QString &status, const QString &data) {
    QJsonObject dispute = QJsonDocument::fromJson(data.toUtf8()).object();
    dispute.insert("status", status);
    // A status without a label is shown as its own code.
    dispute.insert("statusLabel", statusLabels().value(status, status));
    dispute.insert("open", !isClosed(status));
    const bool expected = status == kAwaitingHost;
    dispute.insert("replyExpected", expected);
    const QDateTime respondBy =
        QDateTime::fromString(dispute.value("respondBy").toString(), Qt::ISODateWithMs);
    // Only a dispute waiting for the host can be overdue: once the host has replied, a past
    // respondBy no longer counts. A missing or unreadable date gives false.
    dispute.insert("overdue", expected && respondBy.isValid() && respondBy < QDateTime::currentDateTimeUtc());
    return dispute;
}

HttpResponse listDisputes(RequestContext &ctx) {
    const QString filter = ctx.request.query.queryItemValue(QStringLiteral("status"));
    // Any other value of the filter, or none, lists the open disputes.
    const bool closed = filter == u"closed";
    QSqlQuery q =
        ctx.services.db.exec(QStringLiteral("SELECT status, data FROM disputes WHERE organization_id = ?"
                                            " ORDER BY created_at DESC, rowid DESC"),
                             {ctx.member().organizationId});
    QJsonArray items;
    while (q.next()) {
        const QString status = q.value(0).toString();
        // Filtered here rather than in the SQL, so that the list and the "open" flag of each item
        // follow the same isClosed.
        if (isClosed(status) == closed)
            items.append(disputeJson(status, q.value(1).toString()));
    }
    return jsonResponse(200, QJsonObject{{"items", items}});
}

HttpResponse countDisputes(RequestContext &ctx) {
    QSqlQuery q =
        ctx.services.db.exec(QStringLiteral("SELECT status FROM disputes WHERE organization_id = ?"),
                             {ctx.member().organizationId});
    int open = 0;
    int awaiting = 0;
    while (q.next()) {
        const QString status = q.value(0).toString();
        if (!isClosed(status))
            ++open;
        // Counted within the open ones, since awaiting_host is not a closed status: two awaiting
        // the host, one under review and one resolved give open 3, awaitingReply 2.
        if (status == kAwaitingHost)
            ++awaiting;
    }
    return jsonResponse(200, QJsonObject{{"open", open}, {"awaitingReply", awaiting}});
}

std::optional<QJsonObject> disputeWithThread(Database &db, const QString &origin, const QString &org,
                                             const QString &id) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT status, data FROM disputes WHERE organization_id = ? AND id = ?"), {org, id});
    // An id belonging to another organisation ends here, exactly like one that does not exist.
    if (!q.next())
        return std::nullopt;
    QJsonObject dispute = disputeJson(q.value(0).toString(), q.value(1).toString());
    // This query filters by dispute alone, so it must stay after the organisation check above. The
    // thread reads oldest first, and rowid keeps the insertion order of messages stamped with the
    // same millisecond.
    QSqlQuery m =
        db.exec(QStringLiteral("SELECT author, author_name, body, files, created_at FROM dispute_messages"
                               " WHERE dispute_id = ? ORDER BY created_at, rowid"),
                {id});
    QJsonArray messages;
    while (m.next()) {
        const QString author = m.value(0).toString();
        QJsonArray files;
        for (const QJsonValue &file : QJsonDocument::fromJson(m.value(3).toString().toUtf8()).array()) {
            QJsonObject object = file.toObject();
            const QString url = object.value("url").toString();
            // Only addresses relative to this server get the origin: "/uploads/x" becomes the
            // origin followed by "/uploads/x", while an absolute address is left as it is.
            if (url.startsWith(u'/'))
                object.insert("url", origin + url);
            files.append(object);
        }
        messages.append(QJsonObject{{"mine", author == u"host"},
                                    {"author", author},
                                    {"authorName", m.value(1).toString()},
                                    {"body", m.value(2).toString()},
                                    {"files", files},
                                    {"createdAt", isoUtc(m.value(4).toLongLong())}});
    }
    dispute.insert("messages", messages);
    return dispute;
}

HttpResponse getDispute(RequestContext &ctx) {
    const auto found =
        disputeWithThread(ctx.services.db, ctx.services.origin, ctx.member().organizationId, ctx.param("id"));
    return found ? jsonResponse(200, *found) : errors::resourceNotFound();
}

// Empty when the organisation has no such dispute. replyToDispute asks before any image work, and
// storeReply asks again before writing.
std::optional<QString> disputeStatus(Database &db, const QString &org, const QString &id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT status FROM disputes WHERE organization_id = ? AND id = ?"),
                          {org, id});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Checked again once the images are stored: the dispute may have closed meanwhile.
HttpResponse storeReply(Services &services, const Caller &caller, const QString &id, const QString &text,
                        const espaces::StoredPhotos &photos) {
    // refused is the zero-based index of the photo turned down, negative when there is none. The
    // host counts from one, so index 0 is reported as photo 1.
    if (photos.refused >= 0)
        return errors::validation(
            QStringLiteral("Photo n° %1 : %2").arg(photos.refused + 1).arg(photos.problem));
    if (photos.writeFailed)
        return errors::internal();
    // By now the images are already stored, so every refusal from here on must go through this
    // helper; a plain return would leave files that no message refers to.
    const auto refuse = [&](const HttpResponse &refusal) {
        services.images->remove(photos.names);
        return refusal;
    };
    const auto status = disputeStatus(services.db, caller.organizationId, id);
    if (!status)
        return refuse(errors::resourceNotFound());
    if (isClosed(*status))
        return refuse(
            errorResponse(409, QStringLiteral("DISPUTE_CLOSED"), QStringLiteral("Ce litige est clôturé")));
    // The quota is tested before recordInQuota adds these photos to it, with the count and bytes
    // as stored rather than as sent.
    if (auto refused = espaces::photoQuotaRefusal(*services.images, caller.organizationId,
                                                  int(photos.names.size()), photos.bytes()))
        return refuse(*refused);
    espaces::recordInQuota(*services.images, caller.organizationId, photos);
    QJsonArray files;
    // Stored without the origin, which disputeWithThread adds on each read, so old messages follow
    // a change of origin.
    for (const QString &name : photos.names)
        files.append(QJsonObject{{"url", QStringLiteral("/uploads/") + name}});
    const qint64 now = nowMs();
    services.db.exec(
        QStringLiteral("INSERT INTO dispute_messages (id, dispute_id, author, author_name, body, files,"
                       " created_at) VALUES (?, ?, 'host', ?, ?, ?, ?)"),
        {crypto::newId(), id, QStringLiteral("Vous"), text,
         QString::fromUtf8(QJsonDocument(files).toJson(QJsonDocument::Compact)), now});
    // Whatever open status the dispute had, a reply moves it to under review, which also clears
    // replyExpected and overdue.
    services.db.exec(
        QStringLiteral("UPDATE disputes SET status = ?, updated_at = ? WHERE organization_id = ? AND id = ?"),
        {kUnderReview, now, caller.organizationId, id});
    // The dereference relies on disputeStatus having found the dispute above, under the same
    // organisation.
    return jsonResponse(201, *disputeWithThread(services.db, services.origin, caller.organizationId, id));
}

// Ends in one of three ways: an immediate answer for a refusal, storeReply directly when there are
// no images, or image work on the pool followed by storeReply.
Offload replyToDispute(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    // Trimmed before measuring, so blanks alone are refused, as is a body that is not a string,
    // which reads as empty. The size counts UTF-16 units: an emoji outside the basic plane takes
    // two.
    const QString text = body.value("body").toString().trimmed();
    if (text.size() < 2 || text.size() > kMaxReplyChars)
        return Offload::answer(
            errors::validation(QStringLiteral("La réponse compte de 2 à 4000 caractères")));
    const QJsonValue files = body.value("files");
    // An absent "files" means no images, but an explicit null is refused, being neither undefined
    // nor an array.
    if (!files.isUndefined() && !files.isArray())
        return Offload::answer(
            errors::validation(QStringLiteral("« files » doit être une liste de data URL")));
    const QJsonArray dataUrls = files.toArray();
    if (dataUrls.size() > kMaxDisputeFiles)
        return Offload::answer(errors::validation(QStringLiteral("4 photos au plus")));
    Services *services = &ctx.services;
    const Caller caller = ctx.member();
    const QString id = ctx.param("id");
    const auto status = disputeStatus(services->db, caller.organizationId, id);
    if (!status)
        return Offload::answer(errors::resourceNotFound());
    // With nothing to encode, the pool is bypassed, so a text reply still goes through when the
    // pool is full. The empty photos make storeReply skip its photo refusals.
    if (dataUrls.isEmpty())
        return Offload::at(
            [services, caller, id, text]() { return storeReply(*services, caller, id, text, {}); });
    const qint64 maxBytes = services->config.maxImageBytes;
    ImageStore *store = services->images;
    // The work may run after this handler has returned, so it captures copies and long-lived
    // pointers, never ctx. The worker part only stores images; all database access stays in the
    // step it returns.
    auto work =
        services->imageWork->tryRun([dataUrls, maxBytes, store, services, caller, id, text]() -> FinishStep {
            const espaces::StoredPhotos stored = espaces::storePhotos(dataUrls, maxBytes, store);
            return [services, caller, id, text, stored]() {
                return storeReply(*services, caller, id, text, stored);
            };
        });
    // The pool took no work, so no image has been stored and there is nothing to remove.
    if (!work)
        return Offload::answer(WorkPool::busy());
    return Offload::later(*work);
}

// Stands in for the marketplace, where customers open their disputes: the
// given keys as the dispute says them, and a first message from the customer.
HttpResponse createTestDispute(RequestContext &ctx) {
    QJsonObject body = ctx.body();
    const QString status = body.value("status").toString(kAwaitingHost);
    // The status lives in its own column; disputeJson puts it back on reading.
    body.remove("status");
    const QString id = crypto::newId();
    const QString org = ctx.member().organizationId;
    Database &db = ctx.services.db;
    QSqlQuery count =
        db.exec(QStringLiteral("SELECT COUNT(*) FROM disputes WHERE organization_id = ?"), {org});
    const int n = count.next() ? count.value(0).toInt() + 1 : 1;
    // Set after the body is read, so an "id" sent by the caller is replaced, as is "createdAt"
    // below. A "number" that was sent is kept.
    body.insert("id", id);
    if (!body.contains("number"))
        body.insert("number", QStringLiteral("LIT-%1").arg(n, 4, 10, QChar(u'0')));
    const qint64 now = nowMs();
    body.insert("createdAt", isoUtc(now));
    db.exec(QStringLiteral(
                "INSERT INTO disputes (id, organization_id, number, status, data, created_at, updated_at)"
                " VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {id, org, body.value("number").toString(), status,
             QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), now, now});
    const QString first = body.value("description").toString();
    // Without a description the dispute opens with an empty thread.
    if (!first.isEmpty())
        db.exec(
            QStringLiteral("INSERT INTO dispute_messages (id, dispute_id, author, author_name, body, files,"
                           " created_at) VALUES (?, ?, 'guest', ?, ?, '[]', ?)"),
            {crypto::newId(), id, body.value("guestName").toString(QStringLiteral("Client")), first, now});
    return jsonResponse(201, *disputeWithThread(db, ctx.services.origin, org, id));
}

} // namespace

void registerDisputeRoutes(Router &router) {
    RouteOptions host;
    host.access = Access::management();
    // Copied from host, so the reply route keeps the management access and differs only in
    // carrying photos.
    RouteOptions reply = host;
    reply.carriesPhoto = true;
    router.add(QStringLiteral("GET"), QStringLiteral("/host/disputes"), listDisputes, host);
    router.add(QStringLiteral("GET"), QStringLiteral("/host/disputes/count"), countDisputes, host);
    router.add(QStringLiteral("GET"), QStringLiteral("/host/disputes/{id}"), getDispute, host);
    router.addOffloaded(QStringLiteral("POST"), QStringLiteral("/host/disputes/{id}/messages"),
                        replyToDispute, reply);
}

// Kept apart from registerDisputeRoutes, so registering the ordinary routes does not bring in the
// test one.
void registerDisputeTestRoutes(Router &router) {
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/host/disputes"), createTestDispute);
}

} // namespace zelka::server
