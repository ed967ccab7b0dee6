#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"

// One device list kept one record per row in the preferences store: the
// offline write queue, and every other list of records that live only on
// this device. Adding, changing or removing one record is one small durable
// commit, whatever the length of the list, and a long list is read and
// decoded away from the UI thread.
//
// The list lives in the namespace of the account it is given, so a task
// that began under one account ends in that account's list even if the
// session changes meanwhile.
//
//   const DeviceRecordList queue(QStringLiteral("offline_write_queue"), QStringLiteral("… illisible"));
//   co_await queue.put(account, write.id, write.toJson());
//   const QList<PendingWrite> writes = co_await queue.loadAs<PendingWrite>(account, &PendingWrite::fromJson);
class APP_EXPORT DeviceRecordList {
  public:
    // `key` is the list's logical key; `unreadable` the French message of
    // the FormatError thrown when a stored record cannot be read.
    DeviceRecordList(QString key, QString unreadable);

    QString key() const { return m_key; }

    // The records in stored order, each decoded by `read` (which may throw
    // FormatError). Throws FormatError when one cannot be read; nothing is
    // rewritten then.
    template <typename Record>
    QCoro::Task<QList<Record>> loadAs(QString account,
                                      std::function<Record(const QJsonObject &)> read) const {
        const QStringList texts = co_await storedTexts(account);
        const auto records = std::make_shared<std::optional<QList<Record>>>();
        co_await runAway(decodeJob<Record>(texts, read, records), texts.size());
        if (!*records)
            throwUnreadable();
        co_return std::move(**records);
    }
    QCoro::Task<QList<QJsonObject>> load(QString account) const;

    // The records whose place in time (`at` of put) lies in [from, to), in
    // stored order: a slice of a long list read without the rest.
    template <typename Record>
    QCoro::Task<QList<Record>> loadBetweenAs(QString account, QString from, QString to,
                                             std::function<Record(const QJsonObject &)> read) const {
        const QStringList texts = co_await storedTextsBetween(account, from, to);
        const auto records = std::make_shared<std::optional<QList<Record>>>();
        co_await runAway(decodeJob<Record>(texts, read, records), texts.size());
        if (!*records)
            throwUnreadable();
        co_return std::move(**records);
    }

    // The records whose state (the store keeps one beside each sale: see
    // the host's preferences store) is one of `states`, in stored order:
    // the few a task needs out of a long list, read without the rest.
    template <typename Record>
    QCoro::Task<QList<Record>> loadInStatesAs(QString account, QStringList states,
                                              std::function<Record(const QJsonObject &)> read) const {
        const QStringList texts = co_await storedTextsInStates(account, states);
        const auto records = std::make_shared<std::optional<QList<Record>>>();
        co_await runAway(decodeJob<Record>(texts, read, records), texts.size());
        if (!*records)
            throwUnreadable();
        co_return std::move(**records);
    }

    // How many records are in each of `states` (absent: none), counted by
    // the store without reading one; `from` and `to`, when both are set,
    // keep those placed in [from, to) only.
    QCoro::Task<QHash<QString, int>> countByState(QString account, QStringList states, QString from,
                                                  QString to) const;
    // For each of `states`, how many records are in it and the sum of the
    // number at `path` (a JSON path, "$.total") over them, summed by the
    // store; `notNumbers` counts those without a number there. `from` and
    // `to`, when both are set, keep those placed in [from, to) only.
    struct StateSum {
        int count = 0;
        double sum = 0;
        int notNumbers = 0;
    };
    // With `matchPath`, only the records whose text at that path is
    // `matchValue` count (a register's sales of one reservation).
    QCoro::Task<QHash<QString, StateSum>> sumByState(QString account, QStringList states, QString path,
                                                     QString from, QString to, QString matchPath = {},
                                                     QString matchValue = {}) const;
    // Whether the list holds at least one record, without reading any.
    QCoro::Task<bool> hasRecords(QString account) const;
    // The logical keys of `account`'s lists that begin with `prefix` and
    // hold at least one record, in key order, without reading any: every
    // "pos_ventes_<id>" list, whether its register is still listed or not.
    static QCoro::Task<QStringList> keysWithPrefix(QString account, QString prefix);

    // put, with the record's place in time for loadBetweenAs (an ISO text).
    QCoro::Task<void> putAt(QString account, QString id, QJsonObject record, QString at) const;

    // Sets the given keys of existing records, all in one commit, keeping
    // every other key as stored: writers of different keys of one record
    // never undo each other. Absent ids are skipped. Answers how many
    // records were changed.
    struct Patch {
        QString id;
        QJsonObject keys;
    };
    QCoro::Task<int> patch(QString account, QList<Patch> patches) const;

    // Replaces the whole list, in one commit.
    struct Row {
        QString id;
        QJsonObject record;
        QString at;
    };
    QCoro::Task<void> replaceAll(QString account, QList<Row> rows) const;

    // The records that can be read, in stored order, and how many could
    // not: for lists where one damaged record must not hide the others.
    // The unreadable ones stay stored as they are.
    template <typename Record> struct Readable {
        QList<Record> records;
        int unreadable = 0;
    };
    template <typename Record>
    QCoro::Task<Readable<Record>> loadReadableAs(QString account,
                                                 std::function<Record(const QJsonObject &)> read) const {
        const QStringList texts = co_await storedTexts(account);
        const auto readable = std::make_shared<Readable<Record>>();
        co_await runAway(lenientDecodeJob<Record>(texts, read, readable), texts.size());
        co_return std::move(*readable);
    }
    // The same, the records alone: how many were left out goes to the log,
    // under the list's message.
    template <typename Record>
    QCoro::Task<QList<Record>> loadEachReadableAs(QString account,
                                                  std::function<Record(const QJsonObject &)> read) const {
        Readable<Record> readable = co_await loadReadableAs<Record>(account, read);
        noteUnreadable(readable.unreadable);
        co_return std::move(readable.records);
    }

    // Changes to several lists (and preferences) of one account, applied in
    // one durable commit: all of them, or none when one fails or a kill
    // comes in the middle. For a change that spans lists, such as a sale
    // stored and its order emptied.
    //
    //   DeviceRecordList::Batch batch(account);
    //   batch.requireAbsent(sales, sale.id);
    //   batch.put(sales, sale.id, sale.toJson());
    //   batch.remove(orders, orderId);
    //   const bool applied = co_await batch.commit();
    class APP_EXPORT Batch {
      public:
        explicit Batch(QString account) : m_account(std::move(account)) {}
        QString account() const { return m_account; }
        bool isEmpty() const { return m_steps.isEmpty(); }

        // As the list's own put (with its place in time), remove and patch.
        void put(const DeviceRecordList &list, const QString &id, const QJsonObject &record,
                 const QString &at = {});
        void remove(const DeviceRecordList &list, const QString &id);
        void patch(const DeviceRecordList &list, const QString &id, const QJsonObject &keys);
        // Every record of the list goes (puts after it start it again).
        void clear(const DeviceRecordList &list);
        // A preference of the account (see Preferences::storageKeyFor).
        void setValue(const QString &key, const QVariant &value);
        // The batch applies only if the list holds no record with this id.
        void requireAbsent(const DeviceRecordList &list, const QString &id);
        // The batch applies only if the list holds a record with this id.
        void requirePresent(const DeviceRecordList &list, const QString &id);

        // True once every step is committed; false when a required absence
        // or presence did not hold, and then nothing is written. Throws when the store
        // fails, and then nothing is written either.
        QCoro::Task<bool> commit() const;

      private:
        void add(const QString &op, const QString &key, const QString &id, const QVariant &value,
                 const QString &at = {});
        QString m_account;
        QVariantList m_steps;
    };

    // Replaces the record with this id where it stands, or adds it at the end.
    QCoro::Task<void> put(QString account, QString id, QJsonObject record) const;
    // Removes the record with this id (an absent id is no error).
    QCoro::Task<void> remove(QString account, QString id) const;
    // Removes every record of the list, readable or not.
    QCoro::Task<void> clear(QString account) const;

  private:
    QCoro::Task<QStringList> storedTexts(QString account) const;
    QCoro::Task<QStringList> storedTextsBetween(QString account, QString from, QString to) const;
    QCoro::Task<QStringList> storedTextsInStates(QString account, QStringList states) const;
    QCoro::Task<void> refuseListKeptAsOneText(QString physicalKey) const;
    [[noreturn]] void throwUnreadable() const;
    void noteUnreadable(int count) const;

    // The work of decoding every text, to run on a worker thread: leaves
    // `out` empty when one is unreadable. (Built outside the coroutines: GCC
    // 12 mishandles lambdas created inside them.)
    template <typename Record>
    static std::function<void()> decodeJob(QStringList texts, std::function<Record(const QJsonObject &)> read,
                                           std::shared_ptr<std::optional<QList<Record>>> out) {
        return [texts, read, out] {
            QList<Record> decoded;
            decoded.reserve(texts.size());
            for (const QString &text : texts) {
                const std::optional<QJsonObject> object = objectOf(text);
                if (!object)
                    return;
                try {
                    decoded.append(read(*object));
                } catch (...) {
                    return;
                }
            }
            *out = std::move(decoded);
        };
    }

    template <typename Record>
    static std::function<void()> lenientDecodeJob(QStringList texts,
                                                  std::function<Record(const QJsonObject &)> read,
                                                  std::shared_ptr<Readable<Record>> out) {
        return [texts, read, out] {
            for (const QString &text : texts) {
                const std::optional<QJsonObject> object = objectOf(text);
                if (!object) {
                    ++out->unreadable;
                    continue;
                }
                try {
                    out->records.append(read(*object));
                } catch (...) {
                    ++out->unreadable;
                }
            }
        };
    }

    // Runs the decoding of `records` records on Qt's thread pool and resumes
    // on the caller's thread; a few are decoded in place, in less time than
    // the trip to another thread takes.
    static QCoro::Task<void> runAway(std::function<void()> work, qsizetype records);

    static std::optional<QJsonObject> objectOf(const QString &text);

    QString m_key;
    QString m_unreadable;
};
