/*
 * Holds the settings of one space's loyalty card and referral scheme between their reading and
 * their saving. appliquer() turns the map read into fields, with a default for each value it can't
 * use. The threshold stays as text so that the field keeps what the person typed. enregistrer()
 * reads that text again and sends the whole set, or reports an error and sends nothing.
 */
#include "menu_fidelite_model.h"

#include "core/json/json_numbers.h"
#include "core/providers/provider_container.h"
#include "core/ui/nombre_saisi.h"
#include "menu_api.h"

namespace {
// A setting as the back end sends it; the default when it is not a whole
// number of its range.
int entierOu(const QVariant &value, int defaut) {
    return int(JsonNumbers::whole(value, 0, 1'000'000'000).valueOr(defaut));
}
} // namespace

void MenuFideliteModel::setSeuil(const QString &texte) {
    if (texte == m_seuil)
        return;
    m_seuil = texte;
    // The message was about the old text; the new one is judged only at the next save.
    m_seuilErreur.clear();
    emit changed();
}

int MenuFideliteModel::seuilDe(const QString &texte) {
    // Text that gives no number counts as 10, so the summary has a figure even while the field is
    // empty.
    const NombreSaisi lu = lireNombreSaisi(texte, kSeuilMax, 1);
    return lu.valeur ? int(*lu.valeur) : 10;
}

QString MenuFideliteModel::resume() const {
    // A reward of 100 reads "offerte", one of 50 reads "−50%".
    const QString recompense =
        m_recompensePct == 100 ? QStringLiteral("offerte") : QStringLiteral("\u2212%1%").arg(m_recompensePct);
    return QStringLiteral("La %1\u1D49 commande sera %2. La carte s'affiche sur le lien de commande.")
        .arg(seuilDe(m_seuil))
        .arg(recompense);
}

void MenuFideliteModel::appliquer(const QVariantMap &config) {
    const QVariant active = config.value(QStringLiteral("active"));
    const QVariant parrainage = config.value(QStringLiteral("parrainageActive"));
    // The type is tested first because toBool() alone would take a string such as "non" as true.
    m_active = active.typeId() == QMetaType::Bool && active.toBool();
    m_parrainageActive = parrainage.typeId() == QMetaType::Bool && parrainage.toBool();
    m_seuil = QString::number(entierOu(config.value(QStringLiteral("seuil")), 10));
    m_recompensePct = entierOu(config.value(QStringLiteral("recompensePct")), 100);
    m_parrainageBonusPct = entierOu(config.value(QStringLiteral("parrainageBonusPct")), 10);
}

QCoro::Task<QVariantMap> MenuFideliteModel::lire(MenuApi *menu, QString espaceId) {
    return menu->fideliteConfig(espaceId);
}

void MenuFideliteModel::enregistrer() {
    if (!peutEnregistrer())
        return;
    const NombreSaisi lu = lireNombreSaisi(m_seuil, kSeuilMax, 1);
    m_seuilErreur = lu.erreur;
    // No error does not mean a number was read: the call below still needs its fallback of 10, the
    // same as in seuilDe().
    if (!lu.erreur.isEmpty()) {
        emit changed();
        emit echec(QStringLiteral("Déclenchement : ") + lu.erreur);
        return;
    }
    MenuApi *menu = MenuApi::of(ProviderContainer::current());
    suivreEnvoi(menu->setFideliteConfig(espaceId(), m_active, lu.valeur ? int(*lu.valeur) : 10,
                                        m_recompensePct, m_parrainageActive, m_parrainageBonusPct));
}
