#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// An in-memory "shared_preferences" plug-in for tests. It speaks the same
// protocol as the host's (get, set, remove, keys, update, and records,
// putRecord, removeRecord, clearRecords, recordsBetween, patchRecords,
// replaceRecords, recordsInStates, countByState, sumByState, hasRecords,
// listsWithPrefix for record lists, with the state the host keeps beside
// each sale, and batch) and lets a test see and seed what is stored, make
// calls fail, and hold answers back to play a slow disk.
//
//   FakePreferences *prefs = FakePreferences::install();
//   prefs->seed("app_theme_dark", false);
class FakePreferences : public QObject {
    Q_OBJECT
  public:
    static inline const QString kChannel = QStringLiteral("shared_preferences");

    // A fresh, empty fake registered in PluginRegistry (replacing any
    // previous one, which the registry frees). The registry owns it.
    static FakePreferences *install();

    Q_INVOKABLE void handle(const QString &method, const QVariantMap &args, QObject *reply);

    // What is stored, by physical key.
    QVariantMap stored() const { return m_values; }
    QVariant stored(const QString &key) const { return m_values.value(key); }
    void seed(const QString &key, const QVariant &value) { m_values.insert(key, value); }

    // The record texts of one list, by physical key, in list order.
    QStringList records(const QString &list) const;
    // The physical names of the record lists that hold records.
    QStringList recordLists() const;
    void seedRecord(const QString &list, const QString &id, const QString &text);

    // Every call received, as "method" or "method:key".
    QStringList calls() const { return m_calls; }

    // Every later call fails with this code ("" = answer normally).
    void failWith(const QString &code) { m_failure = code; }

    // While held, calls are recorded but answered only by releaseHeld(),
    // in arrival order, each against the store as it is at release time.
    void hold(bool held) { m_holding = held; }
    void releaseHeld();
    // Answers the held calls but those of `method`, which stay held: reads
    // go on while a write waits.
    void releaseHeldBut(const QString &method);
    int heldCount() const { return int(m_held.size()); }

    // Answers each call from the event loop, as the host's store answers from
    // its thread, so that every read suspends the coroutine that awaits it
    // (an answer given at once resumes nothing, and hides the faults of
    // resumption).
    void answerLater(bool later) { m_later = later; }

  private:
    struct Call {
        QString method;
        QVariantMap args;
        QPointer<QObject> reply;
    };

    void answer(const Call &call);
    QVariant update(const QString &key, QObject *transform);

    struct Record {
        QString id;
        QString text;
        QString at;
    };
    void putRecord(const QString &list, const QString &id, const QString &text, const QString &at = {});
    QStringList recordsBetween(const QString &list, const QString &from, const QString &to) const;
    int patchRecords(const QString &list, const QVariantList &patches);
    QStringList recordsInStates(const QString &list, const QStringList &states) const;
    QVariantMap countByState(const QString &list, const QStringList &states, const QString &from,
                             const QString &to) const;
    QVariantMap sumByState(const QString &list, const QStringList &states, const QString &path,
                           const QString &from, const QString &to,
                           const QString &matchPath = {}, const QString &matchValue = {}) const;
    void replaceRecords(const QString &list, const QVariantList &records);
    // Every step, kept only when all applied: true, false when a required
    // absence did not hold (nothing kept), nothing for an unknown step.
    std::optional<bool> batch(const QVariantList &steps);

    QVariantMap m_values;
    QHash<QString, QList<Record>> m_records;
    QStringList m_calls;
    QString m_failure;
    bool m_holding = false;
    bool m_later = false;
    QList<Call> m_held;
};
