/*
 * Sorts the deposits an administrator must pay out, words the lines shown for deposits and
 * withdrawals, and sends the marks that settle them. The rules hold no state: they flatten the
 * answer with MoneyRead::plain, then read its fields. The desk's three marks go through run(),
 * which holds one busy id from the tap until the work ends. A mark that succeeds invalidates the
 * providers it affects, so the lists are read again from the back end and never patched here.
 */
#include "admin_money.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include "core/api/api_exception.h"
#include "core/money/money_api.h"
#include "core/money/money_readers.h"
#include "core/navigation/navigator.h"
#include "core/shell.h"

namespace {
// Runs while the program's static objects are initialised, so both names are known before a screen
// is opened. The && links the calls: the second registration runs only if the first returned true.
const bool registered =
    Navigator::registerScreen(QStringLiteral("WalletAdminScreen"),
                              QStringLiteral("features/admin/presentation/WalletAdminScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("MontantsAReverserScreen"),
                              QStringLiteral("features/admin/presentation/MontantsAReverserScreen.qml"));
} // namespace

// Deposits of 5000 RELEASED, 2000 HELD and 3000 RELEASED with paidOut give reverser [5000],
// attente [2000] and reverse [3000], with totalReverser 5000 and totalReverse 3000. Held money
// enters neither sum.
QVariantMap AdminMoneyRules::depositGroups(const QVariant &deposits) {
    QVariantList reverser, attente, reverse;
    double totalReverser = 0, totalReverse = 0;
    for (const QVariant &item : MoneyRead::objectsOf(MoneyRead::plain(deposits))) {
        const QVariantMap d = item.toMap();
        const QString status = MoneyRead::text(d, QStringLiteral("status"));
        const bool paidOut = MoneyRead::isTrue(d, QStringLiteral("paidOut"));
        const double amount = MoneyRead::amount(d, QStringLiteral("amount"));
        // RELEASED alone is not enough: a deposit keeps that status once paid out, and without the
        // paidOut test it would be counted as still owed.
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

QString AdminMoneyRules::accountLine(const QVariant &deposit) {
    const QVariantMap d = MoneyRead::plain(deposit).toMap();
    const QString number = MoneyRead::text(d, QStringLiteral("payoutNumber"));
    // A payout method without a number gives no line, since there is nothing to send money to.
    if (number.isEmpty())
        return QString();
    return MoneyRead::methodLabel(MoneyRead::text(d, QStringLiteral("payoutMethod"))) +
           QStringLiteral(" · ") + number;
}

bool AdminMoneyRules::isSimulation(const QVariant &payout) {
    return MoneyRead::text(MoneyRead::plain(payout).toMap(), QStringLiteral("mode")) == u"SIMULATION";
}

QString AdminMoneyRules::requestedLine(const QVariant &payout) {
    const QString when =
        MoneyRead::dateTimeAsWritten(MoneyRead::plain(payout).toMap().value(QStringLiteral("createdAt")));
    if (when.isEmpty())
        return QString();
    return QStringLiteral("Demandé le ") + when +
           (isSimulation(payout) ? QStringLiteral(" · SIMULATION") : QString());
}

AdminMoneyDesk::AdminMoneyDesk(QObject *parent) : QObject(parent), m_container(ProviderContainer::current()) {
    Q_UNUSED(registered);
}

// The work is a parameter of the inner coroutine, so its captures live in that coroutine's frame
// until the back end answers. A work must catch its own failures: an exception leaving it would
// skip the clearing below and keep the desk busy.
template <typename Work> void AdminMoneyDesk::run(const QString &id, Work work) {
    if (busy() || !m_container)
        return;
    // busy() is read from this text being non-empty, so an empty id is replaced by "-"; otherwise
    // a second write could start during the first.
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
                co_await container->notifier<WalletApi>()->adminMarkPaid(id, trimmed, simulation);
                // The reloads come before the test on self: the payout has changed even if the
                // screen closed meanwhile, and only the snack bar depends on the desk.
                container->invalidate(adminWalletPayoutsProvider);
                container->invalidate(adminWalletOverviewProvider);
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
            co_await container->notifier<WalletApi>()->adminMarkFailed(id, trimmed);
            container->invalidate(adminWalletPayoutsProvider);
            container->invalidate(adminWalletOverviewProvider);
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

// Success shows no snack bar here; the reloaded list is the only sign. A failure keeps its full
// text behind "Échec : ".
void AdminMoneyDesk::markDepositPaidOut(const QString &id) {
    run(id, [id](ProviderContainer *container, QPointer<AdminMoneyDesk> self) -> QCoro::Task<void> {
        try {
            co_await container->notifier<PayoutApi>()->adminMarkPaid(id);
            container->invalidate(adminReversementsProvider);
        } catch (...) {
            if (self)
                Shell::instance()->showSnack(
                    QStringLiteral("Échec : ") + failureText(std::current_exception()), 4000, true);
        }
    });
}
