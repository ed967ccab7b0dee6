/*
 * Stands in for the preferences plug-in with two stores in memory: single values by key, and lists
 * of records that keep their insertion order. A call enters through handle(), which logs it and
 * then answers at once, on a later turn of the event loop, or when a test releases it. The store
 * is read or changed in answer(), not on arrival, so a delayed call works on the values present
 * when it is answered. Results and errors go back through the reply object's "finish" and "fail"
 * methods.
 */
#include "fake_preferences.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <algorithm>
#include <utility>

#include "core/platform/plugin_registry.h"
#include "plugins/written_keys.h"

namespace {
// The method is found by name at run time, so the reply can be any QObject with an invokable
// finish(QVariant). The direct connection runs it before this function returns.
void finish(QObject *reply, const QVariant &result) {
    QMetaObject::invokeMethod(reply, "finish", Qt::DirectConnection, Q_ARG(QVariant, result));
}

// The state the host's store keeps beside each sale (its generated column
// "state"), by the same rule: NULL (empty here) outside the sales lists.
QString stateOf(const QString &list, const QString &text) {
    // Drops an account prefix: in "acct/42/pos_ventes" the search starts after "acct/", finds the
    // slash at 7 and keeps "pos_ventes". With no second slash the search gives -1, so the whole
    // name is kept and the next test turns it away.
    const QString logical =
        list.startsWith(QLatin1String("acct/")) ? list.mid(list.indexOf(u'/', 5) + 1) : list;
    if (!logical.startsWith(QLatin1String("pos_ventes")))
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return QStringLiteral("illisible");
    const QJsonObject sale = doc.object();
    // A missing flag is fine and reads as false below, but one that is present must be a boolean:
    // "synced": 1 or "synced": null makes the sale "illisible".
    for (const char *key : {"annule", "synced", "syncReversed", "syncAttempted"})
        if (sale.contains(QLatin1String(key)) && !sale.value(QLatin1String(key)).isBool())
            return QStringLiteral("illisible");
    const bool annule = sale.value("annule").toBool();
    const bool synced = sale.value("synced").toBool();
    const bool reversed = sale.value("syncReversed").toBool();
    const bool attempted = sale.value("syncAttempted").toBool();
    // The order of the tests decides. A sale both annule and synced stays "a_contrepasser" until
    // syncReversed is true. One annule but not synced is "a_reprendre" if syncAttempted is true,
    // otherwise "annulee". Without annule, syncReversed and syncAttempted have no effect.
    if (annule && synced)
        return reversed ? QStringLiteral("annulee") : QStringLiteral("a_contrepasser");
    if (annule)
        return attempted ? QStringLiteral("a_reprendre") : QStringLiteral("annulee");
    return synced ? QStringLiteral("envoyee") : QStringLiteral("attente");
}

void fail(QObject *reply, const QString &code, const QString &message) {
    QMetaObject::invokeMethod(reply, "fail", Qt::DirectConnection, Q_ARG(QString, code),
                              Q_ARG(QString, message));
}
} // namespace

// Returns the same object that was registered, so a test can seed it, hold its calls or read its
// log.
FakePreferences *FakePreferences::install() {
    auto *fake = new FakePreferences;
    PluginRegistry::instance().registerPlugin(kChannel, fake);
    return fake;
}

void FakePreferences::handle(const QString &method, const QVariantMap &args, QObject *reply) {
    const QString key = args.value(QStringLiteral("key")).toString();
    // Logged on arrival, so held calls already show. A "get" of key "theme" becomes "get:theme",
    // while a call without a key, such as "keys", is logged by its bare name.
    m_calls.append(key.isEmpty() ? method : method + QLatin1Char(':') + key);
    // As the host's store does: every key written is noted for the check of
    // declared lifetimes that follows the tests.
    static const QStringList writes{QStringLiteral("set"), QStringLiteral("update"),
                                    QStringLiteral("putRecord"), QStringLiteral("patchRecords"),
                                    QStringLiteral("replaceRecords")};
    if (!key.isEmpty() && writes.contains(method))
        noteWrittenKey(key);
    const Call call{method, args, reply};
    // Holding wins over answering later. In the queued case the lambda owns a copy of the call,
    // and having this object as context cancels it if the fake is destroyed first.
    if (m_holding)
        m_held.append(call);
    else if (m_later)
        QMetaObject::invokeMethod(this, [this, call] { answer(call); }, Qt::QueuedConnection);
    else
        answer(call);
}

void FakePreferences::releaseHeld() {
    // The list is emptied before the first answer, because an answer may trigger new calls. Those
    // land in the fresh m_held instead of changing the list being walked. Holding itself stays on.
    const QList<Call> held = std::exchange(m_held, {});
    for (const Call &call : held)
        answer(call);
}

// Answers the held calls except those of one method, which go back in their old order. With get,
// set, get held and "set" given, both gets are answered and the set keeps waiting.
void FakePreferences::releaseHeldBut(const QString &method) {
    const QList<Call> held = std::exchange(m_held, {});
    for (const Call &call : held) {
        if (call.method == method)
            m_held.append(call);
        else
            answer(call);
    }
}

void FakePreferences::answer(const Call &call) {
    // Without a reply the call is dropped whole, so a write in it is not applied either.
    if (!call.reply)
        return;
    // Tested when answering, before the stores are touched: a failure set while a call is held
    // hits that call too, and a failed write changes nothing.
    if (!m_failure.isEmpty())
        return fail(call.reply, m_failure, QStringLiteral("Préférences indisponibles"));

    const QString key = call.args.value(QStringLiteral("key")).toString();
    // A key that was never set gives an invalid QVariant, which is how the caller can tell it from
    // a stored empty text.
    if (call.method == QLatin1String("get"))
        return finish(call.reply, m_values.value(key));
    if (call.method == QLatin1String("set")) {
        m_values.insert(key, call.args.value(QStringLiteral("value")));
        return finish(call.reply, {});
    }
    if (call.method == QLatin1String("remove")) {
        m_values.remove(key);
        return finish(call.reply, {});
    }
    if (call.method == QLatin1String("keys"))
        return finish(call.reply, QStringList(m_values.keys()));
    if (call.method == QLatin1String("update"))
        return finish(call.reply,
                      update(key, call.args.value(QStringLiteral("transform")).value<QObject *>()));
    if (call.method == QLatin1String("records"))
        return finish(call.reply, records(key));
    if (call.method == QLatin1String("putRecord")) {
        putRecord(key, call.args.value(QStringLiteral("id")).toString(),
                  call.args.value(QStringLiteral("value")).toString(),
                  call.args.value(QStringLiteral("at")).toString());
        return finish(call.reply, true);
    }
    if (call.method == QLatin1String("recordsBetween"))
        return finish(call.reply, recordsBetween(key, call.args.value(QStringLiteral("from")).toString(),
                                                 call.args.value(QStringLiteral("to")).toString()));
    if (call.method == QLatin1String("patchRecords"))
        return finish(call.reply, patchRecords(key, call.args.value(QStringLiteral("patches")).toList()));
    if (call.method == QLatin1String("replaceRecords")) {
        replaceRecords(key, call.args.value(QStringLiteral("records")).toList());
        return finish(call.reply, true);
    }
    if (call.method == QLatin1String("recordsInStates"))
        return finish(call.reply,
                      recordsInStates(key, call.args.value(QStringLiteral("states")).toStringList()));
    if (call.method == QLatin1String("countByState"))
        return finish(call.reply, countByState(key, call.args.value(QStringLiteral("states")).toStringList(),
                                               call.args.value(QStringLiteral("from")).toString(),
                                               call.args.value(QStringLiteral("to")).toString()));
    if (call.method == QLatin1String("sumByState"))
        return finish(call.reply, sumByState(key, call.args.value(QStringLiteral("states")).toStringList(),
                                             call.args.value(QStringLiteral("path")).toString(),
                                             call.args.value(QStringLiteral("from")).toString(),
                                             call.args.value(QStringLiteral("to")).toString(),
                                             call.args.value(QStringLiteral("matchPath")).toString(),
                                             call.args.value(QStringLiteral("matchValue")).toString()));
    if (call.method == QLatin1String("hasRecords"))
        return finish(call.reply, !m_records.value(key).isEmpty());
    if (call.method == QLatin1String("listsWithPrefix")) {
        const QString prefix = call.args.value(QStringLiteral("prefix")).toString();
        QStringList lists;
        for (const QString &list : recordLists())
            if (list.startsWith(prefix))
                lists.append(list);
        // The lists come from a hash, whose order is not fixed; sorting gives callers a stable
        // result.
        lists.sort();
        return finish(call.reply, lists);
    }
    if (call.method == QLatin1String("batch")) {
        // Three outcomes: an unknown step is an error, while an unmet "absent" or "present"
        // condition is a normal reply of false, and true means that the steps were applied.
        const std::optional<bool> applied = batch(call.args.value(QStringLiteral("steps")).toList());
        if (!applied)
            return fail(call.reply, QStringLiteral("invalid_argument"),
                        QStringLiteral("Étape de lot illisible"));
        return finish(call.reply, *applied);
    }
    if (call.method == QLatin1String("removeRecord")) {
        const QString id = call.args.value(QStringLiteral("id")).toString();
        m_records[key].removeIf([&id](const Record &r) { return r.id == id; });
        return finish(call.reply, true);
    }
    if (call.method == QLatin1String("clearRecords")) {
        m_records.remove(key);
        return finish(call.reply, true);
    }
    if (call.method == QLatin1String("forgetRemoved"))
        return finish(call.reply, {}); // held in memory: nothing of it stays anywhere
    fail(call.reply, QStringLiteral("not_implemented"),
         QStringLiteral("Méthode inconnue : %1").arg(call.method));
}

// The transform runs synchronously between the read and the write, so no queued call can slip in
// and change the value. It receives an invalid QVariant when the key is absent. A null transform
// leaves the result invalid, which removes the key.
QVariant FakePreferences::update(const QString &key, QObject *transform) {
    QVariant next;
    if (transform)
        QMetaObject::invokeMethod(transform, "apply", Qt::DirectConnection, Q_RETURN_ARG(QVariant, next),
                                  Q_ARG(QVariant, m_values.value(key)));
    // An invalid result removes the key, as the real store does.
    if (next.isValid())
        m_values.insert(key, next);
    else
        m_values.remove(key);
    return next;
}

QStringList FakePreferences::recordLists() const {
    QStringList lists;
    // Looking up a list with operator[] or removing its last record leaves an empty entry in the
    // hash; such entries do not count as lists.
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
        if (!it.value().isEmpty())
            lists.append(it.key());
    return lists;
}

QStringList FakePreferences::records(const QString &list) const {
    QStringList texts;
    for (const Record &r : m_records.value(list))
        texts.append(r.text);
    return texts;
}

// Goes straight to the store, so seeding leaves no trace in the call log and works even while
// calls are held.
void FakePreferences::seedRecord(const QString &list, const QString &id, const QString &text) {
    putRecord(list, id, text);
}

void FakePreferences::putRecord(const QString &list, const QString &id, const QString &text, const QString &at) {
    QList<Record> &rows = m_records[list];
    // A known id keeps its place in the list, but both text and date are replaced: putting it
    // again with an empty date takes it out of date ranges.
    for (Record &r : rows) {
        if (r.id == id) {
            r.text = text;
            r.at = at;
            return;
        }
    }
    rows.append({id, text, at});
}

QStringList FakePreferences::recordsBetween(const QString &list, const QString &from, const QString &to) const {
    QStringList texts;
    // The range includes its start and excludes its end, so adjoining ranges never count a record
    // twice. The comparison is on text, not on numbers: from "10" to "20" takes "10", but neither
    // "20" nor "9". Records without a date are left out.
    for (const Record &r : m_records.value(list))
        if (!r.at.isEmpty() && r.at >= from && r.at < to)
            texts.append(r.text);
    return texts;
}

int FakePreferences::patchRecords(const QString &list, const QVariantList &patches) {
    int changed = 0;
    for (const QVariant &item : patches) {
        const QVariantMap patch = item.toMap();
        const QJsonObject keys =
            QJsonDocument::fromJson(patch.value(QStringLiteral("value")).toString().toUtf8()).object();
        for (Record &r : m_records[list]) {
            if (r.id != patch.value(QStringLiteral("id")).toString())
                continue;
            QJsonObject merged = QJsonDocument::fromJson(r.text.toUtf8()).object();
            // The merge is one level deep: {"synced":true} on {"synced":false,"total":5} keeps
            // total, but a nested object is replaced whole. The record's date is left alone, and
            // an id that matches nothing adds nothing to the count.
            for (auto it = keys.begin(); it != keys.end(); ++it)
                merged.insert(it.key(), it.value());
            r.text = QString::fromUtf8(QJsonDocument(merged).toJson(QJsonDocument::Compact));
            ++changed;
        }
    }
    return changed;
}

// The new rows take the order given, and no earlier record survives. An empty input leaves an
// empty list, which "hasRecords" reports as false.
void FakePreferences::replaceRecords(const QString &list, const QVariantList &records) {
    QList<Record> rows;
    for (const QVariant &item : records) {
        const QVariantMap record = item.toMap();
        rows.append({record.value(QStringLiteral("id")).toString(), record.value(QStringLiteral("value")).toString(),
                     record.value(QStringLiteral("at")).toString()});
    }
    m_records.insert(list, rows);
}

QStringList FakePreferences::recordsInStates(const QString &list, const QStringList &states) const {
    QStringList texts;
    // The state is worked out from the text at each query, so a patched sale changes state without
    // further bookkeeping.
    for (const Record &r : m_records.value(list))
        if (states.contains(stateOf(list, r.text)))
            texts.append(r.text);
    return texts;
}

QVariantMap FakePreferences::countByState(const QString &list, const QStringList &states, const QString &from,
                                          const QString &to) const {
    // Both ends are needed for the date filter; with just one of them, the records are counted
    // whatever their date.
    const bool ranged = !from.isEmpty() && !to.isEmpty();
    QVariantMap counts;
    for (const Record &r : m_records.value(list)) {
        const QString state = stateOf(list, r.text);
        if (!states.contains(state) || (ranged && (r.at.isEmpty() || r.at < from || r.at >= to)))
            continue;
        // A state starts from 0 when first met, so one with no matching record has no entry in the
        // result rather than a zero.
        counts.insert(state, counts.value(state).toInt() + 1);
    }
    return counts;
}

// The paths used are of one key ("$.total").
QVariantMap FakePreferences::sumByState(const QString &list, const QStringList &states, const QString &path,
                                        const QString &from, const QString &to, const QString &matchPath,
                                        const QString &matchValue) const {
    const bool ranged = !from.isEmpty() && !to.isEmpty();
    // Cuts off the leading "$.", so "$.total" becomes "total"; matchPath is treated the same way
    // below.
    const QString key = path.mid(2);
    QVariantMap sums;
    for (const Record &r : m_records.value(list)) {
        const QString state = stateOf(list, r.text);
        if (!states.contains(state) || (ranged && (r.at.isEmpty() || r.at < from || r.at >= to)))
            continue;
        // With a match asked for, "illisible" sales are left out; without one they are counted.
        // The field is compared as text, and a JSON number reads as empty there, so 3 does not
        // match "3".
        if (!matchPath.isEmpty() &&
            (state == QLatin1String("illisible") ||
             QJsonDocument::fromJson(r.text.toUtf8()).object().value(matchPath.mid(2)).toString() != matchValue))
            continue;
        QVariantMap sum = sums.value(state).toMap();
        sum.insert("count", sum.value("count").toInt() + 1);
        const QJsonValue number = QJsonDocument::fromJson(r.text.toUtf8()).object().value(key);
        // Each counted record goes either into the sum or into "notNumbers", which includes a
        // missing field. Totals of 10, 2.5 and "7" in one state give count 3, sum 12.5 and
        // notNumbers 1.
        if (state != QLatin1String("illisible") && number.isDouble())
            sum.insert("sum", sum.value("sum").toDouble() + number.toDouble());
        else
            sum.insert("notNumbers", sum.value("notNumbers").toInt() + 1);
        sums.insert(state, sum);
    }
    return sums;
}

std::optional<bool> FakePreferences::batch(const QVariantList &steps) {
    // Copies of both stores make the batch all or nothing. Qt containers share their data until
    // changed, so taking the copies costs little.
    const QVariantMap valuesBefore = m_values;
    const QHash<QString, QList<Record>> recordsBefore = m_records;
    const auto restore = [&] {
        m_values = valuesBefore;
        m_records = recordsBefore;
    };
    for (const QVariant &item : steps) {
        const QVariantMap step = item.toMap();
        const QString op = step.value(QStringLiteral("op")).toString();
        const QString key = step.value(QStringLiteral("key")).toString();
        const QString id = step.value(QStringLiteral("id")).toString();
        const QVariant value = step.value(QStringLiteral("value"));
        if (op == QLatin1String("put")) {
            putRecord(key, id, value.toString(), step.value(QStringLiteral("at")).toString());
        } else if (op == QLatin1String("remove")) {
            m_records[key].removeIf([&id](const Record &r) { return r.id == id; });
        } else if (op == QLatin1String("patch")) {
            // A patch whose id is not in the list changes nothing and does not stop the batch, as
            // the count is not looked at.
            patchRecords(key, {QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("value"), value}}});
        } else if (op == QLatin1String("clear")) {
            m_records.remove(key);
        } else if (op == QLatin1String("set")) {
            m_values.insert(key, value);
        } else if (op == QLatin1String("unset")) {
            m_values.remove(key);
        } else if (op == QLatin1String("absent") || op == QLatin1String("present")) {
            // A condition sees the effect of the steps before it: a put of "A" followed by
            // "present" for "A" passes. If "absent" for "B" then finds B, the put of "A" is undone
            // too.
            const QList<Record> &rows = m_records[key];
            const bool there =
                std::any_of(rows.begin(), rows.end(), [&id](const Record &r) { return r.id == id; });
            if (there != (op == QLatin1String("present"))) {
                restore();
                return false;
            }
        } else {
            // An unknown step also undoes the earlier ones, so an error reply means unchanged
            // stores.
            restore();
            return std::nullopt;
        }
    }
    return true;
}
