/*
 * Performs the console's HTTP calls and exposes its reads as providers. A write goes through an
 * AdminApi method, which wraps its value in a small JSON body and ignores the answer; a read
 * awaits the answer and checks its JSON shape before handing it on. The providers turn that answer
 * into a QVariant map or list, so that QML can use it. Ids placed in a path go through segment().
 * Nothing is caught here: a failed request or an answer of the wrong shape reaches the caller as
 * an exception.
 */
#include "admin_api.h"

#include <QUrl>

#include "core/api/api_client.h"
#include "core/api/api_config.h"

namespace {
// Throws for whatever is not a JSON object, null or a missing value included, since toObject()
// alone would quietly give an empty object and the screen would look merely empty. The text in
// what names the read in the message.
QJsonObject requireObject(const QJsonValue &v, const char *what) {
    if (!v.isObject())
        throw ProgrammingError(std::string(what) + " : un objet était attendu");
    return v.toObject();
}

QJsonArray requireList(const QJsonValue &v, const char *what) {
    if (!v.isArray())
        throw ProgrammingError(std::string(what) + " : une liste était attendue");
    return v.toArray();
}

ApiClient *clientOf(ProviderRef &ref) {
    return ref.container()->notifier<ApiClient>();
}

// A coroutine: path is taken by value so that it lives in the frame across the wait, while ref, a
// mere reference, is used only before the first suspension. The pointer in what is read after it,
// so callers must pass a string literal.
QCoro::Task<QVariant> readObject(ProviderRef &ref, QString path, const char *what) {
    const QJsonValue answer = co_await clientOf(ref)->get(path);
    co_return requireObject(answer, what).toVariantMap();
}

QCoro::Task<QVariant> readList(ProviderRef &ref, QString path, const char *what) {
    const QJsonValue answer = co_await clientOf(ref)->get(path);
    co_return requireList(answer, what).toVariantList();
}
} // namespace

QString AdminApi::segment(const QString &id) {
    return encodePathSegment(id);
}

// An empty orgId leaves its pair out altogether, rather than sending "orgId=" with no value;
// "limit" is sent in both cases.
QList<QPair<QString, QString>> AdminApi::activityQuery(const QString &orgId) {
    QList<QPair<QString, QString>> query;
    if (!orgId.isEmpty())
        query.append({QStringLiteral("orgId"), orgId});
    query.append({QStringLiteral("limit"), QStringLiteral("200")});
    return query;
}

// The value goes out as a JSON string whatever it stands for: "true" is sent as text, not as a
// boolean.
QCoro::Task<void> AdminApi::setSetting(QString key, QString value) {
    const QJsonObject body{{QStringLiteral("value"), value}};
    co_await m_api->patch(QStringLiteral("/admin/settings/") + segment(key), body);
}

// The text is put in the query unchanged; trimming and the minimum length are up to the caller, as
// AdminUserSearch::searchNow does.
QCoro::Task<QJsonArray> AdminApi::searchUsers(QString text) {
    QueryParams query;
    query.insert(QStringLiteral("q"), text);
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/admin/users"), query);
    co_return requireList(answer, "utilisateurs");
}

QCoro::Task<void> AdminApi::setActive(QString userId, bool active) {
    const QJsonObject body{{QStringLiteral("active"), active}};
    co_await m_api->patch(QStringLiteral("/admin/users/") + segment(userId) + QStringLiteral("/active"),
                          body);
}

QCoro::Task<QJsonObject> AdminApi::impersonate(QString userId) {
    const QJsonValue answer = co_await m_api->post(QStringLiteral("/admin/impersonate/") + segment(userId));
    co_return requireObject(answer, "impersonation");
}

QCoro::Task<QJsonArray> AdminApi::activity(QString orgId) {
    // QueryParams is sorted by key: "limit" would go before "orgId", so the
    // query is written here in its own order.
    QString path = QStringLiteral("/admin/activity?");
    QStringList pairs;
    // Only values are escaped, the keys being fixed plain words. For orgId "a&b" the path ends in
    // "?orgId=a%26b&limit=200"; unescaped, the "&" would start another parameter.
    for (const auto &[key, value] : activityQuery(orgId))
        pairs.append(key + u'=' + QString::fromUtf8(QUrl::toPercentEncoding(value)));
    path += pairs.join(u'&');
    const QJsonValue answer = co_await m_api->get(path);
    co_return requireList(answer, "journal");
}

QCoro::Task<void> AdminApi::setBetaSettings(bool enabled) {
    const QJsonObject body{{QStringLiteral("enabled"), enabled}};
    co_await m_api->patch(QStringLiteral("/admin/beta-access/settings"), body);
}

QCoro::Task<void> AdminApi::setBetaStatus(QString id, QString status) {
    const QJsonObject body{{QStringLiteral("status"), status}};
    co_await m_api->patch(QStringLiteral("/admin/beta-access/") + segment(id), body);
}

QCoro::Task<void> AdminApi::deleteBetaRequest(QString id) {
    co_await m_api->del(QStringLiteral("/admin/beta-access/") + segment(id));
}

// All the texts travel together in one object under "content", keyed by text, whereas
// adminLandingProvider reads them back as a list.
QCoro::Task<void> AdminApi::saveLanding(QJsonObject texts) {
    const QJsonObject body{{QStringLiteral("content"), texts}};
    co_await m_api->put(QStringLiteral("/admin/landing"), body);
}

const ProviderDef adminOverviewProvider(QStringLiteral("adminOverviewProvider"), [](ProviderRef &ref) {
    return readObject(ref, QStringLiteral("/admin/overview"), "vue d'ensemble");
});
const ProviderDef adminSettingsProvider(QStringLiteral("adminSettingsProvider"), [](ProviderRef &ref) {
    return readList(ref, QStringLiteral("/admin/settings"), "réglages");
});
const ProviderDef
    adminOrganizationsProvider(QStringLiteral("adminOrganizationsProvider"), [](ProviderRef &ref) {
        return readList(ref, QStringLiteral("/admin/organizations"), "organisations");
    });
const ProviderDef adminOrgDetailProvider(QStringLiteral("adminOrgDetailProvider"), [](ProviderRef &ref) {
    return readObject(ref, QStringLiteral("/admin/organizations/") + AdminApi::segment(ref.arg().toString()),
                      "organisation");
});
// Goes through AdminApi::activity rather than readList so that the query is built in one place.
// The return type is spelled out because a lambda that is a coroutine cannot have it deduced. An
// absent argument becomes an empty string, which reads the journal without an organisation filter.
const ProviderDef adminActivityProvider(QStringLiteral("adminActivityProvider"),
                                        [](ProviderRef &ref) -> QCoro::Task<QVariant> {
                                            // A local of this coroutine, so it stays alive in the
                                            // frame while the activity() call it started is still
                                            // waiting.
                                            AdminApi api(clientOf(ref));
                                            const QJsonArray entries =
                                                co_await api.activity(ref.arg().toString());
                                            co_return entries.toVariantList();
                                        });
// Expects an object where the organisations and settings reads expect a list; swapping readObject
// for readList here would make every successful answer throw.
const ProviderDef
    adminBetaRequestsProvider(QStringLiteral("adminBetaRequestsProvider"), [](ProviderRef &ref) {
        return readObject(ref, QStringLiteral("/admin/beta-access"), "demandes d'accès");
    });
const ProviderDef adminLandingProvider(QStringLiteral("adminLandingProvider"), [](ProviderRef &ref) {
    return readList(ref, QStringLiteral("/admin/landing"), "textes");
});
