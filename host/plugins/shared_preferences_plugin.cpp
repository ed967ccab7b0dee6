/*
 * Serves preferences and record lists from one store file through two PreferencesStore objects.
 * Changes and plain preference reads run on the plugin's thread, through its own store, and are
 * answered before the method returns. Reads of record lists take a ticket, leave their reply in
 * m_pendingReads and are queued to a RecordListReader, which lives on a second thread with a store
 * of its own. Its done signal brings the result back to recordsRead, which finds the reply by its
 * ticket.
 */
#include "shared_preferences_plugin.h"

#include <QMetaObject>
#include <QPointer>

#include "written_keys.h"

SharedPreferencesPlugin::SharedPreferencesPlugin(const QString &databasePath, Opening opening, QObject *parent)
    : PluginBase(parent), m_path(databasePath) {
    // With AtOnce the file is opened here, before the reader's thread starts, so the reader comes
    // second to it. With OnFirstCall the first call opens it, and that may be a queued read going
    // through the reader's store.
    if (opening == Opening::AtOnce)
        store();
    addMethod(QStringLiteral("get"), &SharedPreferencesPlugin::get);
    addMethod(QStringLiteral("set"), &SharedPreferencesPlugin::set);
    addMethod(QStringLiteral("remove"), &SharedPreferencesPlugin::remove);
    addMethod(QStringLiteral("keys"), &SharedPreferencesPlugin::keys);
    addMethod(QStringLiteral("update"), &SharedPreferencesPlugin::update);
    addMethod(QStringLiteral("records"), &SharedPreferencesPlugin::records);
    addMethod(QStringLiteral("putRecord"), &SharedPreferencesPlugin::putRecord);
    addMethod(QStringLiteral("removeRecord"), &SharedPreferencesPlugin::removeRecord);
    addMethod(QStringLiteral("clearRecords"), &SharedPreferencesPlugin::clearRecords);
    addMethod(QStringLiteral("recordsBetween"), &SharedPreferencesPlugin::recordsBetween);
    addMethod(QStringLiteral("patchRecords"), &SharedPreferencesPlugin::patchRecords);
    addMethod(QStringLiteral("replaceRecords"), &SharedPreferencesPlugin::replaceRecords);
    addMethod(QStringLiteral("recordsInStates"), &SharedPreferencesPlugin::recordsInStates);
    addMethod(QStringLiteral("countByState"), &SharedPreferencesPlugin::countByState);
    addMethod(QStringLiteral("sumByState"), &SharedPreferencesPlugin::sumByState);
    addMethod(QStringLiteral("hasRecords"), &SharedPreferencesPlugin::hasRecords);
    addMethod(QStringLiteral("listsWithPrefix"), &SharedPreferencesPlugin::listsWithPrefix);
    addMethod(QStringLiteral("batch"), &SharedPreferencesPlugin::batch);
    addMethod(QStringLiteral("forgetRemoved"), &SharedPreferencesPlugin::forgetRemoved);

    // Created without a parent, since Qt refuses to move an object that has one to another thread.
    m_reader = new RecordListReader(databasePath);
    m_reader->moveToThread(&m_readerThread);
    // Qt still handles deferred deletions after a thread's finished signal, so the reader and its
    // store are destroyed on the thread that used them.
    connect(&m_readerThread, &QThread::finished, m_reader, &QObject::deleteLater);
    // The reader emits from its own thread, so this automatic connection delivers done through the
    // plugin's event loop. That keeps m_pendingReads on one thread, without a lock.
    connect(m_reader, &RecordListReader::done, this, &SharedPreferencesPlugin::recordsRead);
    m_readerThread.setObjectName(QStringLiteral("record-list-reader"));
    m_readerThread.start();
}

// Lets the read in progress end, then blocks until the thread has stopped. Without the wait,
// m_readerThread would be destroyed while running, which aborts the program. Reads still queued at
// that point are dropped without an answer.
SharedPreferencesPlugin::~SharedPreferencesPlugin() {
    m_readerThread.quit();
    m_readerThread.wait();
}

RecordListReader::~RecordListReader() = default;

// The store for the plugin's own thread; the reader must not be given this one.
PreferencesStore &SharedPreferencesPlugin::store() {
    if (!m_store)
        m_store = std::make_unique<PreferencesStore>(m_path);
    return *m_store;
}

// Call it only on the reader's thread. The constructor runs on the plugin's thread, so creating
// the store at the first read instead means that it is both made and used on the reader's thread.
PreferencesStore &RecordListReader::store() {
    if (!m_store)
        m_store = std::make_unique<PreferencesStore>(m_path);
    return *m_store;
}

// Splits the result into Qt's own types, which the queued signal copies to the plugin's thread. An
// empty error code is what recordsRead takes for success.
void RecordListReader::report(quint64 ticket, const StoreResult &result) {
    emit done(ticket, result.value, result.errorCode, result.errorMessage);
}

void RecordListReader::read(quint64 ticket, const QString &list) {
    report(ticket, store().records(list));
}

void RecordListReader::readBetween(quint64 ticket, const QString &list, const QString &from,
                                   const QString &to) {
    report(ticket, store().recordsBetween(list, from, to));
}

// False means that the reply has already been failed, so callers return at once and touch neither
// the store nor the reader.
bool SharedPreferencesPlugin::takeKey(const QVariantMap &args, QObject *reply, QString *key) {
    *key = args.value(QStringLiteral("key")).toString();
    if (!key->isEmpty())
        return true;
    fail(reply, QStringLiteral("invalid_argument"), QStringLiteral("Clé de préférence manquante"));
    return false;
}

// For calls answered at once; recordsRead does the same for results coming back from the reader.
void SharedPreferencesPlugin::answer(QObject *reply, const StoreResult &result) {
    if (result.ok())
        finish(reply, result.value);
    else
        fail(reply, result.errorCode, result.errorMessage);
}

void SharedPreferencesPlugin::get(const QVariantMap &args, QObject *reply) {
    QString key;
    if (takeKey(args, reply, &key))
        answer(reply, store().get(key));
}

void SharedPreferencesPlugin::set(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    // Noted before the write, so the key is passed on even when the store then returns an error.
    noteWrittenKey(key);
    answer(reply, store().set(key, args.value(QStringLiteral("value"))));
}

void SharedPreferencesPlugin::remove(const QVariantMap &args, QObject *reply) {
    QString key;
    if (takeKey(args, reply, &key))
        answer(reply, store().remove(key));
}

void SharedPreferencesPlugin::keys(const QVariantMap &, QObject *reply) {
    answer(reply, store().keys());
}

void SharedPreferencesPlugin::update(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    noteWrittenKey(key);
    // Null when the argument is missing or is not a QObject. The QPointer also turns null if the
    // object is destroyed before the store calls the lambda, which is why the lambda tests it
    // again.
    const QPointer<QObject> transform = args.value(QStringLiteral("transform")).value<QObject *>();
    if (!transform) {
        fail(reply, QStringLiteral("invalid_argument"), QStringLiteral("Transformation manquante"));
        return;
    }
    // The lambda may capture by reference because it is meant to run during this call, while the
    // store holds its write lock. A slow apply therefore holds up this thread and other writers.
    // Returning nullopt says that there is no new value, which differs from returning an invalid
    // QVariant.
    answer(reply, store().update(key, [&transform](const QVariant &current) -> std::optional<QVariant> {
        QVariant next;
        // The method is looked up by name and signature at run time: if the object has no
        // invokable apply taking and returning a QVariant, invokeMethod returns false. The direct
        // connection makes next ready as soon as the call returns.
        if (!transform || !QMetaObject::invokeMethod(transform, "apply", Qt::DirectConnection,
                                                     Q_RETURN_ARG(QVariant, next), Q_ARG(QVariant, current)))
            return std::nullopt;
        return next;
    }));
}

void SharedPreferencesPlugin::records(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    // Takes a ticket in the same way as awaitRead, and before queueing the read, so that the reply
    // is in place when the result arrives.
    const quint64 ticket = ++m_nextTicket;
    m_pendingReads.insert(ticket, reply);
    // The slot is found by its name as text, so renaming read, or taking it out of the slots,
    // still compiles but fails at run time. A write made just after this call may be committed
    // before the read runs, and then shows in its result.
    QMetaObject::invokeMethod(m_reader, "read", Qt::QueuedConnection, Q_ARG(quint64, ticket),
                              Q_ARG(QString, key));
}

void SharedPreferencesPlugin::recordsRead(quint64 ticket, const QVariant &value, const QString &code,
                                          const QString &message) {
    // take also removes the entry, so a ticket is answered at most once and abandoned reads do not
    // pile up in the map.
    const QPointer<QObject> reply = m_pendingReads.take(ticket);
    if (!reply)
        return; // the caller went away meanwhile
    if (code.isEmpty())
        finish(reply, value);
    else
        fail(reply, code, message);
}

void SharedPreferencesPlugin::putRecord(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    noteWrittenKey(key);
    const QString id = args.value(QStringLiteral("id")).toString();
    const QVariant value = args.value(QStringLiteral("value"));
    // The type is checked rather than converted: the number 42 is refused, though toString would
    // make "42" of it. An empty text passes.
    if (id.isEmpty() || value.typeId() != QMetaType::QString) {
        fail(reply, QStringLiteral("invalid_argument"),
             QStringLiteral("Enregistrement sans identifiant ou sans texte"));
        return;
    }
    answer(reply, store().putRecord(key, id, value.toString(), args.value(QStringLiteral("at")).toString()));
}

void SharedPreferencesPlugin::removeRecord(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    const QString id = args.value(QStringLiteral("id")).toString();
    // Checked here so that an empty id never reaches the store as the name of a record.
    if (id.isEmpty()) {
        fail(reply, QStringLiteral("invalid_argument"),
             QStringLiteral("Identifiant d'enregistrement manquant"));
        return;
    }
    answer(reply, store().removeRecord(key, id));
}

void SharedPreferencesPlugin::clearRecords(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    answer(reply, store().clearRecords(key));
}

// Tickets count up from 1 and are not reused, so two reads waiting at once cannot take each
// other's result, even when they share a reply. The map holds a QPointer and does not keep the
// reply alive.
quint64 SharedPreferencesPlugin::awaitRead(QObject *reply) {
    const quint64 ticket = ++m_nextTicket;
    m_pendingReads.insert(ticket, reply);
    return ticket;
}

void SharedPreferencesPlugin::recordsBetween(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    const quint64 ticket = awaitRead(reply);
    // The queued call copies its arguments, so args need not outlive this method. A bound that is
    // not given is sent as an empty text.
    QMetaObject::invokeMethod(m_reader, "readBetween", Qt::QueuedConnection, Q_ARG(quint64, ticket),
                              Q_ARG(QString, key), Q_ARG(QString, args.value(QStringLiteral("from")).toString()),
                              Q_ARG(QString, args.value(QStringLiteral("to")).toString()));
}

// "patches": a list of {"id", "value"}, each value the JSON text of the keys to set.
void SharedPreferencesPlugin::patchRecords(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    noteWrittenKey(key);
    // All the patches are collected before the store is called: if the third of three has no id,
    // the first two are not applied either.
    QList<QPair<QString, QString>> patches;
    for (const QVariant &item : args.value(QStringLiteral("patches")).toList()) {
        const QVariantMap patch = item.toMap();
        const QString id = patch.value(QStringLiteral("id")).toString();
        if (id.isEmpty()) {
            fail(reply, QStringLiteral("invalid_argument"),
                 QStringLiteral("Identifiant d'enregistrement manquant"));
            return;
        }
        patches.append({id, patch.value(QStringLiteral("value")).toString()});
    }
    answer(reply, store().patchRecords(key, patches));
}

// "records": a list of {"id", "value", "at"}, in list order.
void SharedPreferencesPlugin::replaceRecords(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    noteWrittenKey(key);
    // A missing or empty "records" is not refused: the store is then asked to replace the list
    // with no records at all. As in patchRecords, one item without an id stops the whole call
    // before the store is reached.
    QList<PreferencesStore::RecordText> records;
    for (const QVariant &item : args.value(QStringLiteral("records")).toList()) {
        const QVariantMap record = item.toMap();
        const QString id = record.value(QStringLiteral("id")).toString();
        if (id.isEmpty()) {
            fail(reply, QStringLiteral("invalid_argument"),
                 QStringLiteral("Enregistrement sans identifiant ou sans texte"));
            return;
        }
        records.append({id, record.value(QStringLiteral("value")).toString(),
                        record.value(QStringLiteral("at")).toString()});
    }
    answer(reply, store().replaceRecords(key, records));
}

// The read receives the reader's own store, so it must not reach for the plugin's.
void RecordListReader::readWith(quint64 ticket, const std::function<StoreResult(PreferencesStore &)> &read) {
    report(ticket, read(store()));
}

// The way to the reader for reads that have no slot of their own: a new one needs only a lambda
// over the store. The lambda runs later on the other thread, so it must capture copies, never
// args, the plugin or references to locals.
void SharedPreferencesPlugin::readAway(QObject *reply, std::function<StoreResult(PreferencesStore &)> read) {
    const quint64 ticket = awaitRead(reply);
    RecordListReader *reader = m_reader;
    // With m_reader as the context object, the queued lambda runs on the reader's thread and is
    // dropped if the reader is gone first. The local pointer avoids capturing this.
    QMetaObject::invokeMethod(
        m_reader, [reader, ticket, read = std::move(read)] { reader->readWith(ticket, read); },
        Qt::QueuedConnection);
}

// "states": the states asked for (a list of texts).
void SharedPreferencesPlugin::recordsInStates(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    // Unpacked here, on the plugin's thread, because args may no longer exist when the lambda
    // runs.
    const QStringList states = args.value(QStringLiteral("states")).toStringList();
    readAway(reply, [key, states](PreferencesStore &store) { return store.recordsInStates(key, states); });
}

// "states", and optionally "from" and "to" (the range of `at`).
void SharedPreferencesPlugin::countByState(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    const QStringList states = args.value(QStringLiteral("states")).toStringList();
    // Left out, from and to become empty texts and are passed on as such, not refused.
    const QString from = args.value(QStringLiteral("from")).toString();
    const QString to = args.value(QStringLiteral("to")).toString();
    readAway(reply, [key, states, from, to](PreferencesStore &store) {
        return store.countByState(key, states, from, to);
    });
}

// "states", "path" (a JSON path), optionally "from" and "to", and "matchPath"
// with "matchValue" (only the records whose text there is that value).
void SharedPreferencesPlugin::sumByState(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    const QStringList states = args.value(QStringLiteral("states")).toStringList();
    const QString path = args.value(QStringLiteral("path")).toString();
    const QString from = args.value(QStringLiteral("from")).toString();
    const QString to = args.value(QStringLiteral("to")).toString();
    // Without "matchPath" and "matchValue" both texts are empty; they go to the store unchecked,
    // like the path and the range.
    const QString matchPath = args.value(QStringLiteral("matchPath")).toString();
    const QString matchValue = args.value(QStringLiteral("matchValue")).toString();
    readAway(reply, [key, states, path, from, to, matchPath, matchValue](PreferencesStore &store) {
        return store.sumByState(key, states, path, from, to, matchPath, matchValue);
    });
}

void SharedPreferencesPlugin::hasRecords(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    // Even this short question waits behind the reads queued before it, since the reader handles
    // them one at a time in order.
    readAway(reply, [key](PreferencesStore &store) { return store.hasRecords(key); });
}

void SharedPreferencesPlugin::listsWithPrefix(const QVariantMap &args, QObject *reply) {
    const QString prefix = args.value(QStringLiteral("prefix")).toString();
    // Every name begins with the empty text, so an empty prefix would ask for all the lists; it is
    // refused instead.
    if (prefix.isEmpty()) {
        fail(reply, QStringLiteral("invalid_argument"), QStringLiteral("Préfixe de liste manquant"));
        return;
    }
    readAway(reply, [prefix](PreferencesStore &store) { return store.listsWithPrefix(prefix); });
}

void SharedPreferencesPlugin::forgetRemoved(const QVariantMap &, QObject *reply) {
    // Runs on the plugin's own store and thread, so the caller waits until it is done.
    answer(reply, store().forgetRemoved());
}

namespace {
using Step = PreferencesStore::BatchStep;

// The step an item of "steps" names, or nothing when it is not one.
std::optional<Step> stepOf(const QVariantMap &item) {
    // Built once, at the first call. Names must match exactly: "Put", or an item without "op", is
    // not found and makes the step unreadable.
    static const QHash<QString, Step::Kind> kinds{{QStringLiteral("put"), Step::Kind::PutRecord},
                                                  {QStringLiteral("remove"), Step::Kind::RemoveRecord},
                                                  {QStringLiteral("patch"), Step::Kind::PatchRecord},
                                                  {QStringLiteral("clear"), Step::Kind::ClearRecords},
                                                  {QStringLiteral("set"), Step::Kind::SetValue},
                                                  {QStringLiteral("unset"), Step::Kind::RemoveValue},
                                                  {QStringLiteral("absent"), Step::Kind::RecordAbsent},
                                                  {QStringLiteral("present"), Step::Kind::RecordPresent}};
    const auto kind = kinds.constFind(item.value(QStringLiteral("op")).toString());
    if (kind == kinds.constEnd())
        return std::nullopt;
    Step step;
    step.kind = *kind;
    step.key = item.value(QStringLiteral("key")).toString();
    step.id = item.value(QStringLiteral("id")).toString();
    step.at = item.value(QStringLiteral("at")).toString();
    const QVariant value = item.value(QStringLiteral("value"));
    // The kinds that name a single record need an id. So "remove" with a key but no id is refused,
    // while "clear" with the same fields is accepted. A new kind that names a record must be added
    // here, or its empty id would pass.
    const bool needsId = step.kind == Step::Kind::PutRecord || step.kind == Step::Kind::RemoveRecord ||
                         step.kind == Step::Kind::PatchRecord || step.kind == Step::Kind::RecordAbsent ||
                         step.kind == Step::Kind::RecordPresent;
    const bool needsText = step.kind == Step::Kind::PutRecord || step.kind == Step::Kind::PatchRecord;
    // Each kind needs a key. The text is checked by type, as in putRecord, so a number or a map is
    // refused for "put" and "patch" but allowed for "set".
    if (step.key.isEmpty() || (needsId && step.id.isEmpty()) ||
        (needsText && value.typeId() != QMetaType::QString))
        return std::nullopt;
    // A preference keeps its QVariant type, so a number stays a number; the other kinds carry
    // text, empty when they have no value.
    if (step.kind == Step::Kind::SetValue)
        step.preference = value;
    else
        step.value = value.toString();
    return step;
}
} // namespace

// "steps": a list of {"op", "key", "id", "value", "at"}, applied in order in
// one commit (see PreferencesStore::applyBatch): "put", "remove", "patch",
// "absent" and "present" name a record of the list "key", "clear" the whole list, "set" and
// "unset" the preference "key". One step that cannot be read refuses the
// whole batch before anything is written.
void SharedPreferencesPlugin::batch(const QVariantMap &args, QObject *reply) {
    // The steps are read in full before applyBatch is called once, and their order is kept. A
    // missing "steps" gives an empty batch, which still goes to the store.
    QList<Step> steps;
    for (const QVariant &item : args.value(QStringLiteral("steps")).toList()) {
        const std::optional<Step> step = stepOf(item.toMap());
        if (!step) {
            fail(reply, QStringLiteral("invalid_argument"), QStringLiteral("Étape de lot illisible"));
            return;
        }
        steps.append(*step);
    }
    answer(reply, store().applyBatch(steps));
}
