#include "preferences_store.h"

#include "preference_value.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <cmath>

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
    if (ids == Ids::TextOrWholeNumber && id.isDouble()) {
        constexpr double kLimit = 9223372036854775808.0; // 2^63: beyond it the conversion is undefined
        const double number = id.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && number >= -kLimit && number < kLimit)
            return QString::number(qint64(number));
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

bool fail(const QSqlQuery &query, QString *failure) {
    *failure = query.lastError().text();
    return false;
}

bool moveListToRows(QSqlDatabase &db, const QString &key, const QList<QPair<QString, QString>> &records,
                    QString *failure) {
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO records (list, seq, id, value) VALUES (?, ?, ?, ?)"));
    for (qsizetype i = 0; i < records.size(); ++i) {
        insert.addBindValue(key);
        insert.addBindValue(qlonglong(i + 1));
        insert.addBindValue(records.at(i).first);
        insert.addBindValue(records.at(i).second);
        if (!insert.exec())
            return fail(insert, failure);
    }
    QSqlQuery drop(db);
    drop.prepare(QStringLiteral("DELETE FROM prefs WHERE key = ?"));
    drop.addBindValue(key);
    return drop.exec() || fail(drop, failure);
}

// What else a step writes once it moved the list kept under `key`.
using AfterMove = bool (*)(QSqlDatabase &db, const QString &key, QString *failure);

// Lists kept as one text become one row per record. A text that cannot be
// read stays where it is, untouched: its loader reports it, as before.
bool moveListsToRows(QSqlDatabase &db, const ListsKeptAsOneText &kept, Ids ids, QString *failure,
                     AfterMove afterMove = nullptr) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT key, type, value FROM prefs")))
        return fail(query, failure);
    QList<QPair<QString, QString>> lists;
    while (query.next()) {
        const QString key = query.value(0).toString();
        if (isListKeptAsOneText(key, kept) && query.value(1).toString() == QLatin1String("string"))
            lists.append({key, query.value(2).toString()});
    }
    for (const auto &[key, text] : lists) {
        const auto records = recordsOfArray(text, ids);
        if (!records)
            continue;
        if (!moveListToRows(db, key, *records, failure) || (afterMove && !afterMove(db, key, failure)))
            return false;
    }
    return true;
}

bool moveOfflineQueueToRows(QSqlDatabase &db, QString *failure) {
    return moveListsToRows(db, kListsMovedInStep2, Ids::TextOnly, failure);
}

bool moveDeviceListsToRows(QSqlDatabase &db, QString *failure) {
    return moveListsToRows(db, kListsMovedInStep3, Ids::TextOrWholeNumber, failure);
}

// A moved history, even an empty one, was started: its welcome item must
// not come back. The mark goes in the same account namespace as the list.
bool markNotificationsStarted(QSqlDatabase &db, const QString &key, QString *failure) {
    const QString markKey = key.left(key.size() - logicalKey(key).size()) + kNotificationsStartedKey;
    const std::optional<StoredPreference> started = encodePreference(QVariant(true));
    QSqlQuery mark(db);
    mark.prepare(QStringLiteral("INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?, ?, ?)"));
    mark.addBindValue(markKey);
    mark.addBindValue(started->type);
    mark.addBindValue(started->text);
    return mark.exec() || fail(mark, failure);
}

// The notification history keeps its stored order (newest first); items
// added later are appended, and its loader sorts by date.
bool moveNotificationsToRows(QSqlDatabase &db, QString *failure) {
    return moveListsToRows(db, kListsMovedInStep4, Ids::TextOrWholeNumber, failure, markNotificationsStarted);
}

// Sales are read a day at a time: each row of a register's sales gets its
// checkout time as its place in time.
bool placeSalesInTime(QSqlDatabase &db, QString *failure) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT list, seq, value FROM records")))
        return fail(query, failure);
    QSqlQuery place(db);
    place.prepare(QStringLiteral("UPDATE records SET at = ? WHERE list = ? AND seq = ?"));
    while (query.next()) {
        const QString list = query.value(0).toString();
        const QString logical = logicalKey(list);
        if (logical != QLatin1String("pos_ventes") && !logical.startsWith(QLatin1String("pos_ventes_")))
            continue;
        const QJsonObject sale = QJsonDocument::fromJson(query.value(2).toString().toUtf8()).object();
        const QString at = sale.value(QStringLiteral("createdAt")).toString();
        if (at.isEmpty())
            continue;
        place.addBindValue(at);
        place.addBindValue(list);
        place.addBindValue(query.value(1));
        if (!place.exec())
            return fail(place, failure);
    }
    return true;
}

// Each entry moves the schema from version N to N + 1: its statements, then
// its data move, in the same transaction. Steps are never edited once
// released: a change is a new step appended here.
struct MigrationStep {
    QStringList statements;
    bool (*moveData)(QSqlDatabase &db, QString *failure) = nullptr;
};

const QList<MigrationStep> kMigrationSteps = {
    {{QStringLiteral("CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL)")}},
    {{QStringLiteral("CREATE TABLE records (list TEXT NOT NULL, seq INTEGER NOT NULL, id TEXT NOT NULL, "
                     "value TEXT NOT NULL, PRIMARY KEY (list, seq)) WITHOUT ROWID"),
      QStringLiteral("CREATE INDEX records_by_id ON records (list, id)")},
     moveOfflineQueueToRows},
    {{}, moveDeviceListsToRows},
    {{}, moveNotificationsToRows},
    {{QStringLiteral("ALTER TABLE records ADD COLUMN at TEXT"),
      QStringLiteral("CREATE INDEX records_by_at ON records (list, at)")},
     placeSalesInTime},
};

// SQLite's result code for a lock held by another connection.
constexpr const char *kSqliteBusy = "5";

const QString kStorageError = QStringLiteral("storage_error");

QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("shared_preferences-%1").arg(++counter);
}

} // namespace

PreferencesStore::PreferencesStore(const QString &path) : m_connectionName(nextConnectionName()) {
    static_assert(kSchemaVersion > 0);
    Q_ASSERT(kMigrationSteps.size() == kSchemaVersion);
    open(path);
}

PreferencesStore::~PreferencesStore() {
    database().close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase PreferencesStore::database() const {
    return QSqlDatabase::database(m_connectionName, false);
}

void PreferencesStore::open(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(path);
    // Another process may hold the write lock for a moment; wait for it
    // rather than failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        m_openFailure = db.lastError().text();
        return;
    }
    if ((!configure() || !migrate()) && m_openFailure.isEmpty())
        m_openFailure = m_lastSqlError.isEmpty() ? QStringLiteral("ouverture impossible") : m_lastSqlError;
}

bool PreferencesStore::configure() {
    return enableWriteAheadLog() && execute(QStringLiteral("PRAGMA synchronous=FULL"));
}

// Turning a new file to WAL takes an exclusive lock that SQLite does not wait
// for: when another process opens the same new file at that moment the pragma
// fails at once as busy. Retry for about as long as the busy timeout.
bool PreferencesStore::enableWriteAheadLog() {
    constexpr int kAttempts = 250;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QSqlQuery query(database());
        if (query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            return true;
        m_lastSqlError = query.lastError().text();
        if (query.lastError().nativeErrorCode() != QLatin1String(kSqliteBusy))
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
    if (*stored < kSchemaVersion && !execute(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion))) {
        rollback();
        return false;
    }
    return commit();
}

std::optional<int> PreferencesStore::storedVersion() {
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        m_lastSqlError = query.lastError().text();
        return std::nullopt;
    }
    return query.value(0).toInt();
}

// Moves the schema from `version` to the next one: its statements, then its
// data move. The caller holds the write transaction.
bool PreferencesStore::applyMigrationStep(int version) {
    const MigrationStep &step = kMigrationSteps.at(version);
    for (const QString &statement : step.statements) {
        if (!execute(statement))
            return false;
    }
    QSqlDatabase db = database();
    return !step.moveData || step.moveData(db, &m_lastSqlError);
}

bool PreferencesStore::execute(const QString &statement) {
    QSqlQuery query(database());
    if (query.exec(statement))
        return true;
    m_lastSqlError = query.lastError().text();
    return false;
}

bool PreferencesStore::beginWrite() {
    return execute(QStringLiteral("BEGIN IMMEDIATE"));
}

bool PreferencesStore::commit() {
    if (execute(QStringLiteral("COMMIT")))
        return true;
    rollback();
    return false;
}

void PreferencesStore::rollback() {
    QSqlQuery query(database());
    query.exec(QStringLiteral("ROLLBACK"));
}

StoreResult PreferencesStore::storageError(const QString &message) const {
    return StoreResult::failure(kStorageError, QStringLiteral("Erreur des préférences : %1").arg(message));
}

StoreResult PreferencesStore::failWrite(const QString &message) {
    rollback();
    return storageError(message);
}

std::optional<QVariant> PreferencesStore::readValue(const QString &key, QString *failure) {
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT type, value FROM prefs WHERE key = ?"));
    query.addBindValue(key);
    if (!query.exec()) {
        *failure = query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return QVariant();
    const auto value = decodePreference({query.value(0).toString(), query.value(1).toString()});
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
    QSqlQuery query(database());
    query.prepare(
        QStringLiteral("INSERT INTO prefs (key, type, value) VALUES (?, ?, ?) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"));
    query.addBindValue(key);
    query.addBindValue(stored->type);
    query.addBindValue(stored->text);
    if (query.exec())
        return true;
    *failure = query.lastError().text();
    return false;
}

bool PreferencesStore::deleteValue(const QString &key, QString *failure) {
    QSqlQuery query(database());
    query.prepare(QStringLiteral("DELETE FROM prefs WHERE key = ?"));
    query.addBindValue(key);
    if (query.exec())
        return true;
    *failure = query.lastError().text();
    return false;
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
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT key FROM prefs ORDER BY key")))
        return storageError(query.lastError().text());
    QStringList keys;
    while (query.next())
        keys.append(query.value(0).toString());
    return StoreResult::success(keys);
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
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT value FROM records WHERE list = ? ORDER BY seq"));
    query.addBindValue(list);
    if (!query.exec())
        return storageError(query.lastError().text());
    QStringList values;
    while (query.next())
        values.append(query.value(0).toString());
    return StoreResult::success(values);
}

bool PreferencesStore::writeRecord(const QString &list, const QString &id, const QString &value,
                                   const QString &at, QString *failure) {
    const QVariant place = at.isEmpty() ? QVariant() : QVariant(at);
    QSqlQuery replace(database());
    replace.prepare(QStringLiteral("UPDATE records SET value = ?, at = ? WHERE list = ? AND id = ?"));
    replace.addBindValue(value);
    replace.addBindValue(place);
    replace.addBindValue(list);
    replace.addBindValue(id);
    if (!replace.exec())
        return fail(replace, failure);
    if (replace.numRowsAffected() > 0)
        return true;
    QSqlQuery append(database());
    append.prepare(
        QStringLiteral("INSERT INTO records (list, seq, id, value, at) "
                       "SELECT ?, COALESCE(MAX(seq), 0) + 1, ?, ?, ? FROM records WHERE list = ?"));
    append.addBindValue(list);
    append.addBindValue(id);
    append.addBindValue(value);
    append.addBindValue(place);
    append.addBindValue(list);
    return append.exec() || fail(append, failure);
}

StoreResult PreferencesStore::putRecord(const QString &list, const QString &id, const QString &value,
                                        const QString &at) {
    return writeRecordUnderLock(
        [&](QString *failure) { return writeRecord(list, id, value, at, failure); });
}

StoreResult PreferencesStore::recordsBetween(const QString &list, const QString &from, const QString &to) {
    if (!m_openFailure.isEmpty())
        return storageError(m_openFailure);
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(
        // Without the hint SQLite walks the whole list in seq order to avoid a
        // sort; the day's few rows are found through their time and sorted.
        QStringLiteral("SELECT value FROM records INDEXED BY records_by_at"
                       " WHERE list = ? AND at >= ? AND at < ? ORDER BY seq"));
    query.addBindValue(list);
    query.addBindValue(from);
    query.addBindValue(to);
    if (!query.exec())
        return storageError(query.lastError().text());
    QStringList values;
    while (query.next())
        values.append(query.value(0).toString());
    return StoreResult::success(values);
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
        QSqlQuery read(database());
        read.prepare(QStringLiteral("SELECT seq, value FROM records INDEXED BY records_by_id WHERE list = ? AND id = ?"));
        QSqlQuery write(database());
        write.prepare(QStringLiteral("UPDATE records SET value = ? WHERE list = ? AND seq = ?"));
        for (const auto &[id, patch] : patches) {
            read.addBindValue(list);
            read.addBindValue(id);
            if (!read.exec())
                return fail(read, failure);
            QList<QPair<QVariant, QString>> rows;
            while (read.next())
                rows.append({read.value(0), read.value(1).toString()});
            for (const auto &[seq, stored] : rows) {
                const std::optional<QString> next = patched(stored, patch);
                if (!next)
                    continue;
                write.addBindValue(*next);
                write.addBindValue(list);
                write.addBindValue(seq);
                if (!write.exec())
                    return fail(write, failure);
                ++changed;
            }
        }
        return true;
    });
    return result.ok() ? StoreResult::success(changed) : result;
}

StoreResult PreferencesStore::replaceRecords(const QString &list, const QList<RecordText> &records) {
    return writeRecordUnderLock([&](QString *failure) {
        QSqlQuery clear(database());
        clear.prepare(QStringLiteral("DELETE FROM records WHERE list = ?"));
        clear.addBindValue(list);
        if (!clear.exec())
            return fail(clear, failure);
        for (const RecordText &record : records)
            if (!writeRecord(list, record.id, record.value, record.at, failure))
                return false;
        return true;
    });
}

StoreResult PreferencesStore::removeRecord(const QString &list, const QString &id) {
    return writeRecordUnderLock([&](QString *failure) {
        QSqlQuery remove(database());
        remove.prepare(QStringLiteral("DELETE FROM records WHERE list = ? AND id = ?"));
        remove.addBindValue(list);
        remove.addBindValue(id);
        return remove.exec() || fail(remove, failure);
    });
}

StoreResult PreferencesStore::clearRecords(const QString &list) {
    return writeRecordUnderLock([&](QString *failure) {
        QSqlQuery clear(database());
        clear.prepare(QStringLiteral("DELETE FROM records WHERE list = ?"));
        clear.addBindValue(list);
        return clear.exec() || fail(clear, failure);
    });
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
