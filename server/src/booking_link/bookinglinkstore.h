// Storage of the booking links and of each space's deposit setting. A link
// keeps the name its space had when it was made, so that it still reads well
// once the space is gone; while the space exists its current name is shown.
#pragma once

#include "core/database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zelka::server::booking {

struct NewLink {
    QString espaceId;
    QString espaceNom;
    QString mode;
    QString prefillNom; // empty: none
    QString prefillTel;
    std::optional<qint64> expiresAtMs;
    std::optional<double> depositAmount; // set: the customer pays a deposit
};

// Link records as the app reads them; `origin` makes their public address.
QJsonArray links(Database &db, const QString &organizationId, const QString &origin);
std::optional<QJsonObject> link(Database &db, const QString &organizationId, const QString &id,
                                const QString &origin);
QJsonObject insertLink(Database &db, const QString &organizationId, const QString &accountId,
                       const NewLink &link, const QString &origin);
void setLinkStatus(Database &db, const QString &organizationId, const QString &id, const QString &status);

// What a customer's page may know of a link, found by its public code; the
// view is counted. Nothing for an unknown code.
struct PublicLink {
    QJsonObject fields;
    // As the list reads it: "EXPIRED" once its expiry has come.
    QString status;
};
std::optional<PublicLink> openPublicLink(Database &db, const QString &code);

bool depositRequired(Database &db, const QString &organizationId, const QString &espaceId);
void setDepositRequired(Database &db, const QString &organizationId, const QString &espaceId, bool required);

} // namespace zelka::server::booking
