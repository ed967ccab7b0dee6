// The products of each space's digital menu, kept per organisation and space.
// A product is stored whole as one JSON document, the way the menu's screens
// read and write it; its space and place in the menu get columns so a menu
// can be listed in order and goes with its space.
#pragma once

#include "core/database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zelka::server::menuProduits {

// What is wrong with a product sent for a menu, in French; nothing when it
// may be stored.
std::optional<QString> problemOf(const QJsonObject &body);

// The space's menu, in menu order, then oldest first.
QJsonArray list(Database &db, const QString &organizationId, const QString &espaceId);
// Stores a checked product on the space's menu; the record gets its "id".
QJsonObject insert(Database &db, const QString &organizationId, const QString &espaceId, QJsonObject record);

std::optional<QJsonObject> find(Database &db, const QString &organizationId, const QString &id);
// Replaces the stored product (found by its "id") with `record`, checked.
void replace(Database &db, const QString &organizationId, const QJsonObject &record);
bool remove(Database &db, const QString &organizationId, const QString &id);

} // namespace zelka::server::menuProduits
