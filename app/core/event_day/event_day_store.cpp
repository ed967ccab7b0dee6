/*
 * Keeps the staff and the providers of each reservation in lists on the device, one pair per
 * reservation under an account, and records arrivals and departures when a code is scanned. Writes
 * that must hold together are gathered in one batch, which can require that a row be absent. The
 * check-in splits the code, finds the person's row, then commits a claim together with the stamp
 * on the row. The claim rows of all lists share one key, and removing a person removes theirs.
 * Every operation is given its account, while the two providers read the current one and follow
 * its changes.
 */
#include "event_day_store.h"

#include <QVariant>

#include "core/api/api_exception.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "event_day_codes.h"

namespace {
// These begin the keys of lists already on devices: with another prefix, those lists would no
// longer be found.
const QString kPersonnelPrefix = QStringLiteral("personnel_");
const QString kPrestatairesPrefix = QStringLiteral("prestataires_");
// Set when a list is first written: an emptied list is still a list, so the
// gate tells "nobody with that code" from "no list for that reservation".
const QString kKeptPrefix = QStringLiteral("jour_j_liste_");
// One row per arrival or departure taken, so two writers never stamp one twice.
const QString kClaimsKey = QStringLiteral("jour_j_pointages");

// The constants exist to run the declarations when the program starts. They stand below the
// prefixes because globals of one source file are set up from top to bottom.
const bool kPersonnelDeclared = KeyLifetimes::declarePrefix(
    kPersonnelPrefix, KeyLifetime::Account, "a reservation's event staff, kept only on this device");
const bool kPrestatairesDeclared = KeyLifetimes::declarePrefix(
    kPrestatairesPrefix, KeyLifetime::Account, "a reservation's service providers, kept only on this device");
const bool kKeptDeclared = KeyLifetimes::declarePrefix(
    kKeptPrefix, KeyLifetime::Account, "that a reservation's staff or provider list exists, even emptied");
const bool kClaimsDeclared = KeyLifetimes::declareRecords(
    kClaimsKey, KeyLifetime::Account, "the arrivals and departures the access gate took, one row each");

// Both a key of the stored record and the last part of a claim id, so they must stay the same as
// the keys PersonnelMembre and Prestataire read and write.
const QString kArrival = QStringLiteral("arriveeReelle");
const QString kDeparture = QStringLiteral("departReelle");

QString unreadableText(EventDayStore::Kind kind) {
    return kind == EventDayStore::Kind::Personnel ? QStringLiteral("Membre du personnel enregistré illisible")
                                                  : QStringLiteral("Prestataire enregistré illisible");
}

DeviceRecordList listOf(EventDayStore::Kind kind, const QString &reservationId) {
    return DeviceRecordList(EventDayStore::listKey(kind, reservationId), unreadableText(kind));
}

const DeviceRecordList &claims() {
    static const DeviceRecordList list(kClaimsKey, QStringLiteral("Pointage enregistré illisible"));
    return list;
}

// For example "personnel_r1|17000000000000482|arriveeReelle". The list key in front keeps equal
// ids of two lists apart, and the step lets arrival and departure be claimed separately.
QString claimId(const QString &listKey, const QString &id, const QString &step) {
    return listKey + u'|' + id + u'|' + step;
}

// Lets the check-in work on rows as stored: a field that PersonnelMembre or Prestataire would
// refuse does not stop a person at the gate.
QJsonObject identity(const QJsonObject &object) {
    return object;
}

std::function<PersonnelMembre(const QJsonObject &)> readMembre() {
    return &PersonnelMembre::fromJson;
}

std::function<Prestataire(const QJsonObject &)> readPrestataire() {
    return &Prestataire::fromJson;
}

// A null counts as not stamped, as it does for the record readers.
bool isSet(const QJsonValue &value) {
    return !value.isUndefined() && !value.isNull();
}

// The first record whose id is the code's member key or whose code is the
// whole scanned text, as the printed badges of every version are read.
std::optional<QJsonObject> match(const QList<QJsonObject> &rows, const QString &memberKey,
                                 const QString &code) {
    for (const QJsonObject &row : rows) {
        const QJsonValue id = row.value(QStringLiteral("id"));
        const QJsonValue stored = row.value(QStringLiteral("codeQr"));
        // The type is checked first because toString() on a non-string gives an empty text, which
        // would equal an empty member key.
        if ((id.isString() && id.toString() == memberKey) || (stored.isString() && stored.toString() == code))
            return row;
    }
    return std::nullopt;
}

QJsonObject stampOf(const QString &key, const QString &at) {
    QJsonObject stamp;
    stamp.insert(key, at);
    return stamp;
}

// Arguments are taken by value: a coroutine may be suspended after its caller's own variables are
// gone.
QCoro::Task<void> addRow(QString account, EventDayStore::Kind kind, QString reservationId, QString id,
                         QJsonObject record) {
    const DeviceRecordList list = listOf(kind, reservationId);
    DeviceRecordList::Batch batch(account);
    // A person already there is never written over: that would take back
    // an arrival the gate has recorded on them.
    batch.requireAbsent(list, id);
    // In the same batch as the person, so the list and its mark are written together.
    batch.setValue(kKeptPrefix + list.key(), true);
    // Placed by its id, which begins with the instant it was made: the gate
    // finds one person through the store's index without reading the list.
    batch.put(list, id, record, id);
    co_await batch.commit();
}

QCoro::Task<QVariant> loadPersonnelValue(ProviderRef &ref) {
    // Listens before the first wait, so a change of account during the load is not missed.
    ref.listen(&Preferences::instance(), &Preferences::accountChanged);
    const QList<PersonnelMembre> list =
        co_await EventDayStore::loadPersonnel(Preferences::instance().account(), ref.arg().toString());
    co_return QVariant::fromValue(list);
}

QCoro::Task<QVariant> loadPrestatairesValue(ProviderRef &ref) {
    ref.listen(&Preferences::instance(), &Preferences::accountChanged);
    const QList<Prestataire> list =
        co_await EventDayStore::loadPrestataires(Preferences::instance().account(), ref.arg().toString());
    co_return QVariant::fromValue(list);
}
} // namespace

const ProviderDef personnelProvider(QStringLiteral("personnelProvider"), loadPersonnelValue);
const ProviderDef prestatairesProvider(QStringLiteral("prestatairesProvider"), loadPrestatairesValue);

QString EventDayStore::listKey(Kind kind, const QString &reservationId) {
    return (kind == Kind::Personnel ? kPersonnelPrefix : kPrestatairesPrefix) + reservationId;
}

QCoro::Task<QList<PersonnelMembre>> EventDayStore::loadPersonnel(QString account, QString reservationId) {
    // Held in the coroutine's own frame, so the list outlives the wait on its load.
    const DeviceRecordList list = listOf(Kind::Personnel, reservationId);
    co_return co_await list.loadEachReadableAs<PersonnelMembre>(account, readMembre());
}

QCoro::Task<QList<Prestataire>> EventDayStore::loadPrestataires(QString account, QString reservationId) {
    const DeviceRecordList list = listOf(Kind::Prestataires, reservationId);
    co_return co_await list.loadEachReadableAs<Prestataire>(account, readPrestataire());
}

// The record itself names its list and its place, so its reservation id and id must be filled in
// beforehand.
QCoro::Task<void> EventDayStore::addPersonnel(QString account, PersonnelMembre membre) {
    co_await addRow(account, Kind::Personnel, membre.reservationId, membre.id, membre.toJson());
}

QCoro::Task<void> EventDayStore::addPrestataire(QString account, Prestataire prestataire) {
    co_await addRow(account, Kind::Prestataires, prestataire.reservationId, prestataire.id,
                    prestataire.toJson());
}

QCoro::Task<void> EventDayStore::remove(QString account, Kind kind, QString reservationId, QString id) {
    const DeviceRecordList list = listOf(kind, reservationId);
    DeviceRecordList::Batch batch(account);
    batch.remove(list, id);
    // The claims go with the person. One left behind would block the same step if that id were
    // added again, though the new row bears no stamp. A provider never has a departure claim, but
    // both are removed whatever the kind. The mark that the list exists stays.
    batch.remove(claims(), claimId(list.key(), id, kArrival));
    batch.remove(claims(), claimId(list.key(), id, kDeparture));
    co_await batch.commit();
}

QCoro::Task<int> EventDayStore::patchPrestataires(QString account, QString reservationId,
                                                  QList<Change> changes) {
    const DeviceRecordList list = listOf(Kind::Prestataires, reservationId);
    QList<DeviceRecordList::Patch> patches;
    // Each patch carries only the keys of its change, not a whole record, so an arrival stamped
    // meanwhile is not overwritten by an older copy.
    for (const Change &change : changes)
        patches.append(DeviceRecordList::Patch{change.id, change.keys});
    co_return co_await list.patch(account, patches);
}

// Takes at most one step per call. For staff the first scan gives Arrival, the next Departure and
// a third AlreadyDone; for a provider the second is already AlreadyDone. The caller chooses the
// list through `kind`, as the code's prefix is not looked at here.
QCoro::Task<EventDayStore::CheckIn> EventDayStore::checkIn(QString account, Kind kind, QString code,
                                                           QDateTime now) {
    using Outcome = CheckIn::Outcome;
    CheckIn result;
    const EventDayCodes::Split parts = EventDayCodes::split(code);
    if (!parts.valid)
        co_return result;
    const DeviceRecordList list = listOf(kind, parts.reservationId);

    // Named so that it lives across every wait below that uses it.
    const std::function<QJsonObject(const QJsonObject &)> asIs = identity;
    QList<QJsonObject> rows;
    std::optional<QJsonObject> row;
    try {
        // The person by their id first, through the store's index; the whole
        // list only when that finds nobody (a code matched by its whole text).
        if (!parts.memberKey.isEmpty()) {
            // Rows are placed by id, and a digit sorts after QChar(1), so the range takes in the
            // member key but no longer id that begins with it.
            const QString past = parts.memberKey + QChar(1);
            auto placed = co_await list.loadBetweenAs<QJsonObject>(account, parts.memberKey, past, asIs);
            row = match(placed, parts.memberKey, code);
        }
        if (!row) {
            // One damaged row must not turn every badge away at the door: the others are read.
            auto readable = co_await list.loadReadableAs<QJsonObject>(account, asIs);
            // Kept beyond the search: whether any row could be read helps choose the answer when
            // nobody matches.
            rows = std::move(readable.records);
            row = match(rows, parts.memberKey, code);
        }
    } catch (const FormatError &) {
        result.outcome = Outcome::Unreadable;
        co_return result;
    }
    if (!row) {
        // A list emptied by removals has no rows but still has its mark, so the answer is
        // UnknownMember; NoReservation needs both to be missing.
        const QVariant kept = co_await Preferences::instance().valueFor(account, kKeptPrefix + list.key());
        result.outcome = rows.isEmpty() && !kept.isValid() ? Outcome::NoReservation : Outcome::UnknownMember;
        co_return result;
    }

    // Taken from the row, not the code: a person found by the whole text may have an id other than
    // the code's last part.
    const QString id = row->value(QStringLiteral("id")).toString();
    // One text for both the claim and the record, so the two agree on the time.
    const QString at = EventDayCodes::localIsoText(now);
    QStringList steps{kArrival};
    if (kind == Kind::Personnel)
        steps.append(kDeparture);
    for (const QString &step : steps) {
        // Steps are tried in order, so a departure is considered only once the arrival is stamped
        // or was claimed by another writer.
        if (isSet(row->value(step)))
            continue;
        DeviceRecordList::Batch batch(account);
        const QString claim = claimId(list.key(), id, step);
        // Claim and stamp stand or fall together: if the claim is already there, the commit is not
        // taken and the row keeps what the other writer put on it.
        batch.requireAbsent(claims(), claim);
        batch.put(claims(), claim, stampOf(QStringLiteral("at"), at));
        batch.patch(list, id, stampOf(step, at));
        const bool taken = co_await batch.commit();
        if (taken) {
            // The copy in memory gets the stamp as well, so the caller receives the record as now
            // stored without another read.
            row->insert(step, at);
            result.outcome = step == kArrival ? Outcome::Arrival : Outcome::Departure;
            result.record = *row;
            result.at = now;
            co_return result;
        }
        // Another writer took this step since the read: see what it wrote.
        auto again = co_await list.loadReadableAs<QJsonObject>(account, asIs);
        const std::optional<QJsonObject> fresh = match(again.records, parts.memberKey, code);
        // The person may have been removed between the two reads.
        if (!fresh) {
            result.outcome = Outcome::UnknownMember;
            co_return result;
        }
        *row = *fresh;
    }

    // Reached when no step was left for this scan to take.
    result.outcome = Outcome::AlreadyDone;
    result.record = *row;
    if (kind == Kind::Prestataires) {
        // The provider's verdict shows when they came: it must read.
        const QJsonValue arrival = row->value(kArrival);
        // The time given back is that of the recorded arrival, not of this scan. A stamp that is
        // not text reads as empty and so gives an invalid date; the record is still returned with
        // the Unreadable outcome.
        result.at = QDateTime::fromString(arrival.toString(), Qt::ISODateWithMs);
        if (!arrival.isString() || !result.at.isValid())
            result.outcome = Outcome::Unreadable;
    }
    co_return result;
}
