/*
 * Turns reservations, orders, counts and totals into the French texts, icon names and colour names
 * the dashboard shows. Each function works from its arguments and fixed tables, keeps no state and
 * can be called in any order. Small helpers supply plurals, fallback texts and date reading, and
 * the results are maps or lists whose keys the screen looks up, so renaming a key here means
 * renaming it there too.
 */
#include "dashboard_texts.h"

#include "core/features/module_flags.h"
#include "core/theme/formats.h"
#include "dashboard_data.h"

namespace {
// French keeps the singular for 0 as well as 1, so the plural starts at 2: 0 gives "0 vente", 2
// gives "2 ventes". Both forms need a %1 for the count.
QString plural(int count, const char *one, const char *many) {
    return QString::fromUtf8(count >= 2 ? many : one).arg(count);
}

QString nonEmpty(const QVariant &value, const char *fallback) {
    // A missing or null value converts to an empty string and so takes the fallback too. Text made
    // of spaces is not empty and is kept.
    const QString text = value.toString();
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

QDateTime parseMoment(const QVariant &value) {
    const QString text = value.toString();
    // A text with an offset is converted to the device's zone: 18:30Z reads as 20:30 at UTC+2. One
    // without an offset is taken as local time already. Unreadable text gives an invalid moment,
    // which callers must test before formatting.
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    return moment.toLocalTime();
}

QVariantMap figure(const char *label, const QString &value, const QString &unit, const char *icon,
                   const char *tint) {
    // The label goes through UTF-8 because it may hold accents; icon and tint are plain ASCII
    // names.
    return {{QStringLiteral("label"), QString::fromUtf8(label)},
            {QStringLiteral("value"), value},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("icon"), QString::fromLatin1(icon)},
            {QStringLiteral("tint"), QString::fromLatin1(tint)}};
}

// One row of the shortcut table. The strings are literals, so the pointers stay valid for the
// whole run.
struct Shortcut {
    const char *id;
    const char *label;
    const char *icon;
    const char *tint;
    // Empty when the entry names no screen, as for "menus".
    const char *screen;
    // Several rows may share a flag: "reservations" governs the reservations, booking link and
    // calendar entries, which come and go together.
    const char *flag; // nullptr: always shown
};

// In the order the dashboard lists them.
const Shortcut kShortcuts[] = {
    {"caisse", "Caisse", "point_of_sale", "gold", "PosHomeScreen", "caisse"},
    {"menus", "Menu & commandes", "restaurant", "warning", "", "commandeTable"},
    {"reservations", "Réservations", "calendar_check", "info", "ReservationsScreen", "reservations"},
    {"liens", "Lien de réservation", "link", "success", "BookingLinkScreen", "reservations"},
    {"devis", "Devis & contrats", "document", "info", "DevisListScreen", "devis"},
    {"billetterie", "Billetterie", "ticket", "gold", "BilletterieScreen", "billetterie"},
    {"controle", "Contrôle d'accès", "qr_scanner", "warning", "QrGateScreen", "controleAcces"},
    {"bilan", "Bilan du jour", "receipt", "success", "BilanScreen", nullptr},
    {"calendrier", "Calendrier partagé", "calendar", "info", "CalendrierScreen", "reservations"},
};
} // namespace

QVariantMap DashboardTexts::statusBadge(const QVariant &statut) {
    const QString received =
        statut.isNull() || !statut.isValid() ? QStringLiteral("inconnu") : statut.toString();
    // Lower case serves the comparison alone; the text as received is kept for the last case.
    // "CONFIRMEE" gives "Confirmée" in success, while an unlisted "Archivée" is shown unchanged in
    // textMuted.
    const QString status = received.toLower();
    auto badge = [](const QString &text, const char *tint) {
        return QVariantMap{{QStringLiteral("text"), text},
                           {QStringLiteral("tint"), QString::fromLatin1(tint)}};
    };
    // Each status is accepted with and without its accent, since the two spellings are different
    // strings.
    if (status == u"confirmee" || status == u"confirmée")
        return badge(QStringLiteral("Confirmée"), "success");
    if (status == u"en_attente" || status == u"en attente")
        return badge(QStringLiteral("En attente"), "warning");
    if (status == u"annulee" || status == u"annulée")
        return badge(QStringLiteral("Annulée"), "error");
    return badge(received, "textMuted");
}

QVariantMap DashboardTexts::reservationCard(const QVariantMap &reservation) {
    // The badge's two entries are copied flat into the card below, its text under "badge" and its
    // colour under "tint".
    const QVariantMap badge = statusBadge(reservation.value(QStringLiteral("statut")));
    const QDateTime start = parseMoment(reservation.value(QStringLiteral("dateDebut")));
    const QVariant amount = reservation.value(QStringLiteral("montantTotal"));
    // Separates an absent amount from a zero one: absent leaves the text empty, 0 is still
    // formatted as money.
    const bool hasAmount = amount.isValid() && !amount.isNull();
    return {
        {QStringLiteral("client"),
         nonEmpty(reservation.value(QStringLiteral("client")).toMap().value(QStringLiteral("nom")),
                  "Client inconnu")},
        {QStringLiteral("espace"),
         nonEmpty(reservation.value(QStringLiteral("espace")).toMap().value(QStringLiteral("nom")),
                  "Espace non précisé")},
        {QStringLiteral("date"),
         start.isValid() ? Formats::formatDate(start, QStringLiteral("d MMM yyyy '•' HH:mm")) : QString()},
        {QStringLiteral("amount"), hasAmount ? Formats::money(amount.toDouble()) : QString()},
        {QStringLiteral("badge"), badge.value(QStringLiteral("text"))},
        {QStringLiteral("tint"), badge.value(QStringLiteral("tint"))},
        // What opening its detail needs.
        {QStringLiteral("id"), reservation.value(QStringLiteral("id")).toString()},
        {QStringLiteral("reference"), nonEmpty(reservation.value(QStringLiteral("reference")), "—")},
    };
}

QString DashboardTexts::apercuCommande(const QVariantMap &commande) {
    const QVariant table = commande.value(QStringLiteral("table"));
    // A delivery has no table either; the kitchen files it under
    // "Livraison", and so does its preview.
    const bool livraison = commande.value(QStringLiteral("modeRetrait")).toString() == u"LIVRAISON";
    // A table wins over the pickup mode, so an order with a table is labelled by its number even
    // if marked "LIVRAISON". With neither, it is takeaway.
    QString text = table.isValid() && !table.isNull()
                       ? QStringLiteral("Table ") + table.toMap().value(QStringLiteral("numero")).toString()
                   : livraison ? QStringLiteral("Livraison")
                               : QStringLiteral("À emporter");
    const QString client = commande.value(QStringLiteral("clientNom")).toString().trimmed();
    // The name is trimmed first, so a blank one adds no dangling separator. A delivery for " Awa "
    // reads "Livraison · Awa".
    if (!client.isEmpty())
        text += QStringLiteral(" · ") + client;
    return text;
}

QString DashboardTexts::reservationsAConfirmer(int count) {
    return plural(count, "%1 réservation à confirmer", "%1 réservations à confirmer");
}

QString DashboardTexts::reservationsAConfirmerOrigine(int count) {
    // Same threshold as plural(), but written out because this sentence carries no number.
    return QString::fromUtf8(count >= 2 ? "Reçues via vos liens de réservation"
                                        : "Reçue via vos liens de réservation");
}

QString DashboardTexts::commandesEnAttente(int count) {
    return plural(count, "%1 commande menu en attente", "%1 commandes menu en attente");
}

QString DashboardTexts::ventesDuJour(int count) {
    return plural(count, "%1 vente aujourd'hui — voir le détail", "%1 ventes aujourd'hui — voir le détail");
}

QString DashboardTexts::evenementsUnit(int count) {
    // The unit stands apart from its number on the card. Here 1 alone takes the singular, so 0 is
    // followed by "événements", unlike the texts built by plural().
    return QString::fromUtf8(count == 1 ? "événement" : "événements");
}

QString DashboardTexts::greeting(const QString &firstName) {
    // Trimmed so that a blank name falls back to the greeting without a comma: "Ana " gives
    // "Bonjour, Ana 👋", and "  " gives "Bonjour 👋".
    const QString name = firstName.trimmed();
    return name.isEmpty() ? QStringLiteral("Bonjour 👋") : QStringLiteral("Bonjour, %1 👋").arg(name);
}

QString DashboardTexts::welcome(const QString &firstName) {
    const QString name = firstName.trimmed();
    return name.isEmpty() ? QStringLiteral("Bienvenue !") : QStringLiteral("Bienvenue, %1 !").arg(name);
}

QString DashboardTexts::dayLine(const QDateTime &now) {
    return Formats::formatDate(now, QStringLiteral("EEEE d MMMM"));
}

QString DashboardTexts::errorTitle(const QString &errorText) {
    // The status is looked for in the error's text, so whatever builds that text must keep the
    // digits for the session title to appear.
    return errorText.contains(QStringLiteral("401")) ? QStringLiteral("Session expirée")
                                                     : QStringLiteral("Erreur de chargement");
}

QString DashboardTexts::timeoutTitle() {
    return QStringLiteral(
        "Le serveur met trop de temps à répondre.\nRender se réveille, veuillez réessayer.");
}

QVariantList DashboardTexts::figureCards(const DashboardData &data) {
    // The list order is the order of the cards. Money cards leave the unit empty, while the two
    // counts carry theirs as separate text. The balance card turns to the warning colour only
    // above zero; at 0 it is muted.
    return {
        figure("Revenus du mois", Formats::money(data.revenusMois), {}, "wallet", "success"),
        figure("Aujourd'hui", QString::number(data.nbAujourdhui), evenementsUnit(data.nbAujourdhui),
               "calendar", "info"),
        figure("Réservations", Formats::number(double(data.totalReservations)), QStringLiteral("au total"),
               "calendar_check", "gold"),
        figure("Soldes en attente", Formats::money(data.soldesEnAttente), {}, "receipt",
               data.soldesEnAttente > 0 ? "warning" : "textMuted"),
    };
}

QVariantList DashboardTexts::shortcuts(const QVariant &flags) {
    QVariantList shown;
    for (const Shortcut &s : kShortcuts) {
        // A row without a flag skips the lookup, so "bilan" is listed whatever the flags hold. The
        // others keep their table order when some are dropped.
        if (s.flag && !featureOn(flags, QString::fromLatin1(s.flag)))
            continue;
        shown.append(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(s.id)},
                                 {QStringLiteral("label"), QString::fromUtf8(s.label)},
                                 {QStringLiteral("icon"), QString::fromLatin1(s.icon)},
                                 {QStringLiteral("tint"), QString::fromLatin1(s.tint)},
                                 {QStringLiteral("screen"), QString::fromLatin1(s.screen)}});
    }
    return shown;
}
