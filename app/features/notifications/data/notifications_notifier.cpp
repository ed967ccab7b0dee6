#include "notifications_notifier.h"

#include <QPointer>
#include <algorithm>
#include <chrono>

#include "core/api/api_exception.h"
#include "core/storage/preferences.h"

namespace {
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

QList<AppNotification> fromStored(const QVariant &stored) {
    return stored.isValid() ? notificationsFromText(stored.toString()) : QList<AppNotification>();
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
    std::optional<QString> stored = co_await prefs.getString(NotificationsNotifier::kKey);
    if (!stored) {
        // First start: store the welcome item, unless another writer got there first.
        const QList<AppNotification> firstList{welcomeNotification()};
        const QString welcome = notificationsToText(firstList);
        const Preferences::Transform keepOrWelcome = [welcome](const QVariant &cur) {
            return cur.isValid() ? cur : QVariant(welcome);
        };
        const QVariant now = co_await prefs.update(NotificationsNotifier::kKey, keepOrWelcome);
        stored = now.toString();
    }
    co_return newestFirst(notificationsFromText(*stored));
}

NotificationsNotifier::NotificationsNotifier(QObject *parent) : QObject(parent) {
    // Another account's history is another list.
    connect(&Preferences::instance(), &Preferences::accountChanged, this, &NotificationsNotifier::forget);
}

void NotificationsNotifier::forget() {
    m_list.reset();
    emit changed();
}

QCoro::Task<QList<AppNotification>> NotificationsNotifier::current() {
    if (!m_list) {
        QPointer<NotificationsNotifier> self(this);
        QList<AppNotification> loaded = co_await loadNotifications();
        if (self && !m_list)
            m_list = loaded;
        co_return loaded;
    }
    co_return QList<AppNotification>(*m_list);
}

QCoro::Task<void> NotificationsNotifier::apply(Change change) {
    co_await current();
    QPointer<NotificationsNotifier> self(this);
    std::exception_ptr failure;
    const Preferences::Transform rewrite = [&change, &failure](const QVariant &stored) -> QVariant {
        try {
            return notificationsToText(storedPart(change(fromStored(stored))));
        } catch (...) {
            failure = std::current_exception();
            return stored;
        }
    };
    co_await Preferences::instance().update(kKey, rewrite);
    if (failure)
        std::rethrow_exception(failure);
    if (!self || !m_list)
        co_return;
    m_list = change(*m_list);
    emit changed();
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
