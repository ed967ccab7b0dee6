// The rules of a menu order, apart from the database: which statuses and
// steps exist, how a change applies to the stored record, how a customer's
// order is made (as the public menu places it) and the day's table figures.
// Pure functions, checked alone.
#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <variant>

namespace zelka::server::menuCommandeRules {

// The most of one item a line of an order takes.
inline constexpr int kMaxQuantite = 1000;

// "EN_ATTENTE", "EN_PREPARATION", "SERVIE", "ANNULEE": what the staff may
// set; "PAYEE" comes only with the payment.
const QStringList &statutsPermis();
const QStringList &etapesLivraison(); // "EN_ATTENTE" ... "LIVREE", in order
const QStringList &etapesLocation();  // "RESERVE" ... "CAUTION_RENDUE", in order

// The order after the change, or the French reason it is refused (400 for a
// malformed body, 409 for a change the order's state forbids).
struct Refus {
    int status;
    QString message;
};
using Resultat = std::variant<QJsonObject, Refus>;

Resultat changerStatut(QJsonObject commande, const QJsonObject &body);
// Paid: "payee" true and status "PAYEE"; a cancelled order cannot be paid,
// and paying twice changes nothing.
Resultat payer(QJsonObject commande);
// The next delivery step (or "EN_ROUTE" straight from "EN_ATTENTE"), with
// the courier's details when given; only for a delivery order. Sending the
// step it stands at again changes nothing but those details.
Resultat changerLivraison(QJsonObject commande, const QJsonObject &body);
// The next rental step only, one at a time; sending the step the order is
// already at changes nothing (a retried request).
Resultat changerLocation(QJsonObject commande, const QJsonObject &body);

// A customer's order as the public menu places it: the lines priced, the
// total computed in whole francs (delivery fee included), a reference, and
// the public tokens of a delivery (a "statut" given is kept: seeded orders
// may start further along). The problem, in French, when the order
// cannot be placed.
std::variant<QJsonObject, QString> placer(const QJsonObject &body, const QString &reference,
                                          const QString &livreurToken, const QString &suiviToken);

// The day's figures of a space's orders (those created on `day` in `zone`):
// {nbCommandes, totalEncaisse, resteARegler, tables: [{numero, nbCommandes,
// nbClients, totalEncaisse}]}; cancelled orders count nowhere. A total that
// is not an amount (amounts::read) counts as 0, and the sums stop at
// amounts::kMaxSum.
QJsonObject figuresDuJour(const QJsonArray &commandes, const QDate &day, const QTimeZone &zone);

} // namespace zelka::server::menuCommandeRules
