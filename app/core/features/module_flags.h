#pragma once

#include <QJsonObject>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"

class ApiClient;

// The organisation's module flags (module key → on/off), from the back end.
// Every known module is on unless the back end says otherwise, so a device
// that cannot read them shows everything.
APP_EXPORT extern const ProviderDef featuresProvider;

// `flags` is the flags map, or an invalid QVariant while it loads.
APP_EXPORT bool featureOn(const QVariant &flags, const QString &key);
APP_EXPORT const QStringList &knownFeatureKeys();

class APP_EXPORT FeaturesApi {
  public:
    explicit FeaturesApi(ApiClient *api) : m_api(api) {}
    QCoro::Task<QJsonObject> setFeature(QString key, bool on);

  private:
    ApiClient *m_api;
};
