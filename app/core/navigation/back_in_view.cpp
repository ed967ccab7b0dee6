#include "back_in_view.h"

void BackInView::setShown(bool shown) {
    // A screen built hidden (a destination of the main screen other than
    // the current one) shows at its first showing what another screen read
    // long before: that showing is a coming back too.
    if (!m_bound) {
        m_bound = true;
        if (!shown)
            m_shownOnce = true;
    }
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    if (!shown)
        return;
    const bool again = m_shownOnce;
    m_shownOnce = true;
    if (again)
        emit cameBack();
}
