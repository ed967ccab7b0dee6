/*
 * Lets QML call two static TerrainModel functions through a singleton that keeps no state of its
 * own: each call is forwarded and its result returned unchanged.
 */
#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app_export.h"
#include "terrain_model.h"

// Field mode's helpers for its sheets and dialogs.
class APP_EXPORT TerrainUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    using QObject::QObject;
    Q_INVOKABLE static QString newPhotoPath() { return TerrainModel::newPhotoPath(); }
    Q_INVOKABLE static QString firstText(const QVariantList &codes) { return TerrainModel::firstText(codes); }
};
