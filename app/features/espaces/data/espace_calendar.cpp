/*
 * Works in two directions between the back end's instants and the days of a month grid. Reading,
 * each period's two texts become local days, are clipped to the month shown and gathered as day
 * numbers. Writing, a picked day gets a local clock time and is then converted to UTC, so the same
 * time zone gives back the same day when the period is read again.
 */
#include "espace_calendar.h"

#include <QLocale>
#include <QSet>
#include <QTimeZone>
#include <algorithm>

namespace EspaceCalendar {
namespace {
std::optional<QDate> localDayOf(const QVariant &value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // Without a zone the text is read as local time; with one it is
    // converted to the device's local time.
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // In a UTC+1 zone, "2026-12-14T23:30:00Z" lands on 15 December.
    return parsed.toLocalTime().date();
}

QString anchored(const QDate &day, QTime time) {
    return utcIso(QDateTime(day, time, Qt::LocalTime));
}
} // namespace

QList<int> daysOf(const QVariantList &entries, int year, int month) {
    QSet<int> days;
    const QDate first(year, month, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    for (const QVariant &item : entries) {
        const QVariantMap entry = item.toMap();
        const auto start = localDayOf(entry.value(QStringLiteral("dateDebut")));
        const auto end = localDayOf(entry.value(QStringLiteral("dateFin")));
        if (!start || !end)
            continue;
        // Both ends count. Clipping to the month keeps a long period cheap: 28 November to 3
        // December gives 1, 2, 3 for December. A period whose end precedes its start adds nothing,
        // and the set merges overlapping periods.
        for (QDate day = std::max(*start, first); day <= std::min(*end, last); day = day.addDays(1))
            days.insert(day.day());
    }
    QList<int> sorted(days.begin(), days.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QString utcIso(const QDateTime &instant) {
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString startOfDay(const QDate &day) {
    return anchored(day, QTime(0, 0));
}

QString endOfDay(const QDate &day) {
    return anchored(day, QTime(23, 59));
}

QString noonOf(const QDate &day) {
    return anchored(day, QTime(12, 0));
}

QJsonObject blockBody(const QDate &first, const QDate &last, const QString &motif) {
    const QString reason = motif.trimmed();
    QJsonObject body;
    body.insert(QStringLiteral("dateDebut"), startOfDay(first));
    body.insert(QStringLiteral("dateFin"), endOfDay(last));
    body.insert(QStringLiteral("motif"), reason.isEmpty() ? QStringLiteral("Bloqué") : reason);
    return body;
}

std::pair<int, int> shiftMonth(int year, int month, int delta) {
    // Months are counted from year 0, so a year end needs no special case: December 2026 plus 1 is
    // 24323 + 1 = 24324, which splits into 2027 and month 0 + 1. The index must not be negative,
    // since C++ division rounds toward zero.
    const int index = year * 12 + (month - 1) + delta;
    return {index / 12, index % 12 + 1};
}

int leadingBlanks(int year, int month) {
    // Qt numbers Monday 1 to Sunday 7, so a month starting on a Sunday gives 6.
    return QDate(year, month, 1).dayOfWeek() - 1;
}

QString monthTitle(int year, int month) {
    const QString title = QLocale(QLocale::French, QLocale::France)
                              .toString(QDate(year, month, 1), QStringLiteral("MMMM yyyy"));
    // French month names are lower case, hence the raised first letter.
    return title.isEmpty() ? title : title.left(1).toUpper() + title.mid(1);
}

} // namespace EspaceCalendar
