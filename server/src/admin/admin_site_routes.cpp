// /admin/* for the service's public site: the requests for access that
// visitors leave on its form, whether the form shows, and the texts of the
// download page. Platform administrators only.
//   GET    /admin/beta-access                   {items (newest first), settings {enabled}, pending}
//   PATCH  /admin/beta-access/settings {enabled}
//   PATCH  /admin/beta-access/{id} {status}     "new", "contacted", "added" or "rejected"
//   DELETE /admin/beta-access/{id}
//   GET    /admin/landing                       [{key, label, group, multiline, def, value}]
//   PUT    /admin/landing {content: {key: text}}  "" brings a text back to its default
// Test routes (--test-routes):
//   POST /_test/admin/platform-admin {email}    that account administers the platform
//   POST /_test/admin/access-requests {name, email?, phone?, message?, status?}
//   POST /_test/admin/activity {count, action?} (bearer) entries in the caller's organisation
#include "admin/adminrules.h"
#include "core/activitylog.h"
#include "core/crypto.h"
#include "core/database.h"
#include "http/router.h"
#include "routes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

namespace zelka::server {

namespace {

// Lives in platform_settings but has no entry in settingDefs, so findSetting returns null for it;
// setFormEnabled writes it directly.
const QString kFormEnabled = QStringLiteral("betaFormEnabled");

// True only when the stored value is exactly "1". A missing row, as before the first PATCH, counts
// as off.
bool formEnabled(Database &db) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT value FROM platform_settings WHERE key = ?"), {kFormEnabled});
    return q.next() && q.value(0).toString() == u"1";
}

// The GET and both PATCH handlers answer with this same object, so a client can replace its whole
// view from any of those replies.
QJsonObject requestsJson(Database &db) {
    // The id breaks ties: two requests stored in the same millisecond keep the same order from one
    // call to the next.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, name, email, phone, message, status, created_at"
                                         " FROM access_requests ORDER BY created_at DESC, id"));
    QJsonArray items;
    while (q.next())
        items.append(QJsonObject{{"id", q.value(0).toString()},
                                 {"name", q.value(1).toString()},
                                 {"email", q.value(2).toString()},
                                 {"phone", q.value(3).toString()},
                                 {"message", q.value(4).toString()},
                                 {"status", q.value(5).toString()},
                                 {"createdAt", isoUtc(q.value(6).toLongLong())}});
    // Pending means status "new" and nothing else: with two requests "new", one "contacted" and
    // one "added", the count is 2.
    QSqlQuery pending = db.exec(QStringLiteral("SELECT COUNT(*) FROM access_requests WHERE status = 'new'"));
    return QJsonObject{{"items", items},
                       {"settings", QJsonObject{{"enabled", formEnabled(db)}}},
                       {"pending", pending.next() ? pending.value(0).toLongLong() : 0}};
}

HttpResponse listRequests(RequestContext &ctx) {
    return jsonResponse(200, requestsJson(ctx.services.db));
}

HttpResponse setFormEnabled(RequestContext &ctx) {
    // The type is checked before toBool, which returns false for anything that is not a boolean.
    // Without the check, a missing field or the text "true" would switch the form off instead of
    // being refused.
    const QJsonValue enabled = ctx.body().value("enabled");
    if (!enabled.isBool())
        return errors::validation(QStringLiteral("« enabled » doit être true ou false"));
    Database &db = ctx.services.db;
    // The row may not exist yet, so this inserts it or overwrites the one with the same key. The
    // text "1" written here is what formEnabled compares with.
    db.exec(QStringLiteral(
                "INSERT INTO platform_settings (key, value, updated_at) VALUES (?, ?, ?)"
                " ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"),
            {kFormEnabled, enabled.toBool() ? QStringLiteral("1") : QStringLiteral("0"), nowMs()});
    // The empty organisation id keeps the entry out of any one organisation's name; createActivity
    // passes the caller's organisation in the same place.
    activity::record(db, QString(), ctx.member().accountId, activity::kUpdate,
                     QStringLiteral("Formulaire d'accès"));
    return jsonResponse(200, requestsJson(db));
}

HttpResponse setRequestStatus(RequestContext &ctx) {
    // A missing or non-text status becomes an empty string, which the check below refuses. Any
    // accepted status may follow any other, so a "rejected" request can return to "new" and count
    // as pending again.
    const QString status = ctx.body().value("status").toString();
    if (!admin::isAccessRequestStatus(status))
        return errors::validation(QStringLiteral("Statut inconnu"));
    Database &db = ctx.services.db;
    QSqlQuery q = db.exec(QStringLiteral("UPDATE access_requests SET status = ? WHERE id = ?"),
                          {status, ctx.param("id")});
    // No row touched means the id is unknown. Returning here, ahead of the record call, keeps
    // changes that never happened out of the activity log.
    if (q.numRowsAffected() != 1)
        return errors::resourceNotFound();
    activity::record(db, QString(), ctx.member().accountId, activity::kUpdate,
                     QStringLiteral("Demande d'accès"), ctx.param("id"));
    return jsonResponse(200, requestsJson(db));
}

// Removes the row for good, so deleting the same id a second time answers not found. The log entry
// keeps the id but none of the visitor's details.
HttpResponse deleteRequest(RequestContext &ctx) {
    Database &db = ctx.services.db;
    QSqlQuery q = db.exec(QStringLiteral("DELETE FROM access_requests WHERE id = ?"), {ctx.param("id")});
    if (q.numRowsAffected() != 1)
        return errors::resourceNotFound();
    activity::record(db, QString(), ctx.member().accountId, activity::kDelete,
                     QStringLiteral("Demande d'accès"), ctx.param("id"));
    // Unlike the PATCH handlers, this does not send the list back: the client has to drop the item
    // and adjust its pending count itself, or fetch the list again.
    return jsonResponse(200, QJsonObject{});
}

// Merges two sources: landingDefs decides which texts exist and in what order, and landing_texts
// holds only those that were changed.
QJsonArray landingJson(Database &db) {
    QHash<QString, QString> stored;
    QSqlQuery q = db.exec(QStringLiteral("SELECT key, value FROM landing_texts"));
    while (q.next())
        stored.insert(q.value(0).toString(), q.value(1).toString());
    QJsonArray out;
    // A stored row whose key is no longer defined is left out. A text without a row gets an empty
    // "value", which tells the client that "def" applies.
    for (const admin::LandingDef &def : admin::landingDefs())
        out.append(QJsonObject{{"key", def.key},
                               {"label", def.label},
                               {"group", def.group},
                               {"multiline", def.multiline},
                               {"def", def.defaultText},
                               {"value", stored.value(def.key)}});
    return out;
}

HttpResponse getLanding(RequestContext &ctx) {
    return jsonResponse(200, landingJson(ctx.services.db));
}

// Checked in full before anything is written: a bad entry changes nothing.
HttpResponse putLanding(RequestContext &ctx) {
    const QJsonValue content = ctx.body().value("content");
    if (!content.isObject())
        return errors::validation(QStringLiteral("« content » doit être un objet"));
    const QJsonObject texts = content.toObject();
    // First pass, checks only. Keys left out of the request are not looked at, so their stored
    // texts stay as they are.
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        // Without this check, a misspelt key would be stored and then never returned, since
        // landingJson lists defined keys only.
        const bool known = std::any_of(admin::landingDefs().begin(), admin::landingDefs().end(),
                                       [&it](const admin::LandingDef &def) { return def.key == it.key(); });
        if (!known)
            return errors::validation(QStringLiteral("Texte inconnu : %1").arg(it.key()));
        if (!it.value().isString())
            return errors::validation(QStringLiteral("Le texte %1 doit être un texte").arg(it.key()));
        // The length is taken before trimming, so 2000 letters followed by one space make 2001 and
        // are refused.
        if (it.value().toString().size() > admin::kMaxLandingText)
            return errors::validation(QStringLiteral("Le texte %1 dépasse %2 caractères")
                                          .arg(it.key())
                                          .arg(admin::kMaxLandingText));
    }
    Database &db = ctx.services.db;
    // Read once so that the texts saved by one request share the same updated_at.
    const qint64 now = nowMs();
    // Second pass, writes only. Text made of nothing but spaces trims to empty, so it deletes the
    // row just as "" does; deleting a key that has no row is harmless.
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        const QString text = it.value().toString().trimmed();
        if (text.isEmpty())
            db.exec(QStringLiteral("DELETE FROM landing_texts WHERE key = ?"), {it.key()});
        else
            db.exec(QStringLiteral("INSERT INTO landing_texts (key, value, updated_at) VALUES (?, ?, ?)"
                                   " ON CONFLICT (key) DO UPDATE SET value = excluded.value,"
                                   " updated_at = excluded.updated_at"),
                    {it.key(), text, now});
    }
    // One entry covers the whole request, however many texts it carried, and an empty "content"
    // object is logged too.
    activity::record(db, QString(), ctx.member().accountId, activity::kUpdate,
                     QStringLiteral("Page de téléchargement"));
    return jsonResponse(200, landingJson(db));
}

// Trims and lower-cases the address as AuthService::normaliseEmail does, so capitals and
// surrounding spaces in the request do not prevent a match. The account must already exist.
HttpResponse makePlatformAdmin(RequestContext &ctx) {
    QSqlQuery q =
        ctx.services.db.exec(QStringLiteral("UPDATE accounts SET platform_admin = 1 WHERE email = ?"),
                             {ctx.body().value("email").toString().trimmed().toLower()});
    if (q.numRowsAffected() != 1)
        return errors::resourceNotFound();
    return jsonResponse(200, QJsonObject{});
}

// Stands in for a visitor's form so that tests can fill the list. The generated id is returned for
// use in later PATCH and DELETE calls.
HttpResponse createAccessRequest(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString id = crypto::newId();
    const QString status = body.value("status").toString(QStringLiteral("new"));
    // The explicit "" defaults matter: a missing field would otherwise give a null QString, which
    // binds as SQL NULL rather than as empty text.
    ctx.services.db.exec(
        QStringLiteral("INSERT INTO access_requests (id, name, email, phone, message, status,"
                       " created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {id, body.value("name").toString(QStringLiteral("")),
         body.value("email").toString(QStringLiteral("")), body.value("phone").toString(QStringLiteral("")),
         body.value("message").toString(QStringLiteral("")), status, nowMs()});
    return jsonResponse(201, QJsonObject{{"id", id}});
}

// Writes numbered entries, so a count of 3 gives targets "0", "1" and "2". Without a count it
// writes one, and with 0 or less none.
HttpResponse createActivity(RequestContext &ctx) {
    const int n = ctx.body().value("count").toInt(1);
    const QString action = ctx.body().value("action").toString(activity::kUpdate);
    for (int i = 0; i < n; ++i)
        activity::record(ctx.services.db, ctx.member().organizationId, ctx.member().accountId, action,
                         QStringLiteral("Test"), QString::number(i));
    return jsonResponse(201, QJsonObject{{"count", n}});
}

} // namespace

// The handlers do not check the caller's rights themselves, so a route added here must be given
// the admins options too.
void registerAdminSiteRoutes(Router &router) {
    RouteOptions admins;
    admins.access = Access::platformAdmin();
    router.add(QStringLiteral("GET"), QStringLiteral("/admin/beta-access"), listRequests, admins);
    // "settings" would also fit the {id} pattern of the next route. Keep this one first, in case
    // the router takes the first match.
    router.add(QStringLiteral("PATCH"), QStringLiteral("/admin/beta-access/settings"), setFormEnabled,
               admins);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/admin/beta-access/{id}"), setRequestStatus, admins);
    router.add(QStringLiteral("DELETE"), QStringLiteral("/admin/beta-access/{id}"), deleteRequest, admins);
    router.add(QStringLiteral("GET"), QStringLiteral("/admin/landing"), getLanding, admins);
    router.add(QStringLiteral("PUT"), QStringLiteral("/admin/landing"), putLanding, admins);
}

// Kept apart from the real routes so that the server can register these only when asked to. The
// first two need no bearer, which lets a test create its first administrator.
void registerAdminTestRoutes(Router &router) {
    RouteOptions open;
    open.requiresAuth = false;
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/admin/platform-admin"), makePlatformAdmin,
               open);
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/admin/access-requests"), createAccessRequest,
               open);
    // No open options here: createActivity reads the organisation and account from ctx.member(),
    // so it needs an authenticated caller.
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/admin/activity"), createActivity);
}

} // namespace zelka::server
