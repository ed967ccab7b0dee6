#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>
#include <functional>

#include <QCoro/QCoroTask>

#include "alert_ticker.h"
#include "app_export.h"

#include "booking_alert_session.h"
class RingTone;

// The full-screen alert for a new booking request: one page at a time over
// the whole window, a 30 s ring (our own tone, plus a critical desktop
// notification with its actions when the desktop has a notification
// service), and the user's choice between opening the request and later.
class APP_EXPORT BookingAlert : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showing READ showing NOTIFY stateChanged)
    Q_PROPERTY(bool ringing READ ringing NOTIFY stateChanged)
    Q_PROPERTY(bool desktopNotified READ desktopNotified NOTIFY stateChanged)
  public:
    static constexpr int kNotificationId = 7700;
    static inline const QString kChannel = QStringLiteral("local_notifications");

    static BookingAlert *instance();
    static BookingAlert *create(QQmlEngine *, QJSEngine *);

    // Whether push data asks to ring: "ring" is the text "1" or the number 1.
    static bool isRing(const QVariantMap &data);

    // Prepares the desktop notifications; safe to call again, and tried
    // again next time when it fails.
    QCoro::Task<void> init();
    // Shows the alert unless one is showing or no screen is up yet; calls
    // onOpen when the user chooses to open the request.
    QCoro::Task<void> present(QString title, QString body, std::function<void()> onOpen);
    QCoro::Task<void> ring(QString title, QString body);
    QCoro::Task<void> stop();

    bool showing() const { return m_showing; }
    bool ringing() const { return m_ringing; }
    // False while ringing means the window carries the alert alone.
    bool desktopNotified() const { return m_desktopNotified; }
    BookingAlertSession *session() const { return m_session; }

    void setTickerFactory(AlertTickerFactory factory) { m_tickerFactory = std::move(factory); }

  signals:
    void stateChanged();

  private:
    explicit BookingAlert(QObject *parent = nullptr);
    QCoro::Task<void> showDesktopNotification(QString title, QString body, int ringNumber);
    void onDesktopEvent(const QString &name, const QVariant &payload);
    void callForAttention();
    void silence();
    QCoro::Task<void> silenceQuietly();

    bool m_initialised = false;
    QPointer<QObject> m_plugin; // the local-notifications plug-in listened to
    QPointer<QObject> m_relay;
    bool m_showing = false;
    bool m_ringing = false;
    bool m_desktopNotified = false;
    int m_ringNumber = 0;
    QPointer<BookingAlertSession> m_session;
    RingTone *m_tone = nullptr;
    AlertTickerFactory m_tickerFactory;
};
