#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"

class ApiClient;

// The back-end access of the money screens, the owner's and the platform
// administrator's alike. Nothing here is stored on the device or queued
// offline: reads use the plain GET, so they fail while offline.

// The receiving account and the deposits paid out. One per container
// (`container->notifier<PayoutApi>()`), on the ApiClient read once.
class APP_EXPORT PayoutApi : public QObject {
    Q_OBJECT
  public:
    explicit PayoutApi(QObject *container);
    // PUT /organization/payout {payoutMethod, payoutNumber, payoutName};
    // an absent number or name goes as null. The answer must be an object.
    QCoro::Task<QJsonObject> save(QString method, std::optional<QString> name, std::optional<QString> number);
    // PATCH /vovad/booking-links/admin/reversements/<id>/mark-paid, no body.
    QCoro::Task<QJsonValue> adminMarkPaid(QString id);

  private:
    ApiClient *m_api;
};

// The wallet: withdrawals, test credits and the administrator's marks.
class APP_EXPORT WalletApi : public QObject {
    Q_OBJECT
  public:
    explicit WalletApi(QObject *container);
    // POST /vovad/wallet/simulate-credit {montant (always with a fraction
    // part), clientNom: "Client test"}. The answer must be an object.
    // `compte`, when named: sent with that account's token alone.
    QCoro::Task<QJsonObject> simulerCredit(double montant, QString idempotencyKey = {}, QString compte = {});
    // POST /vovad/wallet/payout {}: the back end withdraws what it counts as
    // available. The key makes a request sent again after a lost answer
    // count once. The answer must be an object.
    QCoro::Task<QJsonObject> demanderRetrait(QString idempotencyKey = {}, QString compte = {});
    // PATCH /vovad/wallet/admin/payouts/<id>/paid {ref} ({} for an empty ref).
    // A withdrawal made from test credits is paid only as a simulation: the
    // back end refuses one unless the body also says {"simulation": true}.
    QCoro::Task<QJsonValue> adminMarkPaid(QString id, QString ref, bool simulation = false);
    // PATCH /vovad/wallet/admin/payouts/<id>/failed {reason} ({} when empty).
    QCoro::Task<QJsonValue> adminMarkFailed(QString id, QString reason);

  private:
    ApiClient *m_api;
};

// Future providers, each released when nothing watches it. Object providers
// fail unless the answer is a JSON object, list providers unless it is a
// JSON array of objects. Their values are QVariantMap / QVariantList.
APP_EXPORT extern const ProviderDef compteReceptionProvider; // GET /organization/payout
APP_EXPORT extern const ProviderDef walletProvider;          // GET /vovad/wallet
// The owner's deposits to receive; the booking links' escrow screen reads
// the same path through a provider of its own (depositsProvider), and
// invalidating one does not refresh the other.
APP_EXPORT extern const ProviderDef ownerDepositsProvider;     // GET /vovad/booking-links/deposits
APP_EXPORT extern const ProviderDef adminReversementsProvider; // GET /vovad/booking-links/admin/reversements
APP_EXPORT extern const ProviderDef adminWalletOverviewProvider; // GET /vovad/wallet/admin/overview
APP_EXPORT extern const ProviderDef adminWalletPayoutsProvider;  // GET /vovad/wallet/admin/payouts

// The shapes the providers accept, for whoever reads the same paths.
APP_EXPORT QVariantMap moneyObjectOf(const QJsonValue &answer, const QString &what);
APP_EXPORT QVariantList moneyObjectsOf(const QJsonValue &answer, const QString &what);
