#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/app_export.h"

// Instants read from a record (the back end's, or one kept on this device)
// and written back. Records keep instants in ISO 8601 with a four-digit
// year, in local time or UTC. An instant with an offset may lie in another
// year once moved to the device's zone: "9999-12-31T23:00:00-14:00" is
// 10000-01-01 in any zone, and "0001-01-01T00:00:00+14:00" year 0 in most.
// Written back as "10000-01-01T…" or "-0001-12-31T…", the record no longer
// reads, nor does a list that holds it. So an instant is accepted only when
// it can be written back.
namespace InstantText {

// Valid, and both its own form (in its zone: UTC keeps its "Z") and its
// local form fall within years 1 to 9999.
APP_EXPORT bool writable(const QDateTime &instant);

// An ISO 8601 date-time, milliseconds and a zone ("Z", "+01:00") optional,
// as parsed (its zone kept); none when it does not read or is not writable.
APP_EXPORT std::optional<QDateTime> read(const QString &text);

} // namespace InstantText
