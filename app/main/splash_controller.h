#pragma once

#include <QObject>
#include <QQmlEngine>

#include <QCoro/QCoroTask>

#include "app_export.h"

// Decides, once, where the app opens: the main screen when a session is
// stored (and the user asked to stay signed in), else the sign-in screen.
class APP_EXPORT SplashController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int waitMs MEMBER m_waitMs)
    Q_PROPERTY(int tokenTimeoutMs MEMBER m_tokenTimeoutMs)
  public:
    explicit SplashController(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void start();
    // The steps, awaitable: returns "MainScreen" or "LoginScreen".
    QCoro::Task<QString> checkSession();

  signals:
    void decided(const QString &screen);

  private:
    static QCoro::Task<QString> readAccessWithin(int ms);
    int m_waitMs = 800;
    int m_tokenTimeoutMs = 4000;
};
