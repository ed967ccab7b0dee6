/*
 * Opens a session by one of three ways: marketplace sign-in, a new account or a team code. Each
 * way obtains an answer holding tokens and passes it to startSession, which finds the account and
 * begins the session. finishSession must come after that, to register the push token and have the
 * role read again; for sign-in the caller does it. Failures travel as exceptions, and each way has
 * a message function that turns them into French text for the screen.
 */
#include "auth_flows.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/token_storage.h"
#include "core/models/sectors.h"
#include "core/permissions/roles.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "features/notifications/data/push_service.h"

namespace AuthFlows {

// The text is written for the user: joinMessage shows what() unchanged, decoded as UTF-8.
SessionRefused::SessionRefused()
    : std::runtime_error("Le serveur n'a pas ouvert de session. Réessayez dans un instant.") {}

namespace {
const QString kMarketplacePath = QStringLiteral("/wp-json/zelka-resi/v1/auth/app-token");
constexpr std::chrono::milliseconds kMarketplaceTimeout{30000};

// Rethrowing is the way to learn the type held by an exception_ptr; nothing escapes, since the
// last handler takes the rest.
bool isTimeoutOrConnection(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const TimeoutError &) {
        return true;
    } catch (const NetworkError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString withoutExceptionPrefix(QString text) {
    const int at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

// The marketplace's answer: its status and, on 200, its token.
struct MarketplaceAnswer {
    int status = 0;
    QString token;
};

QCoro::Task<MarketplaceAnswer> askMarketplace(QString login, QString password) {
    const QUrl url(MarketplaceConfig::baseUrl() + kMarketplacePath);
    // Tested before the request is built, so the password is not sent to an address that isSafe
    // rejects.
    if (!MarketplaceConfig::isSafe(url))
        throw NetworkError(QStringLiteral("Adresse du site Zelka non sécurisée"));
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    const QJsonObject body{{QStringLiteral("login"), login}, {QStringLiteral("password"), password}};
    // A local of the coroutine, so it lives in the frame until the awaited answer has arrived.
    QNetworkAccessManager http;
    const RawAnswer raw = co_await sendHttp(
        http, request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact), kMarketplaceTimeout);
    MarketplaceAnswer answer{raw.status, {}};
    // A body that is not JSON, or has no token, leaves the token empty instead of throwing; signIn
    // then treats the 200 as no usable answer.
    if (raw.status == 200)
        answer.token = QJsonDocument::fromJson(raw.body).object().value(QStringLiteral("token")).toString();
    co_return answer;
}

ApiClient *apiOf(ProviderContainer *container) {
    return container->notifier<ApiClient>();
}

RequestOptions longWait() {
    RequestOptions options;
    options.timeout = ApiClient::kLongTimeout;
    return options;
}
} // namespace

// Throws before Session::begin when the access token is missing or the account cannot be found, so
// a failed start does not begin a session.
QCoro::Task<void> startSession(ProviderContainer *container, QJsonValue answer) {
    const QJsonObject tokens = answer.toObject();
    const QString access = tokens.value(QStringLiteral("accessToken")).toString();
    if (access.isEmpty())
        throw SessionRefused();
    // The account first: without it there is no session at all.
    const QString account = co_await Session::accountIdFor(apiOf(container), answer, access);
    co_await Session::begin(access, tokens.value(QStringLiteral("refreshToken")).toString(), account);
}

QCoro::Task<void> finishSession(ProviderContainer *container) {
    co_await PushService::registerTokenNow();
    container->invalidate(currentRoleProvider);
}

// Only an identifier containing @ is lower-cased; any other form keeps its capitals and loses just
// the outer spaces.
QString normaliseIdentifier(const QString &identifier) {
    const QString trimmed = identifier.trimmed();
    return trimmed.contains(QLatin1Char('@')) ? trimmed.toLower() : trimmed;
}

// A 200 with a token goes to the exchange; a 200 without one, or a 503, goes to app-login; a 400
// or 401 goes to neither and ends as the 401 thrown below. An exception from the marketplace call
// or from the exchange leaves at once, without trying app-login.
QCoro::Task<QJsonValue> signIn(ProviderContainer *container, QString identifier, QString password) {
    const QString login = normaliseIdentifier(identifier);
    const MarketplaceAnswer marketplace = co_await askMarketplace(login, password);
    // Undefined is distinct from a JSON null: a null answer from the back end counts as an answer,
    // and startSession then refuses it for lack of a token.
    QJsonValue answer(QJsonValue::Undefined); // "no answer yet"
    if (marketplace.status == 200 && !marketplace.token.isEmpty()) {
        const QJsonObject body{{QStringLiteral("token"), marketplace.token},
                               {QStringLiteral("deviceName"), QStringLiteral("Zelka Ridad")}};
        answer =
            co_await apiOf(container)->post(QStringLiteral("/auth/app-token-exchange"), body, longWait());
    }
    // A 400 or 401 from the marketplace is final; anything else falls back
    // on the back end's own accounts.
    if (answer.isUndefined() && marketplace.status != 401 && marketplace.status != 400) {
        const QJsonObject body{{QStringLiteral("login"), login}, {QStringLiteral("password"), password}};
        answer = co_await apiOf(container)->post(QStringLiteral("/auth/app-login"), body, longWait());
    }
    if (answer.isUndefined())
        throw ApiException(401, QStringLiteral("Identifiants refusés"));
    co_await startSession(container, answer);
    co_return answer;
}

// The wording is tested before the type, so a failure whose text mentions 401, "incorrect" or
// "invalide" is reported as wrong credentials even if it is also a network error.
QString signInMessage(std::exception_ptr failure) {
    const QString text = failureText(failure);
    if (text.contains(QLatin1String("401")) || text.contains(QLatin1String("incorrect")) ||
        text.contains(QLatin1String("invalide")))
        return QStringLiteral("Identifiants Zelka incorrects");
    if (isTimeoutOrConnection(failure))
        return QStringLiteral(
            "Le serveur met du temps à répondre (démarrage). Patientez quelques secondes puis "
            "réessayez.");
    return withoutExceptionPrefix(text);
}

// The password is sent exactly as typed, since trimming would change it. A blank last name or
// phone is left out of the body, not sent as an empty text.
QJsonObject registrationBody(const RegisterForm &form) {
    QJsonObject body{{QStringLiteral("email"), form.email.trimmed()},
                     {QStringLiteral("password"), form.password},
                     {QStringLiteral("firstName"), form.firstName.trimmed()}};
    if (!form.lastName.trimmed().isEmpty())
        body.insert(QStringLiteral("lastName"), form.lastName.trimmed());
    if (!form.phone.trimmed().isEmpty())
        body.insert(QStringLiteral("phone"), form.phone.trimmed());
    return body;
}

QCoro::Task<void> registerAccount(ProviderContainer *container, RegisterForm form) {
    const QJsonValue answer =
        co_await apiOf(container)->post(QStringLiteral("/auth/register"), registrationBody(form), longWait());
    // The session must be open before the sector is saved, because that call is made for the new
    // account. If startSession throws, the sector is not tried.
    co_await startSession(container, answer);
    try {
        const QStringList sectors{form.sector};
        co_await SectorsApi(apiOf(container)).set(sectors);
    } catch (...) {
        // The account exists; the sector can be set later in the profile.
    }
    co_await finishSession(container);
}

QString registerMessage(std::exception_ptr failure) {
    const QString text = withoutExceptionPrefix(failureText(failure));
    if (text.contains(QLatin1String("existe déjà")) || text.contains(QLatin1String("409")))
        return QStringLiteral("Un compte existe déjà avec cet email. Connectez-vous.");
    if (isTimeoutOrConnection(failure))
        return QStringLiteral("Le serveur met du temps à répondre (démarrage). Réessayez.");
    return text;
}

QString normaliseCode(const QString &code) {
    return code.trimmed().toUpper();
}

// Eight characters are the four of "ZEL-" plus four more, which are not examined. Capitals matter,
// so the code must go through normaliseCode first.
bool codeLooksValid(const QString &code) {
    return code.startsWith(QLatin1String("ZEL-")) && code.size() == 8;
}

QCoro::Task<QString> joinTeam(ProviderContainer *container, QString code, QString phone) {
    QJsonObject body{{QStringLiteral("code"), normaliseCode(code)}};
    if (!phone.trimmed().isEmpty())
        body.insert(QStringLiteral("telephone"), phone.trimmed());
    RequestOptions options;
    // Tells the API client that this call is the one that opens a session.
    options.opensSession = true;
    const QJsonValue answer =
        co_await apiOf(container)->post(QStringLiteral("/vovad/equipe/rejoindre"), body, options);
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Réponse inattendue du serveur"));
    co_await startSession(container, answer);
    // A missing or unrecognised role name becomes serveur, so a new member always gets a role.
    const EmployeeRole role =
        Roles::fromName(answer.toObject().value(QStringLiteral("role")).toString(), EmployeeRole::serveur);
    // Saved before finishSession invalidates currentRoleProvider, so a reading made after that
    // comes when the new role is already stored.
    co_await saveCurrentRole(role);
    co_await finishSession(container);
    co_return Roles::name(role);
}

// A 404 and a 400 share one message, so the user is not told whether the code is unknown or no
// longer valid. Other API errors show the server's own text, and a type not caught by name falls
// to the network message.
QString joinMessage(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        if (e.statusCode == 404 || e.statusCode == 400)
            return QStringLiteral("Code invalide, expiré ou désactivé.");
        return e.message;
    } catch (const SessionRefused &e) {
        return QString::fromUtf8(e.what());
    } catch (const Session::AccountUnknown &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Connexion impossible. Vérifiez votre réseau et réessayez.");
    }
}

} // namespace AuthFlows
