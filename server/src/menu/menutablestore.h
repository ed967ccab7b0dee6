// The tables of each space's digital menu: a number, and the token of the
// table's public menu page, which its QR code carries. A table's orders are
// the menu orders that name it under "table.id".
#pragma once

#include "core/database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zelka::server::menuTables {

inline constexpr int kMaxParRequete = 50;
inline constexpr int kMaxParEspace = 200;

struct Table {
    QString id;
    QString espaceId;
    int numero = 0;
    QString token;
};

// "<origin>/menu/<token>": the table's public menu page.
QString menuUrl(const QString &origin, const QString &token);

// The space's tables by number, each {id, numero, menuUrl, statut
// ("LIBRE" or "OCCUPEE"), commandesActives}: orders not paid nor cancelled.
QJsonArray list(Database &db, const QString &organizationId, const QString &espaceId, const QString &origin);
int count(Database &db, const QString &organizationId, const QString &espaceId);
// Adds `n` tables numbered after the space's highest number.
void add(Database &db, const QString &organizationId, const QString &espaceId, int n);
std::optional<Table> find(Database &db, const QString &organizationId, const QString &id);
std::optional<Table> byToken(Database &db, const QString &organizationId, const QString &token);
bool remove(Database &db, const QString &organizationId, const QString &id);

// The table's orders still open (not closed with the table), oldest first.
QJsonArray openOrders(Database &db, const QString &organizationId, const QString &tableId);
// How many of them are neither paid nor cancelled: what "Encaisser tout"
// would still settle.
int activeOrderCount(Database &db, const QString &organizationId, const QString &tableId);

} // namespace zelka::server::menuTables
