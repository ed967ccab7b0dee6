#include "admin_money.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include "admin_api.h"
#include "admin_rules.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/navigation/navigator.h"
#include "core/shell.h"

namespace {
const bool registered =
    Navigator::registerScreen(QStringLiteral("WalletAdminScreen"),
                              QStringLiteral("features/admin/presentation/WalletAdminScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("MontantsAReverserScreen"),
                              QStringLiteral("features/admin/presentation/MontantsAReverserScreen.qml"));

QCoro::Task<QVariant> readAnswer(ProviderRef &ref, QString path, bool list) {
    const QJsonValue answer = co_await ref.container()->notifier<ApiClient>()->get(path);
    if (list && !answer.isArray())
        throw ProgrammingError("une liste était attendue");
    if (!list && !answer.isObject())
        throw ProgrammingError("un objet était attendu");
    co_return answer.toVariant();
}

QString text(const QVariant &v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}
} // namespace

const ProviderDef
    walletAdminOverviewProvider(QStringLiteral("walletAdminOverviewProvider"), [](ProviderRef &ref) {
        return readAnswer(ref, QStringLiteral("/vovad/wallet/admin/overview"), false);
    });
const ProviderDef
    walletAdminPayoutsProvider(QStringLiteral("walletAdminPayoutsProvider"), [](ProviderRef &ref) {
        return readAnswer(ref, QStringLiteral("/vovad/wallet/admin/payouts"), true);
    });
const ProviderDef
    reversementsAdminProvider(QStringLiteral("reversementsAdminProvider"), [](ProviderRef &ref) {
        return readAnswer(ref, QStringLiteral("/vovad/booking-links/admin/reversements"), true);
    });

QJsonObject AdminMoneyApi::paidBody(const QString &ref, bool simulation) {
    QJsonObject body;
    if (!ref.isEmpty())
        body.insert(QStringLiteral("ref"), ref);
    if (simulation)
        body.insert(QStringLiteral("simulation"), true);
    return body;
}

QCoro::Task<void> AdminMoneyApi::markPayoutPaid(QString id, QString ref, bool simulation) {
    const QJsonObject body = paidBody(ref, simulation);
    co_await m_api->patch(QStringLiteral("/vovad/wallet/admin/payouts/") + encodePathSegment(id) +
                              QStringLiteral("/paid"),
                          body);
}

QCoro::Task<void> AdminMoneyApi::markPayoutFailed(QString id, QString reason) {
    QJsonObject body;
    if (!reason.isEmpty())
        body.insert(QStringLiteral("reason"), reason);
    co_await m_api->patch(QStringLiteral("/vovad/wallet/admin/payouts/") + encodePathSegment(id) +
                              QStringLiteral("/failed"),
                          body);
}

QCoro::Task<void> AdminMoneyApi::markDepositPaidOut(QString id) {
    co_await m_api->patch(QStringLiteral("/vovad/booking-links/admin/reversements/") + encodePathSegment(id) +
                          QStringLiteral("/mark-paid"));
}

QVariantMap AdminMoneyRules::depositGroups(const QVariant &deposits) {
    QVariantList reverser, attente, reverse;
    double totalReverser = 0, totalReverse = 0;
    for (const QVariant &item : deposits.toList()) {
        const QVariantMap d = item.toMap();
        const QString status = text(d.value(QStringLiteral("status")));
        const bool paidOut = d.value(QStringLiteral("paidOut")).typeId() == QMetaType::Bool &&
                             d.value(QStringLiteral("paidOut")).toBool();
        const double amount = AdminRules::amount(d.value(QStringLiteral("amount")));
        if (status == u"RELEASED" && !paidOut) {
            reverser.append(d);
            totalReverser += amount;
        }
        if (status == u"HELD")
            attente.append(d);
        if (paidOut) {
            reverse.append(d);
            totalReverse += amount;
        }
    }
    return {{QStringLiteral("reverser"), reverser},
            {QStringLiteral("attente"), attente},
            {QStringLiteral("reverse"), reverse},
            {QStringLiteral("totalReverser"), totalReverser},
            {QStringLiteral("totalReverse"), totalReverse}};
}

QString AdminMoneyRules::methodLabel(const QVariant &code) {
    const QString c = text(code);
    if (c == u"WAVE")
        return QStringLiteral("Wave");
    if (c == u"ORANGE_MONEY")
        return QStringLiteral("Orange Money");
    if (c == u"MTN_MOMO")
        return QStringLiteral("MTN Money");
    if (c == u"MOOV_MONEY")
        return QStringLiteral("Moov Money");
    if (c == u"CASH")
        return QStringLiteral("Espèces");
    return c;
}

QString AdminMoneyRules::accountLine(const QVariant &deposit) {
    const QVariantMap d = deposit.toMap();
    const QString number = text(d.value(QStringLiteral("payoutNumber")));
    if (number.isEmpty())
        return QString();
    return methodLabel(d.value(QStringLiteral("payoutMethod"))) + QStringLiteral(" · ") + number;
}

bool AdminMoneyRules::isSimulation(const QVariant &payout) {
    return text(payout.toMap().value(QStringLiteral("mode"))) == u"SIMULATION";
}

QString AdminMoneyRules::requestedLine(const QVariant &payout) {
    const QString when = AdminRules::dateTimeAsWritten(payout.toMap().value(QStringLiteral("createdAt")));
    if (when.isEmpty())
        return QString();
    return QStringLiteral("Demandé le ") + when +
           (isSimulation(payout) ? QStringLiteral(" · SIMULATION") : QString());
}

AdminMoneyDesk::AdminMoneyDesk(QObject *parent) : QObject(parent), m_container(ProviderContainer::current()) {
    Q_UNUSED(registered);
}

template <typename Work> void AdminMoneyDesk::run(const QString &id, Work work) {
    if (busy() || !m_container)
        return;
    m_busyId = id.isEmpty() ? QStringLiteral("-") : id;
    emit busyChanged();
    [](QPointer<AdminMoneyDesk> self, ProviderContainer *container, Work work) -> QCoro::Task<void> {
        co_await work(container, self);
        if (!self)
            co_return;
        self->m_busyId.clear();
        emit self->busyChanged();
    }(QPointer<AdminMoneyDesk>(this), m_container, std::move(work));
}

void AdminMoneyDesk::markPaid(const QString &id, const QString &ref, bool simulation) {
    const QString trimmed = ref.trimmed();
    run(id,
        [id, trimmed, simulation](ProviderContainer *container,
                                  QPointer<AdminMoneyDesk> self) -> QCoro::Task<void> {
            try {
                co_await AdminMoneyApi(container->notifier<ApiClient>())
                    .markPayoutPaid(id, trimmed, simulation);
                container->invalidate(walletAdminPayoutsProvider);
                container->invalidate(walletAdminOverviewProvider);
                if (self)
                    Shell::instance()->showSnackTone(QStringLiteral("Retrait marqué payé"),
                                                     QStringLiteral("success"));
            } catch (...) {
                if (self)
                    Shell::instance()->showSnack(failureText(std::current_exception())
                                                     .replace(QStringLiteral("Exception: "), QString()),
                                                 4000, true);
            }
        });
}

void AdminMoneyDesk::markFailed(const QString &id, const QString &reason) {
    const QString trimmed = reason.trimmed();
    run(id, [id, trimmed](ProviderContainer *container, QPointer<AdminMoneyDesk> self) -> QCoro::Task<void> {
        try {
            co_await AdminMoneyApi(container->notifier<ApiClient>()).markPayoutFailed(id, trimmed);
            container->invalidate(walletAdminPayoutsProvider);
            container->invalidate(walletAdminOverviewProvider);
            if (self)
                Shell::instance()->showSnackTone(QStringLiteral("Retrait marqué échoué (fonds rendus)"),
                                                 QStringLiteral("success"));
        } catch (...) {
            if (self)
                Shell::instance()->showSnack(
                    failureText(std::current_exception()).replace(QStringLiteral("Exception: "), QString()),
                    4000, true);
        }
    });
}

void AdminMoneyDesk::markDepositPaidOut(const QString &id) {
    run(id, [id](ProviderContainer *container, QPointer<AdminMoneyDesk> self) -> QCoro::Task<void> {
        try {
            co_await AdminMoneyApi(container->notifier<ApiClient>()).markDepositPaidOut(id);
            container->invalidate(reversementsAdminProvider);
        } catch (...) {
            if (self)
                Shell::instance()->showSnack(
                    QStringLiteral("Échec : ") + failureText(std::current_exception()), 4000, true);
        }
    });
}
