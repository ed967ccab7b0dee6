/*
 * Gathers the writes refused for good from every registered source, the offline queue being one,
 * and keeps a running count of them. Sources register a factory by name during static
 * initialisation; the constructor then builds one source per factory and recounts it whenever it
 * signals a change. Counting is asynchronous, so each read carries a number and only the latest
 * read of a source may store its result. Resending and discarding are routed back to the source
 * named in the write, after the view-only check.
 */
#include "refused_writes.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

#include "core/providers/provider_container.h"
#include "core/session/view_only.h"
#include "core/storage/preferences.h"
#include "offline_queue.h"

namespace {
struct NamedSource {
    QString name;
    RefusedWrites::SourceMaker make;
};

// Held inside a function so that the list exists before its first use, whichever source file's
// static initialiser registers first.
QList<NamedSource> &sourceMakers() {
    static QList<NamedSource> makers;
    return makers;
}

QHash<QString, RefusedKind> &kinds() {
    static QHash<QString, RefusedKind> byKind;
    return byKind;
}

const QString kQueueSource = QStringLiteral("file");

// Every write given must carry a refusal: it is read without a check.
QList<RefusedWrite> refusedOf(const QList<PendingWrite> &writes) {
    QList<RefusedWrite> out;
    for (const PendingWrite &w : writes)
        out.append(RefusedWrite{kQueueSource, w.id, w.kind, w.label, w.refusal->status, w.refusal->reason,
                                QDateTime::fromString(w.refusal->at, Qt::ISODate), w.body});
    return out;
}

// The offline queue's refused writes, kept in the queue itself.
class QueueRefusals : public RefusalSource {
  public:
    explicit QueueRefusals(OfflineQueue *queue) : m_queue(queue) {
        connect(queue, &OfflineQueue::changed, this, &RefusalSource::changed);
    }

    QCoro::Task<QList<RefusedWrite>> refused() override {
        // The local copy outlives the wait even if this object does not, and turns null if the
        // queue is destroyed meanwhile, hence the second check below.
        const QPointer<OfflineQueue> queue = m_queue;
        if (!queue)
            co_return QList<RefusedWrite>();
        co_await queue->current();
        if (!queue)
            co_return QList<RefusedWrite>();
        co_return refusedOf(queue->refusedWrites());
    }

    QCoro::Task<ResendOutcome> resend(QString id, std::optional<QJsonObject> corrected) override {
        const QPointer<OfflineQueue> queue = m_queue;
        if (!queue)
            co_return ResendOutcome::Gone;
        const bool held = co_await queue->resend(id, corrected);
        if (!held || !queue)
            co_return ResendOutcome::Gone;
        // The outcome is read from what the queue holds once the resend is over: still there with
        // a refusal means refused again, there without one means it waits for a replay, and no
        // longer there means it was sent.
        for (const PendingWrite &w : queue->writes())
            if (w.id == id)
                co_return w.refusal ? ResendOutcome::RefusedAgain : ResendOutcome::Waiting;
        co_return ResendOutcome::Sent;
    }

    QCoro::Task<bool> discard(QString id) override {
        const QPointer<OfflineQueue> queue = m_queue;
        if (!queue)
            co_return false;
        co_return co_await queue->discard(id);
    }

  private:
    QPointer<OfflineQueue> m_queue;
};

RefusalSource *queueRefusals(ProviderContainer *container) {
    return new QueueRefusals(container->notifier<OfflineQueue>());
}

// Its initialiser runs the registration at load time; it must stay below kQueueSource, which it
// reads.
[[maybe_unused]] const bool queueAdded = RefusedWrites::addSource(kQueueSource, &queueRefusals);

// The two tables belong to `self`, so they may be touched after the wait only once `self` is known
// to be alive.
QCoro::Task<void> readCount(QPointer<RefusedWrites> self, QPointer<RefusalSource> source, QString name,
                            quint64 read, QHash<QString, quint64> *reads, QHash<QString, int> *counts) {
    int count = 0;
    if (!source)
        co_return;
    try {
        const QList<RefusedWrite> refused = co_await source->refused();
        count = int(refused.size());
    } catch (...) {
        // Unreadable for now: what the source keeps is counted at its next change.
        co_return;
    }
    // A later read of the same source answers for it.
    if (!self || reads->value(name) != read)
        co_return;
    // An absent entry reads as 0, so a source with nothing refused stores nothing and signals
    // nothing.
    if (counts->value(name) == count)
        co_return;
    counts->insert(name, count);
    emit self->changed();
}
} // namespace

bool RefusedWrites::addSource(const QString &name, SourceMaker make) {
    sourceMakers().append({name, make});
    return true;
}

bool RefusedWrites::describe(const QString &kind, const RefusedKind &description) {
    kinds().insert(kind, description);
    return true;
}

RefusedKind RefusedWrites::kindOf(const QString &kind) {
    // A kind nobody described still gets a general label, so its refusals can be shown.
    return kinds().value(kind, RefusedKind{QStringLiteral("Envoi"), {}});
}

RefusedWrites::RefusedWrites(QObject *container) : QObject(container) {
    auto *providers = qobject_cast<ProviderContainer *>(container);
    // Without a provider container there are no sources: the count stays 0 and resend answers
    // Gone.
    if (!providers)
        return;
    for (const NamedSource &maker : sourceMakers()) {
        RefusalSource *source = maker.make(providers);
        // The factory returns an object without an owner; from here it is destroyed with this one.
        source->setParent(this);
        m_sources.insert(maker.name, source);
        const QString name = maker.name;
        connect(source, &RefusalSource::changed, this, [this, name] { recount(name); });
        recount(name);
    }
    // Another account's refusals are not this one's.
    connect(&Preferences::instance(), &Preferences::accountChanged, this, [this] {
        // The old counts go at once, so the total shows 0 until the new reads end; each recount
        // also takes a new number, which voids reads begun under the previous account.
        m_counts.clear();
        emit changed();
        for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it)
            recount(it.key());
    });
}

int RefusedWrites::count() const {
    int total = 0;
    for (int n : m_counts)
        total += n;
    return total;
}

void RefusedWrites::recount(const QString &source) {
    const quint64 read = m_reads.value(source) + 1;
    m_reads.insert(source, read);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    readCount(QPointer<RefusedWrites>(this), QPointer<RefusalSource>(m_sources.value(source)), source, read,
              &m_reads, &m_counts);
}

QCoro::Task<QList<RefusedWrite>> RefusedWrites::all() {
    QList<RefusedWrite> out;
    const QList<RefusalSource *> sources = m_sources.values();
    for (RefusalSource *source : sources) {
        // Sources are read one after another, and one that throws ends the whole call with its
        // exception, unlike readCount, which swallows it.
        const QList<RefusedWrite> refused = co_await source->refused();
        out.append(refused);
    }
    // Oldest refusal first across sources; equal times keep the order in which they were gathered.
    std::stable_sort(out.begin(), out.end(), [](const RefusedWrite &a, const RefusedWrite &b) {
        return a.refusedAt < b.refusedAt;
    });
    co_return out;
}

QCoro::Task<ResendOutcome> RefusedWrites::resend(RefusedWrite write, std::optional<QJsonObject> corrected) {
    // A view corrects and discards nothing of the viewed user's.
    ViewOnly::ensureMayWrite();
    RefusalSource *source = m_sources.value(write.source);
    if (!source)
        co_return ResendOutcome::Gone;
    co_return co_await source->resend(write.id, corrected);
}

QCoro::Task<bool> RefusedWrites::discard(RefusedWrite write) {
    // A view corrects and discards nothing of the viewed user's.
    ViewOnly::ensureMayWrite();
    RefusalSource *source = m_sources.value(write.source);
    if (!source)
        co_return false;
    co_return co_await source->discard(write.id);
}

bool RefusedField::namedBy(const QString &reason) const {
    // The key must match a quoted name exactly, case included, whereas a mention may appear
    // anywhere in the reason in any case.
    if (RefusedWrites::namedKeys(reason).contains(key))
        return true;
    return std::any_of(mentions.cbegin(), mentions.cend(), [&reason](const QString &mention) {
        return reason.contains(mention, Qt::CaseInsensitive);
    });
}

QStringList RefusedWrites::namedKeys(const QString &reason) {
    // Takes names between French quotes, with or without inner spaces: « items[0].qty » gives
    // "items[0].qty", while « prix unitaire » gives nothing because of the space between its
    // words.
    static const QRegularExpression quoted(QStringLiteral("«\\s*([A-Za-z_][A-Za-z0-9_.\\[\\]]*)\\s*»"));
    QStringList keys;
    QRegularExpressionMatchIterator it = quoted.globalMatch(reason);
    while (it.hasNext()) {
        const QString key = it.next().captured(1);
        if (!keys.contains(key))
            keys.append(key);
    }
    return keys;
}
