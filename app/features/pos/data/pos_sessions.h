#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"

// The registry of open register sessions, persisted under
// "pos_sessions_en_cours" (keyed by register id), and the floating bubble's
// position. The selling screens fill it; the shell restores it at start-up
// and empties it when the session ends.
class APP_EXPORT PosSessions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool connecte READ connecte WRITE setConnecte NOTIFY changed)
    Q_PROPERTY(int openCount READ openCount NOTIFY changed)
  public:
    static PosSessions *instance();
    static PosSessions *create(QQmlEngine *, QJSEngine *);

    bool connecte() const { return m_connecte; }
    void setConnecte(bool connecte);
    int openCount() const { return int(m_sessions.size()); }
    QVariantMap sessions() const { return m_sessions; }

    // Restores the stored sessions, at most once per run; never fails.
    QCoro::Task<void> load();
    // Clears the connected flag, the sessions and the hidden registers, then
    // removes the stored sessions (errors ignored).
    QCoro::Task<void> vider();

  signals:
    void changed();

  private:
    explicit PosSessions(QObject *parent = nullptr) : QObject(parent) {}
    bool m_loaded = false;
    bool m_connecte = false;
    QVariantMap m_sessions;
    QStringList m_hidden;
};
