#include "preferences_store.h"

#include "preference_value.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QVariant>

namespace {

// Record lists that older versions kept as one JSON array in a single
// preference, under their own key or under an account's "acct/<id>/" one.
// Each list names the step that moved it to rows.
struct ListKeptAsOneText {
    QString key;
    bool keyIsPrefix = false; // "pos_ventes" also names "pos_ventes_<register id>"
};

using ListsKeptAsOneText = QList<ListKeptAsOneText>;

const ListsKeptAsOneText kListsMovedInStep2 = {{QStringLiteral("offline_write_queue")}};
const ListsKeptAsOneText kListsMovedInStep3 = {{QStringLiteral("pos_caisses")},
                                               {QStringLiteral("pos_ventes"), true}};
const ListsKeptAsOneText kListsMovedInStep4 = {{QStringLiteral("app_notifications")}};

// Rows cannot tell a cleared notification history from one never started;
// this preference, beside the list, records that it was started.
const QString kNotificationsStartedKey = QStringLiteral("app_notifications_started");

// The key without its account namespace ("acct/<id>/").
QString logicalKey(const QString &key) {
    if (!key.startsWith(QLatin1String("acct/")))
        return key;
    const qsizetype slash = key.indexOf(QLatin1Char('/'), 5);
    return slash < 0 ? QString() : key.mid(slash + 1);
}

bool isListKeptAsOneText(const QString &key, const ListsKeptAsOneText &lists) {
    const QString logical = logicalKey(key);
    for (const ListKeptAsOneText &list : lists) {
        if (logical == list.key)
            return true;
        if (list.keyIsPrefix && logical.startsWith(list.key + QLatin1Char('_')))
            return true;
    }
    return false;
}

// Step 2 took only text ids; later lists also hold ids written as whole
// numbers (notification ids are microsecond instants).
enum class Ids { TextOnly, TextOrWholeNumber };

std::optional<QString> idOf(const QJsonValue &id, Ids ids) {
    if (id.isString())
        return id.toString();
    // Qt's parser keeps a whole number of the 64-bit range as that exact
    // integer. Its double would round one above 2^53 to a neighbour, which
    // may be another record's id: the exact digits are taken instead. Any
    // other number (a fraction, or beyond 64 bits) is no id.
    if (ids == Ids::TextOrWholeNumber && id.isDouble()) {
        const QVariant whole = id.toVariant();
        if (whole.typeId() == QMetaType::LongLong)
            return QString::number(whole.toLongLong());
    }
    return std::nullopt;
}

// The records of a stored JSON array, each as its compact text, when every
// item is an object with a usable "id"; nothing otherwise.
std::optional<QList<QPair<QString, QString>>> recordsOfArray(const QString &text, Ids ids) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<QPair<QString, QString>> records;
    for (const QJsonValue &item : doc.array()) {
        const std::optional<QString> id = idOf(item.toObject().value(QStringLiteral("id")), ids);
        if (!item.isObject() || !id)
            return std::nullopt;
        records.append(
            {*id, QString::fromUtf8(QJsonDocument(item.toObject()).toJson(QJsonDocument::Compact))});
    }
    return records;
}

bool fail(const SqliteStatement &statement, QString *failure) {
    *failure = statement.error().message;
    return false;
}

bool moveListToRows(SqliteDatabase &db, const QString &key, const QList<QPair<QString, QString>> &records,
                    QString *failure) {
    SqliteStatement insert(db, "INSERT INTO records (list, seq, id, value) VALUES (?, ?, ?, ?)");
    for (qsizetype i = 0; i < records.size(); ++i) {
        insert.bind(1, key);
        insert.bind(2, qint64(i + 1));
        insert.bind(3, records.at(i).first);
        insert.bind(4, records.at(i).second);
        if (!insert.run())
            return fail(insert, failure);
    }
    SqliteStatement drop(db, "DELETE FROM prefs WHERE key = ?");
    drop.bind(1, key);
    return drop.run() || fail(drop, failure);
}

// What else a step writes once it moved the list kept under `key`.
using AfterMove = bool (*)(SqliteDatabase &db, const QString &key, QString *failure);

// Lists kept as one text become one row per record. A text that cannot be
// read stays where it is, untouched: its loader reports it, as before.
bool moveListsToRows(SqliteDatabase &db, const ListsKeptAsOneText &kept, Ids ids, QString *failure,
                     AfterMove afterMove = nullptr) {
    SqliteStatement query(db, "SELECT key, type, value FROM prefs");
    QList<QPair<QString, QString>> lists;
    while (query.next()) {
        const QString key = query.text(0);
        if (isListKeptAsOneText(key, kept) && query.text(1) == QLatin1String("string"))
            lists.append({key, query.text(2)});
    }
    if (query.failed())
        return fail(query, failure);
    for (const auto &[key, text] : lists) {
        const auto records = recordsOfArray(text, ids);
        if (!records)
            continue;
        if (!moveListToRows(db, key, *records, failure) || (afterMove && !afterMove(db, key, failure)))
            return false;
    }
    return true;
}

bool moveOfflineQueueToRows(SqliteDatabase &db, QString *failure) {
    return moveListsToRows(db, kListsMovedInStep2, Ids::TextOnly, failure);
}

bool moveDeviceListsToRows(SqliteDatabase &db, QString *failure) {
    return moveListsToRows(db, kListsMovedInStep3, Ids::TextOrWholeNumber, failure);
}

// A moved history, even an empty one, was started: its welcome item must
// not come back. The mark goes in the same account namespace as the list.
bool markNotificationsStarted(SqliteDatabase &db, const QString &key, QString *failure) {
    const QString markKey = key.left(key.size() - logicalKey(key).size()) + kNotificationsStartedKey;
    const std::optional<StoredPreference> started = encodePreference(QVariant(true));
    SqliteStatement mark(db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?, ?, ?)");
    mark.bind(1, markKey);
    mark.bind(2, started->type);
    mark.bind(3, started->text);
    return mark.run() || fail(mark, failure);
}

// The notification history keeps its stored order (newest first); items
// added later are appended, and its loader sorts by date.
bool moveNotificationsToRows(SqliteDatabase &db, QString *failure) {
    return moveListsToRows(db, kListsMovedInStep4, Ids::TextOrWholeNumber, failure, markNotificationsStarted);
}

// Sales are read a day at a time: each row of a register's sales gets its
// checkout time as its place in time.
bool placeSalesInTime(SqliteDatabase &db, QString *failure) {
    SqliteStatement query(db, "SELECT list, seq, value FROM records");
    SqliteStatement place(db, "UPDATE records SET at = ? WHERE list = ? AND seq = ?");
    while (query.next()) {
        const QString list = query.text(0);
        const QString logical = logicalKey(list);
        if (logical != QLatin1String("pos_ventes") && !logical.startsWith(QLatin1String("pos_ventes_")))
            continue;
        const QJsonObject sale = QJsonDocument::fromJson(query.text(2).toUtf8()).object();
        const QString at = sale.value(QStringLiteral("createdAt")).toString();
        if (at.isEmpty())
            continue;
        place.bind(1, at);
        place.bind(2, list);
        place.bind(3, query.integer(1));
        if (!place.run())
            return fail(place, failure);
    }
    return !query.failed() || fail(query, failure);
}

// Each entry moves the schema from version N to N + 1: its statements, then
// its data move, in the same transaction. Steps are never edited once
// released: a change is a new step appended here.
struct MigrationStep {
    QList<const char *> statements;
    bool (*moveData)(SqliteDatabase &db, QString *failure) = nullptr;
};

// A sale's state for the push to finance, kept by SQLite itself beside
// every row of a sales list (a generated column: no writer can forget it,
// and the index is built from the rows already stored), so the waiting
// sales, the counts and today's figures are found without reading the
// history. "attente": new, to send; "a_contrepasser": sent, then
// cancelled, its reversal to send; "envoyee": sent; "annulee": cancelled,
// nothing more to send; "illisible": not a sale the app can read (its
// flags are not true or false, or it is not a JSON object), left for its
// reader to report. NULL for the rows of every other list.
//
// A flag reads as the app reads it: absent is false, anything but true or
// false is unreadable. CASE keeps json_type away from a text that is not
// JSON, where it would fail the write.
const char *const kAddSaleState =
    "ALTER TABLE records ADD COLUMN state TEXT GENERATED ALWAYS AS (CASE"
    " WHEN NOT (list GLOB 'pos_ventes*' OR list GLOB 'acct/*/pos_ventes*') THEN NULL"
    " WHEN NOT json_valid(value) THEN 'illisible'"
    " WHEN json_type(value) <> 'object' THEN 'illisible'"
    " WHEN coalesce(json_type(value, '$.annule'), 'false') NOT IN ('true', 'false') THEN 'illisible'"
    " WHEN coalesce(json_type(value, '$.synced'), 'false') NOT IN ('true', 'false') THEN 'illisible'"
    " WHEN coalesce(json_type(value, '$.syncReversed'), 'false') NOT IN ('true', 'false')"
    "  THEN 'illisible'"
    " WHEN json_type(value, '$.annule') = 'true' THEN"
    "  CASE WHEN json_type(value, '$.synced') = 'true'"
    "   AND json_type(value, '$.syncReversed') IS NOT 'true' THEN 'a_contrepasser'"
    "  ELSE 'annulee' END"
    " WHEN json_type(value, '$.synced') = 'true' THEN 'envoyee'"
    " ELSE 'attente' END) VIRTUAL";

// The same state, where a sale cancelled before it was marked pushed but
// after a post was attempted ("syncAttempted") waits as "a_reprendre": its
// answer may have been lost after the ledger took it, so it is posted again
// and then reversed. A column cannot change its expression: the previous
// one is dropped with its index and added again, and SQLite computes it for
// the rows already stored.
const char *const kAddSaleStateWithAttempts =
    "ALTER TABLE records ADD COLUMN state TEXT GENERATED ALWAYS AS (CASE"
    " WHEN NOT (list GLOB 'pos_ventes*' OR list GLOB 'acct/*/pos_ventes*') THEN NULL"
    " WHEN NOT json_valid(value) THEN 'illisible'"
    " WHEN json_type(value) <> 'object' THEN 'illisible'"
    " WHEN coalesce(json_type(value, '$.annule'), 'false') NOT IN ('true', 'false') THEN 'illisible'"
    " WHEN coalesce(json_type(value, '$.synced'), 'false') NOT IN ('true', 'false') THEN 'illisible'"
    " WHEN coalesce(json_type(value, '$.syncReversed'), 'false') NOT IN ('true', 'false')"
    "  THEN 'illisible'"
    " WHEN coalesce(json_type(value, '$.syncAttempted'), 'false') NOT IN ('true', 'false')"
    "  THEN 'illisible'"
    " WHEN json_type(value, '$.annule') = 'true' THEN"
    "  CASE WHEN json_type(value, '$.synced') = 'true' THEN"
    "   CASE WHEN json_type(value, '$.syncReversed') = 'true' THEN 'annulee' ELSE 'a_contrepasser' END"
    "  WHEN json_type(value, '$.syncAttempted') = 'true' THEN 'a_reprendre'"
    "  ELSE 'annulee' END"
    " WHEN json_type(value, '$.synced') = 'true' THEN 'envoyee'"
    " ELSE 'attente' END) VIRTUAL";

// The reservation a sale is linked to ("reservationId"), kept beside it and
// indexed: an event's takings are summed over its own sales, not over a
// register's whole history. NULL for anything else, an unreadable record
// included (json_extract would fail on it).
const char *const kAddSaleReservation =
    "ALTER TABLE records ADD COLUMN reservation TEXT GENERATED ALWAYS AS (CASE"
    " WHEN NOT (list GLOB 'pos_ventes*' OR list GLOB 'acct/*/pos_ventes*') THEN NULL"
    " WHEN NOT json_valid(value) THEN NULL"
    " WHEN json_type(value) <> 'object' THEN NULL"
    " WHEN json_type(value, '$.reservationId') = 'text' THEN json_extract(value, '$.reservationId')"
    " END) VIRTUAL";

// A sale's total ("total") when it is a number, kept beside it in the
// indexes of the state and of the reservation: the figures of a period
// (the evening card, the report's period before, an event's takings) are
// summed from the indexes without parsing one sale. NULL for anything else:
// the sum counts those apart.
const char *const kAddSaleAmount =
    "ALTER TABLE records ADD COLUMN amount REAL GENERATED ALWAYS AS (CASE"
    " WHEN NOT (list GLOB 'pos_ventes*' OR list GLOB 'acct/*/pos_ventes*') THEN NULL"
    " WHEN NOT json_valid(value) THEN NULL"
    " WHEN json_type(value) <> 'object' THEN NULL"
    " WHEN json_type(value, '$.total') IN ('integer', 'real') THEN json_extract(value, '$.total')"
    " END) VIRTUAL";

const QList<MigrationStep> kMigrationSteps = {
    {{"CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL)"}},
    {{"CREATE TABLE records (list TEXT NOT NULL, seq INTEGER NOT NULL, id TEXT NOT NULL, "
      "value TEXT NOT NULL, PRIMARY KEY (list, seq)) WITHOUT ROWID",
      "CREATE INDEX records_by_id ON records (list, id)"},
     moveOfflineQueueToRows},
    {{}, moveDeviceListsToRows},
    {{}, moveNotificationsToRows},
    {{"ALTER TABLE records ADD COLUMN at TEXT", "CREATE INDEX records_by_at ON records (list, at)"},
     placeSalesInTime},
    {{kAddSaleState, "CREATE INDEX records_by_state ON records (list, state, at)"}},
    {{"DROP INDEX records_by_state", "ALTER TABLE records DROP COLUMN state", kAddSaleStateWithAttempts,
      "CREATE INDEX records_by_state ON records (list, state, at)"}},
    {{kAddSaleReservation, "CREATE INDEX records_by_reservation ON records (list, reservation, state)"}},
    {{kAddSaleAmount, "DROP INDEX records_by_state",
      "CREATE INDEX records_by_state ON records (list, state, at, amount)",
      "DROP INDEX records_by_reservation",
      "CREATE INDEX records_by_reservation ON records (list, reservation, state, amount)"}},
};

// Another process may hold the write lock for a moment; wait for it rather
// than failing at once.
constexpr int kBusyTimeoutMs = 5000;

const QString kStorageError = QStringLiteral("storage_error");

} // namespace

PreferencesStore::PreferencesStore(const QString &path) {
    static_assert(kSchemaVersion > 0);
    Q_ASSERT(kMigrationSteps.size() == kSchemaVersion);
    open(path);
}

PreferencesStore::~PreferencesStore() = default;

void PreferencesStore::open(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!m_db.open(path, kBusyTimeoutMs)) {
        m_openFailure = m_db.lastError().message;
        return;
    }
    if ((!configure() || !migrate()) && m_openFailure.isEmpty())
        m_openFailure = m_lastSqlError.isEmpty() ? QStringLiteral("ouverture impossible") : m_lastSqlError;
}

// A row deleted or overwritten is zeroed in its page, not left in the page's
// free space: a signed-out account's details must not stay readable in the
// file (per connection, so the reader's connection sets it too).
bool PreferencesStore::configure() {
    return enableWriteAheadLog() && execute("PRAGMA synchronous=FULL") && execute("PRAGMA secure_delete=ON");
}

// Turning a new file to WAL takes an exclusive lock that SQLite does not wait
// for: when another process opens the same new file at that moment the pragma
// fails at once as busy. Retry for about as long as the busy timeout.
bool PreferencesStore::enableWriteAheadLog() {
    constexpr int kAttempts = 250;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (m_db.execute("PRAGMA journal_mode=WAL"))
            return true;
        m_lastSqlError = m_db.lastError().message;
        if (!m_db.lastError().isBusy())
            return false;
        QThread::msleep(20);
    }
    return false;
}

// Every step still missing runs in one write transaction, so a new file costs
// one durable commit rather than one per step. The version is read inside
// that transaction so two processes opening a new file at once cannot both
// run the same step; a failing step leaves the file as it was.
bool PreferencesStore::migrate() {
    if (!beginWrite())
        return false;
    const std::optional<int> stored = storedVersion();
    if (!stored) {
        rollback();
        return false;
    }
    if (*stored > kSchemaVersion) {
        rollback();
        m_openFailure =
            QStringLiteral("Le fichier de préférences vient d'une version plus récente de l'application");
        return false;
    }
    for (int version = *stored; version < kSchemaVersion; ++version) {
        if (!applyMigrationStep(version)) {
            rollback();
            return false;
        }
    }
    // PRAGMA takes no bound parameters; the number is our own constant.
    const QByteArray setVersion = "PRAGMA user_version = " + QByteArray::number(kSchemaVersion);
    if (*stored < kSchemaVersion && !execute(setVersion.constData())) {
        rollback();
        return false;
    }
    return commit();
}

std::optional<int> PreferencesStore::storedVersion() {
    SqliteStatement query(m_db, "PRAGMA user_version");
    if (!query.next()) {
        m_lastSqlError = query.error().message;
        return std::nullopt;
    }
    return int(query.integer(0));
}

// Moves the schema from `version` to the next one: its statements, then its
// data move. The caller holds the write transaction.
bool PreferencesStore::applyMigrationStep(int version) {
    const MigrationStep &step = kMigrationSteps.at(version);
    for (const char *statement : step.statements) {
        if (!execute(statement))
            return false;
    }
    return !step.moveData || step.moveData(m_db, &m_lastSqlError);
}

bool PreferencesStore::execute(const char *statement) {
    if (m_db.execute(statement))
        return true;
    m_lastSqlError = m_db.lastError().message;
    return false;
}

bool PreferencesStore::beginWrite() {
    return execute("BEGIN IMMEDIATE");
}

bool PreferencesStore::commit() {
    if (execute("COMMIT"))
        return true;
    rollback();
    return false;
}

void PreferencesStore::rollback() {
    m_db.execute("ROLLBACK");
}

StoreResult PreferencesStore::forgetRemoved() {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    SqliteStatement checkpoint(m_db, "PRAGMA wal_checkpoint(TRUNCATE)");
    // One row: whether a reader kept it from finishing, then the frame counts.
    if (!checkpoint.next())
        return storageError(checkpoint.error().message);
    if (checkpoint.integer(0) != 0)
        return storageError(QStringLiteral("journal occupé"));
    return StoreResult::success(QVariant());
}

StoreResult PreferencesStore::storageError(const QString &message) const {
    return StoreResult::failure(kStorageError, QStringLiteral("Erreur des préférences : %1").arg(message));
}

StoreResult PreferencesStore::failWrite(const QString &message) {
    rollback();
    return storageError(message);
}

std::optional<QVariant> PreferencesStore::readValue(const QString &key, QString *failure) {
    SqliteStatement query(m_db, "SELECT type, value FROM prefs WHERE key = ?");
    query.bind(1, key);
    if (!query.next()) {
        if (!query.failed())
            return QVariant();
        *failure = query.error().message;
        return std::nullopt;
    }
    const auto value = decodePreference({query.text(0), query.text(1)});
    if (!value)
        *failure = QStringLiteral("valeur illisible pour la clé « %1 »").arg(key);
    return value;
}

bool PreferencesStore::writeValue(const QString &key, const QVariant &value, QString *failure) {
    const auto stored = encodePreference(value);
    if (!stored) {
        *failure = QStringLiteral("type de valeur non pris en charge (%1)")
                       .arg(QString::fromLatin1(value.typeName()));
        return false;
    }
    SqliteStatement query(m_db, "INSERT INTO prefs (key, type, value) VALUES (?, ?, ?) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    query.bind(1, key);
    query.bind(2, stored->type);
    query.bind(3, stored->text);
    return query.run() || fail(query, failure);
}

bool PreferencesStore::deleteValue(const QString &key, QString *failure) {
    SqliteStatement query(m_db, "DELETE FROM prefs WHERE key = ?");
    query.bind(1, key);
    return query.run() || fail(query, failure);
}

StoreResult PreferencesStore::get(const QString &key) {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    QString failure;
    const auto value = readValue(key, &failure);
    return value ? StoreResult::success(*value) : storageError(failure);
}

StoreResult PreferencesStore::set(const QString &key, const QVariant &value) {
    if (!encodePreference(value)) {
        return StoreResult::failure(QStringLiteral("invalid_type"),
                                    QStringLiteral("Type de valeur non pris en charge : %1")
                                        .arg(QString::fromLatin1(value.typeName())));
    }
    const StoreResult result = writeUnderLock(
        key, [&value](const QVariant &) { return std::optional<QVariant>(value); }, CurrentValue::Ignored);
    return result.ok() ? StoreResult::success(true) : result;
}

StoreResult PreferencesStore::remove(const QString &key) {
    const StoreResult result = writeUnderLock(
        key, [](const QVariant &) { return std::optional<QVariant>(QVariant()); }, CurrentValue::Ignored);
    return result.ok() ? StoreResult::success(true) : result;
}

StoreResult PreferencesStore::keys() {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    SqliteStatement query(m_db, "SELECT key FROM prefs ORDER BY key");
    return textsOf(query);
}

StoreResult PreferencesStore::update(const QString &key, const Transform &transform) {
    return writeUnderLock(key, transform, CurrentValue::Read);
}

// Plain writes do not read the old value: a row that no longer decodes must
// still be replaceable and removable.
StoreResult PreferencesStore::writeUnderLock(const QString &key, const Transform &transform,
                                             CurrentValue currentValue) {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    if (!beginWrite())
        return storageError(m_lastSqlError);
    QString failure;
    const auto current = currentValue == CurrentValue::Read ? readValue(key, &failure) : QVariant();
    if (!current)
        return failWrite(failure);
    const auto next = transform(*current);
    if (!next)
        return failWrite(QStringLiteral("la modification de « %1 » a échoué").arg(key));
    const bool written = next->isValid() ? writeValue(key, *next, &failure) : deleteValue(key, &failure);
    if (!written)
        return failWrite(failure);
    if (!commit())
        return storageError(m_lastSqlError);
    return StoreResult::success(*next);
}

StoreResult PreferencesStore::records(const QString &list) {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    SqliteStatement query(m_db, "SELECT value FROM records WHERE list = ? ORDER BY seq");
    query.bind(1, list);
    return textsOf(query);
}

// The first column of every row, in the order the statement gives them.
StoreResult PreferencesStore::textsOf(SqliteStatement &query) const {
    QStringList texts;
    while (query.next())
        texts.append(query.text(0));
    if (query.failed())
        return storageError(query.error().message);
    return StoreResult::success(texts);
}

bool PreferencesStore::writeRecord(const QString &list, const QString &id, const QString &value,
                                   const QString &at, QString *failure) {
    // A record without a place in time keeps NULL there, outside every day.
    const QString place = at.isEmpty() ? QString() : at;
    SqliteStatement replace(m_db, "UPDATE records SET value = ?, at = ? WHERE list = ? AND id = ?");
    replace.bind(1, value);
    replace.bind(2, place);
    replace.bind(3, list);
    replace.bind(4, id);
    if (!replace.run())
        return fail(replace, failure);
    if (m_db.changes() > 0)
        return true;
    SqliteStatement append(m_db, "INSERT INTO records (list, seq, id, value, at) "
                                 "SELECT ?, COALESCE(MAX(seq), 0) + 1, ?, ?, ? FROM records WHERE list = ?");
    append.bind(1, list);
    append.bind(2, id);
    append.bind(3, value);
    append.bind(4, place);
    append.bind(5, list);
    return append.run() || fail(append, failure);
}

StoreResult PreferencesStore::putRecord(const QString &list, const QString &id, const QString &value,
                                        const QString &at) {
    return writeRecordUnderLock(
        [&](QString *failure) { return writeRecord(list, id, value, at, failure); });
}

StoreResult PreferencesStore::recordsBetween(const QString &list, const QString &from, const QString &to) {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    // Without the hint SQLite walks the whole list in seq order to avoid a
    // sort; the day's few rows are found through their time and sorted.
    SqliteStatement query(m_db, "SELECT value FROM records INDEXED BY records_by_at"
                                " WHERE list = ? AND at >= ? AND at < ? ORDER BY seq");
    query.bind(1, list);
    query.bind(2, from);
    query.bind(3, to);
    return textsOf(query);
}

// The record with its patch's keys set; nothing when either is not a JSON
// object (a record that no longer reads is left for its loader to report).
static std::optional<QString> patched(const QString &stored, const QString &patch) {
    const QJsonDocument record = QJsonDocument::fromJson(stored.toUtf8());
    const QJsonDocument changes = QJsonDocument::fromJson(patch.toUtf8());
    if (!record.isObject() || !changes.isObject())
        return std::nullopt;
    QJsonObject merged = record.object();
    const QJsonObject keys = changes.object();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        merged.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(merged).toJson(QJsonDocument::Compact));
}

StoreResult PreferencesStore::patchRecords(const QString &list, const QList<QPair<QString, QString>> &patches) {
    int changed = 0;
    const StoreResult result = writeRecordUnderLock([&](QString *failure) {
        for (const auto &[id, patch] : patches)
            if (!patchRecord(list, id, patch, failure, &changed))
                return false;
        return true;
    });
    return result.ok() ? StoreResult::success(changed) : result;
}

StoreResult PreferencesStore::replaceRecords(const QString &list, const QList<RecordText> &records) {
    return writeRecordUnderLock([&](QString *failure) {
        SqliteStatement clear(m_db, "DELETE FROM records WHERE list = ?");
        clear.bind(1, list);
        if (!clear.run())
            return fail(clear, failure);
        for (const RecordText &record : records)
            if (!writeRecord(list, record.id, record.value, record.at, failure))
                return false;
        return true;
    });
}

StoreResult PreferencesStore::removeRecord(const QString &list, const QString &id) {
    return writeRecordUnderLock([&](QString *failure) {
        SqliteStatement remove(m_db, "DELETE FROM records WHERE list = ? AND id = ?");
        remove.bind(1, list);
        remove.bind(2, id);
        return remove.run() || fail(remove, failure);
    });
}

StoreResult PreferencesStore::clearRecords(const QString &list) {
    return writeRecordUnderLock([&](QString *failure) {
        SqliteStatement clear(m_db, "DELETE FROM records WHERE list = ?");
        clear.bind(1, list);
        return clear.run() || fail(clear, failure);
    });
}

bool PreferencesStore::patchRecord(const QString &list, const QString &id, const QString &patch,
                                   QString *failure, int *changed) {
    SqliteStatement read(m_db,
                         "SELECT seq, value FROM records INDEXED BY records_by_id WHERE list = ? AND id = ?");
    read.bind(1, list);
    read.bind(2, id);
    QList<QPair<qint64, QString>> rows;
    while (read.next())
        rows.append({read.integer(0), read.text(1)});
    if (read.failed())
        return fail(read, failure);
    SqliteStatement write(m_db, "UPDATE records SET value = ? WHERE list = ? AND seq = ?");
    for (const auto &[seq, stored] : rows) {
        const std::optional<QString> next = patched(stored, patch);
        if (!next)
            continue;
        write.bind(1, *next);
        write.bind(2, list);
        write.bind(3, seq);
        if (!write.run())
            return fail(write, failure);
        if (changed)
            ++*changed;
    }
    return true;
}

std::optional<bool> PreferencesStore::recordExists(const QString &list, const QString &id, QString *failure) {
    SqliteStatement query(m_db,
                          "SELECT 1 FROM records INDEXED BY records_by_id WHERE list = ? AND id = ? LIMIT 1");
    query.bind(1, list);
    query.bind(2, id);
    if (query.next())
        return true;
    if (query.failed()) {
        fail(query, failure);
        return std::nullopt;
    }
    return false;
}

// One step under the batch's transaction; false on a failure, with
// `requirementFailed` set when a required absence or presence did not hold.
bool PreferencesStore::applyStep(const BatchStep &step, bool *requirementFailed, QString *failure) {
    switch (step.kind) {
    case BatchStep::Kind::PutRecord:
        return writeRecord(step.key, step.id, step.value, step.at, failure);
    case BatchStep::Kind::RemoveRecord: {
        SqliteStatement remove(m_db, "DELETE FROM records WHERE list = ? AND id = ?");
        remove.bind(1, step.key);
        remove.bind(2, step.id);
        return remove.run() || fail(remove, failure);
    }
    case BatchStep::Kind::PatchRecord:
        return patchRecord(step.key, step.id, step.value, failure);
    case BatchStep::Kind::ClearRecords: {
        SqliteStatement clear(m_db, "DELETE FROM records WHERE list = ?");
        clear.bind(1, step.key);
        return clear.run() || fail(clear, failure);
    }
    case BatchStep::Kind::SetValue:
        return writeValue(step.key, step.preference, failure);
    case BatchStep::Kind::RemoveValue:
        return deleteValue(step.key, failure);
    case BatchStep::Kind::RecordAbsent: {
        const std::optional<bool> exists = recordExists(step.key, step.id, failure);
        if (!exists)
            return false;
        *requirementFailed = *exists;
        return !*exists;
    }
    case BatchStep::Kind::RecordPresent: {
        const std::optional<bool> exists = recordExists(step.key, step.id, failure);
        if (!exists)
            return false;
        *requirementFailed = !*exists;
        return *exists;
    }
    }
    *failure = QStringLiteral("étape inconnue");
    return false;
}

StoreResult PreferencesStore::applyBatch(const QList<BatchStep> &steps) {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    if (!beginWrite())
        return storageError(m_lastSqlError);
    for (const BatchStep &step : steps) {
        bool requirementFailed = false;
        QString failure;
        if (applyStep(step, &requirementFailed, &failure))
            continue;
        if (!requirementFailed)
            return failWrite(failure);
        rollback();
        return StoreResult::success(false);
    }
    if (!commit())
        return storageError(m_lastSqlError);
    return StoreResult::success(true);
}

StoreResult PreferencesStore::writeRecordUnderLock(const std::function<bool(QString *failure)> &change) {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    if (!beginWrite())
        return storageError(m_lastSqlError);
    QString failure;
    if (!change(&failure))
        return failWrite(failure);
    if (!commit())
        return storageError(m_lastSqlError);
    return StoreResult::success(true);
}

namespace {
// "?, ?, ?": one parameter per state.
QByteArray placeholders(qsizetype count) {
    QByteArray marks;
    for (qsizetype i = 0; i < count; ++i)
        marks += i == 0 ? "?" : ", ?";
    return marks;
}
} // namespace

StoreResult PreferencesStore::recordsInStates(const QString &list, const QStringList &states) {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    if (states.isEmpty())
        return StoreResult::success(QStringList());
    const QByteArray sql =
        "SELECT value FROM records INDEXED BY records_by_state WHERE list = ? AND state IN (" +
        placeholders(states.size()) + ") ORDER BY seq";
    SqliteStatement query(m_db, sql.constData());
    query.bind(1, list);
    for (qsizetype i = 0; i < states.size(); ++i)
        query.bind(int(i + 2), states.at(i));
    return textsOf(query);
}

StoreResult PreferencesStore::countByState(const QString &list, const QStringList &states,
                                           const QString &from, const QString &to) {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    QVariantMap counts;
    if (states.isEmpty())
        return StoreResult::success(counts);
    const bool ranged = !from.isEmpty() && !to.isEmpty();
    const QByteArray sql =
        "SELECT state, count(*) FROM records INDEXED BY records_by_state WHERE list = ? AND state IN (" +
        placeholders(states.size()) + ")" + (ranged ? " AND at >= ? AND at < ?" : "") + " GROUP BY state";
    SqliteStatement query(m_db, sql.constData());
    int index = 1;
    query.bind(index++, list);
    for (const QString &state : states)
        query.bind(index++, state);
    if (ranged) {
        query.bind(index++, from);
        query.bind(index++, to);
    }
    while (query.next())
        counts.insert(query.text(0), query.integer(1));
    if (query.failed())
        return storageError(query.error().message);
    return StoreResult::success(counts);
}

StoreResult PreferencesStore::sumByState(const QString &list, const QStringList &states, const QString &path,
                                         const QString &from, const QString &to, const QString &matchPath,
                                         const QString &matchValue) {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    QVariantMap sums;
    if (states.isEmpty())
        return StoreResult::success(sums);
    const bool ranged = !from.isEmpty() && !to.isEmpty();
    // Only the records whose text at `matchPath` is `matchValue` (a sale's
    // reservation), when a path is given.
    const bool matched = !matchPath.isEmpty();
    // A sale's reservation has a column of its own, indexed.
    const bool byReservation = matchPath == QLatin1String("$.reservationId");
    // A sale's total is kept in the indexes (the amount column): summed
    // from them without parsing a sale. Any other number is read from the
    // records; an unreadable record may not be JSON at all, where json_type
    // would fail the read: CASE keeps it away.
    const bool byAmount = path == QLatin1String("$.total");
    const QByteArray sql =
        (byAmount ? QByteArray("SELECT state, count(*), total(amount), sum(amount IS NULL)")
                  : QByteArray("SELECT state, count(*),"
                               " total(CASE WHEN state = 'illisible' THEN NULL"
                               "  WHEN json_type(value, ?) IN ('integer', 'real')"
                               "  THEN json_extract(value, ?) END),"
                               " sum(CASE WHEN state = 'illisible' THEN 1"
                               "  WHEN json_type(value, ?) IN ('integer', 'real') THEN 0 ELSE 1 END)")) +
        (byReservation ? QByteArray(" FROM records INDEXED BY records_by_reservation WHERE list = ?"
                                    " AND reservation = ? AND state IN (")
                       : QByteArray(" FROM records INDEXED BY records_by_state WHERE list = ? AND state IN (")) +
        placeholders(states.size()) + ")" + (ranged ? " AND at >= ? AND at < ?" : "") +
        (matched && !byReservation
             ? " AND CASE WHEN state = 'illisible' THEN 0 ELSE json_extract(value, ?) IS ? END"
             : "") +
        " GROUP BY state";
    SqliteStatement query(m_db, sql.constData());
    int index = 1;
    for (int i = 0; i < (byAmount ? 0 : 3); ++i)
        query.bind(index++, path);
    query.bind(index++, list);
    if (byReservation)
        query.bind(index++, matchValue);
    for (const QString &state : states)
        query.bind(index++, state);
    if (ranged) {
        query.bind(index++, from);
        query.bind(index++, to);
    }
    if (matched && !byReservation) {
        query.bind(index++, matchPath);
        query.bind(index++, matchValue);
    }
    while (query.next())
        sums.insert(query.text(0), QVariantMap{{QStringLiteral("count"), query.integer(1)},
                                               {QStringLiteral("sum"), query.text(2).toDouble()},
                                               {QStringLiteral("notNumbers"), query.integer(3)}});
    if (query.failed())
        return storageError(query.error().message);
    return StoreResult::success(sums);
}

StoreResult PreferencesStore::hasRecords(const QString &list) {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    SqliteStatement query(m_db, "SELECT EXISTS (SELECT 1 FROM records WHERE list = ?)");
    query.bind(1, list);
    if (!query.next())
        return storageError(query.error().message);
    return StoreResult::success(query.integer(0) != 0);
}

// Each step seeks the first list name past the one before, within the
// names that begin with the prefix (from the prefix up to the prefix with
// its last character raised by one), so a list of 100 000 records costs one
// seek, not a scan.
StoreResult PreferencesStore::listsWithPrefix(const QString &prefix) {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    if (prefix.isEmpty() || prefix.back().isSurrogate())
        return StoreResult::failure(QStringLiteral("invalid_argument"),
                                    QStringLiteral("Préfixe de liste illisible"));
    const QString beyond = prefix.chopped(1) + QChar(char16_t(prefix.back().unicode() + 1));
    SqliteStatement query(m_db, "WITH RECURSIVE lists(name) AS ("
                                " SELECT (SELECT list FROM records WHERE list >= ?1 AND list < ?2"
                                "  ORDER BY list LIMIT 1)"
                                " UNION ALL"
                                " SELECT (SELECT list FROM records WHERE list > lists.name AND list < ?2"
                                "  ORDER BY list LIMIT 1)"
                                " FROM lists WHERE lists.name IS NOT NULL)"
                                " SELECT name FROM lists WHERE name IS NOT NULL");
    query.bind(1, prefix);
    query.bind(2, beyond);
    return textsOf(query);
}
