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

    // The back end refused it for good (a status below 500 but 401 and
    // 429): it stays, shown with the back end's reason, and is not sent
    // again until the user corrects it or asks for another try.
    struct Refusal {
        int status = 0;
        QString reason; // the back end's message, in French
        QString at;     // when, ISO-8601 local date-time
    };
    std::optional<Refusal> refusal;

    // The write as the user corrected it (or asked to try again), under a
    // key of its own: the back end keeps its refusal under the first key
    // and refuses another body under it, and the refusal made nothing, so
    // a new key cannot make it twice; the new key goes again with every
    // replay of this version.
    void resendAs(const std::optional<QJsonObject> &corrected);

    static PendingWrite create(const QString &path, const std::optional<QJsonObject> &body,
                               const QString &kind, const QString &label, const QString &idempotencyKey);
    // Reads a stored object; throws FormatError when a required key is missing.
    static PendingWrite fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};
