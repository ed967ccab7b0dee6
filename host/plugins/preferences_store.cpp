#include "preferences_store.h"

#include "preference_value.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace {

// Each entry moves the schema from version N to N + 1. Steps are never edited
// once released: a change is a new step appended here.
const QList<QStringList> kMigrationSteps = {
    {QStringLiteral("CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL)")},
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

bool PreferencesStore::migrate() {
    bool done = false;
    while (!done) {
        if (!applyNextMigrationStep(&done))
            return false;
    }
    return true;
}

// The version is read inside the write transaction so two processes opening a
// new file at once cannot both run the same step.
bool PreferencesStore::applyNextMigrationStep(bool *done) {
    if (!beginWrite())
        return false;
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        m_lastSqlError = query.lastError().text();
        rollback();
        return false;
    }
    const int version = query.value(0).toInt();
    query.finish();
    if (version > kSchemaVersion) {
        rollback();
        m_openFailure =
            QStringLiteral("Le fichier de préférences vient d'une version plus récente de l'application");
        return false;
    }
    if (version == kSchemaVersion) {
        *done = true;
        return commit();
    }
    for (const QString &statement : kMigrationSteps.at(version)) {
        if (!execute(statement)) {
            rollback();
            return false;
        }
    }
    // PRAGMA takes no bound parameters; the number is our own constant.
    if (!execute(QStringLiteral("PRAGMA user_version = %1").arg(version + 1))) {
        rollback();
        return false;
    }
    return commit();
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
