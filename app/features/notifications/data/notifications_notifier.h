#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "app_notification.h"
#include "core/providers/provider_container.h"

// The device's notification history, newest first, kept one item per row
// under "app_notifications" (the 100 newest). A change writes only the rows
// it touches and, once stored, is applied to the list in memory; only then
// is it published. Changes run one after another, so two in quick
// succession both land, in the order they were asked for.
class APP_EXPORT NotificationsNotifier : public QObject {
    Q_OBJECT
  public:
    static constexpr int kStoredMax = 100;
    static inline const QString kKey = QStringLiteral("app_notifications");
    // Set once the history was started: a cleared history is not a new one.
    static inline const QString kStartedKey = QStringLiteral("app_notifications_started");

    explicit NotificationsNotifier(QObject *parent = nullptr);

    // The list, loaded on first use.
    QCoro::Task<QList<AppNotification>> current();

    QCoro::Task<void> pousser(NotifDraft draft);
    QCoro::Task<void> marquerLu(QString id);
    QCoro::Task<void> marquerToutLu();
    QCoro::Task<void> vider();

  signals:
    void changed();
    void turnOver();
    void loadOver();

  private:
    // Ends the current change's turn however the change ends.
    class TurnGuard {
      public:
        explicit TurnGuard(NotificationsNotifier *owner) : m_owner(owner) {}
        TurnGuard(const TurnGuard &) = delete;
        TurnGuard &operator=(const TurnGuard &) = delete;
        ~TurnGuard();

      private:
        QPointer<NotificationsNotifier> m_owner;
    };

    // Ends the current load however it ends.
    class LoadGuard {
      public:
        explicit LoadGuard(NotificationsNotifier *owner) : m_owner(owner) {}
        LoadGuard(const LoadGuard &) = delete;
        LoadGuard &operator=(const LoadGuard &) = delete;
        ~LoadGuard();

      private:
        QPointer<NotificationsNotifier> m_owner;
    };

    using Change = std::function<QList<AppNotification>(const QList<AppNotification> &)>;
    QCoro::Task<void> apply(Change change);
    QCoro::Task<void> takeTurn();
    void endTurn();
    void forget();

    std::optional<QList<AppNotification>> m_list;
    bool m_busy = false;
    bool m_loading = false;
};

// Reads the stored rows (storing the welcome item on a first start), newest
// first. Throws FormatError when one cannot be read, or when an older list
// that could not be moved to rows is still kept as one text.
APP_EXPORT QCoro::Task<QList<AppNotification>> loadNotifications();

// The item a device shows before anything happened.
APP_EXPORT AppNotification welcomeNotification();

// The list as QML rows (AppNotification::toVariant), newest first; kept for
// the life of the container.
APP_EXPORT extern const ProviderDef notificationsProvider;
// How many items are unread; 0 when the list could not be loaded.
APP_EXPORT extern const ProviderDef notifsNonLuesProvider;

// Posts an item from any feature without waiting; a failure to store it is
// the notifier's business, never the caller's.
APP_EXPORT void pousserNotif(ProviderContainer *container, NotifDraft draft);
APP_EXPORT void pousserNotif(ProviderRef &ref, NotifDraft draft);
