#include "sign_outs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QCoro/QCoroSignal>

#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/providers/provider_container.h"
#include "core/session/impersonation.h"
#include "core/storage/preferences.h"

namespace {
// The refresh tokens of the sessions still to end, a JSON list, in the secret
// store. Not a session secret: it outlives the sign-out that wrote it.
const QString kKept = QStringLiteral("sign_outs_to_send");
// No secret: only that the list above is not empty.
const QString kWaiting = QStringLiteral("sign_out_waiting");
const bool kWaitingDeclared = KeyLifetimes::declare(
    kWaiting, KeyLifetime::Device, "a sign-out waits for the next connection (its token is in the secret store)");

// Unknown until the device's mark is first read.
std::optional<bool> g_waiting;

// The kept list is read, changed and written one change at a time.
class KeptGate : public QObject {
    Q_OBJECT
  public:
    static KeptGate &instance() {
        static KeptGate gate;
        return gate;
    }
    bool busy = false;
    void leave() {
        busy = false;
        emit left();
    }
  signals:
    void left();
};

QCoro::Task<void> enterGate() {
    KeptGate &gate = KeptGate::instance();
    while (gate.busy)
        co_await qCoro(&gate, &KeptGate::left);
    gate.busy = true;
}

QStringList parseKept(const std::optional<QString> &text) {
    QStringList tokens;
    if (!text)
        return tokens;
    for (const QJsonValue &v : QJsonDocument::fromJson(text->toUtf8()).array())
        if (v.isString() && !v.toString().isEmpty())
            tokens.append(v.toString());
    return tokens;
}

// Takes `gone` out of the kept list, adds `added`, and stores the result,
// the device's mark with it.
QCoro::Task<void> changeKept(QString gone, QString added) {
    co_await enterGate();
    std::exception_ptr failure;
    try {
        const std::optional<QString> text = co_await TokenStorage::readSecret(kKept);
        QStringList tokens = parseKept(text);
        if (!gone.isEmpty())
            tokens.removeAll(gone);
        if (!added.isEmpty())
            tokens.append(added);
        tokens.removeDuplicates();
        if (tokens.isEmpty()) {
            co_await TokenStorage::eraseSecret(kKept);
            co_await Preferences::instance().remove(kWaiting);
        } else {
            const QByteArray json = QJsonDocument(QJsonArray::fromStringList(tokens)).toJson(QJsonDocument::Compact);
            co_await TokenStorage::writeSecret(kKept, QString::fromUtf8(json));
            co_await Preferences::instance().setBool(kWaiting, true);
        }
        g_waiting = !tokens.isEmpty();
    } catch (...) {
        failure = std::current_exception();
    }
    KeptGate::instance().leave();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> keep(QString refresh) {
    if (refresh.isEmpty())
        co_return;
    try {
        co_await changeKept(QString(), refresh);
    } catch (...) {
        // No store at all: the session cannot be ended later either.
    }
}

// How one sign-out went: ended (or nothing left to end), or to send again
// later with `keep`, the refresh token that names the session by then.
struct Outcome {
    bool ended = false;
    QString keep;
};

RequestOptions withBearer(const QString &access) {
    RequestOptions options;
    options.bearer = access; // empty: no bearer at all
    options.opensSession = true; // goes whoever is signed in, or nobody
    return options;
}

QCoro::Task<Outcome> endOne(ApiClient *api, QString refresh, QString access) {
    const QString logout = QStringLiteral("/auth/logout");
    QJsonObject body;
    if (!refresh.isEmpty())
        body.insert(QStringLiteral("refreshToken"), refresh);
    bool renew = false;
    try {
        const RequestOptions options = withBearer(access);
        co_await api->post(logout, body, options);
        co_return Outcome{true, {}};
    } catch (const ApiException &e) {
        if (e.statusCode >= 500)
            co_return Outcome{false, refresh};
        // 401: a back end that reads only the bearer, which has expired.
        renew = e.statusCode == 401 && !refresh.isEmpty();
    } catch (...) {
        co_return Outcome{false, refresh};
    }
    if (!renew)
        co_return Outcome{true, {}}; // refused: nothing of it left to end
    QJsonValue tokens;
    try {
        const RequestOptions options = withBearer(QString());
        const QJsonObject renewal{{QStringLiteral("refreshToken"), refresh}};
        tokens = co_await api->post(QStringLiteral("/auth/refresh"), renewal, options);
    } catch (const ApiException &e) {
        // Refused: the session is over already. A token spent by a renewal
        // whose answer was lost ends its whole session when it comes back.
        if (e.statusCode < 500)
            co_return Outcome{true, {}};
        co_return Outcome{false, refresh};
    } catch (...) {
        co_return Outcome{false, refresh};
    }
    const QString renewedAccess = tokens.toObject().value(QStringLiteral("accessToken")).toString();
    const QString renewedRefresh = tokens.toObject().value(QStringLiteral("refreshToken")).toString();
    if (renewedAccess.isEmpty())
        co_return Outcome{false, refresh};
    body.insert(QStringLiteral("refreshToken"), renewedRefresh);
    try {
        const RequestOptions options = withBearer(renewedAccess);
        co_await api->post(logout, body, options);
        co_return Outcome{true, {}};
    } catch (const ApiException &e) {
        if (e.statusCode < 500)
            co_return Outcome{true, {}};
    } catch (...) {
    }
    co_return Outcome{false, renewedRefresh.isEmpty() ? refresh : renewedRefresh};
}
} // namespace

SignOuts::SignOuts(QObject *container) : QObject(container) {
    Q_UNUSED(kWaitingDeclared);
    if (auto *providers = qobject_cast<ProviderContainer *>(container))
        m_api = providers->notifier<ApiClient>();
    // The back end took a request: it can be reached, what waits can go.
    // Queued: the request that succeeded finishes first.
    connect(
        &BackEndReach::instance(), &BackEndReach::answered, this,
        [this] {
            if (g_waiting.value_or(false))
                sendKept();
        },
        Qt::QueuedConnection);
}

bool SignOuts::waiting() {
    return g_waiting.value_or(false);
}

QCoro::Task<void> SignOuts::endStoredSession() {
    QString access;
    QString refresh;
    ImpersonationService::SetAside admin;
    try {
        access = (co_await TokenStorage::getAccess()).value_or(QString());
        refresh = (co_await TokenStorage::getRefresh()).value_or(QString());
        admin = co_await ImpersonationService::setAside();
    } catch (...) {
        // Whatever could be read is ended.
    }
    if (!m_api)
        co_return;
    ApiClient *api = m_api;
    if (!refresh.isEmpty() || !access.isEmpty()) {
        const Outcome outcome = co_await endOne(api, refresh, access);
        if (!outcome.ended)
            co_await keep(outcome.keep);
    }
    if (!admin.refresh.isEmpty() || !admin.access.isEmpty()) {
        const Outcome outcome = co_await endOne(api, admin.refresh, admin.access);
        if (!outcome.ended)
            co_await keep(outcome.keep);
    }
}

QCoro::Task<void> SignOuts::endStoredSessionLater() {
    QString refresh;
    ImpersonationService::SetAside admin;
    try {
        refresh = (co_await TokenStorage::getRefresh()).value_or(QString());
        admin = co_await ImpersonationService::setAside();
    } catch (...) {
        co_return;
    }
    co_await keep(refresh);
    co_await keep(admin.refresh);
}

QCoro::Task<void> SignOuts::sendKept() {
    if (m_sending) {
        m_again = true;
        co_return;
    }
    const QPointer<SignOuts> self(this);
    ApiClient *api = m_api;
    m_sending = true;
    do {
        m_again = false;
        try {
            if (!g_waiting) {
                const std::optional<bool> mark = co_await Preferences::instance().getBool(kWaiting);
                if (!g_waiting)
                    g_waiting = mark.value_or(false);
            }
            if (!*g_waiting || !api)
                break;
            const std::optional<QString> text = co_await TokenStorage::readSecret(kKept);
            const QStringList tokens = parseKept(text);
            if (tokens.isEmpty())
                co_await changeKept(QString(), QString()); // the mark outlived its list
            for (const QString &token : tokens) {
                if (!self)
                    co_return;
                const Outcome outcome = co_await endOne(api, token, QString());
                if (outcome.ended || outcome.keep != token) {
                    const QString renewed = outcome.ended ? QString() : outcome.keep;
                    co_await changeKept(token, renewed);
                }
            }
        } catch (...) {
            // The store could not be read or written: the next connection tries again.
        }
        if (!self)
            co_return;
    } while (m_again);
    m_sending = false;
    emit sent();
}

#include "sign_outs.moc"
