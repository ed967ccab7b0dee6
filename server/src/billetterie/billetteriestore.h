// The ticketing events and the tickets sold for them, in tables of their own:
// an event's figures are counted from its tickets, by index.
#pragma once

#include "core/database.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zelka::server::billetterie {

// The organisation's events, newest first.
QList<QJsonObject> events(Database &db, const QString &organizationId);
std::optional<QJsonObject> find(Database &db, const QString &organizationId, const QString &id);
// Stores `event` ({titre, lieu?, dateVovad?, types}) open for sale under a
// new id with the sale page's token; answers it as stored.
QJsonObject create(Database &db, const QString &organizationId, const QString &accountId,
                   const QJsonObject &event, const QString &token);
// False when the organisation has no such event.
bool setActive(Database &db, const QString &organizationId, const QString &id, bool actif);

qint64 soldOfType(Database &db, const QString &eventId, int typeIndex);
// One ticket of the type, with a code from the cryptographic source.
QJsonObject sell(Database &db, const QString &organizationId, const QString &eventId, int typeIndex,
                 const QString &acheteurNom, qint64 prix);

// The event as the app reads it: its sale link under `origin`, "vendus" and
// "revenu", each type's "vendus"; with `withTickets`, its tickets, oldest first.
QJsonObject present(Database &db, const QJsonObject &event, const QString &origin, bool withTickets);

} // namespace zelka::server::billetterie
