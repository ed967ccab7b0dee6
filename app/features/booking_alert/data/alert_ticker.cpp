/*
 * Relays a one-second QTimer as ticked(); nothing fires until start().
 */
#include "alert_ticker.h"

TimerTicker::TimerTicker(QObject *parent) : AlertTicker(parent) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &AlertTicker::ticked);
}
