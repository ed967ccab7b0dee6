#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"

class ApiClient;

// The back end's platform-administration calls ("/admin/..."), through the
// one shared client: whoever is signed in at that moment, never cached.
// Ids go into paths as one escaped segment each.
class APP_EXPORT AdminApi {
  public:
    explicit AdminApi(ApiClient *api) : m_api(api) {}

    QCoro::Task<void> setSetting(QString key, QString value);
    QCoro::Task<QJsonArray> searchUsers(QString text);
    QCoro::Task<void> setActive(QString userId, bool active);
    // POST with no body at all: the grant {accessToken, refreshToken?, target}.
    QCoro::Task<QJsonObject> impersonate(QString userId);
    // "orgId" first when given, then "limit" "200".
    QCoro::Task<QJsonArray> activity(QString orgId);
    QCoro::Task<void> setBetaSettings(bool enabled);
    QCoro::Task<void> setBetaStatus(QString id, QString status);
    QCoro::Task<void> deleteBetaRequest(QString id);
    QCoro::Task<void> saveLanding(QJsonObject texts);

    // One path segment: an id can never reach another path.
    static QString segment(const QString &id);
    // The query of an activity read, in the order sent.
    static QList<QPair<QString, QString>> activityQuery(const QString &orgId);

  private:
    ApiClient *m_api;
};

// Fresh reads of the console (disposed when unwatched; no device copy).
APP_EXPORT extern const ProviderDef adminOverviewProvider;
APP_EXPORT extern const ProviderDef adminSettingsProvider;
APP_EXPORT extern const ProviderDef adminOrganizationsProvider;
APP_EXPORT extern const ProviderDef adminOrgDetailProvider; // family: the organisation's id
APP_EXPORT extern const ProviderDef adminActivityProvider;  // family: the organisation's id, "" = all
APP_EXPORT extern const ProviderDef adminBetaRequestsProvider;
APP_EXPORT extern const ProviderDef adminLandingProvider;
