/*
 * Merges repeated calls into one queued signal.
 */
#include "avis_par_tour.h"

void AvisParTour::annoncer() {
    if (m_prevu)
        return;
    m_prevu = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the emit, so a slot's own call queues another.
            m_prevu = false;
            emit avance();
        },
        Qt::QueuedConnection);
}
