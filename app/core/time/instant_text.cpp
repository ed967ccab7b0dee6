/*
 * Parses ISO text and keeps the result only when its year lies within 1 to 9999, both in its own
 * zone and in the device's.
 */
#include "instant_text.h"

namespace InstantText {

namespace {
bool inWritableYears(const QDateTime &at) {
    if (!at.isValid())
        return false;
    const int year = at.date().year();
    return year >= 1 && year <= 9999;
}
} // namespace

bool writable(const QDateTime &instant) {
    return inWritableYears(instant) && inWritableYears(instant.toLocalTime());
}

std::optional<QDateTime> read(const QString &text) {
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!writable(parsed))
        return std::nullopt;
    return parsed;
}

} // namespace InstantText
