// The short tokens of the marketplace sign-in: the marketplace hands one out
// for good credentials and the app trades it at once for its own session.
// They live two minutes, serve once and are stored only as SHA-256 hashes.
#pragma once

#include "core/database.h"

#include <QString>

#include <optional>

namespace zelka::server::marketplace {

QString issueToken(Database &db, const QString &accountId, qint64 ttlSeconds);

// Uses the token up: the account it was issued to, or nothing when the token
// is unknown, already used or expired.
std::optional<QString> redeemToken(Database &db, const QString &token);

// Every unused token expires now; returns how many did.
int expireAll(Database &db);

} // namespace zelka::server::marketplace
