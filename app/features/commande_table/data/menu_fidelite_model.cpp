#include "menu_fidelite_model.h"

#include <QPointer>
#include <cmath>

#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "core/ui/nombre_saisi.h"
#include "menu_api.h"

namespace {
int entierOu(const QVariant &value, int defaut) {
    bool ok = false;
    const double n = value.toDouble(&ok);
    if (!value.isValid() || value.isNull() || !ok || !std::isfinite(n) || std::abs(n) > 1e9)
        return defaut;
    return int(std::trunc(n));
}
} // namespace

void MenuFideliteModel::setEspaceId(const QString &id) {
    if (id == m_espaceId)
        return;
    m_espaceId = id;
    charger();
}

void MenuFideliteModel::setSeuil(const QString &texte) {
    if (texte == m_seuil)
        return;
    m_seuil = texte;
    m_seuilErreur.clear();
    emit changed();
}

int MenuFideliteModel::seuilDe(const QString &texte) {
    const NombreSaisi lu = lireNombreSaisi(texte, kSeuilMax, 1);
    return lu.valeur ? int(*lu.valeur) : 10;
}

QString MenuFideliteModel::resume() const {
    const QString recompense =
        m_recompensePct == 100 ? QStringLiteral("offerte") : QStringLiteral("\u2212%1%").arg(m_recompensePct);
    return QStringLiteral("La %1\u1D49 commande sera %2. La carte s'affiche sur le lien de commande.")
        .arg(seuilDe(m_seuil))
        .arg(recompense);
}

void MenuFideliteModel::appliquer(const QVariantMap &config) {
    const QVariant active = config.value(QStringLiteral("active"));
    const QVariant parrainage = config.value(QStringLiteral("parrainageActive"));
    m_active = active.typeId() == QMetaType::Bool && active.toBool();
    m_parrainageActive = parrainage.typeId() == QMetaType::Bool && parrainage.toBool();
    m_seuil = QString::number(entierOu(config.value(QStringLiteral("seuil")), 10));
    m_recompensePct = entierOu(config.value(QStringLiteral("recompensePct")), 100);
    m_parrainageBonusPct = entierOu(config.value(QStringLiteral("parrainageBonusPct")), 10);
}

QCoro::Task<void> MenuFideliteModel::charger() {
    QPointer<MenuFideliteModel> self(this);
    MenuApi *menu = MenuApi::of(ProviderContainer::current());
    const QString espaceId = m_espaceId;
    QString failure;
    QVariantMap config;
    try {
        config = co_await menu->fideliteConfig(espaceId);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self || espaceId != m_espaceId)
        co_return;
    if (failure.isEmpty())
        appliquer(config);
    m_erreur = failure;
    m_loading = false;
    emit changed();
}

void MenuFideliteModel::enregistrer() {
    if (m_enregistrement || m_loading || !m_erreur.isEmpty())
        return;
    const NombreSaisi lu = lireNombreSaisi(m_seuil, kSeuilMax, 1);
    m_seuilErreur = lu.erreur;
    if (!lu.erreur.isEmpty()) {
        emit changed();
        emit echec(QStringLiteral("Déclenchement : ") + lu.erreur);
        return;
    }
    m_enregistrement = true;
    emit changed();
    envoyer(lu.valeur ? int(*lu.valeur) : 10);
}

QCoro::Task<void> MenuFideliteModel::envoyer(int seuil) {
    QPointer<MenuFideliteModel> self(this);
    MenuApi *menu = MenuApi::of(ProviderContainer::current());
    const QString espaceId = m_espaceId;
    const bool active = m_active;
    const int recompense = m_recompensePct;
    const bool parrainage = m_parrainageActive;
    const int bonus = m_parrainageBonusPct;
    QString failure;
    try {
        co_await menu->setFideliteConfig(espaceId, active, seuil, recompense, parrainage, bonus);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    m_enregistrement = false;
    emit changed();
    if (failure.isEmpty())
        emit enregistre();
    else
        emit echec(QStringLiteral("Erreur : ") + failure);
}
