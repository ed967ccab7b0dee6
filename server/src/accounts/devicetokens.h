// Which account each device receives push messages for. A device token is
// created by the device and registered by whoever signs in on it, so it
// follows the latest account that registered it. Only its SHA-256 hash is kept.
#pragma once

#include "core/database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zelka::server::devices {

struct Registration {
    QString token;
    QString accountId;
    QString app;
    QString platform;
};

// Links the token to the account, taking it from any other account.
void registerDevice(Database &db, const Registration &registration);

// The account a token currently belongs to, while that account is in use.
std::optional<QString> accountOf(Database &db, const QString &token);

// The hashes of the account's device tokens.
QStringList tokenHashesOf(Database &db, const QString &accountId);

} // namespace zelka::server::devices
