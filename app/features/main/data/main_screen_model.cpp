/*
 * Keeps what the main screen shows in step with the providers behind it. The constructor watches
 * the role, the modules, the tab and the unsynced sales; a change in one of them leads to
 * update(), which works everything out again and signals only the parts that differ. Taps go the
 * other way: they write to the tab notifier, never to the shown values, and come back through
 * update(). Beside this, the model starts the offline queue's replay and the sending of waiting
 * sales, and reloads the dashboard.
 */
#include "main_screen_model.h"

#include <QTimer>

#include "core/features/module_flags.h"
#include "core/navigation/destinations.h"
#include "core/navigation/navigator.h"
#include "core/offline/connectivity.h"
#include "core/offline/offline_queue.h"
#include "core/permissions/roles.h"
#include "core/providers/provider_container.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_sync_service.h"

namespace {
const bool kScreensRegistered =
    Navigator::registerScreen(QStringLiteral("MainScreen"),
                              QStringLiteral("features/main/presentation/MainScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("PlusHubScreen"),
                              QStringLiteral("features/main/presentation/PlusHubScreen.qml"));

// No role comes back while the watch is missing, has no value yet or holds an empty name. update()
// passes that absence on to destinationsPour(), so the destinations are worked out even before the
// role is known.
std::optional<EmployeeRole> roleFrom(const ProviderWatch *watch) {
    if (!watch || !watch->entry()->hasValue() || watch->entry()->value().toString().isEmpty())
        return std::nullopt;
    return Roles::fromName(watch->entry()->value().toString(), EmployeeRole::caissier);
}

// Reloads the providers of a name when that provider exists in this build.
void invalidateByName(ProviderContainer *container, const char *name) {
    // Looked up by text, so a name with no provider behind it does nothing.
    if (const ProviderDef *def = ProviderDef::byName(QString::fromLatin1(name)))
        container->invalidateFamily(*def);
}
} // namespace

MainScreenModel::MainScreenModel(QObject *parent)
    : QObject(parent), m_container(ProviderContainer::current()) {
    // Without a container the watches and the tab stay null and the defaults stand: the role reads
    // as loading and the lists are empty. The methods below test these pointers for that reason.
    if (!m_container)
        return;
    m_tab = m_container->notifier<MainTabNotifier>();
    connect(m_tab, &MainTabNotifier::changed, this, &MainScreenModel::update);
    m_role = m_container->watch(currentRoleProvider, {}, this);
    m_flags = m_container->watch(featuresProvider, {}, this);
    connect(m_role->entry(), &ProviderEntry::changed, this, &MainScreenModel::update);
    connect(m_flags->entry(), &ProviderEntry::changed, this, &MainScreenModel::update);
    // When this provider does not exist, m_unsyncedSales stays null and the badge stays at 0.
    if (const ProviderDef *sales = ProviderDef::byName(QStringLiteral("ventesNonSyncProvider"))) {
        m_unsyncedSales = m_container->watch(*sales, {}, this);
        connect(m_unsyncedSales->entry(), &ProviderEntry::changed, this, &MainScreenModel::update);
    }
    // Picks up values the providers already hold: the connections above only tell of later
    // changes.
    update();

    // Back online: send what waited. The first value never counts as "back".
    auto *connectivity = m_container->notifier<Connectivity>();
    auto *queue = m_container->notifier<OfflineQueue>();
    connect(connectivity, &Connectivity::offlineChanged, this,
            [queue](bool offline, bool wasOffline, bool wasKnown) {
                if (wasKnown && wasOffline && !offline)
                    queue->startReplay();
            });
    watchQueue();
    // The main screen opens at each sign-in and each start signed in: the
    // sales that waited for finance go then, not when the till is opened.
    QTimer::singleShot(
        0, this, [container = m_container] { container->notifier<VentesNonSyncNotifier>()->relancer(); });
}

// Writes gone out change the dashboard's figures: it reads them again once
// the queue has settled (once per replay, not per write). The reservations
// lists follow the queue themselves.
void MainScreenModel::watchQueue() {
    auto *queue = m_container->notifier<OfflineQueue>();
    // The starting point for the comparison below. With 3 writes waiting, a settling at 1 reloads
    // the dashboard and 1 becomes the new mark; settling at 1 again reloads nothing, as no write
    // has left.
    m_lastQueueCount = queue->count();
    connect(queue, &OfflineQueue::settled, this, [this, queue] {
        const int now = queue->count();
        if (now < m_lastQueueCount)
            invalidateByName(m_container, "dashboardProvider");
        m_lastQueueCount = now;
    });
}

QVariant MainScreenModel::flags() const {
    return m_flags && m_flags->entry()->hasValue() ? m_flags->entry()->value() : QVariant();
}

void MainScreenModel::update() {
    // Only a first load counts. During a reload the earlier value is still there, so the screen is
    // not sent back to its loading state.
    const bool roleLoading = !m_role || (m_role->entry()->loading() && !m_role->entry()->hasValue());
    const QList<Destination> list = destinationsPour(roleFrom(m_role), flags());
    const QVariantList destinations = toVariant(list);
    // The inner max keeps the upper bound from falling to -1 on an empty list, which std::clamp
    // does not allow. With 4 destinations, a tab index of 6 shows 3; the tab's own index is left
    // as it was.
    const int currentIndex = m_tab ? std::clamp(m_tab->index(), 0, std::max(0, int(list.size()) - 1)) : 0;
    const QVariantList hubSections = toVariant(plusHubSections(flags()));
    const QString hubScreen = m_tab ? m_tab->hubScreen() : QString();
    const QVariantMap hubProperties = m_tab ? m_tab->hubProperties() : QVariantMap();
    const int caisseBadge = m_unsyncedSales && m_unsyncedSales->entry()->hasValue()
                                ? m_unsyncedSales->entry()->value().toInt()
                                : 0;
    // Stores the new value before signalling, so a handler that reads the property back gets the
    // new one.
    const auto change = [this](auto &shown, const auto &now, void (MainScreenModel::*signal)()) {
        if (shown == now)
            return;
        shown = now;
        emit(this->*signal)();
    };
    // The destinations first: when the role is known, its destinations are
    // already being made (the main screen shows once they are).
    change(m_destinations, destinations, &MainScreenModel::destinationsChanged);
    change(m_roleLoading, roleLoading, &MainScreenModel::roleLoadingChanged);
    change(m_currentIndex, currentIndex, &MainScreenModel::currentIndexChanged);
    change(m_hubSections, hubSections, &MainScreenModel::hubSectionsChanged);
    // Screen and properties share one signal and are both stored before it, so QML never pairs a
    // new screen with the old properties.
    if (m_hubScreen != hubScreen || m_hubProperties != hubProperties) {
        m_hubScreen = hubScreen;
        m_hubProperties = hubProperties;
        emit hubChanged();
    }
    change(m_caisseBadge, caisseBadge, &MainScreenModel::caisseBadgeChanged);
}

bool MainScreenModel::roleLoading() const {
    return m_roleLoading;
}

QVariantList MainScreenModel::destinations() const {
    return m_destinations;
}

int MainScreenModel::currentIndex() const {
    return m_currentIndex;
}

QVariantList MainScreenModel::hubSections() const {
    return m_hubSections;
}
QString MainScreenModel::hubScreen() const {
    return m_hubScreen;
}
QVariantMap MainScreenModel::hubProperties() const {
    return m_hubProperties;
}

int MainScreenModel::caisseBadge() const {
    return m_caisseBadge;
}

// The index is not checked here; update() clamps it when it reads it back.
void MainScreenModel::select(int index) {
    if (!m_tab)
        return;
    m_tab->setHubScreen(QString());
    m_tab->setIndex(index);
}

void MainScreenModel::openHub(const QString &screen, const QVariantMap &properties) {
    if (m_tab)
        m_tab->setHubScreen(screen, properties);
}

void MainScreenModel::selectDestination(const QString &label) {
    // The leading :: reaches the free function; the bare name would find this method.
    if (m_container)
        ::selectDestination(m_container, label);
}

void MainScreenModel::markShellConnected() {
    if (!PosSessions::instance()->connecte())
        PosSessions::instance()->setConnecte(true);
}

QVariantList ShellNavigation::plusHubSections(const QVariant &flags) const {
    // An undefined or null value from QML becomes an invalid QVariant, the same form flags() gives
    // while the modules are not loaded.
    return toVariant(::plusHubSections(flags.isValid() && !flags.isNull() ? flags : QVariant()));
}
