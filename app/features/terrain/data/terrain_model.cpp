/*
 * Bridges the field mode screen and the stored records. Provider changes lead to derive(), which
 * rebuilds the cards and the departure count, then emits the one signal that the changing
 * properties share. User actions go the other way: they check the typed text, start a FieldStore
 * task and hand it to store(), which reports a failure and invalidates the provider concerned. The
 * model never edits its own lists after a change, so what it shows comes from a reload.
 */
#include "terrain_model.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "core/ui/validators.h"
#include "field_store.h"

namespace {
// Bit values, so that one call can name both lists: refresh() passes 1 | 2 = 3 and each bit is
// tested separately.
enum Which { kIncidents = 1, kSorties = 2 };

template <typename Record> QList<Record> valueOf(ProviderWatch *watch) {
    // A list not loaded yet, or that failed to load, counts as empty.
    if (!watch || !watch->entry() || !watch->entry()->hasValue() || watch->entry()->hasError())
        return {};
    return watch->entry()->value().template value<QList<Record>>();
}

void invalidate(int which) {
    ProviderContainer *container = ProviderContainer::current();
    if (!container)
        return;
    if (which & kIncidents)
        container->invalidate(incidentsProvider);
    if (which & kSorties)
        container->invalidate(sortiesProvider);
}

// Drops the returned record so that adds and deletes fit the one parameter type of store(). An
// exception from the inner task passes through the await and reaches the catch there.
QCoro::Task<void> asVoid(QCoro::Task<IncidentItem> task) {
    co_await std::move(task);
}

QCoro::Task<void> asVoid(QCoro::Task<SortieMateriel> task) {
    co_await std::move(task);
}
} // namespace

// Without a current container both watches stay null and the model keeps its empty lists.
TerrainModel::TerrainModel(QObject *parent) : QObject(parent) {
    ProviderContainer *container = ProviderContainer::current();
    if (!container)
        return;
    m_incidents = container->watch(incidentsProvider, {}, this);
    m_sorties = container->watch(sortiesProvider, {}, this);
    connect(m_incidents->entry(), &ProviderEntry::changed, this, &TerrainModel::derive);
    connect(m_sorties->entry(), &ProviderEntry::changed, this, &TerrainModel::derive);
    // A list may already be loaded by another watcher, in which case no change signal would come,
    // so the first result is derived by hand.
    derive();
}

QString TerrainModel::dateLabel() const {
    return Formats::formatDate(QDateTime::currentDateTime(), QStringLiteral("EEEE d MMMM")).toLower();
}

QVariantList TerrainModel::types() const {
    QVariantList out;
    for (const TypeIncidentInfo &info : typeIncidentInfos())
        out.append(QVariantMap{{QStringLiteral("name"), info.name},
                               {QStringLiteral("label"), info.label},
                               {QStringLiteral("color"), info.color},
                               {QStringLiteral("icon"), info.icon}});
    return out;
}

QList<IncidentItem> TerrainModel::ofDay(const QList<IncidentItem> &all, QDate day) {
    QList<IncidentItem> out;
    // The day is compared in local time, so an incident at 23:30 UTC belongs to the next day on a
    // device at UTC+1.
    for (const IncidentItem &item : all)
        if (item.createdAt.toLocalTime().date() == day)
            out.append(item);
    // The stable sort keeps incidents with the same instant in their stored order, so cards do not
    // swap places between reloads.
    std::stable_sort(out.begin(), out.end(),
                     [](const IncidentItem &a, const IncidentItem &b) { return a.createdAt > b.createdAt; });
    return out;
}

// Absent optionals become empty strings, which gives the screen the same keys on every card.
QVariantMap TerrainModel::cardOf(const IncidentItem &item) {
    const TypeIncidentInfo &info = infoOf(item.type);
    return {{QStringLiteral("id"), item.id},
            {QStringLiteral("typeLabel"), info.label},
            {QStringLiteral("typeColor"), info.color},
            {QStringLiteral("typeIcon"), info.icon},
            {QStringLiteral("time"), item.createdAt.toLocalTime().toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("description"), item.description},
            // A field of blanks was still filled in: its line shows, empty.
            {QStringLiteral("hasEquipement"), item.equipement.has_value()},
            {QStringLiteral("equipement"), item.equipement.value_or(QString())},
            {QStringLiteral("cout"), item.coutEstime ? Formats::money(*item.coutEstime) : QString()},
            {QStringLiteral("photo"),
             item.photoPath ? QUrl::fromLocalFile(*item.photoPath).toString() : QString()}};
}

void TerrainModel::derive() {
    // Read once, so the incidents and the departures are filtered by the same day even if midnight
    // passes during the work.
    const QDate today = QDate::currentDate();
    m_todayIncidents.clear();
    for (const IncidentItem &item : ofDay(valueOf<IncidentItem>(m_incidents), today))
        m_todayIncidents.append(cardOf(item));
    const QList<SortieMateriel> sorties = valueOf<SortieMateriel>(m_sorties);
    m_sortieCount = int(std::count_if(sorties.begin(), sorties.end(), [today](const SortieMateriel &s) {
        return s.createdAt.toLocalTime().date() == today;
    }));
    emit changed();
}

// Static, with its arguments by value: the coroutine uses no member, so it can finish after the
// model is destroyed.
QCoro::Task<void> TerrainModel::store(QCoro::Task<void> change, int which, QString failure) {
    try {
        co_await std::move(change);
    } catch (...) {
        // The sheet has closed already: say so rather than lose it silently.
        Shell::instance()->showSnack(failure, 4000, true);
    }
    // Runs after a failure too, so the screen goes back to what is really stored.
    invalidate(which);
}

void TerrainModel::addIncident(const QString &type, const QString &description, const QString &photoPath,
                               const QString &equipement, const QString &cout) {
    // The sheet shows why a cost does not read and keeps itself open.
    if (description.trimmed().isEmpty() || !Validators::amount(cout).isEmpty())
        return;
    // The fields are copied as typed. Trimming and the reading of the cost happen later, in
    // buildIncident().
    const IncidentFields fields{typeIncidentFromName(type), description, photoPath, equipement, cout};
    // The account is read at the moment of the call, so a switch of account while the save runs
    // does not move the record. The returned task is dropped on purpose: a QCoro task starts at
    // once and carries on without its handle.
    store(asVoid(FieldStore::addIncident(Preferences::instance().account(), fields)), kIncidents,
          QStringLiteral("Échec : l'incident n'a pas pu être enregistré."));
}

void TerrainModel::addSortie(const QString &equipement, const QString &quantite, const QString &notes) {
    if (equipement.trimmed().isEmpty() || !Validators::count(quantite).isEmpty())
        return;
    // An empty quantity stays empty here and becomes 1 in buildSortie().
    const SortieFields fields{equipement, quantite, notes};
    store(asVoid(FieldStore::addSortie(Preferences::instance().account(), fields)), kSorties,
          QStringLiteral("Échec : la sortie de matériel n'a pas pu être enregistrée."));
}

void TerrainModel::deleteIncident(const QString &id) {
    store(FieldStore::deleteIncident(Preferences::instance().account(), id), kIncidents,
          QStringLiteral("Échec : l'incident n'a pas pu être supprimé."));
}

void TerrainModel::refresh() {
    invalidate(kIncidents | kSorties);
}

QString TerrainModel::newPhotoPath() {
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                      QStringLiteral("/terrain"));
    // Creates the folder along with any missing parents, and changes nothing when it already
    // exists.
    folder.mkpath(QStringLiteral("."));
    // The name goes down to the millisecond: 14 March 2025 at 09:05:07.250 gives
    // "incident-20250314-090507250.jpg".
    return folder.filePath(
        QStringLiteral("incident-%1.jpg").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"))));
}

QString TerrainModel::firstText(const QVariantList &codes) {
    if (codes.isEmpty())
        return {};
    const QVariant first = codes.first();
    // The type is checked rather than converted, so a null or a number gives "" and
    // BadgeScanFlow::onDetect() ignores it. Later codes in the list are not tried.
    return first.typeId() == QMetaType::QString ? first.toString() : QString();
}
