// /admin/*: the platform administrators' console. Every route is theirs
// alone (Access::platformAdmin): an organisation's owner, manager or staff
// member gets 403, whatever the app shows.
//   GET   /admin/overview                      the platform's counts and money figures
//   GET   /admin/settings                      [{key, label, type, value, group}]
//   PATCH /admin/settings/{key} {value}        value as text ("1"/"0" for an on/off setting)
//   GET   /admin/users?q=                      accounts whose e-mail, name or phone holds q (2 characters at
//   least) PATCH /admin/users/{id}/active {active}    suspends or reactivates an account POST
//   /admin/impersonate/{id}              a session of that user for viewing the app as them GET
//   /admin/activity[?orgId][&limit][&before]  the log, newest first, a page at a time GET
//   /admin/organizations                 every organisation with its owner and counts GET
//   /admin/organizations/{id}            one organisation with its members
#include "accounts/auth.h"
#include "admin/adminrules.h"
#include "core/activitylog.h"
#include "core/amounts.h"
#include "core/database.h"
#include "http/router.h"
#include "routes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include <cmath>

namespace zelka::server {

namespace {

// Reads the first column of the first row, with 0 when the query gives no row. It serves for sums
// as well as counts: the overview also passes it the total of the deposits.
qint64 count(Database &db, const QString &sql, const QVariantList &values = {}) {
    QSqlQuery q = db.exec(sql, values);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// An empty text and an SQL NULL both become JSON null, so the app has one form of "nothing there"
// to handle.
QJsonValue textOrNull(const QVariant &v) {
    return v.isNull() || v.toString().isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toString());
}

// A NULL time stays null instead of turning into a date: toLongLong() would read it as 0. A member
// with no login in the log comes through here.
QJsonValue isoOrNull(const QVariant &v) {
    return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(isoUtc(v.toLongLong()));
}

// A setting that has no row yet takes the default of its definition. A stored value wins even when
// it is empty, since the test is on the row and not on its text.
QString settingValue(Database &db, const admin::SettingDef &def) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT value FROM platform_settings WHERE key = ?"), {def.key});
    return q.next() ? q.value(0).toString() : def.defaultValue;
}

HttpResponse overview(RequestContext &ctx) {
    Database &db = ctx.services.db;
    // The LL suffix matters: 30 * 24 * 3600 * 1000 is 2,592,000,000 milliseconds, more than a
    // 32-bit int can hold (2,147,483,647).
    const qint64 since = nowMs() - 30LL * 24 * 3600 * 1000;
    // Starts with a space because it is glued straight after "WHERE" or "AND" in the counts below.
    const QString live = QStringLiteral(" disabled_at IS NULL");
    // Deposits of every status are summed, unlike the wallet overview, which takes HELD and
    // RELEASED ones, so the two totals can differ. COALESCE covers an empty table, where SUM gives
    // NULL.
    const qint64 collected =
        count(db, QStringLiteral("SELECT CAST(ROUND(COALESCE(SUM(amount), 0)) AS INTEGER)"
                                 " FROM booking_deposits"));
    // findSetting can return null, as patchSetting expects, but the result is dereferenced here
    // without a test: commissionPct must stay a known setting.
    const admin::SettingDef *pct = admin::findSetting(QStringLiteral("commissionPct"));
    // The rate is read as a whole percentage, and text that is not an integer counts as 0. With
    // 12345 collected and a rate of 10, the commission is 1234.5, which llround takes to 1235.
    const qint64 rate = settingValue(db, *pct).toLongLong();
    // "users" leaves out disabled accounts but keeps suspended ones; "activeMembers" leaves out
    // both. An account created in the last 30 days and disabled since is not in "newUsers".
    return jsonResponse(
        200,
        QJsonObject{
            {"totals",
             QJsonObject{
                 {"organizations", count(db, QStringLiteral("SELECT COUNT(*) FROM organizations"))},
                 {"users", count(db, QStringLiteral("SELECT COUNT(*) FROM accounts WHERE") + live)},
                 {"activeMembers", count(db, QStringLiteral("SELECT COUNT(*) FROM accounts WHERE") + live +
                                                 QStringLiteral(" AND suspended_at IS NULL"))},
             }},
            {"last30Days",
             QJsonObject{
                 {"newOrganizations",
                  count(db, QStringLiteral("SELECT COUNT(*) FROM organizations WHERE created_at >= ?"),
                        {since})},
                 {"newUsers",
                  count(db, QStringLiteral("SELECT COUNT(*) FROM accounts WHERE created_at >= ? AND") + live,
                        {since})},
             }},
            {"finances",
             QJsonObject{
                 {"totalRevenue", collected},
                 // Whole francs: the commission is rounded, never fractional.
                 {"commissionEarned", qint64(std::llround(double(collected) * double(rate) / 100.0))},
             }},
        });
}

// Goes by the definitions, not by the table: a setting never changed still appears, with its
// default, and a stored row whose key has no definition is not shown. Each setting costs one
// query.
QJsonArray settingsJson(Database &db) {
    QJsonArray out;
    for (const admin::SettingDef &def : admin::settingDefs())
        out.append(QJsonObject{{"key", def.key},
                               {"label", def.label},
                               {"type", def.type},
                               {"value", settingValue(db, def)},
                               {"group", def.group}});
    return out;
}

HttpResponse listSettings(RequestContext &ctx) {
    return jsonResponse(200, settingsJson(ctx.services.db));
}

// Checks the key, then the value, and writes after both have passed. It answers with the whole
// list, in the same form as listSettings, so the app can replace what it shows without another
// request.
HttpResponse patchSetting(RequestContext &ctx) {
    // This lookup also limits what the table can receive: a key without a definition ends in a 404
    // before the INSERT.
    const admin::SettingDef *def = admin::findSetting(ctx.param("key"));
    if (!def)
        return errors::resourceNotFound();
    const QJsonValue value = ctx.body().value("value");
    if (const auto problem = admin::settingValueProblem(*def, value))
        return errors::validation(*problem);
    Database &db = ctx.services.db;
    // The first change of a setting inserts its row, since defaults are not stored by this code;
    // later changes update that row. The isNull() test matters because Qt binds a null QString as
    // SQL NULL.
    db.exec(QStringLiteral(
                "INSERT INTO platform_settings (key, value, updated_at) VALUES (?, ?, ?)"
                " ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"),
            {def->key, value.toString().isNull() ? QStringLiteral("") : value.toString(), nowMs()});
    // No organisation is given, as a setting belongs to the whole platform. The entity id of the
    // entry is the setting's key.
    activity::record(db, QString(), ctx.member().accountId, activity::kUpdate, QStringLiteral("Réglage"),
                     def->key);
    return jsonResponse(200, settingsJson(db));
}

// userFrom reads these columns by position, 0 to 10, so a new one goes at the end and a reordering
// must be made in both places. The LEFT JOIN keeps an account whose organisation is not found.
const QString kUserColumns = QStringLiteral("SELECT a.id, a.email, a.phone, a.first_name, a.last_name, "
                                            "a.disabled_at, a.suspended_at, a.platform_admin,"
                                            " a.organization_id, a.role, o.name FROM accounts a LEFT JOIN "
                                            "organizations o ON o.id = a.organization_id");

// Turns one kUserColumns row into the user the console shows. setActive and impersonate also read
// their decisions from this object (isPlatformAdmin, isActive, the organisation's id), so renaming
// a key here changes those checks without a compile error.
QJsonObject userFrom(const QSqlQuery &q, const ServerConfig &config) {
    const QString email = q.value(1).isNull() ? QString() : q.value(1).toString();
    // Administrators come from two places: the flag on the account and the e-mail list of the
    // configuration. An account without an e-mail is never looked up in that list.
    const bool admin = q.value(7).toInt() == 1 || (!email.isEmpty() && config.platformAdmins.contains(email));
    // An account is active when it is neither disabled nor suspended. "memberships" holds exactly
    // one entry, because the account row itself carries the organisation and the role; a NULL role
    // means the owner.
    return QJsonObject{
        {"id", q.value(0).toString()},
        {"email", textOrNull(q.value(1))},
        {"phone", textOrNull(q.value(2))},
        {"firstName", q.value(3).toString()},
        {"lastName", q.value(4).toString()},
        {"isActive", q.value(5).isNull() && q.value(6).isNull()},
        {"isPlatformAdmin", admin},
        {"memberships",
         QJsonArray{QJsonObject{
             {"organization", QJsonObject{{"id", q.value(8).toString()}, {"name", q.value(10).toString()}}},
             {"role", q.value(9).isNull() ? QStringLiteral("proprietaire") : q.value(9).toString()}}}},
    };
}

HttpResponse searchUsers(RequestContext &ctx) {
    // Full decoding turns %40 back into @, so a typed e-mail can match. The trim comes before the
    // length test: one letter and a space count as 1 character and are refused.
    const QString text = ctx.request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
    if (text.size() < 2)
        return errors::validation(QStringLiteral("Saisissez au moins 2 caractères"));
    // The queries declare the backslash as the LIKE escape character, so likePattern has to escape
    // with that same character. The text is lowercased here because the e-mail and name are
    // compared through lower().
    const QString pattern = admin::likePattern(text.toLower());
    // Suspended accounts are found too, which lets an administrator reactivate them; disabled ones
    // are not. The names are joined with a space, so a search can span both. Past 50 matches, the
    // oldest accounts are kept and the answer does not say that others exist.
    QSqlQuery q = ctx.services.db.exec(
        kUserColumns +
            QStringLiteral(" WHERE a.disabled_at IS NULL AND (lower(COALESCE(a.email, '')) LIKE ?"
                           " ESCAPE '\\' OR lower(a.first_name || ' ' || a.last_name) LIKE ? ESCAPE '\\'"
                           " OR COALESCE(a.phone, '') LIKE ? ESCAPE '\\')"
                           " ORDER BY a.created_at, a.id LIMIT 50"),
        {pattern, pattern, pattern});
    QJsonArray out;
    while (q.next())
        out.append(userFrom(q, ctx.services.config));
    return jsonResponse(200, out);
}

// Gives nothing for a disabled account as for an unknown id, so setActive and impersonate answer
// 404 in both cases. A suspended account is still returned.
std::optional<QJsonObject> userById(RequestContext &ctx, const QString &id) {
    QSqlQuery q = ctx.services.db.exec(
        kUserColumns + QStringLiteral(" WHERE a.id = ? AND a.disabled_at IS NULL"), {id});
    if (!q.next())
        return std::nullopt;
    return userFrom(q, ctx.services.config);
}

// Suspending has two more conditions than reactivating: the account must be neither the caller's
// own nor an administrator's. Both are tested before setSuspended changes anything.
HttpResponse setActive(RequestContext &ctx) {
    const QJsonValue active = ctx.body().value("active");
    // A strict type test, because toBool() gives false for whatever is not a boolean: without it,
    // a missing "active", a 1 or the text "true" would suspend the account.
    if (!active.isBool())
        return errors::validation(QStringLiteral("« active » doit être true ou false"));
    const QString id = ctx.param("id");
    const auto user = userById(ctx, id);
    if (!user)
        return errors::resourceNotFound();
    // Comes before the administrator test so that callers acting on themselves get this precise
    // answer and not the general 403 below.
    if (!active.toBool() && id == ctx.member().accountId)
        return errorResponse(409, QStringLiteral("OWN_ACCOUNT"),
                             QStringLiteral("Vous ne pouvez pas suspendre votre propre compte"));
    // Relies on the flag computed by userFrom, so administrators named in the configuration are
    // covered as well. Reactivating one is allowed.
    if (!active.toBool() && user->value("isPlatformAdmin").toBool())
        return errors::forbidden(
            QStringLiteral("Un administrateur de la plateforme ne peut pas être suspendu"));
    // The meaning is reversed between the two sides: "active": false in the body becomes true for
    // setSuspended.
    ctx.services.auth.setSuspended(id, !active.toBool());
    // Takes the organisation back out of the JSON built by userFrom. first() needs a non-empty
    // array, which holds because userFrom puts one entry there whatever the row contains.
    const QString org = user->value("memberships")
                            .toArray()
                            .first()
                            .toObject()
                            .value("organization")
                            .toObject()
                            .value("id")
                            .toString();
    // Filed under the user's organisation, not the administrator's, so the entry comes up when the
    // log is filtered on that organisation. The account recorded is the administrator who acted.
    activity::record(ctx.services.db, org, ctx.member().accountId, activity::kUpdate,
                     QStringLiteral("Utilisateur"), id);
    // Read again so that "isActive" shows the new state. The result is dereferenced untested:
    // userById still finds a suspended account, since it filters on disabled_at alone.
    return jsonResponse(200, *userById(ctx, id));
}

// Opens a session on someone else's account, so each refusal comes before the tokens are issued:
// unknown or disabled user, own account, another administrator, suspended account.
HttpResponse impersonate(RequestContext &ctx) {
    const QString id = ctx.param("id");
    const auto user = userById(ctx, id);
    if (!user)
        return errors::resourceNotFound();
    if (id == ctx.member().accountId)
        return errorResponse(409, QStringLiteral("OWN_ACCOUNT"), QStringLiteral("C'est votre propre compte"));
    if (user->value("isPlatformAdmin").toBool())
        return errors::forbidden(QStringLiteral("Impossible de voir l'app comme un autre administrateur"));
    if (!user->value("isActive").toBool())
        return errorResponse(409, QStringLiteral("ACCOUNT_SUSPENDED"),
                             QStringLiteral("Ce compte est suspendu"));
    // The user to view comes first, the administrator second. Both are plain strings, so swapping
    // them would still compile.
    const TokenPair tokens = ctx.services.auth.issueViewingTokens(id, ctx.member().accountId);
    const QString org = user->value("memberships")
                            .toArray()
                            .first()
                            .toObject()
                            .value("organization")
                            .toObject()
                            .value("id")
                            .toString();
    // Has its own action, kImpersonate, so viewings can be told apart from ordinary updates in the
    // log. The account is the administrator, the entity is the user viewed.
    activity::record(ctx.services.db, org, ctx.member().accountId, activity::kImpersonate,
                     QStringLiteral("Utilisateur"), id);
    // The trim removes the space left over when the first or last name is empty.
    const QString name =
        (user->value("firstName").toString() + u' ' + user->value("lastName").toString()).trimmed();
    return jsonResponse(200, QJsonObject{{"accessToken", tokens.accessToken},
                                         {"refreshToken", tokens.refreshToken},
                                         {"target", QJsonObject{{"id", id}, {"name", name}}}});
}

// Builds one query from the optional filters. Each filter adds its condition and its value
// together, which keeps the values in the order of the placeholders: organisation, cursor, then
// limit.
HttpResponse listActivity(RequestContext &ctx) {
    const QUrlQuery &query = ctx.request.query;
    // An absent "limit" arrives as an empty string, so activityLimit decides what that means; a
    // result without a value is answered as a validation error.
    const auto limit = admin::activityLimit(query.queryItemValue(QStringLiteral("limit")));
    if (!limit)
        return errors::validation(QStringLiteral("« limit » doit être un nombre entier positif"));
    // A condition that is always true, so that each filter can be added with AND whether or not
    // another came before it.
    QString where = QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    const QString orgId = query.queryItemValue(QStringLiteral("orgId"), QUrl::FullyDecoded);
    if (!orgId.isEmpty()) {
        where += QStringLiteral(" AND l.organization_id = ?");
        values.append(orgId);
    }
    // The cursor is the id of the last entry already received, and the comparison is strict: after
    // a page ending at 71, before=71 continues from 70 down. Entries added meanwhile have no
    // effect on the pages that follow, as they would with an offset.
    const QString before = query.queryItemValue(QStringLiteral("before"));
    if (!before.isEmpty()) {
        // Needed because toLongLong() also returns 0 on failure: without the flag, a malformed
        // cursor would give an empty page instead of an error.
        bool ok = false;
        const qint64 cursor = before.toLongLong(&ok);
        if (!ok)
            return errors::validation(QStringLiteral("« before » doit être l'id d'une entrée"));
        where += QStringLiteral(" AND l.id < ?");
        values.append(cursor);
    }
    // Bound last because LIMIT holds the last placeholder of the statement.
    values.append(*limit);
    // The order is on the id, the column the cursor compares, and not on the date: otherwise pages
    // could skip or repeat entries. The LEFT JOIN keeps entries that have no matching account.
    QSqlQuery q = ctx.services.db.exec(
        QStringLiteral("SELECT l.id, l.organization_id, l.action, l.entity_type, l.entity_id, l.created_at,"
                       " a.id, a.first_name, a.last_name, a.email FROM activity_log l"
                       " LEFT JOIN accounts a ON a.id = l.account_id") +
            where + QStringLiteral(" ORDER BY l.id DESC LIMIT ?"),
        values);
    QJsonArray out;
    while (q.next()) {
        QJsonObject entry{
            {"id", q.value(0).toString()},        {"organizationId", textOrNull(q.value(1))},
            {"action", q.value(2).toString()},    {"entityType", q.value(3).toString()},
            {"entityId", textOrNull(q.value(4))}, {"createdAt", isoUtc(q.value(5).toLongLong())}};
        // Tests the id from the joined account, so an entry without one has a null "user" rather
        // than an object full of empty names.
        entry.insert("user", q.value(6).isNull()
                                 ? QJsonValue(QJsonValue::Null)
                                 : QJsonValue(QJsonObject{{"id", q.value(6).toString()},
                                                          {"firstName", q.value(7).toString()},
                                                          {"lastName", q.value(8).toString()},
                                                          {"email", textOrNull(q.value(9))}}));
        out.append(entry);
    }
    return jsonResponse(200, out);
}

// Read by position in listOrganizations and organization. The counts are subqueries because
// joining the three tables would multiply the rows: 3 members, 4 reservations and 2 espaces would
// make 24. Suspended members are counted, disabled ones are not.
const QString kOrgColumns = QStringLiteral(
    "SELECT o.id, o.name, o.created_at, a.first_name, a.last_name, a.email,"
    " (SELECT COUNT(*) FROM accounts m WHERE m.organization_id = o.id AND m.disabled_at IS NULL),"
    " (SELECT COUNT(*) FROM reservations r WHERE r.organization_id = o.id),"
    " (SELECT COUNT(*) FROM espaces e WHERE e.organization_id = o.id)"
    " FROM organizations o LEFT JOIN accounts a ON a.id = o.owner_account_id");

// Returns every organisation at once, newest first, with no paging. One without an owner account
// still appears, with an empty owner name and a null e-mail.
HttpResponse listOrganizations(RequestContext &ctx) {
    QSqlQuery q = ctx.services.db.exec(kOrgColumns + QStringLiteral(" ORDER BY o.created_at DESC, o.id"));
    QJsonArray out;
    while (q.next())
        out.append(QJsonObject{
            {"id", q.value(0).toString()},
            {"name", q.value(1).toString()},
            {"city", QJsonValue(QJsonValue::Null)},
            {"createdAt", isoUtc(q.value(2).toLongLong())},
            {"owner", QJsonObject{{"name", (q.value(3).toString() + u' ' + q.value(4).toString()).trimmed()},
                                  {"email", textOrNull(q.value(5))}}},
            {"members", q.value(6).toLongLong()},
            {"bookings", q.value(7).toLongLong()},
            {"espaces", q.value(8).toLongLong()},
            {"apartments", 0},
            {"residences", 0},
        });
    return jsonResponse(200, out);
}

HttpResponse organization(RequestContext &ctx) {
    Database &db = ctx.services.db;
    const QString id = ctx.param("id");
    // This query stays on its row until the answer is built at the end, which is why the members
    // are read through a second query object.
    QSqlQuery q = db.exec(kOrgColumns + QStringLiteral(" WHERE o.id = ?"), {id});
    if (!q.next())
        return errors::resourceNotFound();
    QJsonArray memberships;
    // The login action is bound first because its placeholder sits in the SELECT list, ahead of
    // the one for the organisation. "role IS NOT NULL" is false for an owner and false sorts
    // first, so the owner leads the list, followed by the others by age of account.
    QSqlQuery m = db.exec(
        QStringLiteral(
            "SELECT a.id, a.first_name, a.last_name, a.email, a.role, a.suspended_at,"
            " (SELECT MAX(l.created_at) FROM activity_log l WHERE l.account_id = a.id AND l.action = ?)"
            " FROM accounts a WHERE a.organization_id = ? AND a.disabled_at IS NULL"
            " ORDER BY a.role IS NOT NULL, a.created_at, a.id"),
        {activity::kLogin, id});
    // Takes in the same accounts as the member count of kOrgColumns. Suspended members are
    // therefore listed, with "isActive" false.
    while (m.next())
        memberships.append(QJsonObject{
            {"user", QJsonObject{{"id", m.value(0).toString()},
                                 {"firstName", m.value(1).toString()},
                                 {"lastName", m.value(2).toString()},
                                 {"email", textOrNull(m.value(3))},
                                 {"lastLoginAt", isoOrNull(m.value(6))}}},
            {"role", m.value(4).isNull() ? QStringLiteral("proprietaire") : m.value(4).toString()},
            {"isActive", m.value(5).isNull()},
        });
    return jsonResponse(200, QJsonObject{{"id", id},
                                         {"name", q.value(1).toString()},
                                         {"createdAt", isoUtc(q.value(2).toLongLong())},
                                         {"type", QJsonValue(QJsonValue::Null)},
                                         {"city", QJsonValue(QJsonValue::Null)},
                                         {"bookingsCount", q.value(7).toLongLong()},
                                         {"espacesCount", q.value(8).toLongLong()},
                                         {"apartmentsCount", 0},
                                         {"memberships", memberships}});
}

} // namespace

void registerAdminRoutes(Router &router) {
    RouteOptions admins;
    admins.access = Access::platformAdmin();
    // Copied after the access is set, so the route that uses it is also limited to administrators.
    // Copying earlier would lose that restriction.
    RouteOptions secret = admins;
    secret.secretResponse = true;
    router.add(QStringLiteral("GET"), QStringLiteral("/admin/overview"), overview, admins);
    router.add(QStringLiteral("GET"), QStringLiteral("/admin/settings"), listSettings, admins);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/admin/settings/{key}"), patchSetting, admins);
    router.add(QStringLiteral("GET"), QStringLiteral("/admin/users"), searchUsers, admins);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/admin/users/{id}/active"), setActive, admins);
    // The one route here registered with the secret options, because its answer carries session
    // tokens.
    router.add(QStringLiteral("POST"), QStringLiteral("/admin/impersonate/{id}"), impersonate, secret);
    router.add(QStringLiteral("GET"), QStringLiteral("/admin/activity"), listActivity, admins);
    router.add(QStringLiteral("GET"), QStringLiteral("/admin/organizations"), listOrganizations, admins);
    router.add(QStringLiteral("GET"), QStringLiteral("/admin/organizations/{id}"), organization, admins);
    registerAdminSiteRoutes(router);
    // The money routes are registered from here but set their own access: the options above do not
    // carry over to them.
    registerAdminMoneyRoutes(router);
}

} // namespace zelka::server
