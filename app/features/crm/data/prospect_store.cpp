/*
 * Reads and writes prospects as JSON records in a list kept per account on the device, and defines
 * the provider that serves them to the screens. The loader goes through load, which turns the
 * records into prospects and sorts them. enregistrer writes a whole record, while modifier and
 * modifierCles send only the changed keys as a patch. None of the writes refreshes the provider,
 * so the caller has to invalidate it afterwards.
 */
#include "prospect_store.h"

#include <algorithm>

#include "core/navigation/navigator.h"
#include "core/storage/device_record_list.h"
#include "core/storage/key_lifetimes.h"
#include "core/storage/preferences.h"

namespace {
const bool kProspectsDeclared = KeyLifetimes::declareRecords(
    ProspectStore::kKey, KeyLifetime::Account, "the prospects followed on this device and never sent");

const DeviceRecordList &prospectsList() {
    static const DeviceRecordList list(ProspectStore::kKey, QStringLiteral("Prospect enregistré illisible"));
    return list;
}

std::function<Prospect(const QJsonObject &)> readProspect() {
    return &Prospect::fromJson;
}

// The account is read each time the loader runs, so a run started by accountChanged loads the new
// account's list.
QCoro::Task<QVariant> loadProspectsValue(ProviderRef &ref) {
    ref.listen(&Preferences::instance(), &Preferences::accountChanged);
    const QList<Prospect> list = co_await ProspectStore::load(Preferences::instance().account());
    co_return QVariant::fromValue(list);
}

const bool kScreensRegistered =
    Navigator::registerScreen(QStringLiteral("PipelineScreen"),
                              QStringLiteral("features/crm/presentation/PipelineScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("ProspectDetailScreen"),
                              QStringLiteral("features/crm/presentation/ProspectDetailScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("ProspectFormScreen"),
                              QStringLiteral("features/crm/presentation/ProspectFormScreen.qml"));
} // namespace

const ProviderDef prospectsProvider(QStringLiteral("prospectsProvider"), loadProspectsValue, false);

namespace ProspectStore {

void ordonner(QList<Prospect> &list) {
    // Stable, so prospects with the same updatedAt keep the order they were read in.
    std::stable_sort(list.begin(), list.end(),
                     [](const Prospect &a, const Prospect &b) { return a.updatedAt > b.updatedAt; });
}

QCoro::Task<QList<Prospect>> load(QString account) {
    QList<Prospect> list = co_await prospectsList().loadEachReadableAs<Prospect>(account, readProspect());
    ordonner(list);
    co_return list;
}

QCoro::Task<void> enregistrer(QString account, Prospect prospect) {
    const QJsonObject record = prospect.toJson();
    co_await prospectsList().put(account, prospect.id, record);
}

QCoro::Task<bool> modifier(QString account, QString id, ProspectChanges changes) {
    // Not a coroutine itself: the keys are built during the call, so updatedAt is the instant of
    // the request and not of the commit.
    return modifierCles(std::move(account), std::move(id), changes.cles(QDateTime::currentDateTime()));
}

QCoro::Task<bool> modifierCles(QString account, QString id, QJsonObject cles) {
    QList<DeviceRecordList::Patch> patches;
    patches.append(DeviceRecordList::Patch{id, cles});
    const int changed = co_await prospectsList().patch(account, patches);
    // Zero changed records means that the id matched nothing, which the caller sees as false.
    co_return changed > 0;
}

QCoro::Task<void> supprimer(QString account, QString id) {
    co_await prospectsList().remove(account, id);
}

} // namespace ProspectStore
