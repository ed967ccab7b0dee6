/*
 * Sends the money requests to the back end and checks the shape of what comes back. Reads go
 * through the providers at the end: each loader gives a path and a French name to readObject() or
 * readObjects(), which wait for the answer and convert it to QVariant maps or lists. Writes go
 * through PayoutApi and WalletApi, which build a body, wait for the ApiClient and return the
 * answer. A wrong shape is reported by throwing FormatError, while the administrator's marks
 * return whatever JSON came.
 */
#include "money_api.h"

#include <QJsonArray>

#include "core/api/api_client.h"
#include "core/api/api_config.h"

namespace {
// The cast is not checked at run time: the QObject handed to the two constructors must really be a
// ProviderContainer.
ApiClient *apiOf(QObject *container) {
    return static_cast<ProviderContainer *>(container)->notifier<ApiClient>();
}

QJsonObject objectAnswer(const QJsonValue &answer) {
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Réponse inattendue du serveur"));
    return answer.toObject();
}

// The idempotency key is set even when it is empty, but the account is left unset unless one is
// named, so that an empty text is never taken for an account.
RequestOptions withKey(const QString &key, const QString &account = {}) {
    RequestOptions options;
    options.idempotencyKey = key;
    if (!account.isEmpty())
        options.account = account;
    return options;
}

// Only an absent text becomes null; a text that is present but empty is still sent as "".
QJsonValue orNull(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// An empty value leaves the key out altogether, giving {} rather than {"ref": ""}.
QJsonObject oneKeyUnlessEmpty(const QString &key, const QString &value) {
    QJsonObject body;
    if (!value.isEmpty())
        body.insert(key, value);
    return body;
}

// Each read is a coroutine of its own with its path and name as values:
// a capturing lambda as coroutine would read its captures from the lambda
// object, which may be gone when it resumes.
QCoro::Task<QVariant> readObject(ProviderRef &ref, QString path, QString what) {
    // The ref is used before the wait only, so nothing after the co_await depends on it still
    // being there. The path and the name are parameters by value and live in the coroutine's own
    // frame.
    ApiClient *api = ref.container()->notifier<ApiClient>();
    const QJsonValue answer = co_await api->get(path);
    co_return moneyObjectOf(answer, what);
}

QCoro::Task<QVariant> readObjects(ProviderRef &ref, QString path, QString what) {
    ApiClient *api = ref.container()->notifier<ApiClient>();
    const QJsonValue answer = co_await api->get(path);
    co_return moneyObjectsOf(answer, what);
}

// The loaders are plain functions, not coroutines: they start the read and return its task. Their
// strings are moved into that read's frame, so nothing of the loader is needed once it has
// returned.
QCoro::Task<QVariant> loadCompte(ProviderRef &ref) {
    return readObject(ref, QStringLiteral("/organization/payout"), QStringLiteral("Compte de réception"));
}
QCoro::Task<QVariant> loadWallet(ProviderRef &ref) {
    return readObject(ref, QStringLiteral("/vovad/wallet"), QStringLiteral("Portefeuille"));
}
QCoro::Task<QVariant> loadDeposits(ProviderRef &ref) {
    return readObjects(ref, QStringLiteral("/vovad/booking-links/deposits"), QStringLiteral("Acomptes"));
}
QCoro::Task<QVariant> loadReversements(ProviderRef &ref) {
    return readObjects(ref, QStringLiteral("/vovad/booking-links/admin/reversements"),
                       QStringLiteral("Reversements"));
}
QCoro::Task<QVariant> loadOverview(ProviderRef &ref) {
    return readObject(ref, QStringLiteral("/vovad/wallet/admin/overview"), QStringLiteral("Vue d'ensemble"));
}
QCoro::Task<QVariant> loadPayouts(ProviderRef &ref) {
    return readObjects(ref, QStringLiteral("/vovad/wallet/admin/payouts"), QStringLiteral("Retraits"));
}
} // namespace

// `what` opens the message, so the user can tell which read went wrong: "Portefeuille : réponse
// inattendue du serveur".
QVariantMap moneyObjectOf(const QJsonValue &answer, const QString &what) {
    if (!answer.isObject())
        throw FormatError(what + QStringLiteral(" : réponse inattendue du serveur"));
    return answer.toObject().toVariantMap();
}

QVariantList moneyObjectsOf(const QJsonValue &answer, const QString &what) {
    if (!answer.isArray())
        throw FormatError(what + QStringLiteral(" : réponse inattendue du serveur"));
    QVariantList out;
    for (const QJsonValue &element : answer.toArray()) {
        // One element that is not an object refuses the whole list, where MoneyRead::objectsOf()
        // would skip it: a total over a shortened list would look right and be wrong. An empty
        // array is accepted and gives an empty list.
        if (!element.isObject())
            throw FormatError(what + QStringLiteral(" : réponse inattendue du serveur"));
        out.append(element.toObject().toVariantMap());
    }
    return out;
}

// The container is both the QObject parent, which deletes this object, and the source of the
// ApiClient, which is only borrowed.
PayoutApi::PayoutApi(QObject *container) : QObject(container), m_api(apiOf(container)) {}

// The name comes before the number here. Both have the same type, so swapping them at a call
// compiles and stores each under the other's key.
QCoro::Task<QJsonObject> PayoutApi::save(QString method, std::optional<QString> name,
                                         std::optional<QString> number) {
    QJsonObject body;
    body.insert(QLatin1String("payoutMethod"), method);
    body.insert(QLatin1String("payoutNumber"), orNull(number));
    body.insert(QLatin1String("payoutName"), orNull(name));
    const QJsonValue answer = co_await m_api->put(QStringLiteral("/organization/payout"), body);
    co_return objectAnswer(answer);
}

// The id passes through pathId() before it is joined to the path. The answer is handed back
// without a check of its shape, unlike that of save().
QCoro::Task<QJsonValue> PayoutApi::adminMarkPaid(QString id) {
    const QString path = apiPath({"/vovad/booking-links/admin/reversements/", pathId(id), "/mark-paid"});
    co_return co_await m_api->patch(path);
}

WalletApi::WalletApi(QObject *container) : QObject(container), m_api(apiOf(container)) {}

QCoro::Task<QJsonObject> WalletApi::simulerCredit(double montant, QString idempotencyKey, QString compte) {
    QJsonObject body;
    // A JSON double: QJsonDocument writes a whole value without its ".0",
    // which the back end reads as the same number.
    body.insert(QLatin1String("montant"), montant);
    body.insert(QLatin1String("clientNom"), QStringLiteral("Client test"));
    const RequestOptions options = withKey(idempotencyKey, compte);
    const QJsonValue answer =
        co_await m_api->post(QStringLiteral("/vovad/wallet/simulate-credit"), body, options);
    co_return objectAnswer(answer);
}

// No amount is sent, so the caller cannot choose one here. To repeat a request whose answer was
// lost, pass the same key again; a new key makes it a new request.
QCoro::Task<QJsonObject> WalletApi::demanderRetrait(QString idempotencyKey, QString compte) {
    const QJsonObject empty;
    const RequestOptions options = withKey(idempotencyKey, compte);
    const QJsonValue answer = co_await m_api->post(QStringLiteral("/vovad/wallet/payout"), empty, options);
    co_return objectAnswer(answer);
}

// "simulation" is left out when false, not sent as false. An empty ref without simulation
// therefore sends {}, and an empty ref with it sends {"simulation": true}.
QCoro::Task<QJsonValue> WalletApi::adminMarkPaid(QString id, QString ref, bool simulation) {
    const QString path = apiPath({"/vovad/wallet/admin/payouts/", pathId(id), "/paid"});
    QJsonObject body = oneKeyUnlessEmpty(QStringLiteral("ref"), ref);
    if (simulation)
        body.insert(QStringLiteral("simulation"), true);
    co_return co_await m_api->patch(path, body);
}

QCoro::Task<QJsonValue> WalletApi::adminMarkFailed(QString id, QString reason) {
    const QString path = apiPath({"/vovad/wallet/admin/payouts/", pathId(id), "/failed"});
    const QJsonObject body = oneKeyUnlessEmpty(QStringLiteral("reason"), reason);
    co_return co_await m_api->patch(path, body);
}

// Each definition ties a name to its loader. The loader decides the value's type: a QVariantMap
// when it calls readObject(), a QVariantList when it calls readObjects().
const ProviderDef compteReceptionProvider(QStringLiteral("compteReceptionProvider"), loadCompte);
const ProviderDef walletProvider(QStringLiteral("walletProvider"), loadWallet);
const ProviderDef ownerDepositsProvider(QStringLiteral("ownerDepositsProvider"), loadDeposits);
const ProviderDef adminReversementsProvider(QStringLiteral("adminReversementsProvider"), loadReversements);
const ProviderDef adminWalletOverviewProvider(QStringLiteral("adminWalletOverviewProvider"), loadOverview);
const ProviderDef adminWalletPayoutsProvider(QStringLiteral("adminWalletPayoutsProvider"), loadPayouts);
