/*
 * Groups reservations by the days they cover and derives from that a calendar page of one month or
 * two weeks, with cards for the selected day. New records or another space rebuild m_days; the
 * getters work out their results from it and from the focused day, the selected day and the format
 * at each call, so a change of any of these has to end in changed(). The focused day decides which
 * page is shown and is kept between kFirstDay and kLastDay. Paging moves only that day, so the
 * cards stay those of the selected one.
 */
#include "reservation_calendar.h"

#include "core/theme/formats.h"
#include "core/ui/month_grid.h"
#include "reservation_record.h"

using namespace ReservationRecord;

namespace {
const QString kDash = QStringLiteral("—");

QVariantMap mapOf(const QVariantMap &record, const char *key) {
    return record.value(QLatin1String(key)).toMap();
}

bool shownFor(const QVariantMap &record, const QString &espaceId) {
    if (statutOf(record) == kAnnule)
        return false;
    // A reservation of no known space is hidden whenever a space is chosen.
    return espaceId.isEmpty() || text(mapOf(record, "espace").value(QStringLiteral("id")), QString()) == espaceId;
}

// Gives "18:00 – 23:30", or "18:00" alone when the end cannot be read. Only times are written,
// even when the two fall on different dates; without a start the text is empty.
QString timeRange(const QVariantMap &record) {
    const auto start = moment(record.value(QStringLiteral("dateDebut")));
    if (!start)
        return {};
    QString range = start->toString(QStringLiteral("HH:mm"));
    if (const auto end = moment(record.value(QStringLiteral("dateFin"))))
        range += QStringLiteral(" – ") + end->toString(QStringLiteral("HH:mm"));
    return range;
}

QVariantMap cardOf(const QVariantMap &record) {
    const QString statut = statutOf(record);
    return {
        {QStringLiteral("id"), text(record.value(QStringLiteral("id")), QString())},
        {QStringLiteral("reference"), text(record.value(QStringLiteral("reference")))},
        {QStringLiteral("title"), text(record.value(QStringLiteral("nomEvenement")))},
        {QStringLiteral("espace"), text(mapOf(record, "espace").value(QStringLiteral("nom")))},
        {QStringLiteral("client"), text(mapOf(record, "client").value(QStringLiteral("nom")))},
        {QStringLiteral("time"), timeRange(record)},
        {QStringLiteral("statutLabel"), calendarStatutLabel(statut)},
        {QStringLiteral("statutColor"), calendarStatutColor(statut)},
    };
}

QDate mondayOf(const QDate &day) {
    // Qt numbers the days from Monday as 1 to Sunday as 7, so a Wednesday moves back 1 - 3 = -2
    // days and a Monday stays put.
    return day.addDays(1 - day.dayOfWeek());
}

QString capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}
} // namespace

namespace CalendarDays {

// A reservation is listed under each day it covers: 30 May to 1 June puts it under three. Within a
// day, records keep the order of the input. One without a readable start is left out, and one
// without an end counts for its first day.
QMap<QDate, QVariantList> grouper(const QVariantList &records, const QString &espaceId) {
    QMap<QDate, QVariantList> days;
    for (const QVariant &item : records) {
        const QVariantMap record = item.toMap();
        if (!shownFor(record, espaceId))
            continue;
        const auto start = moment(record.value(QStringLiteral("dateDebut")));
        if (!start)
            continue;
        const QDate first = start->date();
        const auto end = moment(record.value(QStringLiteral("dateFin")));
        const QDate last = end ? end->date() : first;
        QDate day = first;
        // kMaxDays bounds the work and the map when an end date lies very far off. An end before
        // the start fails the first test, so the record is added to no day.
        for (int count = 0; day <= last && count < kMaxDays; ++count, day = day.addDays(1))
            days[day].append(record);
    }
    return days;
}

} // namespace CalendarDays

const QDate ReservationCalendar::kFirstDay(2020, 1, 1);
const QDate ReservationCalendar::kLastDay(2035, 12, 31);

ReservationCalendar::ReservationCalendar(QObject *parent) : QObject(parent) {
    setToday(QDate::currentDate());
}

void ReservationCalendar::setToday(const QDate &day) {
    m_today = day;
    // Only the focused day is clamped, so there is a page to show even if the clock is outside the
    // calendar's range; the selected day keeps the date given.
    m_focused = clamped(day);
    m_selected = day;
    emit changed();
}

void ReservationCalendar::setRecords(const QVariantList &records) {
    m_records = records;
    regroup();
}

void ReservationCalendar::setEspaceId(const QString &id) {
    if (id == m_espaceId)
        return;
    m_espaceId = id;
    regroup();
}

void ReservationCalendar::regroup() {
    m_days = CalendarDays::grouper(m_records, m_espaceId);
    emit changed();
}

QDate ReservationCalendar::clamped(const QDate &day) const {
    return qBound(kFirstDay, day, kLastDay);
}

QString ReservationCalendar::formatLabel() const {
    // The label names the format a toggle would lead to, not the present one: it reads "Mois"
    // while two weeks are shown.
    return m_twoWeeks ? QStringLiteral("Mois") : QStringLiteral("2 sem.");
}

QString ReservationCalendar::title() const {
    return capitalised(MonthGrid::titleOf(m_focused.year(), m_focused.month()));
}

QStringList ReservationCalendar::weekdayNames() {
    return MonthGrid::weekdayNames();
}

// A page is made of whole weeks from Monday to Sunday. June 2025 begins on a Sunday and ends on a
// Monday, so its page runs from 26 May to 6 July, 42 days; a month page can have four to six
// weeks.
QList<QDate> ReservationCalendar::pageDays() const {
    QDate first;
    QDate last;
    if (m_twoWeeks) {
        first = mondayOf(m_focused);
        last = first.addDays(13);
    } else {
        const QDate monthStart(m_focused.year(), m_focused.month(), 1);
        first = mondayOf(monthStart);
        last = mondayOf(monthStart.addDays(monthStart.daysInMonth() - 1)).addDays(6);
    }
    QList<QDate> days;
    for (QDate day = first; day <= last; day = day.addDays(1))
        days.append(day);
    return days;
}

QVariantList ReservationCalendar::cells() const {
    QVariantList cells;
    for (const QDate &day : pageDays()) {
        // Days of the neighbouring months are marked as not shown in the month format but stay in
        // the list, so that each date keeps its weekday column. Two weeks may span two months, so
        // there only the calendar's bounds count.
        const bool shown = (m_twoWeeks || day.month() == m_focused.month()) && day >= kFirstDay && day <= kLastDay;
        QStringList dots;
        // value() gives an empty list for a day without records and adds nothing to the map. At
        // most the first three records get a dot.
        for (const QVariant &record : m_days.value(day).mid(0, 3))
            dots.append(calendarStatutColor(statutOf(record.toMap())));
        cells.append(QVariantMap{{QStringLiteral("date"), MonthGrid::forQml(day)},
                                 {QStringLiteral("day"), day.day()},
                                 {QStringLiteral("shown"), shown},
                                 {QStringLiteral("today"), day == m_today},
                                 {QStringLiteral("selected"), day == m_selected},
                                 {QStringLiteral("dots"), dots}});
    }
    return cells;
}

bool ReservationCalendar::canPrevious() const {
    // The page's first day is tested, not the focused one. January 2020 starts its page on 30
    // December 2019, so there is no page before it; February 2020 starts on 27 January and can go
    // back.
    return pageDays().first() > kFirstDay;
}

bool ReservationCalendar::canNext() const {
    return pageDays().last() < kLastDay;
}

QString ReservationCalendar::dayTitle() const {
    // Noon is used because a clock change can skip midnight in some time zones, leaving no such
    // local time on that date.
    return capitalised(Formats::formatDate(QDateTime(m_selected, QTime(12, 0)), QStringLiteral("EEEE d MMMM")));
}

QString ReservationCalendar::dayCount() const {
    const qsizetype count = m_days.value(m_selected).size();
    if (count == 0)
        return QStringLiteral("Aucun événement");
    return QString::number(count) + QStringLiteral(" événement") + (count >= 2 ? QStringLiteral("s") : QString());
}

QVariantList ReservationCalendar::dayCards() const {
    QVariantList cards;
    for (const QVariant &record : m_days.value(m_selected))
        cards.append(cardOf(record.toMap()));
    return cards;
}

void ReservationCalendar::selectDay(const QDateTime &day) {
    // Converted to local time before the date is taken: 22:30 UTC on the 4th is already the 5th at
    // UTC+2.
    const QDate date = day.toLocalTime().date();
    if (!date.isValid() || date < kFirstDay || date > kLastDay)
        return;
    m_selected = date;
    // The page follows the selection. In the two-week format it starts on the focused week's
    // Monday, so choosing a day of the second week makes that week the first.
    m_focused = date;
    emit changed();
}

void ReservationCalendar::previous() {
    if (!canPrevious())
        return;
    // addMonths falls back to the month's last day when needed, so 31 March leads to the end of
    // February, and going on from there does not restore the 31st.
    m_focused = clamped(m_twoWeeks ? m_focused.addDays(-14) : m_focused.addMonths(-1));
    emit changed();
}

void ReservationCalendar::next() {
    if (!canNext())
        return;
    // Fourteen days match the page's length, so pages neither overlap nor leave a gap. Near the
    // end the clamp steps in: from 20 December 2035 the focus would reach 3 January 2036 and is
    // held at 31 December.
    m_focused = clamped(m_twoWeeks ? m_focused.addDays(14) : m_focused.addMonths(1));
    emit changed();
}

void ReservationCalendar::toggleFormat() {
    // The focused day is kept, so the other format opens on the page that contains it.
    m_twoWeeks = !m_twoWeeks;
    emit changed();
}

void ReservationCalendar::today() {
    // The clock is read again, so the mark for today is right after midnight has passed; the
    // selection moves to that day too.
    setToday(QDate::currentDate());
}
