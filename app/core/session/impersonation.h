#pragma once

#include <QObject>
#include <QQmlEngine>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ApiClient;

// Swaps the stored session for another user's while a platform
// administrator views the app as that user, and back. The administrator's
// own tokens and account are set aside in the secret store beside the
// tokens (TokenStorage), with the name shown in the bar, so the view comes
// back after a restart and "Quitter" can always restore the administrator.
// The viewed user's session runs in that user's own account space: its
// cached answers, role and queued writes never mix with the
// administrator's, and its token renewals use its own refresh token.
class APP_EXPORT ImpersonationService {
  public:
    struct Grant {
        QString access;
        QString refresh; // the viewed user's own; empty when the back end gave none
        QString accountId;
        QString role; // "" for an organisation's owner
    };
    // Sets the administrator's session aside (unless a view already did:
    // a view started from a view keeps the administrator's, never the
    // viewed user's), then makes the viewed user's the stored session.
    static QCoro::Task<void> enter(Grant grant, QString shownName);
    // Puts the set-aside session back, when there is one, and removes the
    // set-aside entries in every case.
    static QCoro::Task<void> exit();
    // The name of the view that was running when the app last stopped, or
    // "" when none (nothing set aside).
    static QCoro::Task<QString> runningView();
    // The administrator's own tokens set aside while a view runs (empty
    // when none): a sign-out during a view ends that session too.
    struct SetAside {
        QString access;
        QString refresh;
    };
    static QCoro::Task<SetAside> setAside();
};

// The view's state for the shell: the viewed user's display name, empty when
// no view runs. The app-wide bar watches it.
class APP_EXPORT ImpersonationNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  public:
    explicit ImpersonationNotifier(QObject *parent = nullptr) : QObject(parent) {}
    QString name() const { return m_name; }
    bool busy() const { return m_busy; }
    void setName(const QString &name);

    // Swaps the tokens in, then shows the bar.
    QCoro::Task<void> start(ImpersonationService::Grant grant, QString name);
    // Puts the administrator's own tokens back, then hides the bar.
    QCoro::Task<void> stop();
    // At start-up, with a stored session: the bar of the view still running.
    QCoro::Task<void> restore();
    // For the bar's "Quitter": stop, then MainScreen as the only route. A
    // second press while the first runs does nothing.
    Q_INVOKABLE void quitter();

  signals:
    void changed();
    void busyChanged();

  private:
    void forgetCachedRole();
    QString m_name;
    bool m_busy = false;
};
