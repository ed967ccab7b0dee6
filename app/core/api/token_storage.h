#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"

// The signed-in user's two tokens, kept in the platform's secret store (the
// "secure_storage" plug-in). On a desktop without a secret service the
// tokens are held in memory for this run only, and the user is told once
// that the session will not survive a restart. Tokens never go to a file in
// the clear.
class APP_EXPORT TokenStorage : public QObject {
    Q_OBJECT
  public:
    static TokenStorage &instance();

    static QCoro::Task<void> save(QString access, QString refresh);
    static QCoro::Task<std::optional<QString>> getAccess();
    static QCoro::Task<std::optional<QString>> getRefresh();

    // Ends the stored session: removes both tokens, the cached answers and
    // every key of the session, keeping the device keys (theme,
    // "stay_connected", the hidden onboarding card) and the records that
    // exist only on this device (the offline queue, ...), which stay under
    // their account and come back when it signs in again.
    static QCoro::Task<void> clear();

    bool memoryOnly() const { return m_memoryOnly; }

  signals:
    // Emitted once per run, the first time the secret store is missing.
    void insecureSessionWarning(const QString &message);

  private:
    TokenStorage() = default;
    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<void> write(QString key, QString value);
    QCoro::Task<void> erase(QString key);
    void fallBackToMemory();

    bool m_memoryOnly = false;
    bool m_warned = false;
    QHash<QString, QString> m_memory;
};
