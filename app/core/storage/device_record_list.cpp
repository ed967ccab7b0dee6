/*
 * Turns the operations on a record list into calls on the preferences plugin channel. Each call
 * names the list by a physical key, made from the account and the logical key, and its arguments
 * are built by plain functions before the coroutine waits. Reads of one list first refuse a key
 * that still holds a single text, then fetch what they need; record texts go on to the header's
 * templates, which decode them through runAway. A direct write is one channel call, while a Batch
 * gathers its steps in memory and sends them together at commit.
 */
#include "device_record_list.h"

#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "core/api/api_exception.h"
#include "core/platform/plugin_channel.h"
#include "core/storage/preferences.h"

namespace {
const QString kChannel = QStringLiteral("shared_preferences");

// Lets load go through loadAs, with the same refusal of unreadable texts, when the caller wants
// the raw objects.
QJsonObject identity(const QJsonObject &object) {
    return object;
}

// Built outside the coroutines: GCC 12 miscompiles initializer lists in them.
QVariantMap listArgs(const QString &physicalKey) {
    return {{QStringLiteral("key"), physicalKey}};
}

QVariantMap prefixArgs(const QString &physicalPrefix) {
    return {{QStringLiteral("prefix"), physicalPrefix}};
}

QVariantMap recordArgs(const QString &physicalKey, const QString &id) {
    return {{QStringLiteral("key"), physicalKey}, {QStringLiteral("id"), id}};
}

// The record travels as compact JSON text, the form objectOf parses when the list is read back.
QVariantMap recordArgs(const QString &physicalKey, const QString &id, const QJsonObject &record) {
    QVariantMap args = recordArgs(physicalKey, id);
    args.insert(QStringLiteral("value"),
                QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    return args;
}
QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QVariantMap rangeArgs(const QString &physicalKey, const QString &from, const QString &to) {
    return {{QStringLiteral("key"), physicalKey}, {QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
}

QVariantMap statesArgs(const QString &physicalKey, const QStringList &states) {
    return {{QStringLiteral("key"), physicalKey}, {QStringLiteral("states"), states}};
}

QVariantMap patchArgs(const QString &physicalKey, const QList<DeviceRecordList::Patch> &patches) {
    QVariantList items;
    for (const DeviceRecordList::Patch &patch : patches)
        items.append(QVariantMap{{QStringLiteral("id"), patch.id}, {QStringLiteral("value"), compact(patch.keys)}});
    return {{QStringLiteral("key"), physicalKey}, {QStringLiteral("patches"), items}};
}

// Here "at" is sent for every row, even when empty, whereas Batch::add leaves an empty one out.
QVariantMap replaceArgs(const QString &physicalKey, const QList<DeviceRecordList::Row> &rows) {
    QVariantList items;
    for (const DeviceRecordList::Row &row : rows)
        items.append(QVariantMap{{QStringLiteral("id"), row.id},
                                 {QStringLiteral("value"), compact(row.record)},
                                 {QStringLiteral("at"), row.at}});
    return {{QStringLiteral("key"), physicalKey}, {QStringLiteral("records"), items}};
}
} // namespace

DeviceRecordList::DeviceRecordList(QString key, QString unreadable)
    : m_key(std::move(key)), m_unreadable(std::move(unreadable)) {}

// Answers nothing for text that is not JSON, and also for valid JSON of another kind: "[1]" parses
// but is refused, while "{}" gives an empty object. It touches no member, so the decode jobs can
// call it from a worker thread.
std::optional<QJsonObject> DeviceRecordList::objectOf(const QString &text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// The strict loads call this after runAway has returned, so the error is raised in the coroutine
// and reaches whoever awaits it, not the worker thread.
void DeviceRecordList::throwUnreadable() const {
    throw FormatError(m_unreadable);
}

void DeviceRecordList::noteUnreadable(int count) const {
    if (count > 0)
        qWarning("%s : %d enregistrement(s) laissé(s) de côté dans « %s »", qPrintable(m_unreadable), count,
                 qPrintable(m_key));
}

// The account is taken by value, here and in the other coroutines: a reference could dangle once
// the coroutine is suspended and the caller has moved on.
QCoro::Task<QStringList> DeviceRecordList::storedTexts(QString account) const {
    const QString physical = Preferences::storageKeyFor(account, m_key);
    // A list still kept as one text under the key is one the move to rows
    // could not read: it stays unreadable, and is left as it is.
    const QVariant oldText = co_await invokePlugin(kChannel, QStringLiteral("get"), listArgs(physical));
    // Any valid value counts as an old list, even an empty text; only an invalid QVariant lets the
    // read go on.
    if (oldText.isValid())
        throwUnreadable();
    const QVariant texts = co_await invokePlugin(kChannel, QStringLiteral("records"), listArgs(physical));
    co_return texts.toStringList();
}

// Makes the same check for an old single text as storedTexts, since a slice taken from the rows
// alone would look like a complete answer.
QCoro::Task<QStringList> DeviceRecordList::storedTextsBetween(QString account, QString from, QString to) const {
    const QString physical = Preferences::storageKeyFor(account, m_key);
    const QVariant oldText = co_await invokePlugin(kChannel, QStringLiteral("get"), listArgs(physical));
    if (oldText.isValid())
        throwUnreadable();
    const QVariant texts =
        co_await invokePlugin(kChannel, QStringLiteral("recordsBetween"), rangeArgs(physical, from, to));
    co_return texts.toStringList();
}

// Awaited before the query by the reads by state, the counts and hasRecords. Without it, a list
// still held as one text could pass for one with no records.
QCoro::Task<void> DeviceRecordList::refuseListKeptAsOneText(QString physicalKey) const {
    const QVariant oldText = co_await invokePlugin(kChannel, QStringLiteral("get"), listArgs(physicalKey));
    if (oldText.isValid())
        throwUnreadable();
}

QCoro::Task<QStringList> DeviceRecordList::storedTextsInStates(QString account, QStringList states) const {
    const QString physical = Preferences::storageKeyFor(account, m_key);
    co_await refuseListKeptAsOneText(physical);
    const QVariant texts =
        co_await invokePlugin(kChannel, QStringLiteral("recordsInStates"), statesArgs(physical, states));
    co_return texts.toStringList();
}

QCoro::Task<QHash<QString, int>> DeviceRecordList::countByState(QString account, QStringList states,
                                                                QString from, QString to) const {
    const QString physical = Preferences::storageKeyFor(account, m_key);
    co_await refuseListKeptAsOneText(physical);
    QVariantMap args = statesArgs(physical, states);
    // One bound alone is ignored: with `from` set and `to` empty, the count covers the whole list.
    if (!from.isEmpty() && !to.isEmpty()) {
        args.insert(QStringLiteral("from"), from);
        args.insert(QStringLiteral("to"), to);
    }
    const QVariant answer = co_await invokePlugin(kChannel, QStringLiteral("countByState"), args);
    QHash<QString, int> counts;
    const QVariantMap map = answer.toMap();
    // A state missing from the answer gets no entry, so callers should read with value(), which
    // gives 0, and not expect a key for each state they asked for.
    for (auto it = map.begin(); it != map.end(); ++it)
        counts.insert(it.key(), it.value().toInt());
    co_return counts;
}

QCoro::Task<QHash<QString, DeviceRecordList::StateSum>>
DeviceRecordList::sumByState(QString account, QStringList states, QString path, QString from, QString to,
                             QString matchPath, QString matchValue) const {
    const QString physical = Preferences::storageKeyFor(account, m_key);
    co_await refuseListKeptAsOneText(physical);
    QVariantMap args = statesArgs(physical, states);
    args.insert(QStringLiteral("path"), path);
    if (!from.isEmpty() && !to.isEmpty()) {
        args.insert(QStringLiteral("from"), from);
        args.insert(QStringLiteral("to"), to);
    }
    // matchValue counts only together with a path; given alone it is not sent and filters nothing.
    if (!matchPath.isEmpty()) {
        args.insert(QStringLiteral("matchPath"), matchPath);
        args.insert(QStringLiteral("matchValue"), matchValue);
    }
    const QVariant answer = co_await invokePlugin(kChannel, QStringLiteral("sumByState"), args);
    QHash<QString, StateSum> sums;
    const QVariantMap map = answer.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QVariantMap sum = it.value().toMap();
        // A field missing from the answer, or not convertible to a number, reads as 0.
        sums.insert(it.key(), StateSum{sum.value(QStringLiteral("count")).toInt(),
                                       sum.value(QStringLiteral("sum")).toDouble(),
                                       sum.value(QStringLiteral("notNumbers")).toInt()});
    }
    co_return sums;
}

QCoro::Task<bool> DeviceRecordList::hasRecords(QString account) const {
    const QString physical = Preferences::storageKeyFor(account, m_key);
    co_await refuseListKeptAsOneText(physical);
    const QVariant answer = co_await invokePlugin(kChannel, QStringLiteral("hasRecords"), listArgs(physical));
    co_return answer.toBool();
}

// Works back from physical to logical keys. With a made-up namespace "S/" and the prefix "pos_",
// `physical` is "S/pos_" (6 characters) and chopping 4 leaves "S/"; the list "S/pos_12" then gives
// "pos_12". This holds only as long as storageKeyFor puts the logical key last.
QCoro::Task<QStringList> DeviceRecordList::keysWithPrefix(QString account, QString prefix) {
    const QString physical = Preferences::storageKeyFor(account, prefix);
    const QString space = physical.chopped(prefix.size());
    const QVariantMap args = prefixArgs(physical);
    const QVariant lists = co_await invokePlugin(kChannel, QStringLiteral("listsWithPrefix"), args);
    QStringList keys;
    // A name outside the prefix is dropped, because cutting the namespace's length off it would
    // give a meaningless key.
    for (const QString &list : lists.toStringList())
        if (list.startsWith(physical))
            keys.append(list.mid(space.size()));
    co_return keys;
}

// Uses the same channel method as put, with "at" added; a record stored through put carries no
// place in time in its call.
QCoro::Task<void> DeviceRecordList::putAt(QString account, QString id, QJsonObject record, QString at) const {
    QVariantMap args = recordArgs(Preferences::storageKeyFor(account, m_key), id, record);
    args.insert(QStringLiteral("at"), at);
    co_await invokePlugin(kChannel, QStringLiteral("putRecord"), args);
}

QCoro::Task<int> DeviceRecordList::patch(QString account, QList<Patch> patches) const {
    // Nothing to change, so the store is not called and the answer is 0.
    if (patches.isEmpty())
        co_return 0;
    const QVariantMap args = patchArgs(Preferences::storageKeyFor(account, m_key), patches);
    const QVariant changed = co_await invokePlugin(kChannel, QStringLiteral("patchRecords"), args);
    co_return changed.toInt();
}

// An empty `rows` is still sent, unlike an empty patch: replacing a list by nothing is a change
// too.
QCoro::Task<void> DeviceRecordList::replaceAll(QString account, QList<Row> rows) const {
    const QVariantMap args = replaceArgs(Preferences::storageKeyFor(account, m_key), rows);
    co_await invokePlugin(kChannel, QStringLiteral("replaceRecords"), args);
}

QCoro::Task<QList<QJsonObject>> DeviceRecordList::load(QString account) const {
    co_return co_await loadAs<QJsonObject>(std::move(account), identity);
}

QCoro::Task<void> DeviceRecordList::put(QString account, QString id, QJsonObject record) const {
    const QVariantMap args = recordArgs(Preferences::storageKeyFor(account, m_key), id, record);
    co_await invokePlugin(kChannel, QStringLiteral("putRecord"), args);
}

QCoro::Task<void> DeviceRecordList::remove(QString account, QString id) const {
    const QVariantMap args = recordArgs(Preferences::storageKeyFor(account, m_key), id);
    co_await invokePlugin(kChannel, QStringLiteral("removeRecord"), args);
}

QCoro::Task<void> DeviceRecordList::clear(QString account) const {
    const QVariantMap args = listArgs(Preferences::storageKeyFor(account, m_key));
    co_await invokePlugin(kChannel, QStringLiteral("clearRecords"), args);
}

// Appends one step, in call order. Fields that do not apply are left out, not sent empty: "clear"
// carries only its key, "remove" a key and an id, "set" a key and a value. An invalid QVariant
// stands for no value.
void DeviceRecordList::Batch::add(const QString &op, const QString &key, const QString &id,
                                  const QVariant &value, const QString &at) {
    QVariantMap step{{QStringLiteral("op"), op}, {QStringLiteral("key"), key}};
    if (!id.isEmpty())
        step.insert(QStringLiteral("id"), id);
    if (value.isValid())
        step.insert(QStringLiteral("value"), value);
    if (!at.isEmpty())
        step.insert(QStringLiteral("at"), at);
    m_steps.append(step);
}

// The physical key is fixed now, from the batch's account, so a session change before commit does
// not move the step to another list.
void DeviceRecordList::Batch::put(const DeviceRecordList &list, const QString &id, const QJsonObject &record,
                                  const QString &at) {
    add(QStringLiteral("put"), Preferences::storageKeyFor(m_account, list.key()), id, compact(record), at);
}

void DeviceRecordList::Batch::remove(const DeviceRecordList &list, const QString &id) {
    add(QStringLiteral("remove"), Preferences::storageKeyFor(m_account, list.key()), id, {});
}

// The value holds only the keys to set, not the whole record.
void DeviceRecordList::Batch::patch(const DeviceRecordList &list, const QString &id,
                                    const QJsonObject &keys) {
    add(QStringLiteral("patch"), Preferences::storageKeyFor(m_account, list.key()), id, compact(keys));
}

void DeviceRecordList::Batch::clear(const DeviceRecordList &list) {
    add(QStringLiteral("clear"), Preferences::storageKeyFor(m_account, list.key()), {}, {});
}

// The value goes as given, not as JSON text, and the key is a plain logical key instead of a
// list's.
void DeviceRecordList::Batch::setValue(const QString &key, const QVariant &value) {
    add(QStringLiteral("set"), Preferences::storageKeyFor(m_account, key), {}, value);
}

// Only records the condition. The store tests it when the batch is committed, together with the
// writes, so no other write can slip in between a check made here and the commit.
void DeviceRecordList::Batch::requireAbsent(const DeviceRecordList &list, const QString &id) {
    add(QStringLiteral("absent"), Preferences::storageKeyFor(m_account, list.key()), id, {});
}

void DeviceRecordList::Batch::requirePresent(const DeviceRecordList &list, const QString &id) {
    add(QStringLiteral("present"), Preferences::storageKeyFor(m_account, list.key()), id, {});
}

// An empty batch answers true without calling the store. The steps are kept afterwards, so a
// second commit of the same batch sends them all again.
QCoro::Task<bool> DeviceRecordList::Batch::commit() const {
    if (m_steps.isEmpty())
        co_return true;
    QVariantMap args;
    args.insert(QStringLiteral("steps"), m_steps);
    const QVariant applied = co_await invokePlugin(kChannel, QStringLiteral("batch"), args);
    co_return applied.toBool();
}

// Up to 16 records are decoded on the calling thread, and 17 or more go to the pool. A `read`
// function given to the loads may therefore run on either, and must not touch objects bound to the
// UI thread. The jobs hand their result over through a shared pointer, which the caller reads only
// after this has been awaited.
QCoro::Task<void> DeviceRecordList::runAway(std::function<void()> work, qsizetype records) {
    constexpr qsizetype kDecodedInPlace = 16;
    if (records <= kDecodedInPlace) {
        work();
        co_return;
    }
    co_await QtConcurrent::run(std::move(work));
}
