// A table of JSON records owned by an organisation: the body the client sent,
// plus "id", "createdAt" and a "statut" column for filtering. Features whose
// records are still free-form (reservations, finance transactions) use it
// until they get columns of their own.
#pragma once

#include "core/database.h"
#include "http/slicedread.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelka::server {

class JsonRecordTable {
  public:
    // table is a constant of the calling feature, never user input.
    explicit JsonRecordTable(QString table) : m_table(std::move(table)) {}

    // The organisation's records, with that "statut" when one is given, as
    // readSliced reads them (oldest first), a row's "data" first.
    SliceQuery listQuery(const QString &organizationId, const QString &statut = {}) const;
    // The same rows, each giving only these keys of its record (two or more;
    // constants of the caller), as one JSON array: figures made from a few
    // fields neither copy nor decode the rest (notes, descriptions).
    SliceQuery fieldsQuery(const QString &organizationId, const QStringList &keys) const;
    // The records of such rows, each with those of the keys it holds (null
    // ones left out, as if absent).
    static QJsonArray objectsWithFields(const Rows &rows, const QStringList &keys);
    // The records that name the reservation under "reservationId", oldest first.
    QJsonArray ofReservation(Database &db, const QString &organizationId, const QString &reservationId) const;
    std::optional<QJsonObject> find(Database &db, const QString &organizationId, const QString &id) const;
    // Stores body with a new "id" and "createdAt"; "statut" gets defaultStatut
    // when the body has none (and stays absent when defaultStatut is empty).
    QJsonObject create(Database &db, const QString &organizationId, const QString &accountId,
                       QJsonObject body, const QString &defaultStatut = {}) const;
    // Stores record (found by its "id") in place of the stored one, its
    // "statut" column following it; false when the organisation has none.
    bool replace(Database &db, const QString &organizationId, const QJsonObject &record) const;

  private:
    QString m_table;
};

} // namespace zelka::server
