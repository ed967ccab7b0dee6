/*
 * Reads the presentation video link of one space and saves an edited one. Setting espaceId starts
 * the read, which ends in changed, plus charge when it worked; enregistrer then sends the trimmed
 * link and ends in enregistre or echec. Both coroutines are static and reach the model through a
 * QPointer, tested after the wait.
 */
#include "menu_vitrine.h"

#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "menu_api.h"

MenuVitrineModel::MenuVitrineModel(QObject *parent) : QObject(parent) {}

void MenuVitrineModel::setEspaceId(const QString &id) {
    if (id == m_espaceId)
        return;
    m_espaceId = id;
    m_loading = true;
    m_erreur.clear();
    emit changed();
    runCharger(Self(this), id);
}

QCoro::Task<void> MenuVitrineModel::runCharger(Self self, QString espaceId) {
    QString failure;
    QString lien;
    try {
        MenuApi *menu = MenuApi::of(ProviderContainer::current());
        const QVariantMap reponse = co_await menu->vitrineConfig(espaceId);
        const QVariant url = reponse.value(QStringLiteral("videoUrl"));
        // A missing or null link is simply an empty one; a value of another type is an error, not
        // converted to text.
        if (url.isValid() && !url.isNull() && url.typeId() != QMetaType::QString)
            throw FormatError(QStringLiteral("« videoUrl » n'est pas un texte"));
        lien = url.toString();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Another space asked meanwhile: its own read answers.
    if (!self || self->m_espaceId != espaceId)
        co_return;
    self->m_loading = false;
    self->m_erreur = failure;
    self->m_videoUrl = lien;
    emit self->changed();
    if (failure.isEmpty())
        emit self->charge();
}

void MenuVitrineModel::enregistrer(const QString &lien) {
    // Saving waits for a successful read: after a failed one, the user would replace a link never
    // shown.
    if (m_enregistrement || m_loading || !m_erreur.isEmpty())
        return;
    m_enregistrement = true;
    emit changed();
    runEnregistrer(Self(this), m_espaceId, lien.trimmed());
}

QCoro::Task<void> MenuVitrineModel::runEnregistrer(Self self, QString espaceId, QString lien) {
    QString failure;
    try {
        MenuApi *menu = MenuApi::of(ProviderContainer::current());
        co_await menu->setVitrineConfig(espaceId, lien);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        // The trimmed text that was sent becomes the known link, without another read.
        self->m_videoUrl = lien;
        emit self->enregistre(); // the screen closes; the flag stays set
        co_return;
    }
    self->m_enregistrement = false;
    emit self->changed();
    emit self->echec(QStringLiteral("Erreur : ") + failure);
}
