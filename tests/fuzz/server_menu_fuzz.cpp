/*
 * Feeds the objects of one input to the menu rules in three ways: as a list to the period's
 * figures and the reviews, as a list with dates filled in to the day's figures, and one by one to
 * the making of an order. Results go through check(), which keeps the first broken rule in the
 * outcome. The range tests read a missing number as -1, so an absent figure fails like a negative
 * one.
 */
#include "server_menu_fuzz.h"

#include <QDateTime>
#include <QTimeZone>
#include <variant>

#include "core/amounts.h"
#include "menu/menucommanderules.h"
#include "menu/menureglagesrules.h"

using namespace FuzzSupport;
using namespace zelka::server;

namespace {
// What the figures reach at most: the whole numbers a JSON number holds.
constexpr double kMaxFigure = 9007199254740992.0;
// The most of one item an order line takes.
constexpr double kMaxQuantity = 1000;

// A figure of an answer: a whole number from 0 to kMaxFigure.
bool isFigure(const QJsonValue &value) {
    const double n = value.toDouble(-1);
    // The bounds come before the cast because converting a double too large for a qint64 is
    // undefined behaviour. The cast then finds fractions: 2.7 becomes 2 and is refused.
    return value.isDouble() && n >= 0 && n <= kMaxFigure && n == qint64(n);
}

// Later failures leave the first message in place. Both markers are filled by one arg() call, so a
// "%1" inside the printed JSON is not taken for a marker.
void check(FuzzOutcome &out, bool holds, const char *what, const QJsonObject &shown) {
    if (!holds && out.problem.isEmpty())
        out.problem = QStringLiteral("%1: %2").arg(QLatin1String(what), compact(shown));
}
} // namespace

FuzzOutcome fuzzServerMenuRules(const QByteArray &input) {
    FuzzOutcome out;
    const QList<QJsonObject> objects = objectsOf(input);
    QJsonArray orders;
    for (const QJsonObject &object : objects)
        orders.append(object);

    const QJsonObject figures = menuReglages::analytics(orders, QTimeZone::utc());
    for (const char *key : {"caTotal", "nbCommandes", "panierMoyen"})
        check(out, isFigure(figures.value(QLatin1String(key))), "the period's figures", figures);
    // A missing list reads as an empty one, so only the entries present are checked.
    for (const QJsonValue &mode : figures.value("parMode").toArray())
        check(out, isFigure(mode.toObject().value("nb")) && isFigure(mode.toObject().value("ca")),
              "a mode's figures", mode.toObject());
    for (const QJsonValue &best : figures.value("bestSellers").toArray())
        check(out, isFigure(best.toObject().value("qte")) && isFigure(best.toObject().value("ca")),
              "a best seller's figures", best.toObject());

    // Every order of the input on one day, to reach the day's sums.
    const QDate day(2026, 7, 14);
    QJsonArray ofTheDay;
    for (const QJsonObject &object : objects) {
        QJsonObject order = object;
        // A createdAt that is already text is kept, whatever it says, so odd instants still reach
        // the rules; the one filled in is noon UTC of `day`, matching the zone passed below.
        if (!order.value("createdAt").isString())
            order.insert("createdAt", QStringLiteral("2026-07-14T12:00:00.000Z"));
        ofTheDay.append(order);
    }
    const QJsonObject jour = menuCommandeRules::figuresDuJour(ofTheDay, day, QTimeZone::utc());
    for (const char *key : {"nbCommandes", "totalEncaisse", "resteARegler"})
        check(out, isFigure(jour.value(QLatin1String(key))), "the day's figures", jour);
    for (const QJsonValue &table : jour.value("tables").toArray())
        check(out, isFigure(table.toObject().value("totalEncaisse")), "a table's takings", table.toObject());

    const QJsonObject avis = menuReglages::avis(orders);
    // With no reviews the average must still be a number: 0 passes, an absent one does not.
    const double moyenne = avis.value("moyenne").toDouble(-1);
    check(out, moyenne >= 0 && moyenne <= 5, "the reviews' average", avis);

    for (const QJsonObject &object : objects) {
        const auto placed = menuCommandeRules::placer(object, QStringLiteral("CMD-1"),
                                                      QStringLiteral("livreur"), QStringLiteral("suivi"));
        // A null pointer means the body was not made into an order, which is no problem, only not
        // counted. The seed test needs `accepted` above 0, so each seed must hold at least one
        // object that placer() turns into an order.
        if (const QJsonObject *order = std::get_if<QJsonObject>(&placed)) {
            ++out.accepted;
            const double total = order->value("total").toDouble(-1);
            check(out, total >= 0 && total <= double(amounts::kMaxFcfa), "a placed order's total", *order);
            for (const QJsonValue &ligne : order->value("lignes").toArray()) {
                const double quantite = ligne.toObject().value("quantite").toDouble(-1);
                check(out, quantite >= 1 && quantite <= kMaxQuantity, "a placed line's quantity",
                      ligne.toObject());
            }
        }
    }
    return out;
}

const QList<FuzzTarget> &serverFuzzTargets() {
    // The replay tests build the corpus and regressions paths from this name, so the folders must
    // be renamed with it.
    static const QList<FuzzTarget> targets{{"server_menu_rules", fuzzServerMenuRules}};
    return targets;
}
