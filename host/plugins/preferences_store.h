#pragma once

#include "sqlite_database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// Outcome of one store operation: a value, or an error code and a French
// message for the user.
struct StoreResult {
    QVariant value;
    QString errorCode;
    QString errorMessage;

    bool ok() const { return errorCode.isEmpty(); }
    static StoreResult success(const QVariant &value) { return {value, {}, {}}; }
    static StoreResult failure(const QString &code, const QString &message) { return {{}, code, message}; }
};

// Key-value preferences in one SQLite file, and the device's record lists.
//
// A record list (the offline write queue, for one) keeps one row per record
// under its list key, in the order the records were added: adding, changing
// or removing one record is one small commit, whatever the list's length.
//
// Every write is a single transaction taken with BEGIN IMMEDIATE, so writers
// in several processes queue behind each other instead of overwriting a value
// read a moment earlier, and a process killed mid-write leaves either the old
// or the new value. The schema evolves through numbered steps recorded in
// PRAGMA user_version.
class PreferencesStore {
  public:
    static constexpr int kSchemaVersion = 9;

    // Returns the new value (invalid to remove the key), or nothing to abandon
    // the update.
    using Transform = std::function<std::optional<QVariant>(const QVariant &current)>;

    explicit PreferencesStore(const QString &path);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    StoreResult get(const QString &key);
    StoreResult set(const QString &key, const QVariant &value);
    StoreResult remove(const QString &key);
    StoreResult keys();
    StoreResult update(const QString &key, const Transform &transform);

    // The records of one list, as their stored texts, in list order (a
    // QStringList, empty when the list has none).
    StoreResult records(const QString &list);
    // Replaces the record with this id in place, or adds it at the end.
    // `at` (may be empty) is the record's place in time, for recordsBetween.
    StoreResult putRecord(const QString &list, const QString &id, const QString &value,
                          const QString &at = {});
    // The records whose `at` lies in [from, to), in list order: a day of a
    // long list without reading the rest.
    StoreResult recordsBetween(const QString &list, const QString &from, const QString &to);
    // Sets the given keys of existing records (each patch a JSON object of
    // keys to set), all in one commit; the record's other keys stay as
    // stored, so two writers of different keys never undo each other. An
    // absent id is skipped. Answers the number of records changed.
    StoreResult patchRecords(const QString &list, const QList<QPair<QString, QString>> &patches);
    struct RecordText {
        QString id;
        QString value;
        QString at;
    };
    // Replaces the whole list by these records, in one commit.
    StoreResult replaceRecords(const QString &list, const QList<RecordText> &records);
    // Removes the record(s) with this id; removing an absent id is no error.
    StoreResult removeRecord(const QString &list, const QString &id);
    // Removes every record of one list.
    StoreResult clearRecords(const QString &list);

    // The records of one list whose state (kept by SQLite beside each sale,
    // see kAddSaleState) is one of `states`, in list order: the sales
    // waiting for the push without the rest of the history.
    StoreResult recordsInStates(const QString &list, const QStringList &states);
    // How many records of one list are in each of `states`, as a map from
    // the state to its count (a state without any is left out); when `from`
    // and `to` are both given, only the records whose `at` lies in
    // [from, to). Counted in the index, without reading a record.
    StoreResult countByState(const QString &list, const QStringList &states, const QString &from,
                             const QString &to);
    // For each of `states`, how many records of one list are in it and the
    // sum of the number at `path` (a JSON path such as "$.total") over them,
    // as a map from the state to {"count", "sum", "notNumbers"} (how many
    // hold no number there, left out of the sum); when `from` and `to` are
    // both given, only the records whose `at` lies in [from, to). A day's
    // figures without handing its records over.
    StoreResult sumByState(const QString &list, const QStringList &states, const QString &path,
                           const QString &from, const QString &to,
                           const QString &matchPath = {}, const QString &matchValue = {});
    // Whether one list holds at least one record.
    StoreResult hasRecords(const QString &list);
    // The names of the lists that hold at least one record and begin with
    // `prefix`, in order (a QStringList): the sales lists of every register
    // an account ever sold on, the ones no longer listed included. Found by
    // seeking from one list to the next, never by reading their records.
    StoreResult listsWithPrefix(const QString &prefix);

    // Writes the log into the file and empties it: with secure_delete on,
    // what was removed (a signed-out account's e-mail, its phone) is then
    // readable in neither file. The log's older frames keep removed rows
    // until it is emptied.
    StoreResult forgetRemoved();

    // One step of a batch: a record put, removed or patched, a list cleared,
    // a preference set or removed, or a record required absent.
    struct BatchStep {
        enum class Kind {
            PutRecord,
            RemoveRecord,
            PatchRecord,
            ClearRecords,
            SetValue,
            RemoveValue,
            RecordAbsent,
            RecordPresent
        };
        Kind kind = Kind::PutRecord;
        QString key;         // the list, or the preference's key
        QString id;          // the record's id
        QString value;       // the record's text, or the JSON object of the keys a patch sets
        QString at;          // the record's place in time (PutRecord)
        QVariant preference; // SetValue
    };
    // Applies the steps in order in one transaction, across any lists and
    // preferences: every step or none, so a change that spans two lists (a
    // record added to one, another emptied in the other) is never half
    // done, even by a kill. A RecordAbsent step that finds its record, or a
    // RecordPresent step that does not, stops the batch without an error:
    // nothing is written and the answer is false, so "add it unless it is
    // there" or "add it while that one is there" is checked and written at
    // once. Answers true once committed.
    StoreResult applyBatch(const QList<BatchStep> &steps);

  private:
    enum class CurrentValue { Read, Ignored };

    void open(const QString &path);
    bool configure();
    bool enableWriteAheadLog();
    bool migrate();
    std::optional<int> storedVersion();
    bool applyMigrationStep(int version);

    bool execute(const char *statement);
    bool beginWrite();
    bool commit();
    void rollback();
    bool writeRecord(const QString &list, const QString &id, const QString &value, const QString &at,
                     QString *failure);
    // Counts the rows it changed in `changed` when given.
    bool patchRecord(const QString &list, const QString &id, const QString &patch, QString *failure,
                     int *changed = nullptr);
    std::optional<bool> recordExists(const QString &list, const QString &id, QString *failure);
    bool applyStep(const BatchStep &step, bool *requirementFailed, QString *failure);
    StoreResult writeRecordUnderLock(const std::function<bool(QString *failure)> &change);
    StoreResult writeUnderLock(const QString &key, const Transform &transform, CurrentValue currentValue);
    StoreResult failWrite(const QString &message);
    StoreResult storageError(const QString &message) const;
    StoreResult textsOf(SqliteStatement &query) const;

    std::optional<QVariant> readValue(const QString &key, QString *failure);
    bool writeValue(const QString &key, const QVariant &value, QString *failure);
    bool deleteValue(const QString &key, QString *failure);

    SqliteDatabase m_db;
    QString m_openFailure;
    QString m_lastSqlError;
};
