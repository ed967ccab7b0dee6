#include "session.h"

#include <QCryptographicHash>
#include <QJsonObject>

#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/storage/preferences.h"

namespace {
const QString kSessionAccount = QStringLiteral("session_account");

QString idText(const QJsonValue &v) {
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return {};
}
} // namespace

QCoro::Task<void> Session::begin(QString access, QString refresh, QString accountId) {
    co_await TokenStorage::save(access, refresh);
    co_await bindAccount(accountId);
}

QCoro::Task<void> Session::bindAccount(QString accountId) {
    co_await Preferences::instance().setString(kSessionAccount, accountId);
    Preferences::instance().setAccount(accountId);
}

QCoro::Task<void> Session::restore() {
    try {
        const std::optional<QString> account = co_await Preferences::instance().getString(kSessionAccount);
        Preferences::instance().setAccount(account.value_or(QString()));
    } catch (...) {
        // No store: the session runs without a namespace.
    }
}

QCoro::Task<QString> Session::accountIdFor(ApiClient *api, QJsonValue answer, QString login) {
    QString id =
        idText(answer.toObject().value(QStringLiteral("user")).toObject().value(QStringLiteral("id")));
    if (id.isEmpty() && api) {
        try {
            const QJsonValue me = co_await api->get(QStringLiteral("/auth/me"));
            id = idText(me.toObject().value(QStringLiteral("id")));
        } catch (...) {
        }
    }
    if (id.isEmpty()) {
        const QByteArray digest =
            QCryptographicHash::hash(login.trimmed().toLower().toUtf8(), QCryptographicHash::Sha256);
        id = QStringLiteral("login-") + QString::fromLatin1(digest.toHex().left(16));
    }
    co_return id;
}
