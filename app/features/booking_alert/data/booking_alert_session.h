#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "alert_ticker.h"
#include "app_export.h"

// One booking alert page: its texts, the seconds left of the ring, and the
// user's answer. The page reads it; the alert service waits for `decided`.
class APP_EXPORT BookingAlertSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Créée par l'alerte de réservation")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(int remaining READ remaining NOTIFY remainingChanged)
    Q_PROPERTY(QString chipText READ chipText NOTIFY remainingChanged)
    Q_PROPERTY(bool decidedYet READ decidedYet NOTIFY decided)
  public:
    static constexpr int kSeconds = 30;

    BookingAlertSession(QString title, QString body, AlertTicker *ticker, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString body() const { return m_body; }
    int remaining() const { return m_remaining; }
    QString chipText() const;
    bool decidedYet() const { return m_decided; }
    // True when the page is still on the stack and must be closed: the
    // answer came from its buttons or from the desktop's notification.
    bool answeredOnPage() const { return m_answeredOnPage; }

    // "Voir la demande et répondre" (true) or "Plus tard" (false).
    Q_INVOKABLE void respond(bool open);
    // The page went away without an answer: the later choice.
    Q_INVOKABLE void pageClosed();

  signals:
    void remainingChanged();
    // The ring's time is over; the page stays until the user closes it.
    void countdownOver();
    void decided(bool open);

  private:
    void tick();
    void decide(bool open, bool onPage);

    QString m_title;
    QString m_body;
    int m_remaining = kSeconds;
    QPointer<AlertTicker> m_ticker;
    bool m_decided = false;
    bool m_answeredOnPage = false;
};
