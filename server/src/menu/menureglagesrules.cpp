/*
 * Turns request bodies into the settings and promo codes a menu stores, and adds stored orders up
 * into ratings and sales figures. The validators build a new object from the keys they know, fill
 * in defaults, and return either that object or the French text of the first problem met. They
 * share the small readers below, which separate a key left out from one of the wrong type. avis()
 * and analytics() refuse nothing: what does not read in an order is skipped or given a fallback,
 * so one odd order cannot block the figures.
 */
#include "menu/menureglagesrules.h"

#include "core/amounts.h"
#include "menu/menucommanderules.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace zelka::server::menuReglages {

namespace {

// A missing key and an explicit JSON null are treated alike, so sending null asks for the default.
bool absent(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}

// A boolean when given; `otherwise` when the key is left out.
std::optional<bool> booleen(const QJsonObject &body, const char *key, bool otherwise) {
    const QJsonValue value = body.value(QLatin1String(key));
    if (absent(value))
        return otherwise;
    // No conversion is tried: "true" as text or 1 as a number is refused. An empty optional
    // therefore means a wrong type, while a key left out has already returned its default.
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

QString pasUnBooleen(const char *key) {
    return QStringLiteral("« %1 » doit valoir true ou false").arg(QLatin1String(key));
}

// Reads a whole number within [min, max], bounds included; empty for anything else. With 1 to 5, 3
// and 3.0 give 3, while 3.5, 6 and the text "3" give nothing.
std::optional<qint64> entier(const QJsonValue &value, qint64 min, qint64 max) {
    const double n = value.toDouble(std::nan(""));
    // The range is tested before the cast because converting a double that does not fit qint64 is
    // undefined. Writing the test as a negation also refuses NaN, which fails every comparison.
    if (!value.isDouble() || !(n >= double(min) && n <= double(max)) || std::floor(n) != n)
        return std::nullopt;
    return qint64(n);
}

// Returns the problem, not the text: an empty result means the value is accepted. Length is
// measured before trimming, in UTF-16 units, so surrounding spaces count towards `max` although
// the callers trim what they store.
std::optional<QString> texte(const QJsonValue &value, const QString &what, int max, bool requis) {
    if (absent(value) && !requis)
        return std::nullopt;
    // A required value that is missing also ends here, since it is not a string. A text of spaces
    // alone fails only when it is required.
    if (!value.isString() || (requis && value.toString().trimmed().isEmpty()) ||
        value.toString().size() > max)
        return requis ? QStringLiteral("%1 est requis (au plus %2 caractères)").arg(what).arg(max)
                      : QStringLiteral("%1 doit être un texte d'au plus %2 caractères").arg(what).arg(max);
    return std::nullopt;
}

// An amount of a stored order, in whole francs: one that is no amount
// (written past placer(), which bounds them) counts as nothing.
qint64 montant(const QJsonValue &value, const char *key) {
    return amounts::read(value, QLatin1String(key)).value.value_or(0);
}

} // namespace

std::variant<QJsonObject, QString> nouveauPromo(const QJsonObject &body) {
    // Compiled once, with kMaxCode as the upper bound, which gives {2,30}. The code is trimmed and
    // put in upper case before the match, so " ete-24 " is stored as "ETE-24"; accented letters
    // stay outside A-Z and are refused.
    static const QRegularExpression kForme(QStringLiteral("^[A-Z0-9_-]{2,%1}$").arg(kMaxCode));
    const QString code = body.value("code").toString().trimmed().toUpper();
    if (!body.value("code").isString() || !kForme.match(code).hasMatch())
        return QStringLiteral("« code » : de 2 à %1 lettres, chiffres, « - » ou « _ », sans espace")
            .arg(kMaxCode);
    const QJsonValue typeValue = body.value("type");
    // A type that is not a string reads as an empty text here, and the next test refuses it.
    const QString type = absent(typeValue) ? QStringLiteral("POURCENT") : typeValue.toString();
    if (type != u"POURCENT" && type != u"MONTANT")
        return QStringLiteral("« type » doit valoir POURCENT ou MONTANT");
    QJsonObject promo{{"code", code}, {"type", type}};
    // The amounts helpers work on this copy and the figures are read back from it, so `body` stays
    // as it was received.
    QJsonObject chiffres = body;
    if (type == u"POURCENT") {
        if (auto problem =
                amounts::percentProblem(chiffres, QStringLiteral("valeur"), amounts::Need::Required, 1))
            return *problem;
    } else if (auto problem = amounts::normalise(chiffres, QStringLiteral("valeur"), amounts::Need::Required,
                                                 amounts::Floor::AboveZero)) {
        return *problem;
    }
    if (auto problem = amounts::normalise(chiffres, QStringLiteral("minCommande")))
        return *problem;
    promo.insert("valeur", chiffres.value("valeur").toInteger());
    // Stored as 0 when left out, so the record holds a number in either case.
    promo.insert("minCommande",
                 absent(chiffres.value("minCommande")) ? 0 : chiffres.value("minCommande").toInteger());
    const QJsonValue usageMax = body.value("usageMax");
    if (absent(usageMax)) {
        // Null is written out rather than the key dropped. 0 is within the accepted range and is
        // stored as a number, so readers must tell it from null.
        promo.insert("usageMax", QJsonValue::Null);
    } else if (const auto max = entier(usageMax, 0, kMaxUsages)) {
        promo.insert("usageMax", *max);
    } else {
        return QStringLiteral("« usageMax » doit être un entier de 0 à %1").arg(kMaxUsages);
    }
    // Set here whatever the body says: a sender cannot create a code with uses already counted or
    // one that starts switched off.
    promo.insert("usageCount", 0);
    promo.insert("actif", true);
    return promo;
}

// Also the source of the fallbacks for the three switches in retraitConfig(), so changing one here
// changes what a partial body means.
QJsonObject retraitParDefaut() {
    return QJsonObject{{"surPlaceActive", true}, {"emporterActive", true}, {"livraisonActive", false},
                       {"fraisLivraison", 0},    {"zones", QJsonArray()},  {"whatsapps", QJsonArray()}};
}

// The earlier settings are not an input: a key left out goes back to its default, not to the value
// stored before.
std::variant<QJsonObject, QString> retraitConfig(const QJsonObject &body) {
    const QJsonObject defaut = retraitParDefaut();
    QJsonObject config;
    for (const char *key : {"surPlaceActive", "emporterActive", "livraisonActive"}) {
        const auto value = booleen(body, key, defaut.value(QLatin1String(key)).toBool());
        if (!value)
            return pasUnBooleen(key);
        config.insert(QLatin1String(key), *value);
    }
    // Tested once the defaults are in. An empty body passes because on site and take-away default
    // to true; turning both off passes only if delivery is turned on in the same body.
    if (!config.value("surPlaceActive").toBool() && !config.value("emporterActive").toBool() &&
        !config.value("livraisonActive").toBool())
        return QStringLiteral("Activez au moins un mode de retrait.");
    QJsonObject frais = body;
    if (auto problem = amounts::normalise(frais, QStringLiteral("fraisLivraison")))
        return *problem;
    config.insert("fraisLivraison",
                  absent(frais.value("fraisLivraison")) ? 0 : frais.value("fraisLivraison").toInteger());

    const QJsonValue zonesValue = body.value("zones");
    if (!absent(zonesValue) && (!zonesValue.isArray() || zonesValue.toArray().size() > kMaxZones))
        return QStringLiteral("« zones » doit être une liste d'au plus %1 zones").arg(kMaxZones);
    QJsonArray zones;
    // When "zones" is left out, toArray() gives an empty array, the loop does not run and an empty
    // list is stored.
    for (const QJsonValue &item : zonesValue.toArray()) {
        QJsonObject zone = item.toObject();
        if (!item.isObject())
            return QStringLiteral("Chaque zone doit être un objet {nom, frais}");
        if (auto problem = texte(zone.value("nom"), QStringLiteral("Le nom d'une zone"), kMaxNom, true))
            return *problem;
        if (auto problem = amounts::normalise(zone, QStringLiteral("frais")))
            return *problem;
        // Rebuilt from the two known keys, so anything else sent with a zone is dropped. A fee
        // left out becomes 0.
        zones.append(
            QJsonObject{{"nom", zone.value("nom").toString().trimmed()},
                        {"frais", absent(zone.value("frais")) ? 0 : zone.value("frais").toInteger()}});
    }
    config.insert("zones", zones);

    const QJsonValue whatsappsValue = body.value("whatsapps");
    if (!absent(whatsappsValue) &&
        (!whatsappsValue.isArray() || whatsappsValue.toArray().size() > kMaxDestinataires))
        return QStringLiteral("« whatsapps » doit être une liste d'au plus %1 destinataires")
            .arg(kMaxDestinataires);
    QJsonArray whatsapps;
    for (const QJsonValue &item : whatsappsValue.toArray()) {
        const QJsonObject destinataire = item.toObject();
        if (!item.isObject())
            return QStringLiteral("Chaque destinataire doit être un objet {nom, tel}");
        // The name is optional, unlike the number below; left out, it is stored as an empty text.
        if (auto problem =
                texte(destinataire.value("nom"), QStringLiteral("Le nom d'un destinataire"), kMaxNom, false))
            return *problem;
        if (auto problem = texte(destinataire.value("tel"), QStringLiteral("Le numéro d'un destinataire"),
                                 kMaxTel, true))
            return *problem;
        whatsapps.append(QJsonObject{{"nom", destinataire.value("nom").toString().trimmed()},
                                     {"tel", destinataire.value("tel").toString().trimmed()}});
    }
    config.insert("whatsapps", whatsapps);
    return config;
}

QJsonObject fideliteParDefaut() {
    return QJsonObject{{"active", false},
                       {"seuil", 10},
                       {"recompensePct", 100},
                       {"parrainageActive", false},
                       {"parrainageBonusPct", 10}};
}

std::variant<QJsonObject, QString> fideliteConfig(const QJsonObject &body) {
    const QJsonObject defaut = fideliteParDefaut();
    QJsonObject config;
    for (const char *key : {"active", "parrainageActive"}) {
        // The `false` given for a key left out matches fideliteParDefaut() for both switches.
        const auto value = booleen(body, key, false);
        if (!value)
            return pasUnBooleen(key);
        config.insert(QLatin1String(key), *value);
    }
    // Every "seuil"-th order is rewarded: a threshold of 0 rewards nothing
    // that can be counted.
    const QJsonValue seuil = body.value("seuil");
    // The 10 repeats the threshold of fideliteParDefaut(); the two must change together, or a
    // partial body and a space without settings would differ.
    const auto lu = absent(seuil) ? std::optional<qint64>(10) : entier(seuil, 1, kMaxSeuil);
    if (!lu)
        return QStringLiteral("« seuil » doit être un nombre entier de commandes de 1 à %1").arg(kMaxSeuil);
    config.insert("seuil", *lu);
    // The reward may be left out but not be below 1, hence the explicit minimum.
    if (auto problem =
            amounts::percentProblem(body, QStringLiteral("recompensePct"), amounts::Need::Optional, 1))
        return *problem;
    if (auto problem = amounts::percentProblem(body, QStringLiteral("parrainageBonusPct")))
        return *problem;
    for (const char *key : {"recompensePct", "parrainageBonusPct"}) {
        const QJsonValue value = body.value(QLatin1String(key));
        config.insert(QLatin1String(key),
                      absent(value) ? defaut.value(QLatin1String(key)) : QJsonValue(value.toInteger()));
    }
    return config;
}

// Collects the rated orders first, then sorts and cuts the list, so the average and the count
// cover more than the reviews returned.
QJsonObject avis(const QJsonArray &commandes) {
    QList<QJsonObject> notes;
    double somme = 0;
    for (const QJsonValue &item : commandes) {
        const QJsonObject commande = item.toObject();
        const auto note = entier(commande.value("avisNote"), 1, 5);
        // An order without a valid rating enters neither the sum nor the count, so it does not
        // pull the average down.
        if (!note)
            continue;
        somme += double(*note);
        QJsonObject un{{"avisNote", *note}};
        for (const char *key : {"clientNom", "avisTexte"})
            if (commande.value(QLatin1String(key)).isString())
                un.insert(QLatin1String(key), commande.value(QLatin1String(key)));
        // A review without its own date takes that of its order, so that it can still be sorted
        // among the others.
        const QString at = commande.value("avisAt").isString() ? commande.value("avisAt").toString()
                                                               : commande.value("createdAt").toString();
        un.insert("avisAt", at);
        notes.append(un);
    }
    // Newest first; ISO instants in UTC sort as text.
    std::stable_sort(notes.begin(), notes.end(), [](const QJsonObject &a, const QJsonObject &b) {
        // Equal instants keep the order they had in `commandes`. A review with no date at all has
        // an empty text and ends up last.
        return a.value("avisAt").toString() > b.value("avisAt").toString();
    });
    QJsonArray derniers;
    for (qsizetype i = 0; i < notes.size() && i < kMaxAvis; ++i)
        derniers.append(notes.at(i));
    // Scaled by 100, rounded and scaled back: ratings 4, 5 and 5 give 14 / 3 = 4.666…, then 467,
    // then 4.67. Without ratings the average is 0 and nothing is divided.
    const double moyenne = notes.isEmpty() ? 0 : std::round(somme / double(notes.size()) * 100) / 100;
    return QJsonObject{{"moyenne", moyenne}, {"nombre", notes.size()}, {"avis", derniers}};
}

// One pass over the orders fills the totals, modes, hours and products together; the groups are
// then copied to lists and sorted, as QHash has no fixed order.
QJsonObject analytics(const QJsonArray &commandes, const QTimeZone &zone) {
    struct Mode {
        int nb = 0;
        qint64 ca = 0;
    };
    struct Produit {
        QString nom;
        qint64 qte = 0;
        qint64 ca = 0;
    };
    qint64 caTotal = 0;
    int nb = 0;
    QHash<QString, Mode> modes;
    int heures[24] = {};
    QHash<QString, Produit> produits;
    for (const QJsonValue &item : commandes) {
        const QJsonObject commande = item.toObject();
        if (commande.value("statut").toString() == u"ANNULEE")
            continue;
        const qint64 total = montant(commande.value("total"), "total");
        ++nb;
        caTotal = amounts::sum(caTotal, total);
        // An order that names no mode counts as on site, so the modes' counts still add up to
        // nbCommandes.
        const QString mode = commande.value("modeRetrait").isString()
                                 ? commande.value("modeRetrait").toString()
                                 : QStringLiteral("SUR_PLACE");
        modes[mode].nb += 1;
        modes[mode].ca = amounts::sum(modes[mode].ca, total);
        // An order whose date does not read stays in the totals but in no hour, so the hours may
        // add up to less than nbCommandes. The hour is that of `zone`: 23:30 UTC falls under hour
        // 0 in a zone one hour ahead.
        const QDateTime at = QDateTime::fromString(commande.value("createdAt").toString(), Qt::ISODateWithMs);
        if (at.isValid())
            heures[at.toTimeZone(zone).time().hour()] += 1;
        for (const QJsonValue &ligneValue : commande.value("lignes").toArray()) {
            const QJsonObject ligne = ligneValue.toObject();
            const QString nom = ligne.value("nomProduit").toString().trimmed();
            if (nom.isEmpty())
                continue;
            // A quantity that is not one placer() takes counts as 1, as a
            // missing one: the line's figure stays within kMaxFcfa × kMaxQuantite.
            const qint64 quantite =
                entier(ligne.value("quantite"), 1, menuCommandeRules::kMaxQuantite).value_or(1);
            // Products are grouped by trimmed name, case included: "Thé " joins "Thé", but "thé"
            // is another product. Their revenue is unit price times quantity, independent of the
            // order's "total".
            Produit &produit = produits[nom];
            produit.nom = nom;
            produit.qte = amounts::sum(produit.qte, quantite);
            produit.ca =
                amounts::sum(produit.ca, montant(ligne.value("prixUnitaire"), "prixUnitaire") * quantite);
        }
    }
    QList<std::pair<QString, Mode>> parMode;
    for (auto it = modes.cbegin(); it != modes.cend(); ++it)
        parMode.append({it.key(), it.value()});
    // Equal revenues fall back to the mode's name, so the same orders give the same list each
    // time.
    std::sort(parMode.begin(), parMode.end(), [](const auto &a, const auto &b) {
        return a.second.ca != b.second.ca ? a.second.ca > b.second.ca : a.first < b.first;
    });
    QJsonArray modesJson;
    for (const auto &[mode, chiffres] : parMode)
        modesJson.append(QJsonObject{{"mode", mode}, {"nb", chiffres.nb}, {"ca", double(chiffres.ca)}});
    QJsonArray heuresJson;
    // Hours without orders are written too, with 0.
    for (int h = 0; h < 24; ++h)
        heuresJson.append(QJsonObject{{"heure", h}, {"nb", heures[h]}});
    QList<Produit> classement = produits.values();
    // Quantity first, then revenue, then name; names are unique here, so no tie is left to chance
    // at the cut below.
    std::sort(classement.begin(), classement.end(), [](const Produit &a, const Produit &b) {
        if (a.qte != b.qte)
            return a.qte > b.qte;
        return a.ca != b.ca ? a.ca > b.ca : a.nom < b.nom;
    });
    QJsonArray best;
    for (qsizetype i = 0; i < classement.size() && i < kMaxBestSellers; ++i)
        best.append(QJsonObject{{"nom", classement.at(i).nom},
                                {"qte", double(classement.at(i).qte)},
                                {"ca", double(classement.at(i).ca)}});
    // The average basket is rounded to a whole franc: 10000 over 3 orders gives 3333. With no
    // order it is 0, which avoids the division.
    return QJsonObject{{"caTotal", double(caTotal)},
                       {"nbCommandes", nb},
                       {"panierMoyen", nb > 0 ? double(std::llround(double(caTotal) / nb)) : 0.0},
                       {"parMode", modesJson},
                       {"heures", heuresJson},
                       {"bestSellers", best}};
}

} // namespace zelka::server::menuReglages
