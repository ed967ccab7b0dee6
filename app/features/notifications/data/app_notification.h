#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "app_export.h"

// The kind of an in-app notification. The order is the one the screen's
// colour and icon tables follow; it is stored by name.
enum class NotifType { reservation, devis, pos, prospect, lien, litige, systeme };

APP_EXPORT QString notifTypeName(NotifType type);
// Any name that is not a kind (or no name at all) reads as `systeme`.
APP_EXPORT NotifType notifTypeFromName(const QString &name);

// One item of the device's notification history.
struct APP_EXPORT AppNotification {
    QString id; // the creation instant in microseconds since the epoch
    NotifType type = NotifType::systeme;
    QString titre;
    QString message;
    std::optional<QString> route; // what a tap opens; none opens nothing
    bool lu = false;
    QDateTime createdAt; // local time

    AppNotification lue() const;
    QJsonObject toJson() const;
    // Throws FormatError when "id" or "createdAt" is missing or unreadable.
    static AppNotification fromJson(const QJsonObject &o);
    // The row QML shows: the fields plus the kind's name.
    QVariantMap toVariant() const;
};

// What a feature posts; the notifier stamps the id, the date and `lu`.
struct NotifDraft {
    QString titre;
    QString message;
    NotifType type = NotifType::systeme;
    std::optional<QString> route;
};

