#include "notifications_notifier.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <memory>

#include <QCoro/QCoroSignal>

#include "core/api/api_exception.h"
#include "core/session/session_stamp.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"

namespace {
const bool kKeyDeclared =
    KeyLifetimes::declareRecords(NotificationsNotifier::kKey, KeyLifetime::Session,
                                 "the session's in-app messages; the next one starts anew");
// Goes with the history it marks, so the next session begins with the welcome item.
const bool kStartedKeyDeclared = KeyLifetimes::declare(
    NotificationsNotifier::kStartedKey, KeyLifetime::Session, "the session's history has begun");

// Ids are creation instants in microseconds; two items made within the same
// microsecond still get distinct ids, since marking read goes by id.
QString nextId() {
    static qint64 last = 0;
    using namespace std::chrono;
    qint64 now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    last = std::max(now, last + 1);
    return QString::number(last);
}

QList<AppNotification> newestFirst(QList<AppNotification> list) {
    std::stable_sort(list.begin(), list.end(), [](const AppNotification &a, const AppNotification &b) {
        return a.createdAt > b.createdAt;
    });
    return list;
}

QList<AppNotification> storedPart(const QList<AppNotification> &list) {
    return list.mid(0, NotificationsNotifier::kStoredMax);
}

const DeviceRecordList &storedList() {
    static const DeviceRecordList list(NotificationsNotifier::kKey,
                                       QStringLiteral("Notifications enregistrées illisibles"));
    return list;
}

QCoro::Task<QList<AppNotification>> storedNotifications(QString account) {
    co_return co_await storedList().loadAs<AppNotification>(account, &AppNotification::fromJson);
}

// Marks the history started; `wasStarted` tells whether someone already had.
// (Built outside the coroutines: GCC 12 mishandles lambdas created inside them.)
Preferences::Transform markStarted(std::shared_ptr<bool> wasStarted) {
    return [wasStarted](const QVariant &current) {
        *wasStarted = current.isValid() && current.toBool();
        return QVariant(true);
    };
}

// Writes only what differs between the two stored parts: one row per item
// added or changed, one removal per item gone (the oldest, past the cap).
QCoro::Task<void> storeChanges(QString account, QList<AppNotification> before, QList<AppNotification> after) {
    QHash<QString, QJsonObject> old;
    for (const AppNotification &n : before)
        old.insert(n.id, n.toJson());
    QSet<QString> kept;
    for (const AppNotification &n : after) {
        kept.insert(n.id);
        const QJsonObject record = n.toJson();
        if (!old.contains(n.id) || old.value(n.id) != record)
            co_await storedList().put(account, n.id, record);
    }
    for (const AppNotification &n : before)
        if (!kept.contains(n.id))
            co_await storedList().remove(account, n.id);
}

QCoro::Task<void> pousserQuietly(QPointer<NotificationsNotifier> notifier, NotifDraft draft) {
    try {
        if (notifier)
            co_await notifier->pousser(std::move(draft));
    } catch (...) {
        // The history misses one item; the feature that posted it carries on.
    }
}
} // namespace

AppNotification welcomeNotification() {
    AppNotification n;
    n.id = nextId();
    n.type = NotifType::systeme;
    n.titre = QStringLiteral("Bienvenue sur Zelka Ridad 👋");
    n.message = QStringLiteral(
        "Vos actions importantes (devis signés, réservations, prospects gagnés…) apparaîtront ici.");
    n.createdAt = QDateTime::currentDateTime();
    return n;
}

QCoro::Task<QList<AppNotification>> loadNotifications() {
    Preferences &prefs = Preferences::instance();
    const QString account = prefs.account();
    QList<AppNotification> list = co_await storedNotifications(account);
    const bool started = (co_await prefs.getBool(NotificationsNotifier::kStartedKey)).value_or(false);
    if (!started) {
        // First start: the welcome item, stored by whoever marks the history
        // started first. Once started, an empty history stays empty.
        const auto wasStarted = std::make_shared<bool>(false);
        co_await prefs.updateFor(account, NotificationsNotifier::kStartedKey, markStarted(wasStarted));
        if (!*wasStarted && list.isEmpty()) {
            const AppNotification welcome = welcomeNotification();
            co_await storedList().put(account, welcome.id, welcome.toJson());
            list = co_await storedNotifications(account);
        }
    }
    co_return newestFirst(list);
}

NotificationsNotifier::NotificationsNotifier(QObject *parent) : QObject(parent) {
    // Another account's history is another list.
    connect(&Preferences::instance(), &Preferences::accountChanged, this, &NotificationsNotifier::forget);
}

void NotificationsNotifier::forget() {
    m_list.reset();
    emit changed();
}

// One load at a time: a second reader waits for the first one's list rather
// than racing it to the welcome item.
QCoro::Task<QList<AppNotification>> NotificationsNotifier::current() {
    while (!m_list && m_loading)
        co_await qCoro(this, &NotificationsNotifier::loadOver);
    if (m_list)
        co_return QList<AppNotification>(*m_list);
    m_loading = true;
    const LoadGuard load(this);
    QPointer<NotificationsNotifier> self(this);
    const SessionStamp stamp = SessionStamp::now();
    QList<AppNotification> loaded = co_await loadNotifications();
    // Read for an account that has signed out since: the next one reads its own.
    stamp.ensureCurrent();
    if (self && !m_list)
        m_list = loaded;
    co_return loaded;
}

NotificationsNotifier::LoadGuard::~LoadGuard() {
    if (m_owner) {
        m_owner->m_loading = false;
        emit m_owner->loadOver();
    }
}

// Changes run one at a time, each from the list the previous one left, so
// that the rows written match the list published.
QCoro::Task<void> NotificationsNotifier::takeTurn() {
    while (m_busy)
        co_await qCoro(this, &NotificationsNotifier::turnOver);
    m_busy = true;
}

void NotificationsNotifier::endTurn() {
    m_busy = false;
    emit turnOver();
}

QCoro::Task<void> NotificationsNotifier::apply(Change change) {
    co_await takeTurn();
    const TurnGuard turn(this);
    const QList<AppNotification> before = co_await current();
    const SessionStamp stamp = SessionStamp::now();
    const QString account = stamp.account();
    QPointer<NotificationsNotifier> self(this);
    const QList<AppNotification> after = change(before);
    co_await storeChanges(account, storedPart(before), storedPart(after));
    if (!self || !m_list || !stamp.isCurrent())
        co_return;
    m_list = after;
    emit changed();
}

NotificationsNotifier::TurnGuard::~TurnGuard() {
    if (m_owner)
        m_owner->endTurn();
}

QCoro::Task<void> NotificationsNotifier::pousser(NotifDraft draft) {
    AppNotification item;
    item.id = nextId();
    item.type = draft.type;
    item.titre = draft.titre;
    item.message = draft.message;
    item.route = draft.route;
    item.createdAt = QDateTime::currentDateTime();
    const Change prepend = [item](const QList<AppNotification> &list) {
        QList<AppNotification> out;
        out.append(item);
        out.append(list);
        return out;
    };
    co_await apply(prepend);
}

QCoro::Task<void> NotificationsNotifier::marquerLu(QString id) {
    const Change markOne = [id](const QList<AppNotification> &list) {
        QList<AppNotification> out;
        for (const AppNotification &n : list)
            out.append(n.id == id ? n.lue() : n);
        return out;
    };
    co_await apply(markOne);
}

QCoro::Task<void> NotificationsNotifier::marquerToutLu() {
    const Change markAll = [](const QList<AppNotification> &list) {
        QList<AppNotification> out;
        for (const AppNotification &n : list)
            out.append(n.lue());
        return out;
    };
    co_await apply(markAll);
}

QCoro::Task<void> NotificationsNotifier::vider() {
    // An empty list, not an absent one: the welcome item does not come back.
    const Change empty = [](const QList<AppNotification> &) { return QList<AppNotification>(); };
    co_await apply(empty);
}

const ProviderDef notificationsProvider(
    QStringLiteral("notificationsProvider"),
    [](ProviderRef &ref) -> QCoro::Task<QVariant> {
        auto *notifier = ref.container()->notifier<NotificationsNotifier>();
        ref.listen(notifier, &NotificationsNotifier::changed);
        QList<AppNotification> list;
        try {
            list = co_await notifier->current();
        } catch (const FormatError &e) {
            // A stored text that cannot be read will not read better later.
            throw ProgrammingError(e.what());
        }
        QVariantList rows;
        for (const AppNotification &n : list)
            rows.append(n.toVariant());
        co_return rows;
    },
    /*autoDispose*/ false);

const ProviderDef notifsNonLuesProvider(QStringLiteral("notifsNonLuesProvider"),
                                        [](ProviderRef &ref) -> QCoro::Task<QVariant> {
                                            QVariantList rows;
                                            try {
                                                rows = (co_await ref.watch(notificationsProvider)).toList();
                                            } catch (const DependencyError &) {
                                                co_return 0;
                                            }
                                            const auto unread = std::count_if(
                                                rows.cbegin(), rows.cend(), [](const QVariant &row) {
                                                    return !row.toMap().value(QStringLiteral("lu")).toBool();
                                                });
                                            co_return int(unread);
                                        });

void pousserNotif(ProviderContainer *container, NotifDraft draft) {
    if (container)
        pousserQuietly(container->notifier<NotificationsNotifier>(), std::move(draft));
}

void pousserNotif(ProviderRef &ref, NotifDraft draft) {
    pousserNotif(ref.container(), std::move(draft));
}
