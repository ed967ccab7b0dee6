#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"

// One write kept until the back end can take it.
struct APP_EXPORT PendingWrite {
    QString id;     // creation time in microseconds since the epoch
    QString method; // "POST", "PATCH" or "DELETE"
    QString path;   // the API path, as given to the REST client
    std::optional<QJsonObject> body;
    QString label; // a short description for the user
    QString kind;  // "reservation", "finance", ... ("autre" when unknown)
    QString createdAt;
    // Sent as "Idempotency-Key" on the first send and on every replay, so a
    // write whose answer was lost is not created twice.
    QString idempotencyKey;
    // What the sender of its kind needs beyond the request (see
    // OfflineQueue::setSender); kept with the write, never sent.
    QJsonObject context;

    static PendingWrite create(const QString &path, const std::optional<QJsonObject> &body,
                               const QString &kind, const QString &label, const QString &idempotencyKey);
    // Reads a stored object; throws FormatError when a required key is missing.
    static PendingWrite fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};
