#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"

class ApiClient;

// One trade ("métier") an organisation can declare.
struct APP_EXPORT SectorInfo {
    QString key;
    QString label;
    QString icon; // a name of the app's icon set
    QString description;
};

// The five sectors, in the order every screen offers them.
APP_EXPORT const QList<SectorInfo> &allSectors();

class APP_EXPORT SectorsApi {
  public:
    explicit SectorsApi(ApiClient *api) : m_api(api) {}
    QCoro::Task<QJsonObject> get();
    // The same, with the last good answer kept on the device standing in
    // when the back end cannot be reached.
    QCoro::Task<QJsonObject> getKept();
    QCoro::Task<QJsonObject> set(QStringList keys);

  private:
    ApiClient *m_api;
};

// The main sector: the first declared one, or "general" when none is
// declared, when "general" is among them, or when they cannot be read.
APP_EXPORT extern const ProviderDef primarySectorProvider;
APP_EXPORT QString primarySectorOf(const QJsonObject &answer);

// The sector list for QML: [{key, label, icon, description}].
class APP_EXPORT Sectors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList all READ allAsList CONSTANT)
  public:
    using QObject::QObject;
    QVariantList allAsList() const;
};
