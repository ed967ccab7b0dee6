/*
 * Shows the modules an organisation can switch and sends each switch to the back end. The model
 * keeps no copy of the flags: modules() reads them from the watched provider entry, whose changes
 * are passed on as changed. A toggle runs save(), which sends the flag, then waits for the flags
 * to be read again before the saving mark is cleared.
 */
#include "modules_model.h"

#include <QCoro/QCoroSignal>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/features/module_flags.h"
#include "core/navigation/navigator.h"
#include "core/shell.h"

namespace {
const bool registered = Navigator::registerScreen(
    QStringLiteral("ModulesScreen"), QStringLiteral("features/settings/presentation/ModulesScreen.qml"));

// The key is both sent to the back end and looked up in the flags, so it must match the name used
// there.
struct Module {
    const char *key;
    const char *label;
    const char *description;
};

// The modules an organisation may switch; the others are always there.
const Module kModules[] = {
    {"encaissementAvance", "Encaissement d'avance",
     "Demander un acompte en ligne sur les liens de réservation (paiement + séquestre)."},
    {"commandeTable", "Commande à table",
     "Menu QR scannable, tables et commandes des clients au maquis / restaurant."},
    {"ventesAdditionnelles", "Ventes additionnelles",
     "Catalogue d'options (traiteur, déco, animation…) à ajouter aux devis."},
    {"crm", "Processus commerciaux (CRM)", "Pipeline de prospects et suivi des relances."},
    {"devis", "Devis & contrats", "Créer, signer et convertir des devis en réservations."},
};

} // namespace

ModulesModel::ModulesModel(QObject *parent) : QObject(parent), m_container(ProviderContainer::current()) {
    Q_UNUSED(registered);
    if (!m_container)
        return;
    m_flags = m_container->watch(featuresProvider, {}, this);
    connect(m_flags->entry(), &ProviderEntry::changed, this, &ModulesModel::changed);
}

// Tests for a value, not for a running read; without a container it stays true.
bool ModulesModel::loading() const {
    return !m_flags || !m_flags->entry()->hasValue();
}

QVariantList ModulesModel::modules() const {
    const QVariant flags = m_flags && m_flags->entry()->hasValue() ? m_flags->entry()->value() : QVariant();
    QVariantList list;
    for (const Module &m : kModules)
        list.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(m.key)},
                                {QStringLiteral("label"), QString::fromUtf8(m.label)},
                                {QStringLiteral("description"), QString::fromUtf8(m.description)},
                                {QStringLiteral("on"), featureOn(flags, QString::fromLatin1(m.key))}});
    return list;
}

void ModulesModel::toggle(const QString &key, bool on) {
    save(key, on);
}

// The key is taken by value because the coroutine goes on after toggle() has returned, when a
// reference could dangle.
QCoro::Task<void> ModulesModel::save(QString key, bool on) {
    QPointer<ModulesModel> self(this);
    if (!m_container)
        co_return;
    ProviderContainer *container = m_container;
    // Only the last save started is marked; the first to end clears it.
    setSavingKey(key);
    try {
        FeaturesApi features(container->notifier<ApiClient>());
        co_await features.setFeature(key, on);
        // Awaited so that the mark stays until the new flags have arrived.
        if (self)
            co_await self->reloadFlags();
    } catch (...) {
        if (self)
            Shell::instance()->showSnack(
                QStringLiteral("Échec : ") +
                    failureText(std::current_exception(), QStringLiteral("Erreur inconnue")),
                4000, true);
    }
    // Reached after success and failure alike, so a failed switch does not stay marked.
    if (self)
        self->setSavingKey(QString());
}

QCoro::Task<void> ModulesModel::reloadFlags() {
    QPointer<ProviderWatch> watch = m_flags;
    if (!watch)
        co_return;
    // m_flags is set only when there is a container, so the check above covers m_container too.
    m_container->invalidate(featuresProvider);
    QPointer<ProviderEntry> entry = watch->entry();
    // Waits only while a read is running; with none, settled might not come and the save would
    // hang.
    if (entry && entry->loading())
        co_await qCoro(entry.data(), &ProviderEntry::settled);
}

void ModulesModel::setSavingKey(const QString &key) {
    if (key == m_savingKey)
        return;
    m_savingKey = key;
    emit changed();
}
