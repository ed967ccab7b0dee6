/*
 * Loads the organisation's sectors, lets the cards change them in memory and writes them back on
 * request. Construction starts load(); toggle() touches only the local selection, and saveNow()
 * sends it whole. Both network calls are coroutines that may outlive the screen, so they check a
 * guarded pointer after waiting before they touch the model again.
 */
#include "mon_activite.h"

#include <QJsonArray>
#include <QPointer>

#include "core/api/api_client.h"
#include "core/features/module_flags.h"
#include "core/models/sectors.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"

namespace {
const bool registered = Navigator::registerScreen(
    QStringLiteral("MonActiviteScreen"), QStringLiteral("features/sectors/presentation/MonActiviteScreen.qml"));

const QString kGeneral = QStringLiteral("general");
} // namespace

// load() is started but not awaited, and m_loading is already true by then. Without a container it
// ends at once with the error set.
MonActiviteModel::MonActiviteModel(QObject *parent)
    : QObject(parent), m_container(ProviderContainer::current()) {
    Q_UNUSED(registered);
    load();
}

QVariantList MonActiviteModel::cards() const {
    QVariantList out;
    for (const SectorInfo &s : allSectors())
        out.append(QVariantMap{{QStringLiteral("key"), s.key},
                               {QStringLiteral("label"), s.label},
                               {QStringLiteral("icon"), s.icon},
                               {QStringLiteral("description"), s.description},
                               {QStringLiteral("selected"), m_selection.contains(s.key)},
                               {QStringLiteral("exclusive"), s.key == kGeneral}});
    return out;
}

// From [a, b], toggling a gives [b], and toggling it again gives [b, a]. "general" cannot be
// switched off by its own key, but removing the last other key leaves an empty list, which saveNow
// refuses.
QStringList MonActiviteModel::toggled(QStringList selection, const QString &key) {
    if (key == kGeneral)
        return {kGeneral};
    selection.removeAll(kGeneral);
    if (selection.contains(key))
        selection.removeAll(key);
    else
        selection.append(key);
    return selection;
}

void MonActiviteModel::toggle(const QString &key) {
    m_selection = toggled(m_selection, key);
    emit changed();
}

QCoro::Task<void> MonActiviteModel::load() {
    QPointer<MonActiviteModel> self(this);
    QStringList keys;
    QString error;
    try {
        // Thrown inside the try so that a missing container ends in the same error message as a
        // failed request.
        if (!m_container)
            throw std::runtime_error("no container");
        const QJsonObject answer = co_await SectorsApi(m_container->notifier<ApiClient>()).get();
        for (const QJsonValue &v : answer.value(QStringLiteral("sectors")).toArray())
            keys.append(v.toString());
    } catch (...) {
        keys.clear();
        error = QStringLiteral("Impossible de charger vos secteurs.");
    }
    if (!self)
        co_return;
    self->m_selection = keys;
    self->m_error = error;
    self->m_loading = false;
    emit self->changed();
}

QCoro::Task<void> MonActiviteModel::saveNow() {
    // One save at a time, and none before the stored selection has been read.
    if (m_saving || m_loading || !m_container)
        co_return;
    if (m_selection.isEmpty()) {
        m_error = QStringLiteral("Choisissez au moins un secteur.");
        emit changed();
        co_return;
    }
    QPointer<MonActiviteModel> self(this);
    ProviderContainer *container = m_container;
    m_saving = true;
    m_error.clear();
    emit changed();
    bool ok = true;
    try {
        co_await SectorsApi(container->notifier<ApiClient>()).set(m_selection);
    } catch (...) {
        ok = false;
    }
    // Done before the check on self: the back end has accepted the change, so the flags must be
    // reloaded even if the screen has closed meanwhile.
    if (ok) {
        // The flags (and the main trade read from the sectors) follow the
        // new choice wherever they are shown.
        container->invalidate(featuresProvider);
        container->invalidate(primarySectorProvider);
    }
    if (!self)
        co_return;
    self->m_saving = false;
    if (!ok)
        self->m_error = QStringLiteral("Échec de l'enregistrement. Réessayez.");
    emit self->changed();
    if (ok) {
        Shell::instance()->showSnackTone(QStringLiteral("Activité mise à jour ✓"), QStringLiteral("success"), 3000);
        // Emitted last, since the screen closes on it and may take the model along.
        emit self->saved();
    }
}
