#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ApiClient;

// Ends sessions on the back end, however their access token stands. A
// sign-out names its session by the refresh token (POST "/auth/logout"
// {refreshToken}), which the back end takes once the access token has
// expired; the access token goes too, as the bearer, for a back end that
// reads only that one, and should such a back end refuse it as expired the
// session is renewed once and ended with the new pair.
//
// A sign-out that gets no answer (offline, the back end out of reach or
// failing) is sent at the next connection: whenever the back end next
// answers a request with success, and at the next start. What it needs, the
// refresh token, is a secret: it is kept in the secret store beside the
// tokens (TokenStorage), never in the preferences. A mark on the device,
// which holds no secret, says that one waits, so a start with none never
// opens the secret store.
class APP_EXPORT SignOuts : public QObject {
    Q_OBJECT
  public:
    // One per provider container, with the container's shared client.
    explicit SignOuts(QObject *container);

    // Ends on the back end the session stored now, and during a view as
    // another user the administrator's own set aside beside it. Waits for
    // the back end (each request within the client's time limit); what did
    // not go is kept for later. Never throws.
    QCoro::Task<void> endStoredSession();
    // Keeps the end of the stored session for the next connection, sending
    // nothing now: a start that does not keep the session. Never throws.
    static QCoro::Task<void> endStoredSessionLater();
    // Sends the sign-outs kept for later; each the back end answered is
    // forgotten. A call while a sending runs has it go once more after.
    QCoro::Task<void> sendKept();

    // Whether a sign-out waits to be sent (the device's mark), as last known.
    static bool waiting();

  signals:
    // A sending of the kept sign-outs ended (tests wait for it).
    void sent();

  private:
    ApiClient *m_api = nullptr;
    bool m_sending = false;
    bool m_again = false;
};
