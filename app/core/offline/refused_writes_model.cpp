/*
 * Holds a copy of the refused writes for a QML screen and runs the user's actions on them. load()
 * fills m_writes, and each row's position there is the index that the editor and the actions take.
 * An action copies its row, awaits RefusedWrites, awaits a fresh load(), then clears m_busy and
 * tells the result through done(). The model can be destroyed while a coroutine is suspended, so
 * after an await its members are touched only once a QPointer to it has been tested.
 */
#include "refused_writes_model.h"

#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"

namespace {
// Initialising this constant is what registers the screen, before any function here is called; its
// value is not read, hence maybe_unused.
[[maybe_unused]] const bool screenRegistered = Navigator::registerScreen(
    QStringLiteral("RefusedWritesScreen"), QStringLiteral("core/offline/RefusedWritesScreen.qml"));

// Numbers go through qint64 because QString::number on a double would turn 1500000 into "1.5e+06".
// A fraction is dropped, and a missing key or any other JSON type gives an empty text.
QString textOf(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return {};
}

bool numeric(RefusedField::Type type) {
    return type == RefusedField::Type::Amount || type == RefusedField::Type::Count;
}

// The callers drop the returned task, so an exception has to end here. The pointer is not tested
// first because a QCoro task runs at once up to its first suspension, while the caller is still
// alive.
QCoro::Task<void> loadInto(QPointer<RefusedWritesModel> model) {
    try {
        co_await model->load();
    } catch (...) {
        // load() keeps its own failure.
    }
}

QCoro::Task<void> resendThenTell(QPointer<RefusedWritesModel> model, int index, std::optional<QJsonObject> body) {
    try {
        co_await model->resendAt(index, body);
    } catch (...) {
        // resendAt tells its own failure.
    }
}

QCoro::Task<void> discardThenTell(QPointer<RefusedWritesModel> model, int index) {
    try {
        co_await model->discardAt(index);
    } catch (...) {
    }
}
} // namespace

// Connected before the first read, so a change arriving during that read starts another one.
// Without a container both steps do nothing and the list stays empty.
RefusedWritesModel::RefusedWritesModel(QObject *parent)
    : QObject(parent), m_container(ProviderContainer::current()) {
    if (RefusedWrites *all = refusals())
        connect(all, &RefusedWrites::changed, this, &RefusedWritesModel::reload);
    reload();
}

// Looked up at each use rather than kept: m_container becomes null when the container is
// destroyed, and callers then get nullptr.
RefusedWrites *RefusedWritesModel::refusals() const {
    return m_container ? m_container->notifier<RefusedWrites>() : nullptr;
}

// Rows keep the order of m_writes, since the row number comes back as `index` in fieldsOf,
// correct, retry and discard. An index is good only until the next load replaces the list.
QVariantList RefusedWritesModel::items() const {
    QVariantList rows;
    for (const RefusedWrite &w : m_writes) {
        const RefusedKind kind = RefusedWrites::kindOf(w.kind);
        rows.append(QVariantMap{
            {QStringLiteral("label"), w.label.isEmpty() ? kind.name : w.label},
            {QStringLiteral("kindName"), kind.name},
            {QStringLiteral("status"), w.status},
            {QStringLiteral("reason"), w.reason},
            {QStringLiteral("when"), w.refusedAt.isValid() ? Formats::dateTime(w.refusedAt) : QString()},
            {QStringLiteral("editable"), !fieldsFor(w).isEmpty()},
        });
    }
    return rows;
}

void RefusedWritesModel::reload() {
    loadInto(QPointer<RefusedWritesModel>(this));
}

QCoro::Task<void> RefusedWritesModel::load() {
    RefusedWrites *all = refusals();
    if (!all)
        co_return;
    const QPointer<RefusedWritesModel> self(this);
    // Numbers each read so that only the latest one counts. If read 1 is pending when a reload
    // starts read 2, read 1 finds 1 != 2 on return and leaves m_loading, m_error and m_writes to
    // read 2.
    const quint64 read = ++m_reads;
    m_loading = true;
    emit changed();
    QList<RefusedWrite> writes;
    QString failure;
    try {
        writes = co_await all->all();
    } catch (const std::exception &e) {
        failure = QStringLiteral("Envois refusés illisibles : ") + QString::fromUtf8(e.what());
    }
    // A later read answers for this one.
    if (!self || read != m_reads)
        co_return;
    m_loading = false;
    m_error = failure;
    // After a failed read the earlier rows stay on show beside the error.
    if (failure.isEmpty())
        m_writes = writes;
    emit changed();
}

// Two lists keep the declared order within each group: for fields a, b, c and a reason that names
// c, the result is c, a, b. A write without a body gives rows with empty values.
QVariantList RefusedWritesModel::fieldsFor(const RefusedWrite &write) {
    QVariantList named;
    QVariantList others;
    const QJsonObject body = write.body.value_or(QJsonObject());
    for (const RefusedField &field : RefusedWrites::kindOf(write.kind).fields) {
        const bool isNamed = field.namedBy(write.reason);
        const QVariantMap row{{QStringLiteral("key"), field.key},
                              {QStringLiteral("label"), field.label},
                              {QStringLiteral("value"), textOf(body.value(field.key))},
                              {QStringLiteral("named"), isNamed},
                              {QStringLiteral("multiline"), field.type == RefusedField::Type::Note},
                              {QStringLiteral("numeric"), numeric(field.type)}};
        (isNamed ? named : others).append(row);
    }
    return named + others;
}

QVariantList RefusedWritesModel::fieldsOf(int index) const {
    if (index < 0 || index >= m_writes.size())
        return {};
    return fieldsFor(m_writes.at(index));
}

// Starts from a copy of `body`, so keys that the kind does not describe, or that `values` lacks,
// go out unchanged. From {a: 500, b: "x"} with b emptied, the result is {a: 500}.
QJsonObject RefusedWritesModel::corrected(const QString &kind, const QJsonObject &body, const QVariantMap &values,
                                          QVariantMap *problems) {
    QJsonObject out = body;
    for (const RefusedField &field : RefusedWrites::kindOf(kind).fields) {
        if (!values.contains(field.key))
            continue;
        const QString typed = values.value(field.key).toString();
        // simplified() also collapses inner whitespace, "  Salle   B " becoming "Salle B"; a note
        // is only trimmed, which keeps its line breaks.
        const QString text = field.type == RefusedField::Type::Note ? typed.trimmed() : typed.simplified();
        if (text.isEmpty()) {
            out.remove(field.key);
            continue;
        }
        if (!numeric(field.type)) {
            out.insert(field.key, text);
            continue;
        }
        // A figure that does not read leaves the earlier value in `out`, so the result may be sent
        // only if `problems` stayed empty.
        const NombreSaisi read = field.type == RefusedField::Type::Amount
                                     ? lireMontantSaisi(text)
                                     : lireNombreSaisi(text, Saisie::kNombreMax);
        if (read.valeur)
            out.insert(field.key, *read.valeur);
        else if (problems)
            problems->insert(field.key, read.erreur);
    }
    return out;
}

// Returns before the resend has ended; its result comes later through done(). The answer is also
// empty, with nothing sent, while another action runs or when the index is out of range.
QVariantMap RefusedWritesModel::correct(int index, const QVariantMap &values) {
    if (m_busy || index < 0 || index >= m_writes.size())
        return {};
    // This reference must not be used once the resend has started, as the reload that follows
    // replaces m_writes.
    const RefusedWrite &write = m_writes.at(index);
    QVariantMap problems;
    const QJsonObject body = corrected(write.kind, write.body.value_or(QJsonObject()), values, &problems);
    if (!problems.isEmpty())
        return problems;
    resendThenTell(QPointer<RefusedWritesModel>(this), index, body);
    return {};
}

// nullopt asks for the body as it was kept; an object, even an empty one, would count as a
// correction. resendAt checks the index.
void RefusedWritesModel::retry(int index) {
    resendThenTell(QPointer<RefusedWritesModel>(this), index, std::nullopt);
}

void RefusedWritesModel::discard(int index) {
    discardThenTell(QPointer<RefusedWritesModel>(this), index);
}

// `reason` matters only to RefusedAgain. With no default case, compilers can warn when an outcome
// is added and not handled.
QString RefusedWritesModel::outcomeText(ResendOutcome outcome, const QString &reason) {
    switch (outcome) {
    case ResendOutcome::Sent:
        return QStringLiteral("Envoyé ✓");
    case ResendOutcome::Waiting:
        return QStringLiteral("En attente : il partira dès que le serveur répondra.");
    case ResendOutcome::RefusedAgain:
        return QStringLiteral("Refusé à nouveau : ") + reason;
    case ResendOutcome::Gone:
        break;
    }
    return QStringLiteral("Cet envoi n'est plus en attente.");
}

// A call that cannot start answers Gone without emitting done(). An exception from the resend also
// leaves the outcome at Gone, but done() then carries its message.
QCoro::Task<ResendOutcome> RefusedWritesModel::resendAt(int index, std::optional<QJsonObject> body) {
    RefusedWrites *all = refusals();
    if (m_busy || !all || index < 0 || index >= m_writes.size())
        co_return ResendOutcome::Gone;
    const QPointer<RefusedWritesModel> self(this);
    // Copied, because m_writes may be replaced while this coroutine is suspended.
    const RefusedWrite write = m_writes.at(index);
    m_busy = true;
    emit changed();
    ResendOutcome outcome = ResendOutcome::Gone;
    QString failure;
    try {
        outcome = co_await all->resend(write, body);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return outcome;
    // m_busy stays set during this read, so no action starts on an index the read is about to
    // change.
    co_await load();
    if (!self)
        co_return outcome;
    m_busy = false;
    emit changed();
    if (!failure.isEmpty()) {
        emit done(QStringLiteral("Envoi impossible : ") + failure, QStringLiteral("error"));
        co_return outcome;
    }
    // The reason of its new refusal, as kept.
    QString reason;
    // Found again by source and id, since ids belong to their source and the row may have moved in
    // the new list.
    for (const RefusedWrite &w : m_writes)
        if (w.source == write.source && w.id == write.id)
            reason = w.reason;
    const QString tone = outcome == ResendOutcome::Sent      ? QStringLiteral("success")
                         : outcome == ResendOutcome::Waiting ? QStringLiteral("warning")
                                                             : QStringLiteral("error");
    emit done(outcomeText(outcome, reason), tone);
    co_return outcome;
}

// Follows the same steps as resendAt. False covers a call that did not start, an exception and a
// write no longer held; done() is emitted for the last two, with different texts.
QCoro::Task<bool> RefusedWritesModel::discardAt(int index) {
    RefusedWrites *all = refusals();
    if (m_busy || !all || index < 0 || index >= m_writes.size())
        co_return false;
    const QPointer<RefusedWritesModel> self(this);
    const RefusedWrite write = m_writes.at(index);
    m_busy = true;
    emit changed();
    bool discarded = false;
    QString failure;
    try {
        discarded = co_await all->discard(write);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return discarded;
    co_await load();
    if (!self)
        co_return discarded;
    m_busy = false;
    emit changed();
    if (!failure.isEmpty())
        emit done(QStringLiteral("Suppression impossible : ") + failure, QStringLiteral("error"));
    else
        emit done(discarded ? QStringLiteral("Envoi supprimé : il ne partira pas.")
                            : QStringLiteral("Cet envoi n'est plus en attente."),
                  discarded ? QStringLiteral("success") : QStringLiteral("warning"));
    co_return discarded;
}
