/*
 * Builds a six-week page of days around one month and serves it as a flat list model. The cells
 * are a snapshot of the month and the bounds, so a change of either goes through rebuild(), which
 * resets the model before the caller announces its own change. The selection and today are not
 * stored in the cells: data() compares them at each read, so a new selection needs dataChanged but
 * no rebuild. Setters return early on an unchanged value, so they emit nothing for it.
 */
#include "month_grid.h"

#include <QLocale>

namespace {
QLocale french() {
    return QLocale(QLocale::French, QLocale::France);
}

QDate firstOfMonth(int year, int month) {
    return QDate(year, month, 1);
}
} // namespace

MonthGrid::MonthGrid(QObject *parent) : QAbstractListModel(parent) {
    const QDate today = QDate::currentDate();
    m_year = today.year();
    m_month = today.month();
    m_cells = cells(m_year, m_month);
}

QList<MonthCell> MonthGrid::cells(int year, int month, const QDate &minimum, const QDate &maximum) {
    const QDate first = firstOfMonth(year, month);
    // dayOfWeek() is 1 for Monday: that many days back lands on the Monday
    // that opens the first row (none when the month starts on a Monday).
    const QDate start = first.addDays(1 - first.dayOfWeek());
    QList<MonthCell> out;
    out.reserve(kCells);
    // Six weeks hold any month: at most 6 leading days plus 31 make 37. December 2026 starts on a
    // Tuesday, so its page runs from 30 November to 10 January.
    for (int i = 0; i < kCells; ++i) {
        const QDate day = start.addDays(i);
        // The month number alone is enough: 42 days never reach the same month of another year.
        out.append({day, day.month() == month, isWithin(day, minimum, maximum)});
    }
    return out;
}

bool MonthGrid::isWithin(const QDate &day, const QDate &minimum, const QDate &maximum) {
    // Both bounds are themselves selectable.
    return (!minimum.isValid() || day >= minimum) && (!maximum.isValid() || day <= maximum);
}

QString MonthGrid::titleOf(int year, int month) {
    return french().toString(firstOfMonth(year, month), QStringLiteral("MMMM yyyy"));
}

QStringList MonthGrid::weekdayNames() {
    QStringList names;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        names.append(french().standaloneDayName(day, QLocale::ShortFormat));
    return names;
}

QDateTime MonthGrid::forQml(const QDate &day) {
    return day.isValid() ? QDateTime(day, QTime(12, 0)) : QDateTime();
}

QDate MonthGrid::localDateOf(const QDateTime &value) {
    return value.isValid() ? value.toLocalTime().date() : QDate();
}

int MonthGrid::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant MonthGrid::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_cells.size())
        return {};
    const MonthCell &cell = m_cells.at(index.row());
    switch (role) {
    case DateRole:
        return forQml(cell.date);
    case DayRole:
        return cell.date.day();
    case InMonthRole:
        return cell.inMonth;
    case EnabledRole:
        return cell.enabled;
    case TodayRole:
        return cell.date == QDate::currentDate();
    case SelectedRole:
        return cell.date == m_selected;
    case IsoRole:
        return cell.date.toString(Qt::ISODate);
    default:
        return {};
    }
}

QHash<int, QByteArray> MonthGrid::roleNames() const {
    return {{DateRole, "date"},       {DayRole, "day"},
            {InMonthRole, "inMonth"}, {EnabledRole, "selectable"},
            {TodayRole, "today"},     {SelectedRole, "selected"},
            {IsoRole, "iso"}};
}

bool MonthGrid::canShowPrevious() const {
    // Compares with the first of the month because an earlier page is useful only if the minimum
    // falls before it: with a minimum of 1 December, the December page is the earliest.
    return !m_minimum.isValid() || firstOfMonth(m_year, m_month) > m_minimum;
}

bool MonthGrid::canShowNext() const {
    const QDate first = firstOfMonth(m_year, m_month);
    return !m_maximum.isValid() || first.addDays(first.daysInMonth() - 1) < m_maximum;
}

void MonthGrid::showMonth(int year, int month) {
    if (year == m_year && month == m_month)
        return;
    m_year = year;
    m_month = month;
    // The cells are replaced before monthChanged goes out, so its listeners find the new page in
    // the model.
    rebuild();
    emit monthChanged();
}

void MonthGrid::setBounds(const QDate &minimum, const QDate &maximum) {
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    rebuild();
    emit boundsChanged();
}

void MonthGrid::setSelectedDate(const QDate &day) {
    if (day == m_selected)
        return;
    m_selected = day;
    // The old and the new selected day may be anywhere on the page, so the whole range is
    // announced, but for one role only.
    if (!m_cells.isEmpty())
        emit dataChanged(index(0), index(int(m_cells.size()) - 1), {SelectedRole});
    emit selectedDateChanged();
}

void MonthGrid::showPrevious() {
    if (!canShowPrevious())
        return;
    // Stepping from the first of the month carries the year along: January 2027 leads to December
    // 2026.
    const QDate previous = firstOfMonth(m_year, m_month).addMonths(-1);
    showMonth(previous.year(), previous.month());
}

void MonthGrid::showNext() {
    if (!canShowNext())
        return;
    const QDate next = firstOfMonth(m_year, m_month).addMonths(1);
    showMonth(next.year(), next.month());
}

void MonthGrid::showMonthOf(const QDateTime &day) {
    const QDate date = localDateOf(day);
    if (date.isValid())
        showMonth(date.year(), date.month());
}

bool MonthGrid::isEnabled(const QDateTime &day) const {
    const QDate date = localDateOf(day);
    return date.isValid() && isWithin(date, m_minimum, m_maximum);
}

QDateTime MonthGrid::selectMoved(const QDateTime &from, int days) {
    // Without a valid start, the move counts from today, first brought within the bounds.
    const QDate start = localDateOf(from).isValid() ? localDateOf(from) : clamped(QDate::currentDate());
    // With a maximum of 31 December, 28 December moved by 7 days stops at 31 December.
    const QDate target = clamped(start.addDays(days));
    setSelectedDate(target);
    showMonth(target.year(), target.month());
    return forQml(target);
}

QDate MonthGrid::clamped(const QDate &day) const {
    if (m_minimum.isValid() && day < m_minimum)
        return m_minimum;
    if (m_maximum.isValid() && day > m_maximum)
        return m_maximum;
    return day;
}

void MonthGrid::setMinimumDateTime(const QDateTime &value) {
    // An invalid date-time becomes an invalid date, which removes this bound and keeps the other.
    setBounds(localDateOf(value), m_maximum);
}

void MonthGrid::setMaximumDateTime(const QDateTime &value) {
    setBounds(m_minimum, localDateOf(value));
}

void MonthGrid::setSelectedDateTime(const QDateTime &value) {
    setSelectedDate(localDateOf(value));
}

void MonthGrid::rebuild() {
    beginResetModel();
    m_cells = cells(m_year, m_month, m_minimum, m_maximum);
    endResetModel();
    // Both arrows depend on the month and the bounds, and a change of either passes here.
    emit navigationChanged();
}
