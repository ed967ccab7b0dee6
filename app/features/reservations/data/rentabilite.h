#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"

// One expense of an event, kept on this device only ("depenses_" + the
// reservation's id, one record per expense in the account's own space).
struct APP_EXPORT DepenseVovad {
    QString id; // its moment of creation in epoch milliseconds, as digits
    QString label;
    double montant = 0; // FCFA

    // Throws FormatError when "id" or "label" is not a text or "montant" not a number.
    static DepenseVovad fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// The reservation's expenses in the order they were entered.
APP_EXPORT QCoro::Task<QList<DepenseVovad>> loadDepenses(QString reservationId);
// Stores one more expense at the end, under an id no other expense of the
// reservation has (two typed within the same millisecond stay two).
APP_EXPORT QCoro::Task<DepenseVovad> ajouterDepense(QString reservationId, QString label, double montant);
// Removes the expense with that id.
APP_EXPORT QCoro::Task<void> supprimerDepense(QString reservationId, QString id);

// The expenses of a reservation (its id as the argument), each a map.
APP_EXPORT extern const ProviderDef depensesProvider;

// Whether the event pays: the reservation's amount and the point-of-sale
// takings linked to it, against the expenses.
struct APP_EXPORT Rentabilite {
    double reservation = 0; // "montantTotal", 0 when missing or null
    double pos = 0;
    double depenses = 0;
    double revenus() const { return reservation + pos; }
    double net() const { return revenus() - depenses; }
    // N / R × 100 when R is above 0, else 0.
    double marge() const;
    // "12.5%": one decimal, a point, a tie away from zero.
    QString margeTexte() const;
};

// What the profitability tab shows and does, worked out in C++.
class APP_EXPORT RentabiliteUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    explicit RentabiliteUi(QObject *parent = nullptr) : QObject(parent) {}
    // {net, marge, positif, margePositive, revenus, reservation, pos, depenses}
    // as texts in FCFA, from the reservation map, the takings and the
    // expenses' maps.
    Q_INVOKABLE static QVariantMap chiffres(const QVariantMap &reservation, double pos,
                                            const QVariantList &depenses);
    // The add sheet's "Enregistrer": false, and nothing stored, while the
    // trimmed label or the amount is empty or the amount does not read.
    Q_INVOKABLE static bool ajouter(const QString &reservationId, const QString &label,
                                    const QString &montant);
    Q_INVOKABLE static void supprimer(const QString &reservationId, const QString &id);
    // The add sheet's chips, in order.
    Q_INVOKABLE static QStringList categories();
};
