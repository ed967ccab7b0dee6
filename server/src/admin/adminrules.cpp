/*
 * Holds the fixed lists of platform settings and download page texts, and the rules that
 * administrators' input is checked against. The functions work on their arguments and on those
 * constant lists alone, with no database access, so the route handlers do the reading and storing.
 * A check reports its outcome through its return value, either a French message ready to send back
 * or an empty optional.
 */
#include "admin/adminrules.h"

#include <QRegularExpression>

namespace zelka::server::admin {

// Built on first use and kept until the program ends, which is why findSetting may hand out
// pointers into it. A "number" entry must give its bounds: left out, both are 0 and only zero
// would be accepted.
const QList<SettingDef> &settingDefs() {
    static const QList<SettingDef> defs{
        {QStringLiteral("acomptesPaused"), QStringLiteral("Suspendre les acomptes en ligne"),
         QStringLiteral("bool"), QStringLiteral("Paiements"), QStringLiteral("0")},
        {QStringLiteral("commissionPct"), QStringLiteral("Commission de la plateforme (%)"),
         QStringLiteral("number"), QStringLiteral("Paiements"), QStringLiteral("10"), 0, 100},
        {QStringLiteral("retraitMinimum"), QStringLiteral("Retrait minimum (FCFA)"), QStringLiteral("number"),
         QStringLiteral("Paiements"), QStringLiteral("5000"), 0, 10'000'000},
        {QStringLiteral("inscriptionsOuvertes"), QStringLiteral("Inscriptions ouvertes"),
         QStringLiteral("bool"), QStringLiteral("Comptes"), QStringLiteral("1")},
        {QStringLiteral("supportWhatsapp"), QStringLiteral("Numéro WhatsApp du support"),
         QStringLiteral("text"), QStringLiteral("Support"), QString()},
    };
    return defs;
}

// Returns null for an unknown key, so callers must test the result before passing it on to
// settingValueProblem.
const SettingDef *findSetting(const QString &key) {
    for (const SettingDef &def : settingDefs())
        if (def.key == key)
            return &def;
    return nullptr;
}

// Values travel as text whatever the setting's type, so a JSON true or 10 is refused where "1" or
// "10" is accepted.
std::optional<QString> settingValueProblem(const SettingDef &def, const QJsonValue &value) {
    if (!value.isString())
        return QStringLiteral("« value » doit être un texte");
    const QString text = value.toString();
    if (def.type == u"bool")
        return text == u"1" || text == u"0"
                   ? std::nullopt
                   : std::optional<QString>(QStringLiteral("« value » doit valoir 1 ou 0"));
    if (def.type == u"number") {
        // The pattern refuses what toLongLong alone would let through, such as "+10". Ten digits
        // can exceed an int, hence the 64-bit parse before the bounds are compared. For
        // commissionPct, "100" passes, "101" is over the maximum and "12.5" fails the pattern.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (!digits.match(text).hasMatch() || !ok || n < def.min || n > def.max)
            return QStringLiteral("« value » doit être un nombre entier de %1 à %2")
                .arg(def.min)
                .arg(def.max);
        return std::nullopt;
    }
    if (text.size() > 200)
        return QStringLiteral("« value » dépasse 200 caractères");
    return std::nullopt;
}

// The keys are also those of the landing_texts rows: renaming one here leaves its stored text
// unread and brings the default back. The order here is the order the client receives.
const QList<LandingDef> &landingDefs() {
    static const QList<LandingDef> defs{
        {QStringLiteral("heroTitle"), QStringLiteral("Titre principal"), QStringLiteral("Accueil"), false,
         QStringLiteral("Gérez votre établissement depuis votre ordinateur")},
        {QStringLiteral("heroSubtitle"), QStringLiteral("Sous-titre"), QStringLiteral("Accueil"), true,
         QStringLiteral(
             "Caisse, réservations, espaces et finances : tout Zelka Ridad, même hors connexion.")},
        {QStringLiteral("downloadButton"), QStringLiteral("Texte du bouton"),
         QStringLiteral("Téléchargement"), false, QStringLiteral("Télécharger pour Linux")},
        {QStringLiteral("downloadNote"), QStringLiteral("Note sous le bouton"),
         QStringLiteral("Téléchargement"), true,
         QStringLiteral("Debian 12 ou plus récent. Gratuit pendant la bêta.")},
        {QStringLiteral("formTitle"), QStringLiteral("Titre du formulaire"),
         QStringLiteral("Recevez l'application"), false, QStringLiteral("Recevez l'application")},
        {QStringLiteral("formText"), QStringLiteral("Texte du formulaire"),
         QStringLiteral("Recevez l'application"), true,
         QStringLiteral("Laissez vos coordonnées : nous vous contactons pour ouvrir votre accès.")},
    };
    return defs;
}

bool isAccessRequestStatus(const QString &status) {
    return status == u"new" || status == u"contacted" || status == u"added" || status == u"rejected";
}

// The backslash has to be doubled first; done last, it would also double the ones added before %
// and _. For example, 50%_a becomes %50\%\_a%. Empty text gives %%, which matches any text.
QString likePattern(const QString &text) {
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

// "" gives 50, "20" gives 20 and "500" gives 200, while "0" and "abc" give nothing. The cap is
// applied before the cast to int, so a value like 5000000000 cannot overflow it.
std::optional<int> activityLimit(const QString &raw) {
    if (raw.isEmpty())
        return 50;
    bool ok = false;
    const qint64 n = raw.toLongLong(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return int(std::min<qint64>(n, 200));
}

} // namespace zelka::server::admin
