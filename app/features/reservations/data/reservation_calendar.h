#pragma once

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include "app_export.h"

// The days a reservation takes place on, for the shared calendar: from the
// local date of "dateDebut" to that of "dateFin" (the start day alone
// without an end), both included, at most 366 days. Days are calendar
// dates, stepped one date at a time, so a daylight-saving change in the
// user's time zone neither skips nor repeats a day. Cancelled reservations,
// those without a readable start, and (with a space chosen) those of another
// space or of no known space are on no day.
namespace CalendarDays {
inline constexpr int kMaxDays = 366;
APP_EXPORT QMap<QDate, QVariantList> grouper(const QVariantList &records, const QString &espaceId);
} // namespace CalendarDays

// The shared calendar's state and what it shows: the page (a month, or two
// weeks), the selected day and its reservations, the space filter. The
// records come from the reservations provider; everything is worked out
// again when they or the state change.
class APP_EXPORT ReservationCalendar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList records READ records WRITE setRecords NOTIFY changed)
    // The chosen space's id; empty for every space.
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(bool twoWeeks READ twoWeeks NOTIFY changed)
    // The format button shows the other format's name.
    Q_PROPERTY(QString formatLabel READ formatLabel NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames CONSTANT)
    // Rows of seven: {date (local noon), day, shown, today, selected, dots}
    // where dots are up to three colour names; days of the neighbouring
    // months are not shown.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY changed)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed)
    // "Mercredi 5 mars", and "Aucun événement" / "1 événement" / "5 événements".
    Q_PROPERTY(QString dayTitle READ dayTitle NOTIFY changed)
    Q_PROPERTY(QString dayCount READ dayCount NOTIFY changed)
    // The selected day's reservations: {id, reference, title, espace, client,
    // time, statutLabel, statutColor}.
    Q_PROPERTY(QVariantList dayCards READ dayCards NOTIFY changed)
  public:
    static const QDate kFirstDay;
    static const QDate kLastDay;

    explicit ReservationCalendar(QObject *parent = nullptr);

    QVariantList records() const { return m_records; }
    void setRecords(const QVariantList &records);
    QString espaceId() const { return m_espaceId; }
    void setEspaceId(const QString &id);
    bool twoWeeks() const { return m_twoWeeks; }
    QString formatLabel() const;
    QString title() const;
    static QStringList weekdayNames();
    QVariantList cells() const;
    bool canPrevious() const;
    bool canNext() const;
    QString dayTitle() const;
    QString dayCount() const;
    QVariantList dayCards() const;

    QDate focusedDay() const { return m_focused; }
    QDate selectedDay() const { return m_selected; }
    // The days the page shows, in order (Monday first, whole weeks).
    QList<QDate> pageDays() const;

    Q_INVOKABLE void selectDay(const QDateTime &day);
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void toggleFormat();
    // Today's page and today's list.
    Q_INVOKABLE void today();
    void setToday(const QDate &day);

  signals:
    void changed();

  private:
    void regroup();
    QDate clamped(const QDate &day) const;
    QVariantList m_records;
    QString m_espaceId;
    bool m_twoWeeks = false;
    QDate m_today;
    QDate m_focused;
    QDate m_selected;
    QMap<QDate, QVariantList> m_days;
};
