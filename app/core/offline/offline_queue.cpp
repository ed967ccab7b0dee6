#include "offline_queue.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <utility>

#include "connectivity.h"
#include "core/api/api_client.h"
#include "core/session/session_stamp.h"
#include "core/session/view_only.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"

namespace {
const QString kQueueKey = QStringLiteral("offline_write_queue");
const bool kQueueKeyDeclared = KeyLifetimes::declareRecords(
    kQueueKey, KeyLifetime::Account, "writes not yet sent: lost to the back end if dropped");

// One row per queued write, in queue order.
const DeviceRecordList &queueList() {
    static const DeviceRecordList list(kQueueKey, QStringLiteral("File d'attente hors-ligne illisible"));
    return list;
}

// A 401 (the session), a 429 (too many sends: later) and the back end's own
// failures stop the replay; any other answer outside 2xx refuses the write
// for good, and the writes behind it go on.
bool stopsTheReplay(const ApiException &e) {
    return e.statusCode == 401 || e.statusCode == 429 || e.statusCode >= 500;
}

PendingWrite::Refusal refusalOf(const ApiException &e) {
    const QString reason = e.message.trimmed();
    return {e.statusCode,
            reason.isEmpty() ? QStringLiteral("Refusé par le serveur (erreur %1)").arg(e.statusCode) : reason,
            QDateTime::currentDateTime().toString(Qt::ISODate)};
}

struct RetryDelays {
    std::chrono::milliseconds first = OfflineQueue::kFirstRetryDelay;
    std::chrono::milliseconds longest = OfflineQueue::kLongestRetryDelay;
};
RetryDelays &retryDelays() {
    static RetryDelays delays;
    return delays;
}

QHash<QString, OfflineQueue::Sender> &senders() {
    static QHash<QString, OfflineQueue::Sender> byKind;
    return byKind;
}

QSet<QString> &unlistedKinds() {
    static QSet<QString> kinds;
    return kinds;
}
} // namespace

void OfflineQueue::setUnlisted(const QString &kind) {
    unlistedKinds().insert(kind);
}

void OfflineQueue::setSender(const QString &kind, Sender sender) {
    senders().insert(kind, sender);
}

void OfflineQueue::addTo(DeviceRecordList::Batch &batch, const PendingWrite &write) {
    // Refused before the batch commits: what it carries is not stored either.
    ViewOnly::ensureMayWrite();
    batch.put(queueList(), write.id, write.toJson());
}

// One running replay; those who ask while it runs wait for its end.
struct OfflineQueue::Replay : QObject {
    Q_OBJECT
  public:
    int sent = 0;
    bool tookWritesOut = false; // the lists are told at the end
    std::exception_ptr error;
  signals:
    void done();
};

void OfflineQueue::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest) {
    retryDelays() = RetryDelays{first, longest};
}

OfflineQueue::OfflineQueue(QObject *parent) : QObject(parent), m_retryDelay(retryDelays().first) {
    // Another account's queue is another list: read it afresh.
    connect(&Preferences::instance(), &Preferences::accountChanged, this, &OfflineQueue::reset);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &OfflineQueue::retryNow);
    // Queued: the request that succeeded finishes before a replay starts.
    connect(&BackEndReach::instance(), &BackEndReach::answered, this, &OfflineQueue::onBackEndAnswered,
            Qt::QueuedConnection);
}

// While writes wait and no replay runs, one is planned; an empty queue
// starts the delays over. A wait the back end asked for (a 429's
// Retry-After) puts the next try back at least that far.
void OfflineQueue::planRetry() {
    if (count() == 0) {
        m_retry.stop();
        m_retryDelay = retryDelays().first;
        m_waitAsked = std::chrono::milliseconds(0);
        return;
    }
    // A view as another user sends nothing of that user's: the user's own
    // session will.
    if (m_replay || ViewOnly::active())
        return;
    const std::chrono::milliseconds asked = std::exchange(m_waitAsked, std::chrono::milliseconds(0));
    if (m_retry.isActive() && std::chrono::milliseconds(m_retry.remainingTime()) >= asked)
        return;
    m_retry.start(std::max(m_retryDelay, asked));
}

void OfflineQueue::retryNow() {
    m_retryDelay = std::min(m_retryDelay * 2, retryDelays().longest);
    startReplay();
}

std::chrono::milliseconds OfflineQueue::nextRetryIn() const {
    return m_retry.isActive() ? std::chrono::milliseconds(m_retry.remainingTime())
                              : std::chrono::milliseconds(0);
}

// A replay that stopped at the back end's own refusal (a 5xx, a 401) waits
// for its timer: sending again after every screen's read would only meet
// the same refusal.
void OfflineQueue::onBackEndAnswered() {
    if (!m_outOfReach || m_replay || count() == 0)
        return;
    m_retry.stop();
    m_retryDelay = retryDelays().first;
    startReplay();
}

void OfflineQueue::setServices(ApiClient *api, Connectivity *connectivity) {
    m_api = api;
    m_connectivity = connectivity;
}

// The count follows every change. The lists built on the queue reload on
// `settled`: at once, except for the writes a replay takes out, which they
// hear of once at its end; a reload of every list per write sent made a
// replay of 1 000 writes read each list 1 000 times.
void OfflineQueue::noteChange(bool sentByTheReplay, const QString &kind) {
    emit changed();
    planRetry();
    if (!kind.isEmpty() && unlistedKinds().contains(kind))
        return;
    if (sentByTheReplay && m_replay)
        m_replay->tookWritesOut = true;
    else
        emit settled();
}

void OfflineQueue::reset() {
    m_sentAtOnce.clear();
    m_loaded = false;
    m_failed = false;
    m_loadError.clear();
    m_writes.clear();
    noteChange();
    ensureLoaded();
}

QCoro::Task<void> OfflineQueue::ensureLoaded() {
    if (m_loaded)
        co_return;
    const QString account = Preferences::instance().account();
    const QPointer<OfflineQueue> self(this); // the queue may go while the list is read
    QList<PendingWrite> writes;
    QString failure;
    // A write stored while the list was being read may be missing from what
    // was read: read again until no write landed meanwhile.
    quint64 changesBefore = 0;
    do {
        changesBefore = m_storeChanges;
        failure.clear();
        try {
            writes = co_await queueList().loadAs<PendingWrite>(account, &PendingWrite::fromJson);
        } catch (const std::exception &e) {
            // What is stored stays as it is: nothing overwrites it.
            failure = QString::fromStdString(e.what());
        }
        if (!self)
            co_return;
    } while (changesBefore != m_storeChanges && !m_loaded);
    if (account != Preferences::instance().account() || m_loaded)
        co_return; // the account changed meanwhile; its own load wins
    m_writes = std::move(writes);
    m_loadError = failure;
    m_failed = !failure.isEmpty();
    m_loaded = true;
    noteChange();
}

QCoro::Task<QList<PendingWrite>> OfflineQueue::current() {
    co_await ensureLoaded();
    if (m_failed)
        throw FormatError(m_loadError);
    co_return QList<PendingWrite>(m_writes); // a copy: co_return moves from an lvalue
}

QCoro::Task<void> OfflineQueue::enqueue(PendingWrite write) {
    // Kept for the account whose session makes it: with nobody signed in it
    // would be no one's, never sent, and a view writes nothing.
    ViewOnly::ensureMayWrite();
    const QString account = Preferences::instance().account();
    if (account.isEmpty())
        throw AccountChangedError();
    co_await keepFor(account, write);
}

QCoro::Task<void> OfflineQueue::keepFor(QString account, PendingWrite write) {
    const QPointer<OfflineQueue> self(this);
    const bool shown = account == Preferences::instance().account();
    if (shown)
        co_await current();
    co_await queueList().put(account, write.id, write.toJson());
    if (self)
        ++m_storeChanges;
    if (self && account == Preferences::instance().account() && m_loaded && !m_failed && !holds(write.id)) {
        m_writes.append(write);
        // Shown at once, even while a replay runs: someone just made it.
        noteChange(false, write.kind);
    }
}

bool OfflineQueue::holds(const QString &id) const {
    return std::any_of(m_writes.cbegin(), m_writes.cend(),
                       [&id](const PendingWrite &w) { return w.id == id; });
}

int OfflineQueue::waitingCount() const {
    if (m_sentAtOnce.isEmpty())
        return count();
    if (!m_loaded || m_failed)
        return 0;
    return int(std::count_if(m_writes.cbegin(), m_writes.cend(), [this](const PendingWrite &w) {
        return !w.refusal && !m_sentAtOnce.contains(w.id);
    }));
}

void OfflineQueue::adopt(QString account, QList<PendingWrite> writes, bool sentAtOnce) {
    if (writes.isEmpty())
        return;
    // A load under way may have read the list before the batch: it reads again.
    ++m_storeChanges;
    if (account != Preferences::instance().account() || !m_loaded || m_failed)
        return;
    if (sentAtOnce)
        for (const PendingWrite &w : writes)
            m_sentAtOnce.insert(w.id);
    // A load that ended after the batch's commit has read them already.
    bool added = false;
    QSet<QString> kinds;
    for (const PendingWrite &w : writes)
        if (!holds(w.id)) {
            m_writes.append(w);
            kinds.insert(w.kind);
            added = true;
        }
    if (added)
        noteChange(false, kinds.size() == 1 ? *kinds.cbegin() : QString());
}

QCoro::Task<void> OfflineQueue::sendNow(QString account, QList<PendingWrite> writes) {
    const QPointer<OfflineQueue> self(this);
    std::exception_ptr failure;
    try {
        co_await sendEach(account, writes);
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever was not sent waits like any other write, and shows.
    if (self) {
        bool shown = false;
        for (const PendingWrite &w : writes)
            shown = (m_sentAtOnce.remove(w.id) && holds(w.id)) || shown;
        if (shown)
            emit changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> OfflineQueue::sendEach(QString account, QList<PendingWrite> writes) {
    const QPointer<OfflineQueue> self(this);
    co_await current();
    if (!self || (m_connectivity && m_connectivity->offline()))
        co_return;
    for (const PendingWrite &given : writes) {
        if (!self || account != Preferences::instance().account() || ViewOnly::active())
            co_return;
        const std::optional<PendingWrite> held = heldNow(given.id);
        if (!held || m_inFlight.contains(given.id))
            continue; // sent already, or being sent by a replay
        if (held->refusal)
            continue; // kept for the user, not sent again until corrected
        const PendingWrite w = *held;
        m_inFlight.insert(w.id);
        bool answered = true;
        std::optional<PendingWrite::Refusal> refusal;
        try {
            co_await send(w, account);
            if (self)
                m_outOfReach = false;
        } catch (const ViewOnlyRefusal &) {
            answered = false; // not sent: the user's own session sends it
        } catch (const ApiException &e) {
            answered = !stopsTheReplay(e);
            if (answered)
                refusal = refusalOf(e);
            if (self) {
                m_outOfReach = false;
                noteWaitAsked(e);
            }
        } catch (...) {
            answered = false;
            if (self)
                m_outOfReach = true;
        }
        if (!self)
            co_return;
        m_inFlight.remove(w.id);
        if (!answered)
            co_return;
        if (!stillHeldAs(w, account))
            continue; // corrected while it went: the correction is what waits
        if (refusal)
            co_await keepRefused(w, *refusal, account);
        else
            co_await removeFromStore(w.id, account);
    }
}

// Removes one write from the replay's own account: a session that ended
// meanwhile (a refused renewal) must not make us touch another account's list.
QCoro::Task<void> OfflineQueue::removeFromStore(QString id, QString account) {
    const QPointer<OfflineQueue> self(this);
    co_await queueList().remove(account, id);
    if (self)
        ++m_storeChanges;
    if (self && account == Preferences::instance().account() && m_loaded) {
        QString kind;
        m_writes.removeIf([&id, &kind](const PendingWrite &w) {
            if (w.id != id)
                return false;
            kind = w.kind;
            return true;
        });
        noteChange(/*sentByTheReplay*/ true, kind);
    }
}

// The refused write stays in its account's list, marked, in its place.
QCoro::Task<void> OfflineQueue::keepRefused(PendingWrite write, PendingWrite::Refusal refusal, QString account) {
    const QPointer<OfflineQueue> self(this);
    write.refusal = refusal;
    co_await queueList().put(account, write.id, write.toJson());
    if (self)
        ++m_storeChanges;
    // Told to the lists with the replay's other changes, at its end.
    if (self && account == Preferences::instance().account() && m_loaded)
        replaceHeld(write, /*byTheReplay*/ true);
}

QCoro::Task<void> OfflineQueue::keepContext(QString account, PendingWrite write) {
    const QPointer<OfflineQueue> self(this);
    // Sent and taken out meanwhile: nothing to keep, and no row to bring back.
    if (account == Preferences::instance().account() && m_loaded && !holds(write.id))
        co_return;
    co_await queueList().put(account, write.id, write.toJson());
    if (!self)
        co_return;
    ++m_storeChanges;
    if (account != Preferences::instance().account() || !m_loaded)
        co_return;
    for (PendingWrite &held : m_writes)
        if (held.id == write.id)
            held.context = write.context;
}

void OfflineQueue::replaceHeld(const PendingWrite &write, bool byTheReplay) {
    for (PendingWrite &held : m_writes)
        if (held.id == write.id) {
            held = write;
            m_sentAtOnce.remove(write.id);
            noteChange(byTheReplay, write.kind);
            return;
        }
}

QString SendResult::queuedText(const QString &what) const {
    if (serverBusy)
        return what + QStringLiteral(" gardée sur l’appareil : le serveur est indisponible pour l’instant, elle "
                                     "partira d’elle-même.");
    return what + QStringLiteral(" enregistrée hors-ligne — synchronisation au retour du réseau.");
}

std::optional<PendingWrite> OfflineQueue::heldNow(const QString &id) const {
    for (const PendingWrite &w : m_writes)
        if (w.id == id)
            return w;
    return std::nullopt;
}

bool OfflineQueue::stillHeldAs(const PendingWrite &sent, const QString &account) const {
    if (account != Preferences::instance().account() || !m_loaded || m_failed)
        return true;
    const std::optional<PendingWrite> held = heldNow(sent.id);
    return held && held->idempotencyKey == sent.idempotencyKey;
}

void OfflineQueue::noteWaitAsked(const ApiException &e) {
    if (e.statusCode == 429 && e.retryAfter)
        m_waitAsked = std::max(m_waitAsked, std::chrono::milliseconds(*e.retryAfter));
}

int OfflineQueue::refusedCount() const {
    if (!m_loaded || m_failed)
        return 0;
    return int(std::count_if(m_writes.cbegin(), m_writes.cend(),
                             [](const PendingWrite &w) { return bool(w.refusal); }));
}

QList<PendingWrite> OfflineQueue::refusedWrites() const {
    QList<PendingWrite> out;
    if (!m_loaded || m_failed)
        return out;
    for (const PendingWrite &w : m_writes)
        if (w.refusal)
            out.append(w);
    return out;
}

QCoro::Task<bool> OfflineQueue::resend(QString id, std::optional<QJsonObject> corrected) {
    ViewOnly::ensureMayWrite(); // a view corrects nothing of the viewed user's
    const QString account = Preferences::instance().account();
    const QPointer<OfflineQueue> self(this);
    const QList<PendingWrite> writes = co_await current();
    const auto found = std::find_if(writes.cbegin(), writes.cend(),
                                    [&id](const PendingWrite &w) { return w.id == id && w.refusal; });
    if (!self || found == writes.cend() || account != Preferences::instance().account())
        co_return false;
    PendingWrite write = *found;
    write.resendAs(corrected);
    co_await queueList().put(account, write.id, write.toJson());
    if (!self)
        co_return true;
    ++m_storeChanges;
    if (account == Preferences::instance().account() && m_loaded)
        replaceHeld(write, false);
    QList<PendingWrite> one;
    one.append(write);
    co_await sendNow(account, one);
    co_return true;
}

QCoro::Task<bool> OfflineQueue::discard(QString id) {
    ViewOnly::ensureMayWrite(); // a view corrects nothing of the viewed user's
    const QString account = Preferences::instance().account();
    const QPointer<OfflineQueue> self(this);
    const QList<PendingWrite> writes = co_await current();
    const bool held = std::any_of(writes.cbegin(), writes.cend(),
                                  [&id](const PendingWrite &w) { return w.id == id && w.refusal; });
    if (!self || !held || account != Preferences::instance().account())
        co_return false;
    co_await removeFromStore(id, account);
    co_return true;
}


// The write belongs to the session it is made in, whatever happens next:
// sent only in that session, and kept for its account alone. One whose
// session ends before it goes out, or whose answer comes after (it may have
// been made), waits in that account's queue under its own key, whoever signs
// in meanwhile: that account's next replay settles it once. The screen that
// asked belongs to the ended session and hears SessionEndedError.
QCoro::Task<SendResult> OfflineQueue::sendOrQueue(QString path, QJsonObject body, QString kind,
                                                  QString label) {
    ViewOnly::ensureMayWrite();
    const SessionStamp stamp = SessionStamp::now();
    if (stamp.account().isEmpty())
        throw AccountChangedError(); // nobody signed in: no one to keep it for
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const PendingWrite write = PendingWrite::create(path, body, kind, label, key);
    const QPointer<OfflineQueue> self(this);
    bool ended = false;
    // Answered, but failing for now: kept like a write without an answer,
    // the back end being in reach.
    bool failingForNow = false;
    if (!m_connectivity->offline()) {
        try {
            RequestOptions options;
            options.idempotencyKey = key;
            // Handed back even after its session: it is this account's to settle.
            options.account = stamp.account();
            const QJsonValue answer = co_await m_api->post(path, body, options);
            if (stamp.isCurrent())
                co_return SendResult{answer, false};
            // Made, for a session that is over: nothing to keep or show.
            throw SessionEndedError();
        } catch (const SessionEndedError &) {
            throw;
        } catch (const AccountChangedError &) {
            ended = true; // not sent: its session ended before it could go
        } catch (const ApiException &e) {
            // A back end busy or out for now (429, 502, 503, 504) refuses
            // nothing: the write goes later under its key, which settles it
            // once if it was made. Another 5xx is the screen's to show.
            failingForNow = e.statusCode == 429 || e.statusCode == 502 || e.statusCode == 503 ||
                            e.statusCode == 504;
            if (stamp.isCurrent() && !failingForNow)
                throw; // the back end refused it: the screen shows why
            // The answer of an ended session: kept for its account, whose
            // replay meets it again and tells that account.
            ended = !stamp.isCurrent();
            if (!ended && self)
                noteWaitAsked(e);
        } catch (...) {
            // No answer (network, time-out, unreadable): keep it for later.
            ended = !stamp.isCurrent();
        }
    }
    if (!self) {
        // The queue went with its container: the write is kept all the same.
        co_await queueList().put(stamp.account(), write.id, write.toJson());
        throw SessionEndedError();
    }
    if (!ended && !failingForNow)
        m_outOfReach = true;
    co_await keepFor(stamp.account(), write);
    if (ended)
        throw SessionEndedError();
    co_return SendResult{QJsonValue(QJsonValue::Undefined), true, failingForNow};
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
    planRetry();
    // Ended or stopped at a failure: the lists read what is left, once,
    // before those waiting for the replay go on.
    if (run->tookWritesOut)
        emit settled();
    emit run->done();
    if (run->error)
        std::rethrow_exception(run->error);
    co_return run->sent;
}

QCoro::Task<int> OfflineQueue::replayOnce() {
    if (ViewOnly::active())
        co_return 0; // the viewed user's writes go with the user's own session
    if (co_await m_connectivity->checkOffline()) {
        m_outOfReach = true;
        co_return 0;
    }
    const QString account = Preferences::instance().account();
    const QList<PendingWrite> working = co_await current();
    if (working.isEmpty())
        co_return 0;
    int sent = 0;
    for (const PendingWrite &listed : working) {
        if (account != Preferences::instance().account() || ViewOnly::active())
            break; // the session ended: the rest waits for its own account
        // As held now: corrected since the list was read, it goes corrected.
        const std::optional<PendingWrite> held = heldNow(listed.id);
        if (m_inFlight.contains(listed.id) || !held)
            continue; // being sent on its own (sendNow), or sent already
        if (held->refusal)
            continue; // kept for the user, not sent again until corrected
        const PendingWrite w = *held;
        // Each write leaves the store as soon as its answer is in, so a
        // replay cut short (a crash, a kill) sends again at most the one
        // that was in flight.
        m_inFlight.insert(w.id);
        bool stop = false;
        std::optional<PendingWrite::Refusal> refusal;
        try {
            co_await send(w, account);
            ++sent;
            m_outOfReach = false;
        } catch (const ViewOnlyRefusal &) {
            stop = true; // not sent: the user's own session sends it
        } catch (const ApiException &e) {
            stop = stopsTheReplay(e);
            // Else refused for good: kept and shown with its reason, not
            // counted, and the writes behind it go on.
            if (!stop)
                refusal = refusalOf(e);
            m_outOfReach = false;
            noteWaitAsked(e);
        } catch (...) {
            stop = true; // no network, time-out: this write and the rest wait
            m_outOfReach = true;
        }
        m_inFlight.remove(w.id);
        if (stop)
            break;
        if (!stillHeldAs(w, account))
            continue; // corrected while it went: the correction is what waits
        if (refusal)
            co_await keepRefused(w, *refusal, account);
        else
            co_await removeFromStore(w.id, account);
    }
    co_return sent;
}

// A write with a method we do not know sends nothing and counts as sent.
// It goes with `account`'s token only, and its answer is that account's
// even if it comes after a sign-out.
QCoro::Task<void> OfflineQueue::send(PendingWrite w, QString account) {
    // A replay walks the list as it was when it started: what a sender kept
    // with the write since (see keepContext), a try cut short meanwhile,
    // goes with it.
    for (const PendingWrite &held : std::as_const(m_writes))
        if (held.id == w.id) {
            w.context = held.context;
            break;
        }
    if (const Sender own = senders().value(w.kind)) {
        co_await own(m_api, w, account);
        co_return;
    }
    RequestOptions options;
    options.idempotencyKey = w.idempotencyKey;
    options.account = account;
    const bool isPost = w.method == QLatin1String("POST");
    if (!isPost && w.method != QLatin1String("PATCH") && w.method != QLatin1String("DELETE"))
        co_return;
    const bool renew = !(isPost && w.path.startsWith(QLatin1String("/auth/")));
    const auto body = w.method == QLatin1String("DELETE") ? std::nullopt : w.body;
    co_await m_api->request(w.method.toLatin1(), w.path, body, QueryParams(), renew, options);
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
