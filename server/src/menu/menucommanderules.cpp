/*
 * Turns one order, held as a JSON object, into its next state or into a refusal, and sums a day's
 * orders into figures. placer() builds the record, with its computed total and the first delivery
 * or rental step; payer() and the changer functions then take a copy of that record and return it
 * modified. They share the stored keys: "payee" blocks later status changes and sorts the money
 * into collected or due, while an "ANNULEE" status stops payment and delivery and keeps the order
 * out of figuresDuJour(). Saving the returned object is left to the caller.
 */
#include "menu/menucommanderules.h"

#include "core/amounts.h"
#include "core/recordbounds.h"

#include <QDateTime>
#include <QMap>
#include <QSet>

namespace zelka::server::menuCommandeRules {

namespace {
Refus invalide(const QString &message) {
    return Refus{400, message};
}

Refus conflit(const QString &message) {
    return Refus{409, message};
}

// Exact, case-sensitive match against the list. A missing value, a non-string and an unknown word
// all give nullopt, so callers answer them with the same message.
std::optional<QString> statutDe(const QJsonObject &body, const QStringList &permis) {
    const QJsonValue value = body.value("statut");
    if (!value.isString() || !permis.contains(value.toString()))
        return std::nullopt;
    return value.toString();
}

// The fallback replaces only a value that is missing or not a string; an empty string comes back
// as it is.
QString texteOu(const QJsonObject &record, const char *key, const QString &fallback) {
    const QJsonValue value = record.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

bool annulee(const QJsonObject &commande) {
    return commande.value("statut").toString() == u"ANNULEE";
}
} // namespace

// "PAYEE" is left out so that changerStatut() cannot set it; payer() writes it without consulting
// this list.
const QStringList &statutsPermis() {
    static const QStringList statuts{QStringLiteral("EN_ATTENTE"), QStringLiteral("EN_PREPARATION"),
                                     QStringLiteral("SERVIE"), QStringLiteral("ANNULEE")};
    return statuts;
}

// The order of the entries is the rule itself: changerLivraison() compares indexes, so moving or
// inserting a step changes which transitions are accepted.
const QStringList &etapesLivraison() {
    static const QStringList etapes{QStringLiteral("EN_ATTENTE"), QStringLiteral("EN_PREPARATION"),
                                    QStringLiteral("EN_ROUTE"), QStringLiteral("LIVREE")};
    return etapes;
}

// Also read by position: changerLocation() accepts only the entry right after the current one.
const QStringList &etapesLocation() {
    static const QStringList etapes{QStringLiteral("RESERVE"), QStringLiteral("LIVRE"),
                                    QStringLiteral("RECUPERE"), QStringLiteral("CAUTION_RENDUE")};
    return etapes;
}

// Once payer() has set "PAYEE", every status accepted here differs from the stored one, so each
// request ends in a 409. Only a record that is paid under another status can have that same status
// sent again.
Resultat changerStatut(QJsonObject commande, const QJsonObject &body) {
    const auto statut = statutDe(body, statutsPermis());
    if (!statut)
        return invalide(QStringLiteral("« statut » doit valoir %1").arg(statutsPermis().join(", ")));
    // A paid order stays paid: taking the status back would hide the money.
    if (commande.value("payee").toBool() && *statut != commande.value("statut").toString())
        return conflit(QStringLiteral("Commande déjà payée"));
    commande.insert("statut", *statut);
    return commande;
}

Resultat payer(QJsonObject commande) {
    if (annulee(commande))
        return conflit(QStringLiteral("Commande annulée"));
    // The two keys are written together because they have different readers: "payee" drives
    // changerStatut() and the day's sums, "statut" drives annulee().
    commande.insert("payee", true);
    commande.insert("statut", QStringLiteral("PAYEE"));
    return commande;
}

// The body is checked before the order's state, so a malformed request gets 400 even on an order
// that would answer 409. Nothing is inserted until every check has passed.
Resultat changerLivraison(QJsonObject commande, const QJsonObject &body) {
    const auto etape = statutDe(body, etapesLivraison());
    if (!etape)
        return invalide(QStringLiteral("« statut » doit valoir %1").arg(etapesLivraison().join(", ")));
    if (auto problem = bounds::textsProblem(body, {{"livreurNom", bounds::Text::Name},
                                                   {"livreurTel", bounds::Text::Phone},
                                                   {"livreurPhoto", bounds::Text::Url},
                                                   {"livreurPlaque", bounds::Text::Code},
                                                   {"livreurMoto", bounds::Text::Name}}))
        return invalide(*problem);
    // The courier's photo is shown to the customer on the tracking page.
    const QJsonValue photo = body.value("livreurPhoto");
    // An empty string is let through, and the copy loop below then stores it, which clears the
    // photo.
    if (photo.isString() && !photo.toString().isEmpty() && !bounds::isWebAddress(photo.toString()))
        return invalide(QStringLiteral("« livreurPhoto » doit être une adresse http(s)"));
    const QJsonValue minutes = body.value("tempsPreparationMin");
    // toInteger() gives 0 for a fraction, so 12.5 is compared with 0 and refused, while 12.0
    // passes. Missing and null mean that no time was given.
    if (!minutes.isUndefined() && !minutes.isNull() &&
        (!minutes.isDouble() || minutes.toDouble() != double(minutes.toInteger()) ||
         minutes.toInteger() < 0 || minutes.toInteger() > 24 * 60))
        return invalide(QStringLiteral("« tempsPreparationMin » doit être un entier de 0 à 1440"));
    if (texteOu(commande, "modeRetrait", QStringLiteral("SUR_PLACE")) != u"LIVRAISON")
        return conflit(QStringLiteral("Cette commande n'est pas une livraison"));
    if (annulee(commande))
        return conflit(QStringLiteral("Commande annulée"));
    // A delivery only moves on: to the next step, or straight out of the
    // kitchen when no preparation time was given. The step it stands at is
    // a retried request and changes only the courier's details.
    const QString actuelle = texteOu(commande, "statutLivraison", QStringLiteral("EN_ATTENTE"));
    const qsizetype from = etapesLivraison().indexOf(actuelle);
    const qsizetype to = etapesLivraison().indexOf(*etape);
    const bool sautVersRoute = from == 0 && *etape == u"EN_ROUTE";
    // From "EN_ATTENTE" (0), "EN_PREPARATION" (1) is the next step, "EN_ROUTE" (2) passes only
    // through sautVersRoute, and "LIVREE" (3) is refused. The test on from matters: an unknown
    // stored step has index -1, and -1 + 1 would let "EN_ATTENTE" through.
    if (*etape != actuelle && (from < 0 || (to != from + 1 && !sautVersRoute)))
        return conflit(
            QStringLiteral("Étape de livraison hors d'ordre : « %1 » après « %2 »").arg(*etape, actuelle));
    commande.insert("statutLivraison", *etape);
    // Only these keys are taken from the body, so a request cannot alter the rest of the order.
    // Missing or null keeps the stored value.
    for (const char *key : {"livreurNom", "livreurTel", "livreurPhoto", "livreurPlaque", "livreurMoto",
                            "tempsPreparationMin"}) {
        const QJsonValue value = body.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            commande.insert(QLatin1String(key), value);
    }
    return commande;
}

Resultat changerLocation(QJsonObject commande, const QJsonObject &body) {
    const auto etape = statutDe(body, etapesLocation());
    if (!etape)
        return invalide(QStringLiteral("« statut » doit valoir %1").arg(etapesLocation().join(", ")));
    // Only a JSON true counts; a missing key, 1 or "true" is refused.
    if (commande.value("estLocation") != QJsonValue(true))
        return conflit(QStringLiteral("Cette commande n'est pas une location"));
    const QString actuelle = texteOu(commande, "statutLocation", QStringLiteral("RESERVE"));
    if (*etape == actuelle)
        return commande;
    const qsizetype at = etapesLocation().indexOf(actuelle);
    // value() past the end gives an empty string, which equals no step, so nothing follows
    // "CAUTION_RENDUE". From "LIVRE" (1) only entry 2, "RECUPERE", passes. Without the test on at,
    // an unknown stored step (-1) would accept entry 0, "RESERVE".
    if (at < 0 || etapesLocation().value(at + 1) != *etape)
        return conflit(
            QStringLiteral("Étape de location hors d'ordre : « %1 » après « %2 »").arg(*etape, actuelle));
    commande.insert("statutLocation", *etape);
    return commande;
}

// Starts from a copy of the body, so keys not handled here are kept as sent. The total, "payee"
// and the reference are written last and replace whatever the body held under those names.
std::variant<QJsonObject, QString> placer(const QJsonObject &body, const QString &reference,
                                          const QString &livreurToken, const QString &suiviToken) {
    QJsonObject commande = body;
    const QString mode = texteOu(body, "modeRetrait", QStringLiteral("SUR_PLACE"));
    if (mode != u"SUR_PLACE" && mode != u"A_EMPORTER" && mode != u"LIVRAISON")
        return QStringLiteral("« modeRetrait » doit valoir SUR_PLACE, A_EMPORTER ou LIVRAISON");
    // A missing "lignes" is accepted and prices as no lines; an explicit null is refused.
    if (!body.value("lignes").isArray() && !body.value("lignes").isUndefined())
        return QStringLiteral("« lignes » doit être une liste");
    // Run on the copy rather than on the body, because the total below reads the delivery fee from
    // the copy.
    if (auto problem = amounts::normalise(commande, QStringLiteral("fraisLivraison")))
        return *problem;
    if (auto problem = amounts::normalise(commande, QStringLiteral("cautionTotal")))
        return *problem;
    qint64 total = 0;
    QJsonArray lignes;
    for (const QJsonValue &item : body.value("lignes").toArray()) {
        if (!item.isObject())
            return QStringLiteral("Chaque ligne doit être un objet");
        QJsonObject ligne = item.toObject();
        if (auto problem = amounts::normalise(ligne, QStringLiteral("prixUnitaire"), amounts::Need::Required))
            return *problem;
        const QJsonValue quantite = ligne.value("quantite");
        // The default is written into the line, so the stored order shows the quantity it was
        // priced with. A null is not a missing key and is refused.
        if (quantite.isUndefined())
            ligne.insert("quantite", 1);
        else if (!quantite.isDouble() || quantite.toDouble() != double(quantite.toInteger()) ||
                 quantite.toInteger() < 1 || quantite.toInteger() > kMaxQuantite)
            return QStringLiteral("« quantite » doit être un entier de 1 à %1").arg(kMaxQuantite);
        // Two at 1500 and three at 500 make 4500; a delivery fee of 1000 added after the loop
        // brings the total to 5500.
        total += ligne.value("prixUnitaire").toInteger() * ligne.value("quantite").toInteger();
        lignes.append(ligne);
    }
    // Stores the rebuilt lines in place of those sent. An order sent without the key stays without
    // it, and an empty list stays an empty list.
    if (!lignes.isEmpty() || body.contains("lignes"))
        commande.insert("lignes", lignes);
    total += commande.value("fraisLivraison").toInteger();
    // Each part may be a valid amount while their sum is not, so the sum goes through the same
    // reading before it is stored.
    const amounts::Reading checked = amounts::read(QJsonValue(double(total)), QStringLiteral("total"));
    if (!checked.value)
        return checked.problem;
    commande.insert("total", double(*checked.value));
    commande.insert("payee", false);
    commande.insert("reference", reference);
    // A delivery starts at the first step even when the body names a later one; only "statut" is
    // left as given.
    if (mode == u"LIVRAISON") {
        commande.insert("statutLivraison", QStringLiteral("EN_ATTENTE"));
        commande.insert("livreurToken", livreurToken);
        commande.insert("suiviToken", suiviToken);
    }
    if (commande.value("estLocation") == QJsonValue(true))
        commande.insert("statutLocation", QStringLiteral("RESERVE"));
    return commande;
}

QJsonObject figuresDuJour(const QJsonArray &commandes, const QDate &day, const QTimeZone &zone) {
    struct Table {
        int nbCommandes = 0;
        QSet<QString> clients;
        qint64 encaisse = 0;
    };
    // QMap yields its keys in text order, so table "10" is listed before table "2".
    QMap<QString, Table> tables;
    int nbCommandes = 0;
    qint64 encaisse = 0;
    qint64 reste = 0;
    for (const QJsonValue &item : commandes) {
        const QJsonObject commande = item.toObject();
        const QDateTime createdAt =
            QDateTime::fromString(commande.value("createdAt").toString(), Qt::ISODateWithMs);
        // The instant is moved into the zone before its date is taken: 23:30 UTC belongs to the
        // next day at UTC+1. An item that is not an object has no valid date and is skipped here
        // too.
        if (!createdAt.isValid() || createdAt.toTimeZone(zone).date() != day || annulee(commande))
            continue;
        // Only placer() writes orders today, and bounds them; a total that
        // is no amount (written past it) counts as nothing.
        const qint64 montant =
            amounts::read(commande.value("total"), QStringLiteral("total")).value.value_or(0);
        const bool payee = commande.value("payee").toBool();
        ++nbCommandes;
        // A reference, so the sum below lands in the day's collected or outstanding total itself.
        qint64 &somme = payee ? encaisse : reste;
        somme = amounts::sum(somme, montant);
        const QJsonValue table = commande.value("table");
        // An order without a table has already been counted in the day's figures; it is only left
        // out of the breakdown.
        if (!table.isObject())
            continue;
        const QJsonValue numero = table.toObject().value("numero");
        // Brings a number and a text to one key, so that 5 and "5" are the same table.
        const QString key =
            numero.isDouble() ? QString::number(numero.toDouble(), 'g', 15) : numero.toString();
        Table &t = tables[key];
        ++t.nbCommandes;
        const QString client = commande.value("clientNom").toString().trimmed();
        // Clients are told apart by name, ignoring case and outer spaces: "X " and "x" count once.
        // An unnamed order uses its own id, so two of them count as two clients.
        t.clients.insert(client.isEmpty() ? commande.value("id").toString() : client.toLower());
        if (payee)
            t.encaisse = amounts::sum(t.encaisse, montant);
    }
    QJsonArray parTable;
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        parTable.append(QJsonObject{{"numero", it.key()},
                                    {"nbCommandes", it->nbCommandes},
                                    {"nbClients", int(it->clients.size())},
                                    {"totalEncaisse", double(it->encaisse)}});
    return QJsonObject{{"nbCommandes", nbCommandes},
                       {"totalEncaisse", double(encaisse)},
                       {"resteARegler", double(reste)},
                       {"tables", parTable}};
}

} // namespace zelka::server::menuCommandeRules
