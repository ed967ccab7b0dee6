#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

// What NetworkManager says about the machine's network, in its own values.
struct NetworkManagerState {
    uint connectivity = 0;         // NMConnectivityState
    uint state = 0;                // NMState
    QString primaryConnectionType; // e.g. "802-11-wireless"; empty when none

    bool operator==(const NetworkManagerState &) const = default;
};

// Follows NetworkManager over D-Bus: reads its properties once, then follows
// their changes, and follows the service itself leaving and coming back.
// Every call is asynchronous; nothing here waits on the bus.
class NetworkManagerWatch : public QObject {
    Q_OBJECT

  public:
    static constexpr char kService[] = "org.freedesktop.NetworkManager";

    // Asks straight away. Without a connected bus the watch is unavailable
    // and has answered as soon as it is built.
    explicit NetworkManagerWatch(QDBusConnection bus, QObject *parent = nullptr);

    // Whether the first question to the service has had its answer (or failed).
    bool hasAnswered() const { return m_answered; }
    // Whether the service answered and is still on the bus.
    bool isAvailable() const { return m_available; }
    // Meaningful only while available.
    NetworkManagerState state() const { return m_state; }

  signals:
    // The first answer came, or what the watch knows changed since.
    void changed();

  private slots:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                             const QStringList &invalidated);

  private:
    void followService();
    void readAll();
    void onReadAll(QDBusPendingCallWatcher *call, quint64 generation);
    void becomeUnavailable();
    void settle(bool available, const NetworkManagerState &state);

    QDBusConnection m_bus;
    bool m_answered = false;
    bool m_available = false;
    NetworkManagerState m_state;
    // Only the newest read counts: an older answer may come after it.
    quint64 m_readGeneration = 0;
};
