#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <optional>

#include "app_export.h"

// The status buttons of a reservation's Infos tab: one change at a time
// (`busy` disables every button), no confirmation. A change that succeeds
// reloads the reservation even when the tab is gone by then; a failure is
// told to the tab (if it is still there) as "Erreur : <text>".
class APP_EXPORT ReservationStatusChanger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  public:
    explicit ReservationStatusChanger(QObject *parent = nullptr) : QObject(parent) {}
    bool busy() const { return m_busy; }
    // Ignored while a change runs: a second tap sends nothing.
    Q_INVOKABLE void change(const QString &reservationId, const QString &statut);
    void finish(const QString &failure);

  signals:
    void busyChanged();
    void failed(const QString &text);

  private:
    bool m_busy = false;
};

// A payment received for a reservation, recorded as a finance transaction
// of the back end (money in, category "reservation"), never queued: it
// needs the network. One at a time. A payment retried after a failure, with
// the same entries, goes again as the same write (same moment, same
// Idempotency-Key), so one that reached the back end before its answer was
// lost is not recorded twice.
class APP_EXPORT PaymentRecorder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  public:
    explicit PaymentRecorder(QObject *parent = nullptr) : QObject(parent) {}
    bool busy() const { return m_busy; }

    // Nothing at all when the label or the amount is empty (blanks count as
    // text); an amount that does not read fails, and nothing is sent.
    Q_INVOKABLE void record(const QString &reservationId, const QString &libelle, const QString &montant,
                            const QString &mode);

    // The transaction written, fields in the back end's order; throws on an
    // amount that is not a number.
    static QJsonObject body(const QString &reservationId, const QString &libelle, const QString &montant,
                            const QString &mode, const QString &userId, const QDateTime &at);
    // Whole francs, read as every typed amount: "12 500" → 12500; "12.5",
    // "" or a figure past the back end's bound throws.
    static qint64 amountOf(const QString &text);

    void finish(const QString &failure);

  signals:
    void busyChanged();
    void saved();
    void failed(const QString &text);

  private:
    bool m_busy = false;
};
