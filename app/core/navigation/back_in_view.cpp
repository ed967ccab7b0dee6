#include "back_in_view.h"

void BackInView::setShown(bool shown) {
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
