#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderContainer;

// The administration screens' writes. Each screen holds one desk; `busy`
// is set while one of its writes runs, and a write asked meanwhile is
// refused, so a button that changes something sends once. Results come back
// as snack bars (skipped once the screen is gone) and provider reloads.
class APP_EXPORT AdminDesk : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  public:
    explicit AdminDesk(QObject *parent = nullptr);
    bool busy() const { return m_busy; }

    // Platform settings: saves, then reloads the settings.
    Q_INVOKABLE void saveSetting(const QString &key, const QString &value);
    // A user's account: the answer's state comes back through
    // activeChanged(userId, active), as the back end holds it.
    Q_INVOKABLE void setUserActive(const QString &userId, bool active, const QString &successText);
    // A member of an organisation: reloads that organisation's detail.
    Q_INVOKABLE void setMemberActive(const QString &orgId, const QString &userId, bool active);
    // "Voir comme": the grant, the viewed user's own account and role, the
    // swap, then the main screen as that user.
    Q_INVOKABLE void viewAs(const QString &userId, const QString &name);
    // Access requests: the change, then the list read again before the
    // desk is free.
    Q_INVOKABLE void setBetaEnabled(bool enabled);
    Q_INVOKABLE void setBetaStatus(const QString &id, const QString &status);
    Q_INVOKABLE void deleteBetaRequest(const QString &id);
    // The download page: every text, trimmed.
    Q_INVOKABLE void saveLanding(const QVariantMap &texts);

    QCoro::Task<void> viewAsNow(QString userId, QString name);

  signals:
    void busyChanged();
    void activeChanged(const QString &userId, bool active);
    void saved();

  private:
    template <typename Work> void run(Work work);
    QCoro::Task<void> betaChange(std::function<QCoro::Task<void>()> change);
    ProviderContainer *m_container = nullptr;
    bool m_busy = false;
};

// The user search: nothing until asked, then the back end's matches.
class APP_EXPORT AdminUserSearch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList results READ results NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
  public:
    explicit AdminUserSearch(QObject *parent = nullptr) : QObject(parent) {}
    QVariantList results() const { return m_results; }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    Q_INVOKABLE void search(const QString &text);
    // The state the back end answered for one user of the results.
    Q_INVOKABLE void setActive(const QString &userId, bool active);
    QCoro::Task<void> searchNow(QString text);

  signals:
    void changed();

  private:
    QVariantList m_results;
    bool m_loading = false;
    QString m_error;
    quint64 m_generation = 0;
};
