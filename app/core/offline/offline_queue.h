#pragma once

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <chrono>
#include <memory>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/storage/device_record_list.h"
#include "pending_write.h"

class ApiClient;
class ApiException;
class Connectivity;

struct SendResult {
    QJsonValue data; // the back end's answer, undefined when queued
    bool queued = false;
    // Queued though the back end is in reach: it asked to wait, or is out
    // for now (429, 502, 503, 504).
    bool serverBusy = false;

    // What the screen tells of a queued `what` ("Transaction").
    QString queuedText(const QString &what) const;
};

// The offline write queue ("offline_write_queue"): writes that must not be
// lost wait here, oldest first, until the back end takes them.
//
// Each write is one row of the store (see DeviceRecordList): queuing adds
// one row, and a replay removes each write's row as soon as the write is
// answered, so a write queued while a replay runs is never lost and a
// replay cut short resends at most the write that was in flight.
//
// Only one replay runs at a time: a replay asked for while one runs joins it
// and gets its result, so no write is sent twice. The queue belongs to the
// signed-in account: a write is kept in the space of the account that made
// it and sent only with that account's token; while viewing the app as
// another user nothing is queued, replayed or sent.
//
// A write the back end refuses for good (a status below 500 but 401 and
// 429) is not dropped: the user was told it would go. It stays in its
// place, marked with the status and the back end's reason, is shown apart
// from the writes that wait (refusedCount), is skipped by every replay,
// and never holds back the writes behind it, until the user corrects it
// or asks for another try (resend), or discards it (discard).
//
// Two signals tell what changed: `changed` with every write added or taken
// out (the pending count follows it), `settled` when the lists built on the
// queue should read it again. The writes a replay sends are told to the
// lists once, when the replay ends or stops at a failure; everything else at
// once.
//
// Nobody has to ask for a replay: while writes wait, one runs after a delay
// that doubles after each try that left writes behind (from
// kFirstRetryDelay up to kLongestRetryDelay), whether the device was offline
// or the back end could not be reached; and one runs at once when any
// request to the back end succeeds after a replay or a send found it out
// of reach.
class APP_EXPORT OfflineQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int waitingCount READ waitingCount NOTIFY changed)
    Q_PROPERTY(int refusedCount READ refusedCount NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool replaying READ replaying NOTIFY replayingChanged)
  public:
    static constexpr std::chrono::milliseconds kFirstRetryDelay{5000};
    static constexpr std::chrono::milliseconds kLongestRetryDelay{120000};

    explicit OfflineQueue(QObject *parent = nullptr);
    void setServices(ApiClient *api, Connectivity *connectivity);

    QList<PendingWrite> writes() const { return m_writes; }
    // pendingCountProvider, the writes still to send (refused ones apart):
    // 0 while loading or after a failed load.
    int count() const { return (m_loaded && !m_failed) ? int(m_writes.size()) - refusedCount() : 0; }
    // The writes the back end refused for good, kept for the user to
    // correct or discard (see resend, discard), in queue order.
    int refusedCount() const;
    QList<PendingWrite> refusedWrites() const;
    // The writes that wait, for the pending bar: the count without those
    // their owner is sending at once after storing them (see adopt). A
    // sale's stock change, stored with the sale and sent a moment later,
    // showed the bar for that moment and moved the whole screen down and
    // back at every sale.
    int waitingCount() const;
    bool loading() const { return !m_loaded; }
    bool failed() const { return m_failed; }
    bool replaying() const { return bool(m_replay); }
    QString loadError() const { return m_loadError; }

    QCoro::Task<QList<PendingWrite>> current();
    // Queues a write for the signed-in account. Refused (ViewOnlyRefusal)
    // while viewing the app as another user, and with nobody signed in
    // (AccountChangedError): it would be no one's.
    QCoro::Task<void> enqueue(PendingWrite write);
    // Posts now, or queues when no answer comes (offline included). Refused
    // like enqueue. The write is its session's: should that session end
    // before it goes out or before its answer comes, it is kept in the queue
    // of the account that made it, under its own key, never another's, and
    // SessionEndedError is thrown; a success that comes late is just over.
    QCoro::Task<SendResult> sendOrQueue(QString path, QJsonObject body, QString kind, QString label);
    QCoro::Task<int> synchroniser();

    // Queues a write in a batch that commits it with other changes (see
    // DeviceRecordList::Batch), so it is stored if and only if they are.
    // Throws ViewOnlyRefusal while viewing as another user, before the batch
    // holds anything of it.
    static void addTo(DeviceRecordList::Batch &batch, const PendingWrite &write);
    // Writes such a batch has just committed to `account`'s queue: counted
    // at once, then sent like any other. `sentAtOnce`: their owner calls
    // sendNow with them next, and they are shown waiting only if that send
    // leaves them behind.
    void adopt(QString account, QList<PendingWrite> writes, bool sentAtOnce = false);
    // Sends these queued writes now, in order, each taken out of the queue
    // once answered (or kept marked when refused for good), as a replay
    // would; the first one
    // left without an answer stops here and waits, with the rest, for a
    // replay. A write that a replay is sending meanwhile is left to it.
    // Offline, nothing is sent. Those left are shown waiting from then on.
    QCoro::Task<void> sendNow(QString account, QList<PendingWrite> writes);

    // A refused write sent again, with `corrected` as its body when given,
    // under a key of its own (see PendingWrite::resendAs), at once when
    // online; refused again, it is kept again with the new reason. False
    // when no such refused write is held for the signed-in account.
    QCoro::Task<bool> resend(QString id, std::optional<QJsonObject> corrected);
    // A refused write taken out of the queue, never to be sent.
    QCoro::Task<bool> discard(QString id);

    // A sender of its kind keeps with `write` (in `account`'s queue) what it
    // decided while sending it, before it sends that: every later try of
    // the write then sends the very same request under the same key. A try
    // whose answer was lost may have been done, and the back end refuses
    // another body under a key it holds.
    QCoro::Task<void> keepContext(QString account, PendingWrite write);

    // The writes of one kind are sent by a routine of their own, for a
    // feature that knows what to do when the back end lacks their route.
    // Like a plain send it throws ApiException for an answer outside 2xx
    // (a refusal for good unless 401 or 5xx) and anything else when there
    // is no answer. Every request it makes names `account`
    // (RequestOptions::account): the write goes with that account's token
    // only.
    using Sender = QCoro::Task<void> (*)(ApiClient *api, PendingWrite write, QString account);
    static void setSender(const QString &kind, Sender sender);
    // Writes of a kind that no list or figure built on the queue shows (the
    // feature that queues them follows them itself): adding or sending them
    // changes the count but does not make those lists read again. A stock
    // change sent after each sale reloaded the dashboard and the reservations
    // lists, whose six reads held every connection to the back end while the
    // sale's own push waited behind them.
    static void setUnlisted(const QString &kind);
    // The queued writes of one kind, in queue order; empty while loading.
    QList<PendingWrite> pendingOfKind(const QString &kind) const;

    // QML: runs a replay and reports its count through replayFinished.
    Q_INVOKABLE void startReplay();

    // The wait before the next automatic replay; 0 when none is planned.
    std::chrono::milliseconds nextRetryIn() const;
    // Tests shorten the delays; the defaults are the constants above.
    static void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);

  signals:
    void changed();
    // What the queue holds is worth reading again (see above).
    void settled();
    void replayingChanged();
    void replayFinished(int sent);

  private:
    struct Replay;
    QCoro::Task<void> ensureLoaded();
    QCoro::Task<int> replayOnce();
    QCoro::Task<void> send(PendingWrite write, QString account);
    // Stores a write in `account`'s queue, shown at once when it is the
    // signed-in one.
    QCoro::Task<void> keepFor(QString account, PendingWrite write);
    QCoro::Task<void> removeFromStore(QString id, QString account);
    QCoro::Task<void> sendEach(QString account, QList<PendingWrite> writes);
    // `kind`: of the write added or taken out; empty when the whole queue
    // changed (a load, a sign-in).
    void noteChange(bool sentByTheReplay = false, const QString &kind = {});
    void planRetry();
    void retryNow();
    void onBackEndAnswered();
    bool holds(const QString &id) const;
    // The write as held now (a correction since a replay read the list
    // replaces it), or nothing once it left.
    std::optional<PendingWrite> heldNow(const QString &id) const;
    // Still held as `sent` was: no correction came while it went. Another
    // account's list shown meanwhile says nothing of it: it is recorded in
    // its own account's list all the same.
    bool stillHeldAs(const PendingWrite &sent, const QString &account) const;
    QCoro::Task<void> keepRefused(PendingWrite write, PendingWrite::Refusal refusal, QString account);
    void replaceHeld(const PendingWrite &write, bool byTheReplay);
    void noteWaitAsked(const ApiException &e);
    void reset();

    ApiClient *m_api = nullptr;
    Connectivity *m_connectivity = nullptr;
    QList<PendingWrite> m_writes;
    bool m_loaded = false;
    bool m_failed = false;
    quint64 m_storeChanges = 0; // writes stored or removed by this queue
    QString m_loadError;
    std::shared_ptr<Replay> m_replay;
    QSet<QString> m_inFlight; // ids of the writes being sent now
    QSet<QString> m_sentAtOnce; // ids adopted for sendNow, not yet shown waiting
    QTimer m_retry;
    std::chrono::milliseconds m_retryDelay;
    // The last send or replay found no answer at all (no network, back end
    // down): the next success elsewhere means the writes can go.
    bool m_outOfReach = false;
    // A 429's Retry-After: the next planned replay waits at least that.
    std::chrono::milliseconds m_waitAsked{0};
};
