/*
 * Signs a user in and keeps the busy flag and error text that the login form shows. signIn guards
 * against a second run and reports through signals, while signInNow does the work: it posts the
 * credentials, stores the session, then registers the push token. Failures come back from
 * signInNow as text to show, with an empty text meaning success.
 */
#include "login_controller.h"

#include <QJsonObject>
#include <QPointer>

#include "core/api/api_client.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/storage/preferences.h"
#include "features/notifications/data/push_service.h"

namespace {
QString failureText(const std::exception &e) {
    if (const auto *api = dynamic_cast<const ApiException *>(&e))
        return api->message;
    if (dynamic_cast<const TimeoutError *>(&e) || dynamic_cast<const NetworkError *>(&e))
        return QStringLiteral("Connexion impossible. Vérifiez votre réseau et réessayez.");
    return QStringLiteral("Une erreur est survenue");
}
} // namespace

QCoro::Task<QString> LoginController::signInNow(QString login, QString password, bool stayConnected) {
    // The login is trimmed but the password is left as typed, since spaces may belong to it.
    login = login.trimmed();
    if (login.isEmpty() || password.isEmpty())
        co_return QStringLiteral("Saisissez votre identifiant et votre mot de passe.");
    ApiClient *api = ProviderContainer::current()->notifier<ApiClient>();
    try {
        RequestOptions options;
        options.timeout = ApiClient::kLongTimeout;
        const QJsonObject body{{QStringLiteral("login"), login}, {QStringLiteral("password"), password}};
        const QJsonValue answer = co_await api->post(QStringLiteral("/auth/app-login"), body, options);
        const QString access = answer.toObject().value(QStringLiteral("accessToken")).toString();
        // An answer without a token is a failed sign-in, never an empty
        // session that would open the main screen.
        if (access.isEmpty())
            co_return QStringLiteral("Le serveur n'a pas ouvert de session. Réessayez.");
        const QString refresh = answer.toObject().value(QStringLiteral("refreshToken")).toString();
        co_await Preferences::instance().setBool(QStringLiteral("stay_connected"), stayConnected);
        // The account id is awaited before begin is called, so a failure to find it leaves no
        // session started.
        co_await Session::begin(access, refresh, co_await Session::accountIdFor(api, answer, login));
        co_await PushService::registerTokenNow();
        co_return QString();
    } catch (const std::exception &e) {
        co_return failureText(e);
    }
}

void LoginController::signIn(const QString &login, const QString &password, bool stayConnected) {
    if (m_busy)
        return;
    m_busy = true;
    m_error.clear();
    emit changed();
    // The values travel as parameters because a coroutine keeps its parameters in its own frame,
    // whereas captures would die with this temporary lambda at the first suspension.
    [](LoginController *self, QString l, QString p, bool stay) -> QCoro::Task<void> {
        // The controller may be deleted during the request. signInNow touches no member, and the
        // guard is tested before any is written.
        QPointer<LoginController> guard(self);
        const QString error = co_await self->signInNow(l, p, stay);
        if (!guard)
            co_return;
        guard->m_busy = false;
        guard->m_error = error;
        emit guard->changed();
        if (error.isEmpty())
            emit guard->signedIn();
    }(this, login, password, stayConnected);
}
