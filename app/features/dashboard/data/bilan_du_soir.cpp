/*
 * Supplies a card with the sales total and count from midnight to now. takePeriod sets the period,
 * replaces the watch on bilanProvider and calls read, which copies the entry's state into m_last
 * and emits changed. The getters work from m_last alone, so they never wait for a load. A sale
 * event or a DayWatcher change starts the same path again.
 */
#include "bilan_du_soir.h"

#include "core/navigation/navigator.h"
#include "core/theme/formats.h"
#include "core/time/app_clock.h"
#include "core/time/day_watcher.h"
#include "dashboard_texts.h"
#include "features/pos/data/pos_sales_events.h"

BilanDuSoirModel::BilanDuSoirModel(QObject *parent) : QObject(parent) {
    takePeriod();
    connect(&PosSalesEvents::instance(), &PosSalesEvents::changed, this, &BilanDuSoirModel::takePeriod);
    if (ProviderContainer *container = ProviderContainer::current())
        connect(container->notifier<DayWatcher>(), &DayWatcher::changed, this, &BilanDuSoirModel::takePeriod);
}

void BilanDuSoirModel::takePeriod() {
    const QDateTime now = AppClock::now();
    m_period = {QDateTime(now.date(), QTime(0, 0)), now};
    // The old watch goes first, so an entry for the past period can no longer drive read; the
    // QPointer turns null by itself, which read relies on when there is no container.
    delete m_watch;
    if (ProviderContainer *container = ProviderContainer::current()) {
        m_watch = container->watch(bilanProvider, m_period.toArg(), this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &BilanDuSoirModel::read);
    }
    // Called directly as well, because the new entry may already hold its value and would then
    // signal nothing.
    read();
}

// While a read is retried the last figures stay, as every figure's do; a
// read that failed for good shows nothing rather than figures it could not
// confirm.
void BilanDuSoirModel::read() {
    ProviderEntry *entry = m_watch ? m_watch->entry() : nullptr;
    // Three cases: a value replaces m_last, a load without a value leaves it alone, and anything
    // else clears it.
    if (entry && entry->hasValue())
        m_last = entry->value().value<BilanData>();
    else if (!entry || !entry->loading())
        m_last.reset();
    emit changed();
}

BilanData BilanDuSoirModel::bilan() const {
    return m_last.value_or(BilanData());
}

bool BilanDuSoirModel::shown() const {
    return bilan().nbVentes != 0;
}

QString BilanDuSoirModel::total() const {
    return Formats::money(bilan().total);
}

QString BilanDuSoirModel::line() const {
    return DashboardTexts::ventesDuJour(bilan().nbVentes);
}

void BilanDuSoirModel::open() {
    const QString screen = QStringLiteral("BilanScreen");
    // The title is passed only when the screen is not registered, as openDashboardTarget does.
    Navigator::instance()->push(
        screen, Navigator::instance()->hasScreen(screen)
                    ? QVariantMap()
                    : QVariantMap{{QStringLiteral("title"), QStringLiteral("Bilan du jour")}});
}
