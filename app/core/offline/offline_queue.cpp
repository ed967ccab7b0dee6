#include "offline_queue.h"

#include <QCoro/QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>

#include "connectivity.h"
#include "core/api/api_client.h"
#include "core/storage/preferences.h"

namespace {
const QString kQueueKey = QStringLiteral("offline_write_queue");

// Reads the stored text; throws FormatError when it is not a list of writes.
QList<PendingWrite> parseQueue(const QVariant &stored) {
    QList<PendingWrite> writes;
    if (!stored.isValid() || stored.isNull())
        return writes;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw FormatError(QStringLiteral("File d'attente hors-ligne illisible"));
    for (const QJsonValue &item : doc.array()) {
        if (!item.isObject())
            throw FormatError(QStringLiteral("File d'attente hors-ligne illisible"));
        writes.append(PendingWrite::fromJson(item.toObject()));
    }
    return writes;
}

QString serialise(const QList<PendingWrite> &writes) {
    QJsonArray array;
    for (const PendingWrite &w : writes)
        array.append(w.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool stopsTheReplay(const ApiException &e) {
    return e.statusCode == 401 || e.statusCode >= 500;
}
} // namespace

// One running replay; those who ask while it runs wait for its end.
struct OfflineQueue::Replay : QObject {
    Q_OBJECT
  public:
    int sent = 0;
    std::exception_ptr error;
  signals:
    void done();
};

OfflineQueue::OfflineQueue(QObject *parent) : QObject(parent) {
    // Another account's queue is another list: read it afresh.
    connect(&Preferences::instance(), &Preferences::accountChanged, this, &OfflineQueue::reset);
}

void OfflineQueue::setServices(ApiClient *api, Connectivity *connectivity) {
    m_api = api;
    m_connectivity = connectivity;
}

void OfflineQueue::reset() {
    m_loaded = false;
    m_failed = false;
    m_loadError.clear();
    m_writes.clear();
    emit changed();
    ensureLoaded();
}

void OfflineQueue::setWrites(QList<PendingWrite> writes) {
    m_writes = std::move(writes);
    emit changed();
}

QCoro::Task<void> OfflineQueue::ensureLoaded() {
    if (m_loaded)
        co_return;
    const QString account = Preferences::instance().account();
    QVariant stored;
    try {
        stored = co_await Preferences::instance().value(kQueueKey);
    } catch (const std::exception &e) {
        m_loadError = QString::fromStdString(e.what());
        m_failed = true;
    }
    if (account != Preferences::instance().account() || m_loaded)
        co_return; // the account changed meanwhile; its own load wins
    if (!m_failed) {
        try {
            m_writes = parseQueue(stored);
        } catch (const std::exception &e) {
            // The stored text is kept as it is: nothing overwrites it.
            m_loadError = QString::fromStdString(e.what());
            m_failed = true;
        }
    }
    m_loaded = true;
    emit changed();
}

QCoro::Task<QList<PendingWrite>> OfflineQueue::current() {
    co_await ensureLoaded();
    if (m_failed)
        throw FormatError(m_loadError);
    co_return QList<PendingWrite>(m_writes); // a copy: co_return moves from an lvalue
}

QCoro::Task<void> OfflineQueue::enqueue(PendingWrite write) {
    co_await current();
    const QVariant stored =
        co_await Preferences::instance().update(kQueueKey, [&](const QVariant &now) -> QVariant {
            try {
                QList<PendingWrite> writes = parseQueue(now);
                writes.append(write);
                return serialise(writes);
            } catch (...) {
                return now; // never overwrite what we cannot read
            }
        });
    setWrites(parseQueue(stored));
}

QCoro::Task<void> OfflineQueue::removeFromStore(QSet<QString> ids, QString account) {
    if (ids.isEmpty())
        co_return;
    // The replay's own account: a session that ended meanwhile (a refused
    // renewal) must not make us write into another account's list.
    Preferences &prefs = Preferences::instance();
    const QVariant stored =
        co_await prefs.updateFor(account, kQueueKey, [&](const QVariant &now) -> QVariant {
            try {
                QList<PendingWrite> writes = parseQueue(now);
                writes.removeIf([&](const PendingWrite &w) { return ids.contains(w.id); });
                return serialise(writes);
            } catch (...) {
                return now;
            }
        });
    if (account == prefs.account())
        setWrites(parseQueue(stored));
}

QCoro::Task<SendResult> OfflineQueue::sendOrQueue(QString path, QJsonObject body, QString kind,
                                                  QString label) {
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!m_connectivity->offline()) {
        try {
            RequestOptions options;
            options.idempotencyKey = key;
            const QJsonValue answer = co_await m_api->post(path, body, options);
            co_return SendResult{answer, false};
        } catch (const ApiException &) {
            throw; // the back end answered: the screen shows why
        } catch (...) {
            // No answer (network, time-out, unreadable): keep it for later.
        }
    }
    co_await enqueue(PendingWrite::create(path, body, kind, label, key));
    co_return SendResult{QJsonValue(QJsonValue::Undefined), true};
}

QCoro::Task<int> OfflineQueue::synchroniser() {
    if (m_replay) {
        std::shared_ptr<Replay> running = m_replay;
        co_await qCoro(running.get(), &Replay::done);
        if (running->error)
            std::rethrow_exception(running->error);
        co_return running->sent;
    }
    std::shared_ptr<Replay> run = std::make_shared<Replay>();
    m_replay = run;
    emit replayingChanged();
    try {
        run->sent = co_await replayOnce();
    } catch (...) {
        run->error = std::current_exception();
    }
    m_replay.reset();
    emit replayingChanged();
    emit run->done();
    if (run->error)
        std::rethrow_exception(run->error);
    co_return run->sent;
}

QCoro::Task<int> OfflineQueue::replayOnce() {
    if (co_await m_connectivity->checkOffline())
        co_return 0;
    const QString account = Preferences::instance().account();
    const QList<PendingWrite> working = co_await current();
    if (working.isEmpty())
        co_return 0;
    int sent = 0;
    QSet<QString> done;
    for (const PendingWrite &w : working) {
        try {
            RequestOptions options;
            options.idempotencyKey = w.idempotencyKey;
            const bool isPost = w.method == QLatin1String("POST");
            if (isPost || w.method == QLatin1String("PATCH") || w.method == QLatin1String("DELETE")) {
                const bool renew = !(isPost && w.path.startsWith(QLatin1String("/auth/")));
                const auto body = w.method == QLatin1String("DELETE") ? std::nullopt : w.body;
                co_await m_api->request(w.method.toLatin1(), w.path, body, {}, renew, options);
            }
            done.insert(w.id);
            ++sent;
        } catch (const ApiException &e) {
            if (stopsTheReplay(e))
                break;
            done.insert(w.id); // refused for good: dropped, not counted
        } catch (...) {
            break; // no network, time-out: this write and the rest wait
        }
    }
    co_await removeFromStore(done, account);
    co_return sent;
}

QList<PendingWrite> OfflineQueue::pendingOfKind(const QString &kind) const {
    QList<PendingWrite> out;
    if (!m_loaded || m_failed)
        return out;
    for (const PendingWrite &w : m_writes)
        if (w.kind == kind)
            out.append(w);
    return out;
}

void OfflineQueue::startReplay() {
    [](OfflineQueue *self) -> QCoro::Task<void> {
        QPointer<OfflineQueue> guard(self);
        int sent = 0;
        try {
            sent = co_await self->synchroniser();
        } catch (...) {
        }
        if (guard)
            emit guard->replayFinished(sent);
    }(this);
}

#include "offline_queue.moc"
