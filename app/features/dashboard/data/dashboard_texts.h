#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app_export.h"

struct DashboardData;

// What the dashboard writes and which colour it uses, worked out from the
// data alone so that each rule is checked without a screen. Colours are
// named after the palette ("success", "textMuted"...): the screen resolves
// them against the theme in force.
class APP_EXPORT DashboardTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    using QObject::QObject;

    // {text, tint} of a reservation's status ("statut" as received).
    Q_INVOKABLE static QVariantMap statusBadge(const QVariant &statut);
    // One upcoming reservation as its card shows it:
    // {client, espace, date ("" when unknown), amount ("" when absent), badge, tint}.
    Q_INVOKABLE static QVariantMap reservationCard(const QVariantMap &reservation);
    // "Table 4 · Awa", "À emporter"...
    Q_INVOKABLE static QString apercuCommande(const QVariantMap &commande);

    Q_INVOKABLE static QString reservationsAConfirmer(int count);
    Q_INVOKABLE static QString reservationsAConfirmerOrigine(int count);
    Q_INVOKABLE static QString commandesEnAttente(int count);
    Q_INVOKABLE static QString ventesDuJour(int count);
    Q_INVOKABLE static QString evenementsUnit(int count);

    Q_INVOKABLE static QString greeting(const QString &firstName);
    Q_INVOKABLE static QString welcome(const QString &firstName);
    Q_INVOKABLE static QString dayLine(const QDateTime &now);
    Q_INVOKABLE static QString errorTitle(const QString &errorText);
    static QString timeoutTitle();

    // The four figure cards: {label, value, unit, icon, tint}.
    static QVariantList figureCards(const DashboardData &data);
    // The shortcuts the module flags allow (flags invalid while loading):
    // {id, label, icon, tint, screen}.
    Q_INVOKABLE static QVariantList shortcuts(const QVariant &flags);

    // The evening card shows from this hour on.
    static constexpr int kEveningHour = 18;
    static bool isEvening(const QDateTime &now) { return now.time().hour() >= kEveningHour; }
};
