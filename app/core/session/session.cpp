#include "session.h"

#include <QJsonObject>

#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/json/json_numbers.h"
#include "core/session/view_only.h"
#include "core/storage/preferences.h"

namespace {
const QString kSessionAccount = QStringLiteral("session_account");
// Read at start, before any account is known; removed when the session ends.
const bool kSessionAccountDeclared =
    KeyLifetimes::declare(kSessionAccount, KeyLifetime::Device, "which account the device's session is");

QString idText(const QJsonValue &v) {
    if (v.isString())
        return v.toString().trimmed();
    // A whole number that a double holds exactly; anything else is no id.
    if (const JsonNumbers::Whole number =
            JsonNumbers::whole(v, -JsonNumbers::kExactMax, JsonNumbers::kExactMax))
        return QString::number(*number);
    return {};
}
} // namespace

Session::AccountUnknown::AccountUnknown()
    : std::runtime_error("Votre compte n'a pas pu être identifié. Réessayez dans un instant.") {}

QCoro::Task<void> Session::begin(QString access, QString refresh, QString accountId) {
    if (accountId.trimmed().isEmpty())
        throw AccountUnknown();
    Preferences &prefs = Preferences::instance();
    const QString previous = prefs.account();
    // A session signed into is the user's own, never a view.
    if (ViewOnly::active())
        co_await ViewOnly::end();
    co_await bindAccount(accountId);
    try {
        co_await TokenStorage::save(access, refresh);
    } catch (...) {
        // No session after all: the namespace goes back to what it was.
        prefs.setAccount(previous);
        throw;
    }
}

QCoro::Task<void> Session::bindAccount(QString accountId) {
    if (accountId.trimmed().isEmpty())
        throw AccountUnknown();
    co_await Preferences::instance().setString(kSessionAccount, accountId);
    Preferences::instance().setAccount(accountId);
}

QCoro::Task<void> Session::restore() {
    QString account;
    try {
        account = (co_await Preferences::instance().getString(kSessionAccount)).value_or(QString());
    } catch (...) {
        // No store: no account, so the splash asks for a sign-in.
    }
    Preferences::instance().setAccount(account);
    // A session runs only under its account: without one there is none to
    // read, and a start with nobody signed in never opens the secure store.
    if (account.isEmpty())
        TokenStorage::instance().assumeSignedOut();
    // A view as another user still running writes nothing, from the start.
    co_await ViewOnly::restore();
}

bool Session::hasAccount() {
    return !Preferences::instance().account().isEmpty();
}

QString Session::userIdOf(const QJsonValue &answer) {
    return idText(answer.toObject().value(QStringLiteral("user")).toObject().value(QStringLiteral("id")));
}

QCoro::Task<QString> Session::accountIdFor(ApiClient *api, QJsonValue answer, QString access) {
    const QString fromAnswer = userIdOf(answer);
    if (!fromAnswer.isEmpty())
        co_return fromAnswer;
    if (!api)
        throw AccountUnknown();
    QJsonValue me;
    try {
        // The tokens are not stored yet: the new access token goes with
        // this one read, which is never renewed.
        RequestOptions options;
        options.bearer = access;
        options.opensSession = true;
        me = co_await api->request("GET", QStringLiteral("/auth/me"), std::nullopt, QueryParams(), false,
                                   options);
    } catch (...) {
        throw AccountUnknown();
    }
    const QString fromMe = userIdOf(me);
    if (fromMe.isEmpty())
        throw AccountUnknown();
    co_return fromMe;
}
