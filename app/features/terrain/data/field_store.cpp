/*
 * Saves, loads and deletes field records per account, and feeds the two providers that screens
 * watch. Adding a record runs in a fixed order: read the clock, reserve an instant from the
 * account's counter, build the record, then write it under its id. Loading goes through the same
 * lists, logs how many rows could not be read and returns the rest. The lists and the clock are
 * function-local statics, built at first use and shared by every caller.
 */
#include "field_store.h"

#include <limits>
#include <memory>

#include "core/navigation/navigator.h"
#include "core/storage/preferences.h"

namespace {
// These constants exist for their initialisers, which declare each key's lifetime while the
// program's statics are set up, before any record is read or written.
const bool kIncidentsDeclared = KeyLifetimes::declareRecords(FieldStore::kIncidentsKey, KeyLifetime::Account,
                                                             "incidents noted on this device and never sent");
const bool kSortiesDeclared =
    KeyLifetimes::declareRecords(FieldStore::kSortiesKey, KeyLifetime::Account,
                                 "equipment departures noted on this device and never sent");
const bool kLastInstantDeclared = KeyLifetimes::declare(FieldStore::kLastInstantKey, KeyLifetime::Account,
                                                        "the counter the field records' ids come from");

const DeviceRecordList &incidentsList() {
    static const DeviceRecordList list(FieldStore::kIncidentsKey, QStringLiteral("Incident enregistré illisible"));
    return list;
}

const DeviceRecordList &sortiesList() {
    static const DeviceRecordList list(FieldStore::kSortiesKey,
                                       QStringLiteral("Sortie de matériel enregistrée illisible"));
    return list;
}

// Returns a reference so that setClock() can replace the stored function in place.
FieldStore::Clock &recordClock() {
    static FieldStore::Clock current = [] { return QDateTime::currentDateTime(); };
    return current;
}

// (Built outside the coroutines: GCC 12 mishandles lambdas created inside them.)
Preferences::Transform takeInstant(qint64 now, std::shared_ptr<qint64> taken) {
    // With a last instant of 1000, a `now` of 1000 gives 1001 and a `now` of 1500 gives 1500. A
    // clock set back therefore still moves forward from the last value. The limit check keeps last
    // + 1 from overflowing. The result is also copied to `taken`, which is how nextInstant() gets
    // it.
    return [now, taken](const QVariant &current) {
        // A damaged value at the end of the integers takes no part.
        const qint64 last = current.isValid() ? current.toLongLong() : 0;
        *taken = last < std::numeric_limits<qint64>::max() ? std::max(now, last + 1) : now;
        return QVariant(qlonglong(*taken));
    };
}

std::function<IncidentItem(const QJsonObject &)> readIncident() {
    return &IncidentItem::fromJson;
}

std::function<SortieMateriel(const QJsonObject &)> readSortie() {
    return &SortieMateriel::fromJson;
}

void warnUnreadable(int count, const QString &key) {
    if (count > 0)
        qWarning("Mode terrain : %d enregistrement(s) illisible(s) ignoré(s) dans « %s »", count,
                 qPrintable(key));
}

QCoro::Task<QVariant> loadIncidentsValue(ProviderRef &ref) {
    // Registered before the first suspension, so a change of account during the load is not
    // missed.
    ref.listen(&Preferences::instance(), &Preferences::accountChanged);
    const FieldStore::Incidents loaded = co_await FieldStore::loadIncidents(Preferences::instance().account());
    co_return QVariant::fromValue(loaded.records);
}

QCoro::Task<QVariant> loadSortiesValue(ProviderRef &ref) {
    ref.listen(&Preferences::instance(), &Preferences::accountChanged);
    const FieldStore::Sorties loaded = co_await FieldStore::loadSorties(Preferences::instance().account());
    co_return QVariant::fromValue(loaded.records);
}

const bool screenRegistered = Navigator::registerScreen(
    QStringLiteral("TerrainScreen"), QStringLiteral("features/terrain/presentation/TerrainScreen.qml"));
} // namespace

const ProviderDef incidentsProvider(QStringLiteral("incidentsProvider"), loadIncidentsValue);
const ProviderDef sortiesProvider(QStringLiteral("sortiesProvider"), loadSortiesValue);

void FieldStore::setClock(Clock newClock) {
    // An empty function restores the system clock, since calling an empty std::function would
    // throw.
    recordClock() = newClock ? std::move(newClock) : Clock([] { return QDateTime::currentDateTime(); });
}

QDateTime FieldStore::now() {
    return recordClock()();
}

// The account is taken by value because a coroutine's reference parameter could dangle once the
// caller has moved on.
QCoro::Task<FieldStore::Incidents> FieldStore::loadIncidents(QString account) {
    Incidents loaded = co_await incidentsList().loadReadableAs<IncidentItem>(account, readIncident());
    warnUnreadable(loaded.unreadable, kIncidentsKey);
    co_return loaded;
}

QCoro::Task<FieldStore::Sorties> FieldStore::loadSorties(QString account) {
    Sorties loaded = co_await sortiesList().loadReadableAs<SortieMateriel>(account, readSortie());
    warnUnreadable(loaded.unreadable, kSortiesKey);
    co_return loaded;
}

QCoro::Task<qint64> FieldStore::nextInstant(QString account, qint64 now) {
    const auto taken = std::make_shared<qint64>(0);
    co_await Preferences::instance().updateFor(account, kLastInstantKey, takeInstant(now, taken));
    co_return *taken;
}

QCoro::Task<IncidentItem> FieldStore::addIncident(QString account, IncidentFields fields) {
    const QDateTime at = now();
    // The id may be later than the record's date: when `at` is already taken, the counter moves on
    // but createdAt keeps the clock's time.
    const qint64 instant = co_await nextInstant(account, at.toMSecsSinceEpoch());
    const IncidentItem item = buildIncident(fields, instant, at);
    co_await incidentsList().put(account, item.id, item.toJson());
    co_return item;
}

QCoro::Task<SortieMateriel> FieldStore::addSortie(QString account, SortieFields fields) {
    const QDateTime at = now();
    const qint64 instant = co_await nextInstant(account, at.toMSecsSinceEpoch());
    // A quantity that does not read throws here, after the instant was reserved but before
    // anything is written. The number is simply skipped, as ids need to be unique, not
    // consecutive.
    const SortieMateriel item = buildSortie(fields, instant, at);
    co_await sortiesList().put(account, item.id, item.toJson());
    co_return item;
}

QCoro::Task<void> FieldStore::deleteIncident(QString account, QString id) {
    co_await incidentsList().remove(account, id);
}
