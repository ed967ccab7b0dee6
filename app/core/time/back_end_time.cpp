/*
 * Fixes a picked day at a local time, then writes that instant in UTC, so the date in the text may
 * differ: midnight on 14/12/2026 at UTC+1 gives "2026-12-13T23:00:00.000Z".
 */
#include "core/time/back_end_time.h"

namespace BackEndTime {
namespace {
QString anchored(QDate day, QTime time) {
    return isoUtc(QDateTime(day, time, Qt::LocalTime));
}
} // namespace

QString isoUtc(const QDateTime &instant) {
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString dayStartUtc(QDate day) {
    return anchored(day, QTime(0, 0));
}

QString dayEndUtc(QDate day) {
    return anchored(day, QTime(23, 59));
}

QString dayNoonUtc(QDate day) {
    return anchored(day, QTime(12, 0));
}

QString dayLastMomentUtc(QDate day) {
    return anchored(day, QTime(23, 59, 59, 999));
}

} // namespace BackEndTime
