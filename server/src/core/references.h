// References from a record to other records of the organisation ("espaceId",
// "reservationId"), checked when a record is written: a record may only name
// records of its own organisation, else it would show, count or block against
// another organisation's data.
#pragma once

#include "core/database.h"
#include "http/http.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zelka::server {

// 404 when body names, under "espaceId" or "reservationId", something that
// is not a record of the organisation (a missing one looks the same). Absent
// or null references are fine.
std::optional<HttpResponse> refuseForeignReferences(Database &db, const QString &organizationId,
                                                    const QJsonObject &body);

} // namespace zelka::server
