#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/session/session_stamp.h"

// The signed-in user's two tokens, kept in the platform's secret store (the
// "secure_storage" plug-in). The store is read once per session and the
// tokens kept in memory: every request needs the access token, and a real
// keyring answers in milliseconds. On a desktop without a secret service
// the tokens are held in memory for this run only, and the user is told
// once that the session will not survive a restart. Tokens never go to a
// file in the clear.
class APP_EXPORT TokenStorage : public QObject {
    Q_OBJECT
  public:
    static TokenStorage &instance();

    // Stores the tokens of a session that starts (a sign-in, a view as
    // another user, the administrator's own back).
    static QCoro::Task<void> save(QString access, QString refresh);
    // Stores the tokens a renewal gave the session `stamp` was taken in, only
    // while that session runs; false when it ended first (nothing stored).
    static QCoro::Task<bool> saveRenewed(SessionStamp stamp, QString access, QString refresh);
    static QCoro::Task<std::optional<QString>> getAccess();
    static QCoro::Task<std::optional<QString>> getRefresh();

    // Ends the stored session: removes both tokens and the keys and record
    // lists declared for the session (KeyLifetimes: the cached answers, the
    // role, ...). The device's keys stay, and so do the account's, in its
    // space, until it signs in again; a key nobody declared is kept too.
    static QCoro::Task<void> clear();
    // Removes the two tokens only (a stored session that lost its account).
    static QCoro::Task<void> forgetTokens();
    // With nobody signed in: removes the session's keys found outside every
    // account's space.
    static QCoro::Task<void> forgetSessionKeysOutsideAccounts();

    // Further entries of the secret store that belong to the session (an
    // administrator's own tokens set aside while viewing the app as another
    // user): same store, same fallback to memory, and clear() removes every
    // declared one with the tokens. Declared once, at load time.
    static bool declareSessionSecret(const QString &key);
    static QCoro::Task<std::optional<QString>> readSecret(QString key);
    static QCoro::Task<void> writeSecret(QString key, QString value);
    static QCoro::Task<void> eraseSecret(QString key);
    // Nobody is signed in on this device (no session account is stored):
    // there are no tokens for this run, known without opening the secure
    // store. Whatever the store may still hold belongs to no session, is
    // never sent, and the next sign-in writes over it.
    void assumeSignedOut();

    // Set when the back end refused to renew the session, until the next
    // session is stored: what is still running from the old one must not
    // send anything more.
    bool sessionEnded() const { return m_sessionEnded; }
    void markSessionEnded() { m_sessionEnded = true; }

    bool memoryOnly() const { return m_memoryOnly; }

  signals:
    // Emitted once per run, the first time the secret store is missing.
    void insecureSessionWarning(const QString &message);
    void loadFinished();
    // A session's tokens were stored where there were none (a sign-in, not a
    // renewal): what belongs to one session can be read now.
    void sessionStored();
    // The session's tokens are gone (a sign-out, a refused renewal, a start
    // that does not keep the session): what it opened must close with it.
    void sessionCleared();

  private:
    TokenStorage();
    QCoro::Task<void> ensureLoaded();
    QCoro::Task<bool> store(std::optional<SessionStamp> renewing, QString access, QString refresh);
    QCoro::Task<std::optional<QString>> readStore(QString key);
    QCoro::Task<void> write(QString key, QString value);
    QCoro::Task<void> erase(QString key);
    QCoro::Task<void> eraseBoth();
    void fallBackToMemory();
    void storeReplaced();
    void invalidateLoad();

    bool m_memoryOnly = false;
    bool m_warned = false;
    QHash<QString, QString> m_memory;

    // What the secret store holds, once read.
    bool m_loaded = false;
    bool m_loading = false;
    quint64 m_generation = 0; // a read that began before a save or clear is stale
    std::optional<QString> m_access;
    std::optional<QString> m_refresh;
    bool m_sessionEnded = false;
};
