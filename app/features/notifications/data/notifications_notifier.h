#pragma once

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "app_notification.h"
#include "core/providers/provider_container.h"

// The device's notification history, newest first, kept under
// "app_notifications". Each change is applied to the stored list inside one
// atomic preferences update and, once stored, to the list in memory; only
// then is it published. Two changes in quick succession therefore both land,
// in the order they were asked for.
class APP_EXPORT NotificationsNotifier : public QObject {
    Q_OBJECT
  public:
    static constexpr int kStoredMax = 100;
    static inline const QString kKey = QStringLiteral("app_notifications");

    explicit NotificationsNotifier(QObject *parent = nullptr);

    // The list, loaded on first use.
    QCoro::Task<QList<AppNotification>> current();

    QCoro::Task<void> pousser(NotifDraft draft);
    QCoro::Task<void> marquerLu(QString id);
    QCoro::Task<void> marquerToutLu();
    QCoro::Task<void> vider();

  signals:
    void changed();

  private:
    using Change = std::function<QList<AppNotification>(const QList<AppNotification> &)>;
    QCoro::Task<void> apply(Change change);
    void forget();

    std::optional<QList<AppNotification>> m_list;
};

// Reads the stored list (storing the welcome item on a first start), newest
// first. Throws FormatError when the stored text is not a readable list.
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
