/*
 * Turns what the profile hub has read into what its screen shows, and what the user typed into
 * request bodies. These are plain functions: they fetch nothing and keep nothing but constant
 * tables. The subtitle functions take a LoadState, so that waiting, failure and value each have a
 * settled text; the caller runs them first and hands the results to sections, which lays out the
 * tiles for the given rights. Account fields are checked for their type before use, so a malformed
 * one reads as a missing one.
 */
#include "profile_rules.h"

#include <QHash>
#include <QUrl>
#include <algorithm>

#include "features/employees/data/equipe.h"

namespace ProfileRules {

namespace {
const QString kDash = QStringLiteral("—");
const QString kEllipsis = QStringLiteral("…");

// One tile: key, kind ("tile", "switch", "team", "espaces"), title,
// subtitle, icon, tint and the screen it opens ("" for an action).
QVariantMap tile(const char *key, const char *title, const QString &subtitle, const char *icon,
                 const char *tint, const char *screen = "", const char *kind = "tile") {
    // Titles hold accents and go through fromUtf8; fromLatin1 would turn each "é" into two wrong
    // characters. The other literals are plain ASCII identifiers.
    return {{QStringLiteral("key"), QString::fromLatin1(key)},
            {QStringLiteral("kind"), QString::fromLatin1(kind)},
            {QStringLiteral("title"), QString::fromUtf8(title)},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("icon"), QString::fromLatin1(icon)},
            {QStringLiteral("tint"), QString::fromLatin1(tint)},
            {QStringLiteral("screen"), QString::fromLatin1(screen)}};
}

QVariantMap section(const char *title, const QVariantList &tiles) {
    return {{QStringLiteral("title"), QString::fromUtf8(title)}, {QStringLiteral("tiles"), tiles}};
}

// For subtitles written in the source, which tile takes as a QString; UTF-8 for the same reason as
// the titles.
QString fixed(const char *text) {
    return QString::fromUtf8(text);
}

// A JSON number as the back end sent it; absent or not a number counts as 0.
double numberOf(const QVariantMap &map, const char *key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    bool ok = false;
    // Strings are set aside because QVariant would convert "3" to 3; ok then stays false and the
    // result is 0.
    const double d = v.typeId() == QMetaType::QString ? 0 : v.toDouble(&ok);
    return ok ? d : 0;
}

// The 'g' format drops useless decimals: 3.0 gives "3" and 2.5 gives "2.5".
QString numberText(double n) {
    return QString::number(n, 'g', 15);
}
} // namespace

// A null, a number or an absent key gives an empty string, so callers have a single case to test.
QString text(const QVariantMap &profile, const char *key) {
    const QVariant v = profile.value(QString::fromLatin1(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// The trim removes the joining space when one part is missing: "Awa" with no last name gives "Awa
// ", then "Awa". With both missing the result is empty, and the caller picks the placeholder.
QString fullName(const QVariantMap &profile) {
    return (text(profile, "firstName") + u' ' + text(profile, "lastName")).trimmed();
}

QString initials(const QVariantMap &profile) {
    QString out;
    for (const char *key : {"firstName", "lastName"}) {
        const QString name = text(profile, key);
        // A character outside the basic plane takes two QChars, and taking one would leave half of
        // it. "awa" and "diop" give "AD"; an absent name adds nothing.
        if (!name.isEmpty())
            out += name.left(name.at(0).isHighSurrogate() ? 2 : 1).toUpper();
    }
    return out.isEmpty() ? QStringLiteral("?") : out;
}

// Gives the trimmed address only if an image can be fetched from it over the web, and an empty
// string otherwise.
QString avatarSource(const QVariantMap &profile) {
    const QString url = text(profile, "avatarUrl").trimmed();
    const QUrl parsed(url);
    // A relative path such as "/images/a.png" is a valid QUrl but has no host, so it is refused
    // here.
    if (url.isEmpty() || !parsed.isValid() || parsed.host().isEmpty())
        return {};
    return parsed.scheme() == u"https" || parsed.scheme() == u"http" ? url : QString();
}

QString spacesText(const LoadState &count) {
    if (count.kind == LoadState::Loading)
        return kEllipsis;
    if (count.kind == LoadState::Failed)
        return kDash;
    const int n = count.value.toInt();
    // Only 1 takes the singular: 0 gives "0 espaces".
    return QString::number(n) + (n == 1 ? QStringLiteral(" espace") : QStringLiteral(" espaces"));
}

QString promotionsText(const LoadState &promotions) {
    static const QString invitation = QStringLiteral("Mettez vos espaces en avant sur Zelka");
    if (promotions.kind == LoadState::Loading)
        return kEllipsis;
    // A failure shows the same text as having no promotion, so the tile stays an invitation
    // instead of an error.
    if (promotions.kind == LoadState::Failed)
        return invitation;
    int live = 0;
    for (const QVariant &item : promotions.value.toMap().value(QStringLiteral("items")).toList()) {
        const QVariant flag = item.toMap().value(QStringLiteral("live"));
        // Only a real boolean counts; the text "true" does not. Items whose flags are true, false
        // and true give "2 promotion(s) en cours".
        if (flag.typeId() == QMetaType::Bool && flag.toBool())
            ++live;
    }
    return live == 0 ? invitation : QString::number(live) + QStringLiteral(" promotion(s) en cours");
}

QString disputesText(const LoadState &counts) {
    if (counts.kind == LoadState::Loading)
        return kEllipsis;
    if (counts.kind == LoadState::Failed)
        return QStringLiteral("Réclamations sur les réservations du site");
    const QVariantMap map = counts.value.toMap();
    // Replies awaited come before open disputes: with 2 awaited and 5 open the tile says "2
    // réponse(s) attendue(s)", and the 5 appear only once none is awaited.
    if (const double awaiting = numberOf(map, "awaitingReply"); awaiting > 0)
        return numberText(awaiting) + QStringLiteral(" réponse(s) attendue(s)");
    if (const double open = numberOf(map, "open"); open > 0)
        return numberText(open) + QStringLiteral(" en cours");
    return QStringLiteral("Aucun litige en cours");
}

// Loading and failure read like a missing logo: this subtitle has no waiting text of its own.
QString logoText(const LoadState &branding) {
    const QVariant logo = branding.kind == LoadState::Loaded
                              ? branding.value.toMap().value(QStringLiteral("logoUrl"))
                              : QVariant();
    if (logo.typeId() == QMetaType::QString && !logo.toString().isEmpty())
        return QStringLiteral("Ajouté — apparaît sur vos affiches QR");
    return QStringLiteral("Ajouter votre logo (affiches QR)");
}

// A role that is loading, failed or empty counts as a manager's, so a failed read does not take
// these tiles from someone entitled to them. This only chooses what is shown.
bool managerView(const LoadState &role) {
    if (role.kind != LoadState::Loaded || role.value.toString().isEmpty())
        return true;
    const EmployeeRole r = Roles::fromName(role.value.toString(), EmployeeRole::caissier);
    return r == EmployeeRole::gerant || r == EmployeeRole::manager;
}

// The opposite default to managerView: until a real true has been read, nobody is shown the
// administration tiles.
bool platformAdmin(const LoadState &flag) {
    return flag.kind == LoadState::Loaded && flag.value.typeId() == QMetaType::Bool && flag.value.toBool();
}

// The order of the appends is the order of the list. Tiles with an empty screen are actions or
// switches, which the view has to recognise by key or kind.
QVariantList sections(bool manager, bool admin, const QVariantMap &texts) {
    // A key absent from texts gives an empty subtitle.
    auto t = [&texts](const char *key) { return texts.value(QString::fromLatin1(key)).toString(); };
    QVariantList out;
    out.append(
        section("Mon compte", {tile("name", "Nom complet", t("name"), "person", "gold"),
                               tile("phone", "Téléphone", t("phone"), "phone", "info"),
                               tile("email", "Email", t("email"), "mail", "success"),
                               tile("logo", "Logo de l'établissement", t("logo"), "image", "warning")}));
    out.append(section(
        "Mes espaces",
        {tile("espaces", "Espaces actifs", t("espaces"), "building", "gold", "", "espaces"),
         tile("promotions", "Promotions Zelka", t("promotions"), "tag", "warning", "PromotionsScreen"),
         tile("disputes", "Litiges clients Zelka", t("disputes"), "gavel", "error", "DisputesScreen")}));
    if (manager) {
        out.append(section("Mon équipe", {tile("team", "", {}, "group", "info", "TeamScreen", "team")}));
        QVariantList payments;
        // Payments depend on both rights. A manager who is no admin gets wallet, compteReception
        // and mesMontants; one who is also an admin gets compteReception, walletAdmin and
        // montantsAReverser.
        if (!admin)
            payments.append(tile("wallet", "Mon portefeuille", fixed("Solde, historique et retrait"),
                                 "wallet", "success", "WalletScreen"));
        payments.append(tile("compteReception", "Compte de réception",
                             fixed("Numéro mobile money où vous êtes payé"), "savings", "gold",
                             "CompteReceptionScreen"));
        if (admin) {
            payments.append(tile("walletAdmin", "Retraits & commissions",
                                 fixed("Exécuter les retraits + revenus (admin)"), "receipt", "warning",
                                 "WalletAdminScreen"));
            payments.append(tile("montantsAReverser", "Montants à reverser",
                                 fixed("Acomptes par réservation (admin)"), "sync", "info",
                                 "MontantsAReverserScreen"));
        } else {
            payments.append(tile("mesMontants", "Mes montants à recevoir", fixed("Ce que Zelka vous verse"),
                                 "download", "info", "MesMontantsScreen"));
        }
        out.append(section("Paiements", payments));
    }
    // Outside the manager block: an admin whose role is another one still gets the console, but no
    // payments section.
    if (admin)
        out.append(section("Administration", {tile("console", "Console admin",
                                                   fixed("Vue d'ensemble, réglages, comptes, retraits"),
                                                   "shield", "error", "AdminConsoleScreen")}));
    // The manager test is repeated so that this section comes after the administration one.
    if (manager)
        out.append(
            section("Configuration",
                    {tile("monActivite", "Mon activité", fixed("Votre métier + les fonctions adaptées"),
                          "storefront", "gold", "MonActiviteScreen"),
                     tile("modules", "Modules", fixed("Activer / désactiver des fonctionnalités"), "apps",
                          "info", "ModulesScreen")}));
    out.append(section(
        "Aide", {tile("academie", "Académie — Guide d'utilisation",
                      fixed("Apprendre à utiliser l'app, pas à pas"), "school", "gold", "AcademieScreen"),
                 tile("premiersPas", "Réafficher les Premiers pas",
                      fixed("Remettre le guide de démarrage sur l'accueil"), "rocket", "success")}));
    out.append(section("Réglages", {tile("notifications", "Notifications", {}, "bell", "info", "", "switch"),
                                    tile("theme", "", {}, "moon", "gold", "", "switch"),
                                    tile("langue", "Langue", fixed("Français"), "workspaces", "success"),
                                    tile("about", "À propos", fixed("Version 1.0.2"), "info", "textMuted")}));
    out.append(section("Sécurité", {tile("password", "Changer le mot de passe",
                                         fixed("Modifier votre mot de passe"), "lock", "warning")}));
    out.append(section(
        "Légal", {tile("privacy", "Politique de confidentialité", fixed("Comment nous traitons vos données"),
                       "shield", "info", "PrivacyPolicyScreen"),
                  tile("terms", "Conditions d'utilisation", fixed("Les règles du service"), "document",
                       "textMuted", "TermsScreen")}));
    return out;
}

// Looked up by the role's exact name; one that is not in the table gets the last colour given
// here. The leading FF is the alpha, which fromRgba keeps.
QColor roleColor(const QString &roleName) {
    static const QHash<QString, QRgb> colors{
        {QStringLiteral("securite"), 0xFFEF4444},   {QStringLiteral("caissier"), 0xFF3B82F6},
        {QStringLiteral("serveur"), 0xFF06B6D4},    {QStringLiteral("receptionniste"), 0xFF8B5CF6},
        {QStringLiteral("technicien"), 0xFFF59E0B}, {QStringLiteral("comptable"), 0xFF10B981},
        {QStringLiteral("manager"), 0xFF6366F1},    {QStringLiteral("gerant"), 0xFFF59E0B},
    };
    return QColor::fromRgba(colors.value(roleName, 0xFF888899));
}

QVariantMap teamPreview(const LoadState &team) {
    // "state" tells the view which other keys exist: only "list" comes with totals and rows.
    if (team.kind == LoadState::Loading)
        return {{QStringLiteral("state"), QStringLiteral("loading")}};
    if (team.kind == LoadState::Failed)
        return {{QStringLiteral("state"), QStringLiteral("error")}};
    const QVariantList members = team.value.toList();
    if (members.isEmpty())
        return {{QStringLiteral("state"), QStringLiteral("empty")}};
    int actifs = 0;
    QVariantList rows;
    for (const QVariant &m : members) {
        const QVariantMap member = m.toMap();
        // The team screen's reading: an invitee who has not joined is not
        // active, whatever "actif" says.
        const EtatMembre etat = etatMembre(member);
        // Counted before the limit on rows is applied, so that the totals cover the whole team.
        const bool actif = etat == EtatMembre::Actif;
        actifs += actif ? 1 : 0;
        // Goes on to the next member instead of leaving the loop: the rows stop at four, the count
        // of active members does not.
        if (rows.size() == 4)
            continue;
        const QString nom = member.value(QStringLiteral("nom")).toString();
        const QString roleName = member.value(QStringLiteral("role")).toString();
        // The role goes through the enum, so its label, emoji and colour all come from the same
        // reading of the name.
        const EmployeeRole role = Roles::fromName(roleName, EmployeeRole::serveur);
        rows.append(QVariantMap{
            {QStringLiteral("initial"), nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper()},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("role"), Roles::emoji(role) + u' ' + Roles::label(role)},
            {QStringLiteral("color"), roleColor(Roles::name(role))},
            {QStringLiteral("actif"), actif},
            {QStringLiteral("etat"), etat == EtatMembre::EnAttente ? QStringLiteral("En attente")
                                     : actif                       ? QStringLiteral("Actif")
                                                                   : QStringLiteral("Inactif")}});
    }
    // With six members, five of them active: total 6, actifs 5, inactifs 1, four rows and more 2.
    // An invitee who has not joined is counted among the inactifs, though a row shows "En
    // attente". The 4 here must stay equal to the limit in the loop.
    return {{QStringLiteral("state"), QStringLiteral("list")},
            {QStringLiteral("total"), int(members.size())},
            {QStringLiteral("actifs"), actifs},
            {QStringLiteral("inactifs"), int(members.size()) - actifs},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("more"), std::max(0, int(members.size()) - 4)}};
}

// Both names are always sent, so one left blank goes out as an empty string.
QJsonObject nameBody(const QString &firstName, const QString &lastName) {
    return {{QStringLiteral("firstName"), firstName.trimmed()},
            {QStringLiteral("lastName"), lastName.trimmed()}};
}

// The key is used as it comes for the field name; the caller restricts it.
QJsonObject fieldBody(const QString &key, const QString &value) {
    return {{key, value.trimmed()}};
}

QJsonObject avatarBody(const QString &url) {
    return {{QStringLiteral("avatarUrl"), url}};
}

// Not trimmed, unlike the other bodies: a space can be part of a password.
QJsonObject passwordBody(const QString &current, const QString &next) {
    return {{QStringLiteral("currentPassword"), current}, {QStringLiteral("newPassword"), next}};
}

// Removes the first occurrence of cut, wherever it stands, and leaves a failure without it as it
// is. With cut "Exception: ", the failure "Exception: trop lourd" becomes "Erreur : trop lourd".
QString errorMessage(const QString &failure, const QString &cut) {
    QString shown = failure;
    if (const qsizetype at = shown.indexOf(cut); at >= 0)
        shown.remove(at, cut.size());
    return QStringLiteral("Erreur : ") + shown;
}

} // namespace ProfileRules
