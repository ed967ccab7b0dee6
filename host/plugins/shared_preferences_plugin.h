#pragma once

#include <QHash>
#include <QPointer>
#include <QThread>
#include <functional>

#include "plugin_base.h"
#include "preferences_store.h"

// Reads whole record lists on a thread of its own, through its own
// connection to the same file, so a long list never holds up the UI.
class RecordListReader : public QObject {
    Q_OBJECT
  public:
    explicit RecordListReader(QString databasePath) : m_path(std::move(databasePath)) {}
    ~RecordListReader() override;

  public slots:
    void read(quint64 ticket, const QString &list);
    void readBetween(quint64 ticket, const QString &list, const QString &from, const QString &to);

  public:
    // Runs one read of the store on this reader's thread (call it queued)
    // and reports its result under `ticket`.
    void readWith(quint64 ticket, const std::function<StoreResult(PreferencesStore &)> &read);

  signals:
    void done(quint64 ticket, const QVariant &value, const QString &code, const QString &message);

  private:
    PreferencesStore &store();
    void report(quint64 ticket, const StoreResult &result);
    QString m_path;
    std::unique_ptr<PreferencesStore> m_store;
};

// "shared_preferences" channel: get / set / remove / keys / update over a
// PreferencesStore, and for record lists records / putRecord / removeRecord /
// clearRecords, recordsBetween / patchRecords / replaceRecords, recordsInStates / countByState /
// sumByState / hasRecords / listsWithPrefix, and batch (several of these changes across lists in one commit), and
// forgetRemoved (what was removed no longer readable in the files, see PreferencesStore). The reads
// of record lists answer later, from the reader's thread; the others at once. update takes a
// "transform" object whose Q_INVOKABLE QVariant apply(const QVariant &current) computes the new value
// while the write lock is held.
class SharedPreferencesPlugin : public PluginBase {
    Q_OBJECT

  public:
    // When the store file is opened (and made current): at once, or at the
    // first call, which lets the program's start open it while the app's
    // screens load.
    enum class Opening { AtOnce, OnFirstCall };

    explicit SharedPreferencesPlugin(const QString &databasePath, Opening opening = Opening::AtOnce,
                                     QObject *parent = nullptr);
    ~SharedPreferencesPlugin() override;

  private:
    void get(const QVariantMap &args, QObject *reply);
    void set(const QVariantMap &args, QObject *reply);
    void remove(const QVariantMap &args, QObject *reply);
    void keys(const QVariantMap &args, QObject *reply);
    void update(const QVariantMap &args, QObject *reply);
    void records(const QVariantMap &args, QObject *reply);
    void putRecord(const QVariantMap &args, QObject *reply);
    void removeRecord(const QVariantMap &args, QObject *reply);
    void clearRecords(const QVariantMap &args, QObject *reply);
    void recordsBetween(const QVariantMap &args, QObject *reply);
    void patchRecords(const QVariantMap &args, QObject *reply);
    void replaceRecords(const QVariantMap &args, QObject *reply);
    void recordsInStates(const QVariantMap &args, QObject *reply);
    void countByState(const QVariantMap &args, QObject *reply);
    void sumByState(const QVariantMap &args, QObject *reply);
    void hasRecords(const QVariantMap &args, QObject *reply);
    // "prefix": the lists holding records whose name begins with it.
    void listsWithPrefix(const QVariantMap &args, QObject *reply);
    void readAway(QObject *reply, std::function<StoreResult(PreferencesStore &)> read);
    void batch(const QVariantMap &args, QObject *reply);
    void forgetRemoved(const QVariantMap &args, QObject *reply);
    quint64 awaitRead(QObject *reply);
    void recordsRead(quint64 ticket, const QVariant &value, const QString &code, const QString &message);

    static bool takeKey(const QVariantMap &args, QObject *reply, QString *key);
    static void answer(QObject *reply, const StoreResult &result);
    PreferencesStore &store();

    QString m_path;
    std::unique_ptr<PreferencesStore> m_store;
    QThread m_readerThread;
    RecordListReader *m_reader = nullptr;
    quint64 m_nextTicket = 0;
    QHash<quint64, QPointer<QObject>> m_pendingReads;
};
