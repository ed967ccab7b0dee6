#pragma once

#include <QObject>
#include <QQmlEngine>

#include <QCoro/QCoroTask>

#include "app_export.h"

// Signing in with the back end's own accounts.
class APP_EXPORT LoginController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
  public:
    explicit LoginController(QObject *parent = nullptr) : QObject(parent) {}
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

    Q_INVOKABLE void signIn(const QString &login, const QString &password, bool stayConnected);
    // Returns an empty text on success, else the message to show.
    QCoro::Task<QString> signInNow(QString login, QString password, bool stayConnected);

  signals:
    void changed();
    void signedIn();

  private:
    bool m_busy = false;
    QString m_error;
};
