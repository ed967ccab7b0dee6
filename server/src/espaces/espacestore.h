// Storage of the organisation's spaces and of the date ranges blocked on them.
// A space is kept whole as one JSON document (its photos, tariffs and
// equipment inside), because the app always reads and writes it as one
// record; blocked ranges get their own rows so that a month can be queried.
#pragma once

#include "core/database.h"
#include "espaces/espacerules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zelka::server::espaces {

std::optional<QJsonObject> find(Database &db, const QString &organizationId, const QString &id);
QJsonArray list(Database &db, const QString &organizationId);
// Stores a new space; the record gets its "id" and "createdAt".
QJsonObject insert(Database &db, const QString &organizationId, const QString &accountId, QJsonObject record);
// Replaces the stored document of an existing space (found by its "id").
void save(Database &db, const QString &organizationId, const QJsonObject &record);
// Removes the space and its blocked ranges; false when there was none.
bool remove(Database &db, const QString &organizationId, const QString &id);

// What names the space and would be left open by its deletion (see
// espacerules.h).
Attaches attachesOf(Database &db, const QString &organizationId, const QString &id, qint64 nowMs);

// The organisation's reservations that name this space in "espaceId".
QList<QJsonObject> reservationsOf(Database &db, const QString &organizationId, const QString &espaceId);

struct BlockedRange {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString motif;
};

QJsonObject insertBlocage(Database &db, const QString &organizationId, const QString &espaceId,
                          const QString &accountId, const BlockedRange &range);
// The ranges that overlap [fromMs, toMs), earliest first; every range when
// both bounds are 0.
QJsonArray blocages(Database &db, const QString &organizationId, const QString &espaceId, qint64 fromMs = 0,
                    qint64 toMs = 0);
bool removeBlocage(Database &db, const QString &organizationId, const QString &espaceId,
                   const QString &blocageId);

} // namespace zelka::server::espaces
