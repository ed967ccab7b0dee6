/*
 * Carries the load and the save that settings models share. A new space id starts a read through
 * the subclass's lire, and the record goes to appliquer. A save runs under suivreEnvoi, which
 * holds the busy flag until the request ends. Both coroutines turn an exception into text and
 * check that the model still exists before touching it again.
 */
#include "menu_reglages_model.h"

#include <QPointer>

#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "menu_api.h"

void MenuReglagesModel::setEspaceId(const QString &id) {
    if (id == m_espaceId)
        return;
    m_espaceId = id;
    charger();
}

bool MenuReglagesModel::peutEnregistrer() const {
    return !m_enregistrement && !m_loading && m_erreur.isEmpty();
}

QCoro::Task<void> MenuReglagesModel::charger() {
    QPointer<MenuReglagesModel> self(this);
    MenuApi *menu = MenuApi::of(ProviderContainer::current());
    // Copied before the wait, so an answer for space A that arrives after a switch to B is
    // dropped.
    const QString espaceId = m_espaceId;
    QString failure;
    QVariantMap config;
    try {
        config = co_await lire(menu, espaceId);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // A screen closed meanwhile, or another space asked since.
    if (!self || espaceId != m_espaceId)
        co_return;
    if (failure.isEmpty())
        appliquer(config);
    m_erreur = failure;
    m_loading = false;
    emit changed();
}

QCoro::Task<void> MenuReglagesModel::suivreEnvoi(QCoro::Task<QVariantMap> envoi) {
    QPointer<MenuReglagesModel> self(this);
    m_enregistrement = true;
    emit changed();
    QString failure;
    try {
        co_await envoi;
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
