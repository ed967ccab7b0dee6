/*
 * Runs one alert's countdown and takes a single answer, from respond() or from the page going
 * away, whichever comes first. At zero the ticker stops, yet the answer stays open.
 */
#include "booking_alert_session.h"

BookingAlertSession::BookingAlertSession(QString title, QString body, AlertTicker *ticker, QObject *parent)
    : QObject(parent), m_title(std::move(title)), m_body(std::move(body)), m_ticker(ticker) {
    if (!m_ticker)
        return;
    m_ticker->setParent(this);
    connect(m_ticker, &AlertTicker::ticked, this, &BookingAlertSession::tick);
    m_ticker->start();
}

QString BookingAlertSession::chipText() const {
    const QString waiting = QStringLiteral("Le client attend votre réponse");
    if (m_remaining < 1)
        return waiting;
    return waiting + QStringLiteral(" · sonnerie %1 s").arg(m_remaining);
}

void BookingAlertSession::tick() {
    if (m_decided || m_remaining < 1)
        return;
    --m_remaining;
    emit remainingChanged();
    if (m_remaining < 1) {
        m_ticker->stop();
        emit countdownOver();
    }
}

void BookingAlertSession::respond(bool open) {
    decide(open, true);
}

void BookingAlertSession::pageClosed() {
    decide(false, false);
}

void BookingAlertSession::decide(bool open, bool onPage) {
    if (m_decided)
        return;
    // Set before the signal goes out: a listener that closes the page may bring pageClosed() back
    // in here, and that call must find the answer already taken.
    m_decided = true;
    m_answeredOnPage = onPage;
    if (m_ticker)
        m_ticker->stop();
    emit decided(open);
}
