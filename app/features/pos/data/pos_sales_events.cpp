/*
 * Merges bursts of notifications using a flag and a zero-delay timer.
 */
#include "pos_sales_events.h"

#include <QTimer>

PosSalesEvents &PosSalesEvents::instance() {
    static PosSalesEvents events;
    return events;
}

void PosSalesEvents::notify() {
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before emitting, so a slot calling notify() schedules another signal.
        m_pending = false;
        emit changed();
    });
}
