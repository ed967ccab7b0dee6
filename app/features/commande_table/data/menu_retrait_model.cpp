/*
 * Holds the edited copy of a space's pick-up settings and turns it into the request that saves it.
 * The base class's load fills the fields through appliquer, and the editing methods then change
 * them in memory only. Saving validates the modes and the default fee, builds the JSON lists and
 * hands the running request to suivreEnvoi, which reports the end. The small readers at the top
 * give a missing field a default instead of an error.
 */
#include "menu_retrait_model.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "core/json/json_numbers.h"
#include "core/providers/provider_container.h"
#include "core/ui/nombre_saisi.h"
#include "menu_api.h"

namespace {
// The API sends fees as ints: far above any delivery fee.
constexpr qint64 kFraisMax = 1'000'000'000;

// A fee in whole francs (cut towards zero); one that is not an amount of
// its range reads as none.
qint64 entier(const QVariant &value) {
    return JsonNumbers::francs(value, kFraisMax).valueOr(0);
}

QString texte(const QVariantMap &map, const char *key) {
    const QVariant value = map.value(QLatin1String(key));
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// On unless the value is exactly false / on only when exactly true.
bool saufFaux(const QVariant &value) {
    // A missing key arrives as an invalid variant and so counts as on; so does the string "false",
    // since only a real boolean can switch it off.
    return !(value.typeId() == QMetaType::Bool && !value.toBool());
}
bool siVrai(const QVariant &value) {
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// The settings sent; once taken, what reads them is read again.
QCoro::Task<QVariantMap> envoyerRetrait(MenuApi *menu, QString espaceId, bool surPlace, bool emporter,
                                        bool livraison, int frais, QJsonArray zones, QJsonArray whatsapps) {
    QVariantMap answer =
        co_await menu->setRetraitConfig(espaceId, surPlace, emporter, livraison, frais, zones, whatsapps);
    // Reached only when the request succeeded, because a failure leaves through the co_await
    // above. The container is looked up after the wait and may be null by then.
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(menuRetraitConfigProvider, espaceId);
    co_return answer;
}
} // namespace

void MenuRetraitModel::setFrais(const QString &texte) {
    if (texte == m_frais)
        return;
    // Kept exactly as typed, even when it is no number; enregistrer does the parsing.
    m_frais = texte;
    m_fraisErreur.clear(); // checked again with "Enregistrer"
    emit changed();
}

QVariantList MenuRetraitModel::zones() const {
    QVariantList out;
    for (const Zone &zone : m_zones)
        out.append(
            QVariantMap{{QStringLiteral("nom"), zone.nom},
                        {QStringLiteral("frais"), QString::number(zone.frais) + QStringLiteral(" FCFA")}});
    return out;
}

QVariantList MenuRetraitModel::whatsapps() const {
    QVariantList out;
    // "Commandes" is a label for display only: m_whatsapps keeps the empty name, and that is what
    // gets saved. One row per stored entry keeps the indexes valid for retirerDestinataire.
    for (const Destinataire &d : m_whatsapps)
        out.append(QVariantMap{{QStringLiteral("nom"), d.nom.isEmpty() ? QStringLiteral("Commandes") : d.nom},
                               {QStringLiteral("tel"), d.tel}});
    return out;
}

QString MenuRetraitModel::legendeFrais() const {
    return m_zones.isEmpty() ? QStringLiteral("COÛT DE LA LIVRAISON")
                             : QStringLiteral("COÛT PAR DÉFAUT (SI HORS ZONE)");
}

// Replaces all the settings and emits nothing itself: charger emits changed once the loading flag
// and the error are up to date too.
void MenuRetraitModel::appliquer(const QVariantMap &config) {
    m_surPlace = saufFaux(config.value(QStringLiteral("surPlaceActive")));
    m_emporter = saufFaux(config.value(QStringLiteral("emporterActive")));
    m_livraison = siVrai(config.value(QStringLiteral("livraisonActive")));
    m_frais = QString::number(entier(config.value(QStringLiteral("fraisLivraison"))));
    m_zones.clear();
    for (const QVariant &item : config.value(QStringLiteral("zones")).toList()) {
        const QVariantMap zone = item.toMap();
        m_zones.append(Zone{texte(zone, "nom"), entier(zone.value(QStringLiteral("frais")))});
    }
    m_whatsapps.clear();
    for (const QVariant &item : config.value(QStringLiteral("whatsapps")).toList()) {
        const QVariantMap d = item.toMap();
        m_whatsapps.append(Destinataire{texte(d, "nom"), texte(d, "tel")});
    }
}

QCoro::Task<QVariantMap> MenuRetraitModel::lire(MenuApi *menu, QString espaceId) {
    // Passes the task on without waiting; a failure surfaces where charger awaits it, inside its
    // try block.
    return menu->retraitConfig(espaceId);
}

QString MenuRetraitModel::ajouterZone(const QString &nom, const QString &frais) {
    if (nom.trimmed().isEmpty())
        return QString();
    const NombreSaisi lu = lireNombreSaisi(frais, kFraisMax);
    if (!lu.erreur.isEmpty())
        return lu.erreur;
    // A fee typed as "1 500" is stored as the number 1500 and listed by zones() as "1500 FCFA".
    // With no error and no value, the fee is 0.
    m_zones.append(Zone{nom.trimmed(), lu.valeur.value_or(0)});
    emit changed();
    return QString();
}

void MenuRetraitModel::retirerZone(int index) {
    // The index is a position in the list zones() gave, which has one row per stored zone; one
    // that is out of range changes nothing.
    if (index < 0 || index >= m_zones.size())
        return;
    m_zones.removeAt(index);
    emit changed();
}

void MenuRetraitModel::ajouterDestinataire(const QString &nom, const QString &tel) {
    if (tel.trimmed().isEmpty())
        return;
    m_whatsapps.append(Destinataire{nom.trimmed(), tel.trimmed()});
    emit changed();
}

void MenuRetraitModel::retirerDestinataire(int index) {
    if (index < 0 || index >= m_whatsapps.size())
        return;
    m_whatsapps.removeAt(index);
    emit changed();
}

void MenuRetraitModel::enregistrer() {
    if (!peutEnregistrer())
        return;
    if (!m_surPlace && !m_emporter && !m_livraison) {
        emit echec(QStringLiteral("Activez au moins un mode de retrait."));
        return;
    }
    // The default fee is checked even with delivery off, because it is part of the record sent.
    // Storing the error here also clears the one left by an earlier attempt.
    const NombreSaisi frais = lireNombreSaisi(m_frais, kFraisMax);
    m_fraisErreur = frais.erreur;
    if (!frais.erreur.isEmpty()) {
        // Hidden with delivery off, the field still goes out: say so where it shows.
        emit changed();
        emit echec(QStringLiteral("Coût de la livraison : ") + frais.erreur);
        return;
    }
    // A zone without a name or a recipient without a number is not sent.
    QJsonArray zones;
    // ajouterZone already refuses blank names, so the ones skipped here came from the record that
    // was read.
    for (const Zone &zone : std::as_const(m_zones)) {
        if (zone.nom.trimmed().isEmpty())
            continue;
        QJsonObject z;
        z.insert(QStringLiteral("nom"), zone.nom);
        z.insert(QStringLiteral("frais"), zone.frais);
        zones.append(z);
    }
    QJsonArray whatsapps;
    for (const Destinataire &d : std::as_const(m_whatsapps)) {
        if (d.tel.trimmed().isEmpty())
            continue;
        QJsonObject w;
        w.insert(QStringLiteral("nom"), d.nom);
        w.insert(QStringLiteral("tel"), d.tel);
        whatsapps.append(w);
    }
    // The values are passed by copy, so edits made while the request runs do not alter it. An
    // amount within kFraisMax (1,000,000,000) fits an int, whose limit is 2,147,483,647.
    suivreEnvoi(envoyerRetrait(MenuApi::of(ProviderContainer::current()), espaceId(), m_surPlace, m_emporter,
                               m_livraison, int(frais.valeur.value_or(0)), zones, whatsapps));
}
