/*
 * Gathers what the dashboard page shows from several provider entries and carries out the page's
 * actions. A change in a followed entry reaches the single changed signal, which in turn updates
 * the page's own sources and the signals of the three lists. view() picks the state from the
 * dashboard entry; only the "page" state follows the reservations, orders and sales count. Writes
 * made elsewhere are gathered by a timer and lead to one new reading while the page is shown.
 * Without a provider container the model stays inert and its getters give defaults.
 */
#include "dashboard_model.h"

#include "core/time/day_watcher.h"

#include <QFile>
#include <QJsonArray>
#include <chrono>

#include "core/api/api_client.h"
#include "core/features/module_flags.h"
#include "core/json/json_numbers.h"
#include "core/navigation/destinations.h"
#include "core/navigation/navigator.h"
#include "core/shell.h"
#include "core/time/app_clock.h"
#include "dashboard_providers.h"
#include "dashboard_texts.h"
#include "features/commande_table/data/menu_api.h"
#include "features/reservations/data/reservations_providers.h"

namespace {
// Initialising this constant is what registers the screen; its value is not used otherwise.
const bool registered = Navigator::registerScreen(
    QStringLiteral("DashboardScreen"), QStringLiteral("features/dashboard/presentation/DashboardScreen.qml"));

// Long enough for the writes of one action or one replay to land together.
constexpr std::chrono::milliseconds kAfterWritesDelay{600};

// Kept without a prefix because bellSource needs it twice: with ":/" for QFile and with "qrc:/"
// for the URL.
const QString kBellFile =
    QStringLiteral("qt/qml/Zelka/App/features/notifications/presentation/NotificationBell.qml");

QString spaceName(const QVariantMap &espace) {
    const QString nom = espace.value(QStringLiteral("nom")).toString();
    return nom.isEmpty() ? QStringLiteral("Espace") : nom;
}
} // namespace

// For a screen that is not registered the caller's properties are replaced, not completed: only
// the title is passed on.
void openDashboardTarget(const QString &screen, const QString &title, QVariantMap properties) {
    if (!Navigator::instance()->hasScreen(screen))
        properties = {{QStringLiteral("title"), title}};
    Navigator::instance()->push(screen, properties);
}

DashboardModel::DashboardModel(QObject *parent)
    : QObject(parent), m_container(ProviderContainer::current()), m_inView(new BackInView(this)) {
    Q_UNUSED(registered);
    connect(m_inView, &BackInView::shownChanged, this, &DashboardModel::shownChanged);
    // The first showing reads them already; any later one may come after
    // sales, payments or bookings made on other screens. A load under way
    // reads them now anyway.
    connect(m_inView, &BackInView::cameBack, this, [this] {
        if (m_dashboard && !m_dashboard->entry()->loading())
            readAgain();
    });
    // From here on the watches stay null, so view() says "loading" and the counts are 0.
    if (!m_container)
        return;
    m_dashboard = follow(dashboardProvider);
    m_flags = follow(featuresProvider);
    m_premiersPas = follow(premiersPasVisibleProvider);
    // 18:00 and midnight change what the page shows (the evening card).
    connect(m_container->notifier<DayWatcher>(), &DayWatcher::changed, this, &DashboardModel::changed);
    // Called once by hand, since a dashboard value that is already there may bring no changed
    // signal.
    followPageSources();
    connect(this, &DashboardModel::changed, this, &DashboardModel::followPageSources);
    // A load that starts after a write reads what it wrote.
    connect(m_dashboard->entry(), &ProviderEntry::changed, this, [this] {
        if (m_dashboard && m_dashboard->entry()->loading())
            m_writtenSinceLoad = false;
    });
    m_afterWrites = new QTimer(this);
    m_afterWrites->setSingleShot(true);
    m_afterWrites->setInterval(kAfterWritesDelay);
    connect(m_afterWrites, &QTimer::timeout, this, [this] {
        // The flag is tested again because a load may have started during the delay and cleared
        // it; that load already reads the writes.
        if (m_writtenSinceLoad && shown())
            readAgain();
    });
    connect(&BackEndReach::instance(), &BackEndReach::wrote, this, &DashboardModel::afterWrite);
    connect(this, &DashboardModel::changed, this, &DashboardModel::notifyChangedLists);
    // Fills the kept lists at once, so that later comparisons start from the present content.
    notifyChangedLists();
}

// changed fires for any source, so lists bound to it would be rebuilt for nothing. Each list is
// compared with its kept copy and signals only a real difference: new flags that alter the
// shortcuts alone emit shortcutsChanged and leave the figures and reservations untouched.
void DashboardModel::notifyChangedLists() {
    const auto update = [this](QVariantList &kept, const QVariantList &now,
                               void (DashboardModel::*signal)()) {
        if (kept == now)
            return;
        // Stored before the signal, so a nested changed finds the lists equal and does not emit
        // again.
        kept = now;
        emit(this->*signal)();
    };
    update(m_figures, figures(), &DashboardModel::figuresChanged);
    update(m_prochaines, prochaines(), &DashboardModel::prochainesChanged);
    update(m_shortcuts, shortcuts(), &DashboardModel::shortcutsChanged);
}

// The signal is tied to the entry, not to the watch, so deleting a watch leaves that to the
// entry's own life; the QPointer tells the getters that the watch is gone.
QPointer<ProviderWatch> DashboardModel::follow(const ProviderDef &def, const QVariant &arg) {
    QPointer<ProviderWatch> watch = m_container->watch(def, arg, this);
    connect(watch->entry(), &ProviderEntry::changed, this, &DashboardModel::changed);
    return watch;
}

// The cards' sources are read when the page shows and let go when it
// leaves, so today's count is taken afresh on each return to the page.
void DashboardModel::followPageSources() {
    const QString now = view();
    if (now == m_lastView)
        return;
    // Must be set before the emit below: changed calls this method again, and the nested call
    // stops only because the view is already noted.
    m_lastView = now;
    if (now == u"page") {
        m_toConfirm = follow(reservationsProvider, QStringLiteral("OPTION"));
        m_orders = follow(menuCommandesEnAttenteProvider);
        m_posCount = follow(posVentesCountProvider);
        emit changed();
        return;
    }
    // Between two states other than "page" the pointers are already null, and deleting null does
    // nothing.
    for (QPointer<ProviderWatch> *watch : {&m_toConfirm, &m_orders, &m_posCount}) {
        delete watch->data();
        *watch = nullptr;
    }
}

// An invalid QVariant stands for "not known yet". The getters convert it to their defaults: an
// empty list, 0, or a DashboardData with zero figures.
QVariant DashboardModel::valueOf(const QPointer<ProviderWatch> &watch) const {
    return watch && watch->entry()->hasValue() ? watch->entry()->value() : QVariant();
}

QString DashboardModel::view() const {
    if (!m_dashboard)
        return QStringLiteral("loading");
    const ProviderEntry *entry = m_dashboard->entry();
    // The value is tested before the error, so an entry that holds both still shows its figures
    // rather than the error view.
    if (entry->hasValue())
        return data().aDesEspaces ? QStringLiteral("page") : QStringLiteral("welcome");
    return entry->hasError() ? QStringLiteral("error") : QStringLiteral("loading");
}

QString DashboardModel::errorTitle() const {
    return m_dashboard ? DashboardTexts::errorTitle(m_dashboard->entry()->error()) : QString();
}

bool DashboardModel::reloading() const {
    return m_dashboard && m_dashboard->entry()->loading();
}

DashboardData DashboardModel::data() const {
    return valueOf(m_dashboard).value<DashboardData>();
}

QString DashboardModel::greeting() const {
    return DashboardTexts::greeting(firstName());
}

QString DashboardModel::welcome() const {
    return DashboardTexts::welcome(firstName());
}

QString DashboardModel::dayLine() const {
    return DashboardTexts::dayLine(AppClock::now());
}

QVariantList DashboardModel::figures() const {
    return DashboardTexts::figureCards(data());
}

QVariantList DashboardModel::prochaines() const {
    QVariantList cards;
    for (const QVariant &reservation : data().prochaines)
        cards.append(DashboardTexts::reservationCard(reservation.toMap()));
    return cards;
}

bool DashboardModel::premiersPas() const {
    const QVariant visible = valueOf(m_premiersPas);
    // Unknown counts as visible: the card hides only once the provider has given false.
    return !visible.isValid() || visible.toBool();
}

int DashboardModel::toConfirm() const {
    return int(valueOf(m_toConfirm).toList().size());
}

QVariantList DashboardModel::pendingOrderList() const {
    return valueOf(m_orders).toList();
}

int DashboardModel::pendingOrders() const {
    return int(pendingOrderList().size());
}

QString DashboardModel::ordersPreview() const {
    const QVariantList orders = pendingOrderList();
    // The first order is also the one whose space openPendingOrders opens, so preview and target
    // agree.
    return orders.isEmpty() ? QString() : DashboardTexts::apercuCommande(orders.first().toMap());
}

QVariantList DashboardModel::shortcuts() const {
    return DashboardTexts::shortcuts(valueOf(m_flags));
}

int DashboardModel::ventesDuJour() const {
    return valueOf(m_posCount).toInt();
}

bool DashboardModel::evening() const {
    return DashboardTexts::isEvening(AppClock::now());
}

QUrl DashboardModel::bellSource() const {
    // The bell belongs to the notifications; a build without it shows none.
    return QFile::exists(QStringLiteral(":/") + kBellFile) ? QUrl(QStringLiteral("qrc:/") + kBellFile)
                                                           : QUrl();
}

void DashboardModel::afterWrite() {
    // Set even when hidden, and before the test, so the timer's check sees it.
    m_writtenSinceLoad = true;
    // Hidden, the next showing reads them anyway.
    if (shown())
        m_afterWrites->start();
}

void DashboardModel::readAgain() {
    if (!m_container)
        return;
    // Cleared first, so a timer still running from an earlier write finds nothing left to do.
    m_writtenSinceLoad = false;
    m_container->invalidate(dashboardProvider);
    // The to-do card's counts come from lists of their own.
    if (m_toConfirm)
        m_container->invalidate(reservationsProvider, QStringLiteral("OPTION"));
    if (m_orders)
        m_container->invalidate(menuCommandesEnAttenteProvider);
}

// Reads the dashboard figures only; readAgain also renews the lists behind the to-do card.
void DashboardModel::refresh() {
    if (m_container)
        m_container->invalidate(dashboardProvider);
}

void DashboardModel::masquerPremiersPas() {
    if (!m_container)
        return;
    // The notifier is a parameter and not a capture: a coroutine copies its parameters into its
    // own frame, while captures would die with this temporary lambda at the first suspension.
    [](PremiersPasNotifier *notifier) -> QCoro::Task<void> {
        try {
            co_await notifier->masquer();
        } catch (...) {
            // Not stored: the card simply stays.
        }
    }(m_container->notifier<PremiersPasNotifier>());
}

void DashboardModel::selectDestination(const QString &label) {
    // The leading :: is needed, as the method's own name hides the free function.
    if (m_container)
        ::selectDestination(m_container, label);
}

void DashboardModel::openPendingOrders() {
    const QVariantList orders = pendingOrderList();
    // With no order pending the screen still opens, with an empty espaceId.
    const QString espaceId =
        orders.isEmpty() ? QString() : orders.first().toMap().value(QStringLiteral("espaceId")).toString();
    openDashboardTarget(QStringLiteral("MenuCommandesScreen"), QStringLiteral("Commandes reçues"),
                        {{QStringLiteral("espaceId"), espaceId}});
}

void DashboardModel::openShortcut(const QString &id) {
    // The menus need a space first, so they take a path of their own instead of opening a screen
    // directly.
    if (id == u"menus") {
        openMenus();
        return;
    }
    // Looked up with no flags given, so the search does not depend on the flags being loaded. An
    // unknown id opens nothing.
    for (const QVariant &item : DashboardTexts::shortcuts(QVariant())) {
        const QVariantMap shortcut = item.toMap();
        if (shortcut.value(QStringLiteral("id")).toString() == id)
            open(shortcut.value(QStringLiteral("screen")).toString(),
                 shortcut.value(QStringLiteral("label")).toString());
    }
}

void DashboardModel::open(const QString &screen, const QString &title) {
    openDashboardTarget(screen, title);
}

void DashboardModel::createFirstSpace() {
    openDashboardTarget(QStringLiteral("EspaceFormScreen"), QStringLiteral("Nouvel espace de gestion"));
    // The form hands no result back through the navigator: reload once it
    // closes, and a new space turns the welcome view into the dashboard.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(Navigator::instance(), &Navigator::popRequested, this, [this, connection] {
        // Makes the connection serve once. It is held through a shared pointer because the lambda
        // is built before connect() returns the connection it has to cut.
        disconnect(*connection);
        refresh();
    });
}

void DashboardModel::openMenus() {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without being awaited.
    ouvrirMenus();
}

QCoro::Task<void> DashboardModel::ouvrirMenus() {
    // The model may be destroyed while the request is under way, so after the co_await no member
    // may be touched before this pointer is checked.
    QPointer<DashboardModel> self(this);
    if (!m_container)
        co_return;
    QJsonValue answer;
    try {
        answer = co_await m_container->notifier<ApiClient>()->get(QStringLiteral("/vovad/espaces"));
        // Thrown inside the try, so an answer of the wrong shape ends in the same message as a
        // failed request.
        if (!answer.isArray())
            throw FormatError(QStringLiteral("Liste des espaces illisible"));
    } catch (...) {
        if (self)
            Shell::instance()->showSnack(QStringLiteral("Impossible de charger vos espaces."), 4000, true);
        co_return;
    }
    if (!self)
        co_return;
    // None gives a hint, one opens its menu directly, and two or more are handed to the view
    // through chooseSpace.
    const QVariantList espaces = answer.toArray().toVariantList();
    if (espaces.isEmpty())
        Shell::instance()->showSnack(QStringLiteral("Créez d'abord un espace pour gérer son menu."), 4000);
    else if (espaces.size() == 1)
        openMenuHub(espaces.first().toMap());
    else
        emit chooseSpace(espaces);
}

// An id held as a double goes through JsonNumbers::text, since QVariant's own conversion can write
// large numbers with an exponent, which would not match the id.
void DashboardModel::openMenuHub(const QVariantMap &espace) {
    const QVariant id = espace.value(QStringLiteral("id"));
    openDashboardTarget(
        QStringLiteral("MenuHubScreen"), spaceName(espace),
        {{QStringLiteral("espaceId"),
          id.typeId() == QMetaType::Double ? JsonNumbers::text(id.toDouble()) : id.toString()},
         {QStringLiteral("espaceNom"), spaceName(espace)}});
}
