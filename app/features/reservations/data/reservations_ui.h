#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include "app_export.h"

// What the reservation screens show of a record, worked out here so the
// QML only lays it out: the list card, the detail header, the Infos rows,
// the payments, the staff invitation; and the reloads the screens ask for.
class APP_EXPORT ReservationsUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    static ReservationsUi *create(QQmlEngine *, QJSEngine *);
    static ReservationsUi *instance();

    // [{key, label}]: "all" first, then the four statuses.
    Q_INVOKABLE static QVariantList filters();
    // The provider argument of a filter key: nothing for "all".
    Q_INVOKABLE static QVariant filterArg(const QString &key);

    // {id, reference, title, client, pending, statutLabel, statutColor,
    //  typeIcon, date, invites, badges, montant, espace}.
    Q_INVOKABLE static QVariantMap card(const QVariantMap &record);
    // {reference, client, espace, statutLabel, statutColor, pending, sent}.
    Q_INVOKABLE static QVariantMap header(const QVariantMap &record);
    // {sections: [{title, rows: [{label, value, highlight}]}],
    //  statutButtons: [{statut, label}]}.
    Q_INVOKABLE static QVariantMap infos(const QVariantMap &record);
    // [{title, subtitle, montant}] in the record's order.
    Q_INVOKABLE static QVariantList paiements(const QVariantMap &record);
    // [{code, label}] of the payment modes.
    Q_INVOKABLE static QVariantList modes();
    Q_INVOKABLE static QVariantList typeOptions();

    // The staff invitation text for WhatsApp, with this six-digit code.
    static QString staffInvitation(const QVariantMap &record, const QString &code);
    // Six digits from the system's secure random source, leading zeros kept.
    static QString newStaffCode();
    // Opens WhatsApp with a fresh invitation; says so when it cannot.
    Q_INVOKABLE static void inviteStaff(const QVariantMap &record);

    Q_INVOKABLE static void reloadList(const QString &filterKey);
    // The record and what hangs on it (its badges, once they exist here).
    Q_INVOKABLE static void reloadDetail(const QString &id);

  private:
    explicit ReservationsUi(QObject *parent = nullptr) : QObject(parent) {}
};
