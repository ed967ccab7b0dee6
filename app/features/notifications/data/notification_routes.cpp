/*
 * Translates a notification's route text into a screen name with its properties, then opens it.
 * target() matches the text against a small prefix table, pushTarget() narrows what is accepted
 * before delegating to it, and open() hands the result to the navigator.
 */
#include "notification_routes.h"

#include "core/navigation/navigator.h"

namespace {
struct PrefixedRoute {
    const char *prefix;
    const char *screen;
    const char *idProperty;
    const char *placeholderTitle;
};

// The screens of quotes, prospects and booking links belong to other
// features; until they exist their routes open placeholders with these titles.
const PrefixedRoute kPrefixed[] = {
    {"devis:", "DevisDetailScreen", "devisId", "Devis"},
    {"prospect:", "ProspectDetailScreen", "prospectId", "Prospect"},
    {"reservation:", "ReservationDetailScreen", "reservationId", "Réservation"},
    {"litige:", "DisputeDetailScreen", "disputeId", "Litige"},
};

// The title is decoded as UTF-8 because "Réservation" has an accent; the table's other columns are
// plain ASCII.
RouteTarget withTitle(QString screen, QVariantMap properties, const char *title) {
    return {std::move(screen), std::move(properties), QString::fromUtf8(title)};
}
} // namespace

namespace NotificationRoutes {

std::optional<RouteTarget> target(const QString &route, const QString &reference) {
    if (route == QLatin1String("lien"))
        return withTitle(QStringLiteral("BookingLinkScreen"), {}, "Liens de réservation");
    for (const PrefixedRoute &r : kPrefixed) {
        const QString prefix = QString::fromLatin1(r.prefix);
        if (!route.startsWith(prefix))
            continue;
        // What follows the prefix is the id, unchecked here: "devis:42" gives devisId "42", and
        // "devis:" gives an empty id.
        QVariantMap properties{{QString::fromLatin1(r.idProperty), route.mid(prefix.size())}};
        // Of these screens, the reservation one alone also receives the reference.
        if (QLatin1String(r.screen) == QLatin1String("ReservationDetailScreen"))
            properties.insert(QStringLiteral("reference"), reference);
        return withTitle(QString::fromLatin1(r.screen), properties, r.placeholderTitle);
    }
    return std::nullopt;
}

std::optional<RouteTarget> pushTarget(const QString &route, const QString &reference) {
    if (!route.startsWith(QLatin1String("litige:")) && !route.startsWith(QLatin1String("reservation:")))
        return std::nullopt;
    // An explicitly passed empty string bypasses the default argument of target(), so the fallback
    // is applied here.
    return target(route, reference.isEmpty() ? kDefaultReference : reference);
}

void open(const RouteTarget &target) {
    Navigator *navigator = Navigator::instance();
    // The placeholder gets its title alone; the id and other properties are not passed on.
    if (navigator->hasScreen(target.screen))
        navigator->push(target.screen, target.properties);
    else
        navigator->push(target.screen, {{QStringLiteral("title"), target.placeholderTitle}});
}

} // namespace NotificationRoutes
