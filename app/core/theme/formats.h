#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/app_export.h"

// The one way amounts, numbers and dates are written on screen, in receipts
// and in exports. Amounts are whole FCFA: the currency has no subunit.
//
//   Label { text: Formats.money(total) }          // "12 500 FCFA"
//   Label { text: Formats.formatDate(day, "EEEE d MMMM") }
class APP_EXPORT Formats : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    // "12 500 FCFA": rounded to the unit, grouped as in Côte d'Ivoire.
    Q_INVOKABLE static QString money(double amount);
    // "1 234 567": rounded to the unit, French grouping.
    Q_INVOKABLE static QString number(double value);
    // "14/12/2026 · 09:05", in local time.
    Q_INVOKABLE static QString dateTime(const QDateTime &value);
    // "14/12/2026".
    Q_INVOKABLE static QString date(const QDate &value);
    // French names of days and months; `icuPattern` uses the ICU letters
    // the rest of the app writes its patterns in ("EEEE d MMMM", "LLLL").
    Q_INVOKABLE static QString formatDate(const QDateTime &value, const QString &icuPattern);

    // The Qt date-time pattern that says the same as an ICU pattern.
    static QString qtPattern(const QString &icuPattern);
};
