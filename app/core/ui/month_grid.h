#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "core/app_export.h"

// One day of a month page: the 42 cells of six weeks, Monday first, with
// the days of the neighbouring months that fill the first and last weeks.
struct APP_EXPORT MonthCell {
    QDate date;
    bool inMonth = false;
    bool enabled = false;

    bool operator==(const MonthCell &) const = default;
};

// The month page of the date picker as a model, one row per cell.
//
// Dates cross to QML as date-times at local noon and come back through
// their local date: a bare QDate becomes the start of the day in UTC on the
// QML side, which is the day before west of Greenwich.
class APP_EXPORT MonthGrid : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int year READ year NOTIFY monthChanged)
    Q_PROPERTY(int month READ month NOTIFY monthChanged)
    Q_PROPERTY(QString title READ title NOTIFY monthChanged)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames CONSTANT)
    Q_PROPERTY(QDateTime minimumDate READ minimumDateTime WRITE setMinimumDateTime NOTIFY boundsChanged)
    Q_PROPERTY(QDateTime maximumDate READ maximumDateTime WRITE setMaximumDateTime NOTIFY boundsChanged)
    Q_PROPERTY(
        QDateTime selectedDate READ selectedDateTime WRITE setSelectedDateTime NOTIFY selectedDateChanged)
    Q_PROPERTY(bool canShowPrevious READ canShowPrevious NOTIFY navigationChanged)
    Q_PROPERTY(bool canShowNext READ canShowNext NOTIFY navigationChanged)

  public:
    static constexpr int kCells = 42;

    enum Role {
        DateRole = Qt::UserRole + 1,
        DayRole,
        InMonthRole,
        EnabledRole,
        TodayRole,
        SelectedRole,
        IsoRole
    };

    explicit MonthGrid(QObject *parent = nullptr);

    // The page of `month` in `year` with days outside [minimum, maximum]
    // disabled; an invalid bound leaves that side open.
    static QList<MonthCell> cells(int year, int month, const QDate &minimum = {}, const QDate &maximum = {});
    static bool isWithin(const QDate &day, const QDate &minimum, const QDate &maximum);
    // "décembre 2026".
    static QString titleOf(int year, int month);
    // "lun." … "dim.".
    static QStringList weekdayNames();
    // The date-time QML receives for a day: local noon.
    static QDateTime forQml(const QDate &day);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int year() const { return m_year; }
    int month() const { return m_month; }
    QString title() const { return titleOf(m_year, m_month); }
    QDate minimumDate() const { return m_minimum; }
    QDate maximumDate() const { return m_maximum; }
    QDate selectedDate() const { return m_selected; }
    bool canShowPrevious() const;
    bool canShowNext() const;

    void showMonth(int year, int month);
    void setBounds(const QDate &minimum, const QDate &maximum);
    void setSelectedDate(const QDate &day);

    Q_INVOKABLE void showPrevious();
    Q_INVOKABLE void showNext();
    Q_INVOKABLE void showMonthOf(const QDateTime &day);
    Q_INVOKABLE bool isEnabled(const QDateTime &day) const;
    // `from` moved by `days`, held within the bounds; the page follows.
    Q_INVOKABLE QDateTime selectMoved(const QDateTime &from, int days);

    QDateTime minimumDateTime() const { return forQml(m_minimum); }
    QDateTime maximumDateTime() const { return forQml(m_maximum); }
    QDateTime selectedDateTime() const { return forQml(m_selected); }
    void setMinimumDateTime(const QDateTime &value);
    void setMaximumDateTime(const QDateTime &value);
    void setSelectedDateTime(const QDateTime &value);

  signals:
    void monthChanged();
    void boundsChanged();
    void selectedDateChanged();
    void navigationChanged();

  private:
    static QDate localDateOf(const QDateTime &value);
    QDate clamped(const QDate &day) const;
    void rebuild();

    int m_year = 0;
    int m_month = 0;
    QDate m_minimum;
    QDate m_maximum;
    QDate m_selected;
    QList<MonthCell> m_cells;
};
