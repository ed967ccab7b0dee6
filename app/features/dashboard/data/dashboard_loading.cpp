/*
 * Drives a loading view with two timers started at construction: a repeating one that turns the
 * captions and a single-shot one that marks the time-out. Both report through the one changed
 * signal.
 */
#include "dashboard_loading.h"

#include "dashboard_texts.h"

DashboardLoading::DashboardLoading(QObject *parent) : QObject(parent) {
    m_captionTimer.setInterval(kCaptionPeriod);
    connect(&m_captionTimer, &QTimer::timeout, this, &DashboardLoading::advanceCaption);
    m_timeoutTimer.setSingleShot(true);
    m_timeoutTimer.setInterval(kTimeout);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &DashboardLoading::timeOut);
    m_captionTimer.start();
    m_timeoutTimer.start();
}

// The list is built at the first call and lives until the program ends, so the returned reference
// stays valid.
const QStringList &DashboardLoading::captions() {
    static const QStringList texts{QStringLiteral("Connexion au serveur..."),
                                   QStringLiteral("Chargement de vos données..."),
                                   QStringLiteral("Presque prêt...")};
    return texts;
}

QString DashboardLoading::timeoutTitle() const {
    return DashboardTexts::timeoutTitle();
}

void DashboardLoading::advanceCaption() {
    // The modulo keeps the index valid for caption(): with three texts it goes 0, 1, 2, then 0
    // again, a full turn in 9 s.
    m_captionIndex = (m_captionIndex + 1) % int(captions().size());
    emit changed();
}

void DashboardLoading::timeOut() {
    if (m_timedOut)
        return;
    m_timedOut = true;
    emit changed();
}
