/*
 * Loads what the dashboard shows and subscribes to the changes that can make it stale. One
 * provider function gathers four back-end answers into a single DashboardData, another adds up
 * today's valid sales register by register, and a third passes on the visibility held by the
 * notifier. The last two listen to signals before they read; the first subscribes to nothing
 * itself.
 */
#include "dashboard_providers.h"

#include "core/time/day_watcher.h"

#include <QJsonDocument>
#include <QPointer>

#include "core/api/api_client.h"
#include "core/session/session_stamp.h"
#include "core/storage/preferences.h"
#include "core/time/app_clock.h"
#include "dashboard_data.h"
#include "features/pos/data/pos_sales_events.h"
#include "features/pos/data/pos_storage.h"

namespace {
const QString kHiddenKey = QStringLiteral("onboarding_premiers_pas_masque");
// The call runs while static objects are built, and kHiddenKey must stay above it because
// initialisation follows the order of definition. Device lifetime suits a choice about the device,
// whereas current_user below lasts for a session.
const bool kHiddenKeyDeclared = KeyLifetimes::declare(kHiddenKey, KeyLifetime::Device,
                                                      "the first-steps card, once hidden on this device");
const QString kUserKey = QStringLiteral("current_user");
const bool kUserKeyDeclared = KeyLifetimes::declare(kUserKey, KeyLifetime::Session,
                                                    "the signed-in user as \"/auth/me\" gives it again");

// Waits for a read that may fail, so that every read ends before the load
// reports the first failure.
QCoro::Task<QJsonValue> settle(QCoro::Task<QJsonValue> read, std::exception_ptr *failure) {
    try {
        co_return co_await read;
    } catch (...) {
        // Keeps the first failure in the order of waiting, not in time: if finance fails early and
        // reservations fails later, the reservations error is the one reported.
        if (!*failure)
            *failure = std::current_exception();
    }
    // This null only fills the slot of a failed read; loadDashboard rethrows before it uses any
    // answer.
    co_return QJsonValue();
}

QCoro::Task<QVariant> loadDashboard(ProviderRef &ref) {
    ApiClient *api = ref.container()->notifier<ApiClient>();
    // Taken before the first wait, so it names the session that asked for the reads. The user is
    // stored later under this account, not under whichever one is current by then.
    const SessionStamp stamp = SessionStamp::now();
    // Tasks start when called: the four reads run side by side.
    const QueryParams none;
    auto reservations =
        api->getCached(QStringLiteral("/vovad/reservations/dashboard"), none, QJsonValue::Object);
    auto finance = api->getCached(QStringLiteral("/vovad/finance/summary"), none, QJsonValue::Object);
    auto espaces = api->getCached(QStringLiteral("/vovad/espaces"), none, QJsonValue::Array);
    auto me = api->getCached(QStringLiteral("/auth/me"), none, QJsonValue::Object);
    std::exception_ptr failure;
    DashboardAnswers answers;
    answers.reservations = co_await settle(std::move(reservations), &failure);
    answers.finance = co_await settle(std::move(finance), &failure);
    answers.espaces = co_await settle(std::move(espaces), &failure);
    answers.me = co_await settle(std::move(me), &failure);
    if (failure)
        std::rethrow_exception(failure);

    const DashboardRead read = readDashboard(answers);
    const QString user = QString::fromUtf8(QJsonDocument(read.user).toJson(QJsonDocument::Compact));
    // The user as this session's account read it, in that account's space.
    stamp.ensureCurrent();
    if (!stamp.account().isEmpty())
        co_await Preferences::instance().setValueFor(stamp.account(), kUserKey, user);
    co_return QVariant::fromValue(read.data);
}

QCoro::Task<QVariant> countTodaysSales(ProviderRef &ref) {
    // Counted again when a new day starts and whenever sales are written.
    ref.listen(ref.container()->notifier<DayWatcher>(), &DayWatcher::changed);
    // Both subscriptions come before the first co_await, so they are in place while the count is
    // suspended.
    ref.listen(&PosSalesEvents::instance(), &PosSalesEvents::changed);
    // Counted by the store over today's sales, without reading one.
    const QDate today = AppClock::now().date();
    // The day is fixed before this wait, so each register is counted for the same date even if
    // midnight passes in between.
    const QList<Caisse> caisses = co_await loadCaisses();
    int count = 0;
    for (const Caisse &caisse : caisses)
        count += co_await compterVentesValidesDuJour(caisse.id, today);
    co_return count;
}

QCoro::Task<QVariant> readPremiersPas(ProviderRef &ref) {
    auto *notifier = ref.container()->notifier<PremiersPasNotifier>();
    ref.listen(notifier, &PremiersPasNotifier::changed);
    co_return notifier->visible();
}
} // namespace

int countSalesOn(const QList<Vente> &ventes, const QDate &day) {
    // Cancelled sales and sales without a valid date are left out: three sales on the day, one of
    // them cancelled, give 2.
    return int(std::count_if(ventes.begin(), ventes.end(), [&day](const Vente &vente) {
        return !vente.annule && vente.createdAt.isValid() && vente.createdAt.date() == day;
    }));
}

const ProviderDef dashboardProvider(QStringLiteral("dashboardProvider"), loadDashboard);
const ProviderDef posVentesCountProvider(QStringLiteral("posVentesCountProvider"), countTodaysSales);
const ProviderDef premiersPasVisibleProvider(QStringLiteral("premiersPasVisibleProvider"), readPremiersPas,
                                             /*autoDispose*/ false);

PremiersPasNotifier::PremiersPasNotifier(QObject *parent) : QObject(parent) {
    // The task starts at once and is not awaited, so the card counts as shown until the stored
    // choice arrives.
    charger();
}

QCoro::Task<void> PremiersPasNotifier::charger() {
    QPointer<PremiersPasNotifier> self(this);
    try {
        // With no stored choice, value_or(false) means not hidden, so the card stays and no signal
        // is sent.
        const std::optional<bool> hidden = co_await Preferences::instance().getBool(kHiddenKey);
        if (self)
            self->setVisible(!hidden.value_or(false));
    } catch (...) {
        // Unreadable choice: the card stays, which is the safe side.
    }
}

QCoro::Task<void> PremiersPasNotifier::masquer() {
    QPointer<PremiersPasNotifier> self(this);
    // The notifier may be destroyed during this wait, hence the test of self before touching it.
    co_await Preferences::instance().setBool(kHiddenKey, true);
    if (self)
        self->setVisible(false);
}

QCoro::Task<void> PremiersPasNotifier::reafficher() {
    QPointer<PremiersPasNotifier> self(this);
    co_await Preferences::instance().setBool(kHiddenKey, false);
    if (self)
        self->setVisible(true);
}

void PremiersPasNotifier::setVisible(bool visible) {
    // Followers read again on each signal, so an unchanged value sends none.
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit changed();
}
